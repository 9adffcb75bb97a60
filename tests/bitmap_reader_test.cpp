#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "bitmap/title_bitmap_reader.h"
#include "report/fatal_error.h"
#include "support/bitmap_fixture.h"
#include "support/console_capture.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::BitmapFixture;
using testing::Bytes;

constexpr int accepted = 0;

struct Decoded {
    int code = -1;  // accepted, or the code of the error screen
    WorkArea work;
};

Decoded decode(const Bytes& file, std::int16_t expected_width = 0,
               std::int16_t expected_height = 0) {
    Decoded result;
    testing::ConsoleCapture console(result.work);
    result.work.input_name = ByteString("TITLESCR.BMP");
    result.work.file_buffer = ByteString(std::span<const std::uint8_t>(file));
    try {
        decode_title_bitmap(result.work, expected_width, expected_height, 16);
        result.code = accepted;
    } catch (const RunEnded& end) {
        EXPECT_EQ(end.exit_status, 1);
        result.code = end.fatal_error_code;
    }
    return result;
}

int code(FatalErrorCode value) {
    return static_cast<int>(value);
}
constexpr auto wrong_width = FatalErrorCode::wrong_width;
constexpr auto wrong_height = FatalErrorCode::wrong_height;
constexpr auto wrong_colours = FatalErrorCode::wrong_colour_count;
constexpr auto compressed = FatalErrorCode::compressed_bitmap;
constexpr auto damaged = FatalErrorCode::damaged_bitmap;

struct HeaderCase {
    const char* title;
    std::function<Bytes()> file;
    int expected;
    friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.title; }
};

Bytes bitmap_with(std::function<void(BitmapFixture&)> change) {
    BitmapFixture fixture = testing::random_bitmap(32, 4, 77);
    change(fixture);
    // A case that changes the size gets pixels of its own size.
    const std::int64_t rows = fixture.height < 0 ? -std::int64_t{fixture.height} : fixture.height;
    if (!fixture.pixels.empty() &&
        fixture.pixels.size() != static_cast<std::size_t>(fixture.width * rows)) {
        fixture.pixels = testing::random_pixels(fixture.width, rows, 78);
    }
    return testing::make_bitmap(fixture);
}

// A header only: the pixel data is left out.
Bytes header_with(std::function<void(BitmapFixture&)> change) {
    return bitmap_with([&](BitmapFixture& fixture) {
        change(fixture);
        fixture.pixels.clear();
    });
}

Bytes first_bytes(std::size_t count) {
    Bytes file = bitmap_with([](auto&) {});
    file.resize(count);
    return file;
}

class HeaderChecks : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderChecks, GiveTheirCode) {
    EXPECT_EQ(decode(GetParam().file()).code, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, HeaderChecks,
    ::testing::Values(
        HeaderCase{"Plain", [] { return bitmap_with([](auto&) {}); }, accepted},
        HeaderCase{"OneBit", [] { return header_with([](auto& f) { f.bits_per_pixel = 1; }); },
                   code(wrong_colours)},
        HeaderCase{"EightBits", [] { return header_with([](auto& f) { f.bits_per_pixel = 8; }); },
                   code(wrong_colours)},
        HeaderCase{"TwentyFourBits",
                   [] { return header_with([](auto& f) { f.bits_per_pixel = 24; }); },
                   code(wrong_colours)},
        HeaderCase{"ZeroBits", [] { return header_with([](auto& f) { f.bits_per_pixel = 0; }); },
                   code(wrong_colours)},
        HeaderCase{"BitsFieldOf260ReadsItsLowByte",
                   [] { return bitmap_with([](auto& f) { f.bits_per_pixel = 260; }); }, accepted},
        HeaderCase{"Compressed2", [] { return header_with([](auto& f) { f.compression = 2; }); },
                   code(compressed)},
        HeaderCase{"Compressed1", [] { return header_with([](auto& f) { f.compression = 1; }); },
                   code(compressed)},
        HeaderCase{"CompressionMinusOnePasses",
                   [] { return bitmap_with([](auto& f) { f.compression = -1; }); }, accepted},
        HeaderCase{"AllZeroFieldsAfterTheBitsPerPixel",
                   [] {
                       Bytes file = bitmap_with([](auto&) {});
                       std::fill(file.begin() + 30, file.begin() + 54, 0);
                       return file;
                   },
                   accepted},
        HeaderCase{"ColourCheckComesBeforeCompression",
                   [] {
                       return header_with([](auto& f) {
                           f.bits_per_pixel = 8;
                           f.compression = 1;
                       });
                   },
                   code(wrong_colours)},
        HeaderCase{"CompressionComesBeforeTheWidthRule",
                   [] {
                       return header_with([](auto& f) {
                           f.compression = 2;
                           f.width = 321;
                       });
                   },
                   code(compressed)},
        HeaderCase{"WidthZero", [] { return header_with([](auto& f) { f.width = 0; }); },
                   code(wrong_width)},
        HeaderCase{"WidthNegative", [] { return header_with([](auto& f) { f.width = -8; }); },
                   code(wrong_width)},
        HeaderCase{"Width321", [] { return bitmap_with([](auto& f) { f.width = 321; }); },
                   code(wrong_width)},
        HeaderCase{"Width12", [] { return bitmap_with([](auto& f) { f.width = 12; }); },
                   code(wrong_width)},
        HeaderCase{"Width65536", [] { return header_with([](auto& f) { f.width = 65536; }); },
                   code(wrong_width)},
        HeaderCase{"WidthIntMax", [] { return header_with([](auto& f) { f.width = INT_MAX; }); },
                   code(wrong_width)},
        HeaderCase{"HeightZero", [] { return header_with([](auto& f) { f.height = 0; }); },
                   code(wrong_height)},
        HeaderCase{"TopDownHeightPasses",
                   [] { return bitmap_with([](auto& f) { f.height = -4; }); }, accepted},
        HeaderCase{"Height65536", [] { return header_with([](auto& f) { f.height = 65536; }); },
                   code(wrong_height)},
        HeaderCase{"HeightIntMin", [] { return header_with([](auto& f) { f.height = INT_MIN; }); },
                   code(wrong_height)},
        HeaderCase{"PixelDataCutShort",
                   [] {
                       Bytes file = bitmap_with([](auto&) {});
                       file.pop_back();
                       return file;
                   },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetBeyondTheFile",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 100000; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetInTheHeader",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 20; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetZero",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 0; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetNearFourGigabytes",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 0xFFFFFFF0; }); },
                   code(damaged)},
        HeaderCase{"HugeSizeClaimedInAHundredBytes",
                   [] {
                       return header_with([](auto& f) {
                           f.width = 65528;
                           f.height = 65535;
                           f.file_size = 100;
                       });
                   },
                   code(damaged)},
        HeaderCase{"FileOf13BytesReadsOneColour", [] { return first_bytes(13); },
                   code(wrong_colours)},
        HeaderCase{"FileOf28BytesReadsOneColour", [] { return first_bytes(28); },
                   code(wrong_colours)},
        HeaderCase{"FileOf29BytesHoldsTheHeaderButNoPixels", [] { return first_bytes(29); },
                   code(damaged)},
        HeaderCase{"FileOf54BytesHoldsTheHeaderButNoPixels", [] { return first_bytes(54); },
                   code(damaged)}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(HeaderChecks, ExpectedSizesAreCheckedFirstWhenAsked) {
    Bytes file = testing::make_bitmap(testing::random_bitmap(640, 350, 3));
    EXPECT_EQ(decode(file, 320, 0).code, code(wrong_width));
    EXPECT_EQ(decode(file, 0, 200).code, code(wrong_height));
    EXPECT_EQ(decode(file, 640, 350).code, accepted);
    // A top-down bitmap has the height of its magnitude.
    EXPECT_EQ(decode(testing::make_bitmap(testing::random_bitmap(16, -200, 3)), 0, 200).code,
              accepted);
}

