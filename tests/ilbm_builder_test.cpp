/*
 * Checks the ILBM form made from rows of packed pixels, two to a byte. build runs the whole
 * conversion on a fresh WorkArea, and its result is compared with bytes written out here or with
 * those of reference_form. The last two tests call single steps on a WorkArea themselves, to see
 * how a header field is appended and that the headers go in front of a finished BODY without
 * moving it.
 */
#include "formats/ilbm_builder.h"

#include <gtest/gtest.h>

#include "formats/title_archive.h"
#include "planar/planar_converter.h"
#include "support/bitmap_fixture.h"
#include "support/reference_archive.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::hex;

Bytes build(std::int32_t width, std::int32_t height, const Bytes& pixel_rows) {
    WorkArea work;
    work.image_width = width;
    work.image_height = height;
    work.pixel_rows = ByteString(std::span<const std::uint8_t>(pixel_rows));
    convert_bitmap_to_ilbm(work);
    return bytes_of(work.data_area);
}

TEST(IlbmBuilder, TitleSizePictureHasTheGamesHeaderBytes) {
    auto pixels = testing::random_pixels(320, 200, 1);
    Bytes form = build(320, 200, testing::pack_pixels(pixels));
    ASSERT_EQ(form.size(), 32048u);
    // The length after FORM is 0x7D30, or 32048, which counts all 48 header bytes as well as the
    // body. The BODY length is 0x7D00, or 320 * 200 / 2 = 32000.
    EXPECT_EQ(hex(Bytes(form.begin(), form.begin() + 48)),
              "46 4F 52 4D 00 00 7D 30 49 4C 42 4D 42 4D 48 44 00 00 00 14 01 40 00 C8 00 00 00 "
              "00 04 00 00 00 00 03 05 06 01 40 00 C8 42 4F 44 59 00 00 7D 00");
    EXPECT_EQ(form, testing::reference_form(320, 200, pixels));
}

struct SizeCase {
    std::int32_t width;
    std::int32_t height;
    friend void PrintTo(const SizeCase& c, std::ostream* out) {
        *out << c.width << " x " << c.height;
    }
};

class IlbmBuilderSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(IlbmBuilderSizes, MatchesTheFieldByFieldPicture) {
    const auto [width, height] = GetParam();
    auto pixels = testing::random_pixels(width, height, static_cast<std::uint32_t>(width + height));
    EXPECT_EQ(build(width, height, testing::pack_pixels(pixels)),
              testing::reference_form(width, height, pixels));
}

// 640 x 350 keeps page 320 x 200; width 8 gives one-byte plane rows with no pad byte.
INSTANTIATE_TEST_SUITE_P(Sizes, IlbmBuilderSizes,
                         ::testing::Values(SizeCase{640, 350}, SizeCase{8, 3}, SizeCase{24, 5},
                                           SizeCase{16, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(IlbmBuilder, NoRowsGiveAnEmptyBodyAndAFormLengthOf48) {
    // A width of 4 fills no whole plane byte, as 4 / 8 is 0, so its two rows add nothing to the
    // body, just as no rows or no width would.
    for (SizeCase size : {SizeCase{320, 0}, SizeCase{4, 2}, SizeCase{0, 5}}) {
        Bytes form =
            build(size.width, size.height,
                  Bytes(static_cast<std::size_t>(std::max(0, size.width * size.height / 2)), 0x12));
        ASSERT_EQ(form.size(), 48u) << size.width << " x " << size.height;
        EXPECT_EQ(hex(Bytes(form.begin() + 4, form.begin() + 8)), "00 00 00 30");
        EXPECT_EQ(hex(Bytes(form.begin() + 40, form.end())), "42 4F 44 59 00 00 00 00");
    }
}

TEST(IlbmBuilder, RowStartsComeFromTheWidthInPixels) {
    // Width 12: one byte per plane row, and row 1 starts at plane byte (1 * 12) / 8 = 1, so the
    // second row's slice holds pixels 8..11 of row 0 and 0..3 of row 1.
    Bytes rows = {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x44, 0x44, 0x88, 0x88, 0x88, 0x88};
    Bytes form = build(12, 2, rows);
    ASSERT_EQ(form.size(), 56u);
    EXPECT_EQ(hex(Bytes(form.begin() + 20, form.begin() + 24)), "00 0C 00 02");
    // The body is one byte for each of 4 planes in 2 rows, 8 in all. Row 0 begins with eight
    // pixels of colour 1, so only plane 0 is set. The second slice has four pixels of colour 2 and
    // four of colour 4, giving F0 in plane 1 and 0F in plane 2.
    EXPECT_EQ(hex(Bytes(form.begin() + 40, form.end())),
              "42 4F 44 59 00 00 00 08 FF 00 00 00 00 F0 0F 00");
}

TEST(AppendBigEndian, ReversesTheFieldOntoTheHeader) {
    WorkArea work;
    work.header_scratch = ByteString("TAG!");
    work.field_scratch = ByteString(std::string_view("\x01\x02", 2));
    append_big_endian(work);
    work.field_scratch = ByteString(std::string_view("\x0A\x0B\x0C\x0D", 4));
    append_big_endian(work);
    // Each field lands last byte first, after what the header already holds, so a little-endian
    // field reads as big-endian there.
    EXPECT_EQ(hex(bytes_of(work.header_scratch)), "54 41 47 21 02 01 0D 0C 0B 0A");
    EXPECT_EQ(hex(bytes_of(work.field_scratch)), "0A 0B 0C 0D") << "the field is left as it was";
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

TEST(IlbmBuilder, HeadersGoInFrontWithoutMovingTheBody) {
    WorkArea work;
    work.image_width = 64;
    work.image_height = 32;
    // The steps are called one by one here, so the plane size is set by hand: 64 * 32 / 8 = 256
    // bytes.
    work.plane_size = 64 * 32 / 8;
    work.pixel_rows = ByteString(testing::pack_pixels(testing::random_pixels(64, 32, 4)));
    convert_to_planes(work, 4, reset_planes | pad_planes);
    interleave_body(work);
    // Taken once the body is complete and before any header, so that a later copy would show as a
    // changed address.
    const std::uint8_t* body = work.data_area.data();
    put_ilbm_headers(work);
    wrap_in_cunk(work);
    // The room for every header was reserved with the BODY, so none of them copied it.
    EXPECT_EQ(work.data_area.data() + picture_header_room, body);
    EXPECT_EQ(work.data_area.size(), 64u * 32 / 2 + picture_header_room);
}

}  // namespace
}  // namespace titleimport