// Bitmaps laid out the ways real writers lay them out: the rows are the picture's, top row
// first, whatever the header, palette or trailing bytes.
struct LayoutCase {
    const char* title;
    std::function<void(BitmapFixture&)> change;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.title; }
};

class RowExtraction : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RowExtraction, TakesThePicturesRowsTopRowFirst) {
    BitmapFixture fixture = testing::random_bitmap(48, 7, 21);
    GetParam().change(fixture);
    if (fixture.height < 0) fixture.pixels = testing::random_pixels(48, -fixture.height, 22);
    Decoded decoded = decode(testing::make_bitmap(fixture));
    ASSERT_EQ(decoded.code, accepted);
    EXPECT_EQ(decoded.work.image_width, 48);
    EXPECT_EQ(decoded.work.image_height, fixture.height < 0 ? -fixture.height : fixture.height);
    EXPECT_EQ(decoded.work.colour_count, 16.0f);
    const ByteString& rows = decoded.work.pixel_rows;
    EXPECT_EQ(testing::bytes_of(rows), testing::pack_pixels(fixture.pixels));
    EXPECT_TRUE(decoded.work.file_buffer.empty()) << "the file is given back once read";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RowExtraction,
    ::testing::Values(LayoutCase{"BottomUp", [](auto&) {}},
                      LayoutCase{"TopDown", [](auto& f) { f.height = -9; }},
                      LayoutCase{"TrailingBytes", [](auto& f) { f.trailing = 1234; }},
                      LayoutCase{"PaletteOfTwoEntries", [](auto& f) { f.palette_entries = 2; }},
                      LayoutCase{"NoPalette", [](auto& f) { f.palette_entries = 0; }},
                      LayoutCase{"GapBeforeThePixels", [](auto& f) { f.gap = 10; }},
                      LayoutCase{"HeaderOf108Bytes", [](auto& f) { f.info_header_size = 108; }},
                      LayoutCase{"HeaderOf124BytesWithImageSizeZero",
                                 [](auto& f) {
                                     f.info_header_size = 124;
                                     f.image_size = 0;
                                 }},
                      LayoutCase{"ImageSizeFieldIsIgnored", [](auto& f) { f.image_size = 64100; }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(RowExtraction, TheTitleSizeBitmapGivesTheRowsTheGameToolsTook) {
    // 320 x 200 with the common 118-byte header and palette: the tools took row 0 from file
    // offsets 31958..32117 and row 199 from 118..277, from the end of the file backwards.
    Bytes file = testing::make_bitmap(testing::random_bitmap(320, 200, 99));
    ASSERT_EQ(file.size(), 32118u);
    Decoded decoded = decode(file);
    ASSERT_EQ(decoded.code, accepted);
    const ByteString& rows = decoded.work.pixel_rows;
    ASSERT_EQ(rows.size(), 32000u);
    EXPECT_TRUE(std::equal(rows.data(), rows.data() + 160, file.begin() + 31958));
    EXPECT_TRUE(std::equal(rows.data() + 199 * 160, rows.data() + 32000, file.begin() + 118));
}

}  // namespace
}  // namespace titleimport
