#include "picture/lbm_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "kit/picture_words.h"
#include "support/ilbm_writer.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::IlbmPlan;

Read<Picture> decode(const Bytes& file, const PictureLimits& limits = {}) {
    return decode_lbm(ByteString(std::span<const std::uint8_t>(file)), DecodeOptions{limits});
}

std::vector<Rgb> random_palette(std::size_t entries, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    }
    return palette;
}

Bytes cmap_of(const std::vector<Rgb>& palette) {
    Bytes data;
    for (const Rgb& c : palette) data.insert(data.end(), {c.red, c.green, c.blue});
    return data;
}

Bytes camg_of(std::uint32_t mode) {
    Bytes data;
    testing::append_be(data, mode, 4);
    return data;
}

struct LbmPlan {
    IlbmPlan ilbm;
    bool chunky = false;  // FORM PBM: a byte a pixel, rows padded to even lengths
    std::vector<Rgb> palette;
    bool with_cmap = true;
};

// FORM PBM, written field by field.
Bytes make_pbm(const LbmPlan& plan) {
    const IlbmPlan& p = plan.ilbm;
    const std::size_t width = static_cast<std::size_t>(p.width);
    Bytes body;
    for (std::size_t y = 0; y < static_cast<std::size_t>(p.height); ++y) {
        Bytes row(p.numbers.begin() + static_cast<long>(y * width),
                  p.numbers.begin() + static_cast<long>((y + 1) * width));
        if (row.size() % 2 == 1) row.push_back(0);
        if (p.compression == 1) row = testing::byte_run_1(row);
        body.insert(body.end(), row.begin(), row.end());
    }
    Bytes bmhd;
    testing::append_be(bmhd, static_cast<std::uint32_t>(p.width), 2);
    testing::append_be(bmhd, static_cast<std::uint32_t>(p.height), 2);
    testing::append_be(bmhd, 0, 4);
    bmhd.insert(bmhd.end(), {static_cast<std::uint8_t>(p.planes), 0,
                             static_cast<std::uint8_t>(p.compression), 0, 0, 0, 1, 1});
    testing::append_be(bmhd, 320, 2);
    testing::append_be(bmhd, 200, 2);
    Bytes content;
    testing::append_tag(content, "PBM ");
    auto chunk = [&](std::string_view tag, const Bytes& data) {
        testing::append_tag(content, tag);
        testing::append_be(content, static_cast<std::uint32_t>(data.size()), 4);
        content.insert(content.end(), data.begin(), data.end());
        if (data.size() % 2 == 1) content.push_back(0);
    };
    chunk("BMHD", bmhd);
    if (plan.with_cmap) chunk("CMAP", cmap_of(plan.palette));
    chunk("BODY", body);
    Bytes file;
    testing::append_tag(file, "FORM");
    testing::append_be(file, static_cast<std::uint32_t>(content.size()), 4);
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

Bytes make_lbm(const LbmPlan& plan) {
    if (plan.chunky) return make_pbm(plan);
    IlbmPlan ilbm = plan.ilbm;
    ilbm.game_form_length = false;
    if (plan.with_cmap)
        ilbm.before_body.insert(ilbm.before_body.begin(), {"CMAP", cmap_of(plan.palette)});
    return testing::make_ilbm(ilbm);
}

LbmPlan plan_of(
    int planes, std::int32_t width, std::int32_t height,
    std::function<void(LbmPlan&)> change = [](LbmPlan&) {}) {
    LbmPlan plan;
    plan.ilbm.planes = planes;
    plan.ilbm.width = width;
    plan.ilbm.height = height;
    plan.ilbm.even_rows = true;
    plan.palette = random_palette(std::size_t{1} << planes, static_cast<std::uint32_t>(planes));
    std::mt19937 random(static_cast<std::uint32_t>(width * 3 + height));
    for (std::int32_t i = 0; i < width * height; ++i) {
        plan.ilbm.numbers.push_back(
            static_cast<std::uint8_t>(i / 9 % 2 == 0 ? 1 : random() % (1u << planes)));
    }
    change(plan);
    return plan;
}

std::uint32_t packed(Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

struct LbmCase {
    const char* title;
    LbmPlan plan;
    const char* description;
    friend void PrintTo(const LbmCase& c, std::ostream* out) { *out << c.title; }
};

class LbmVariants : public ::testing::TestWithParam<LbmCase> {};

TEST_P(LbmVariants, DecodeToThePlansNumbersAndPalette) {
    const LbmCase& c = GetParam();
    const Read<Picture> read = decode(make_lbm(c.plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    ASSERT_TRUE(read->indexed());
    EXPECT_EQ(read->width(), c.plan.ilbm.width);
    EXPECT_EQ(read->height(), c.plan.ilbm.height);
    EXPECT_EQ(testing::numbers_of(*read), c.plan.ilbm.numbers);
    if (c.plan.with_cmap) {
        EXPECT_EQ(read->palette(), c.plan.palette);
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
    for (std::int64_t y = 0; y < read->height(); ++y) {
        read->read_colours(y, row.data());
        for (std::int64_t x = 0; x < read->width(); ++x) {
            const std::uint8_t n =
                c.plan.ilbm.numbers[static_cast<std::size_t>(y * read->width() + x)];
            // Without a colour map, greys from black to white over the planes' numbers.
            const auto grey = static_cast<std::uint8_t>(n * 255 / ((1u << c.plan.ilbm.planes) - 1));
            const std::uint32_t want = !c.plan.with_cmap           ? packed({grey, grey, grey})
                                       : n < c.plan.palette.size() ? packed(c.plan.palette[n])
                                                                   : 0;
            ASSERT_EQ(row[static_cast<std::size_t>(x)], want) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(describe_picture(read->facts), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Lbm, LbmVariants,
    ::testing::Values(
        LbmCase{"OnePlane", plan_of(1, 21, 5),
                "an ILBM of 21 x 5, 1 plane (2 colours), uncompressed"},
        LbmCase{"FourPlanesByteRun1", plan_of(4, 40, 9, [](LbmPlan& p) { p.ilbm.compression = 1; }),
                "an ILBM of 40 x 9, 4 planes (16 colours), ByteRun1"},
        LbmCase{"FivePlanes", plan_of(5, 17, 3),
                "an ILBM of 17 x 3, 5 planes (32 colours), uncompressed"},
        LbmCase{"EightPlanesByteRun1",
                plan_of(8, 64, 20, [](LbmPlan& p) { p.ilbm.compression = 1; }),
                "an ILBM of 64 x 20, 8 planes (256 colours), ByteRun1"},
        LbmCase{"SixPlanesWithA64ColourMap", plan_of(6, 30, 4),
                "an ILBM of 30 x 4, 6 planes (64 colours), uncompressed"},
        LbmCase{"MaskPlaneIgnored",
                plan_of(3, 24, 6, [](LbmPlan& p) { p.ilbm.masking = 1, p.ilbm.compression = 1; }),
                "an ILBM of 24 x 6, 3 planes (8 colours) and a mask, ByteRun1"},
        LbmCase{"ShortColourMap", plan_of(4, 16, 2, [](LbmPlan& p) { p.palette.resize(5); }),
                "an ILBM of 16 x 2, 4 planes (16 colours), uncompressed"},
        LbmCase{"NoColourMapReadAsGreys",
                plan_of(8, 16, 2, [](LbmPlan& p) { p.with_cmap = false; }),
                "an ILBM of 16 x 2, 8 planes (256 colours), uncompressed, no colour map (read as "
                "greys)"},
        LbmCase{"ChunkyPbm", plan_of(8, 13, 5, [](LbmPlan& p) { p.chunky = true; }),
                "a PBM of 13 x 5, 8 bits a pixel, uncompressed"},
        LbmCase{"ChunkyPbmByteRun1",
                plan_of(8, 41, 7,
                        [](LbmPlan& p) {
                            p.chunky = true;
                            p.ilbm.compression = 1;
                        }),
                "a PBM of 41 x 7, 8 bits a pixel, ByteRun1"},
        LbmCase{"ALargePicture", plan_of(8, 320, 200, [](LbmPlan& p) { p.ilbm.compression = 1; }),
                "an ILBM of 320 x 200, 8 planes (256 colours), ByteRun1"}),
    [](const auto& info) { return std::string(info.param.title); });

struct LbmRefusalCase {
    const char* title;
    std::function<Bytes()> file;
    RefusalCode code;
    std::vector<std::string> values;
    friend void PrintTo(const LbmRefusalCase& c, std::ostream* out) { *out << c.title; }
};

class LbmRefusals : public ::testing::TestWithParam<LbmRefusalCase> {};

TEST_P(LbmRefusals, RefuseWithTheirFault) {
    const LbmRefusalCase& c = GetParam();
    const Read<Picture> read = decode(c.file());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, c.code) << describe(read.refusal());
    EXPECT_EQ(read.refusal().values, c.values) << describe(read.refusal());
}

Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

// BMHD data starts after FORM, its length, ILBM, BMHD and its length.
constexpr std::size_t bmhd_at = 20;

INSTANTIATE_TEST_SUITE_P(
    Lbm, LbmRefusals,
    ::testing::Values(
        LbmRefusalCase{"NotAnIffFile",
                       [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}; },
                       RefusalCode::not_a_picture,
                       {"47 49 46 38 39 61 00 00"}},
        LbmRefusalCase{"AnAnimation",
                       [] {
                           return patched(make_lbm(plan_of(4, 16, 2)), 8, {'A', 'N', 'I', 'M'});
                       },
                       RefusalCode::lbm_form_type,
                       {"ANIM"}},
        LbmRefusalCase{"HoldAndModify",
                       [] {
                           return make_lbm(plan_of(6, 16, 2, [](LbmPlan& p) {
                               p.ilbm.before_body = {{"CAMG", camg_of(0x800)}};
                               p.palette.resize(16);
                           }));
                       },
                       RefusalCode::lbm_ham,
                       {}},
        LbmRefusalCase{"ExtraHalfBrite",
                       [] {
                           return make_lbm(plan_of(6, 16, 2, [](LbmPlan& p) {
                               p.ilbm.before_body = {{"CAMG", camg_of(0x80)}};
                               p.palette.resize(32);
                           }));
                       },
                       RefusalCode::lbm_extra_half_brite,
                       {}},
        LbmRefusalCase{
            "ExtraHalfBriteWithoutCamgBySixPlanesAnd32Colours",
            [] { return make_lbm(plan_of(6, 16, 2, [](LbmPlan& p) { p.palette.resize(32); })); },
            RefusalCode::lbm_extra_half_brite,
            {}},
        LbmRefusalCase{"TwentyFourPlanes",
                       [] { return patched(make_lbm(plan_of(8, 16, 2)), bmhd_at + 8, {24}); },
                       RefusalCode::lbm_planes,
                       {"24"}},
        LbmRefusalCase{"ChunkyOfFourBits",
                       [] {
                           return patched(
                               make_lbm(plan_of(8, 16, 2, [](LbmPlan& p) { p.chunky = true; })),
                               bmhd_at + 8, {4});
                       },
                       RefusalCode::lbm_chunky_planes,
                       {"4"}},
        LbmRefusalCase{
            "HugeClaimedSize",
            [] {
                return patched(make_lbm(plan_of(8, 16, 2)), bmhd_at, {0xFF, 0xFF, 0xFF, 0xFF});
            },
            RefusalCode::picture_too_many_pixels,
            {"picture", "65535", "65535", "4294836225", "268435456"}},
        LbmRefusalCase{
            "BodyTooShortInAWholeForm",
            [] {
                Bytes file = make_lbm(plan_of(4, 16, 8));
                // BODY's length cut by 2, the FORM's with it, its last bytes kept
                // as a chunk of its own would be.
                const std::size_t body = file.size() - 4 * 2 * 8 - 8;
                file = patched(file, body + 4, {0, 0, 0, 62});
                file = patched(file, 4, {0, 0, 0, static_cast<std::uint8_t>(file.size() - 8 - 2)});
                file.erase(file.end() - 2, file.end());
                return file;
            },
            RefusalCode::ilbm_body_size,
            {"62", "16", "8", "4", "64"}}),
    [](const auto& info) { return std::string(info.param.title); });

// A FORM length counting its own header, as the game's archive has it, is a whole file.
TEST(LbmDecoder, TakesTheGamesFormLength) {
    LbmPlan plan = plan_of(4, 320, 200, [](LbmPlan& p) { p.with_cmap = false; });
    plan.ilbm.game_form_length = true;
    const Read<Picture> read = decode(testing::make_ilbm(plan.ilbm));
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::numbers_of(*read), plan.ilbm.numbers);
    EXPECT_EQ(testing::warnings_of(*read), std::vector<std::string>{});
}

// A FORM cut short says where, in the ILBM and the PBM alike; every cut is refused, and the
// whole file read.
TEST(LbmDecoder, EveryCutIsRefused) {
    for (bool chunky : {false, true}) {
        const LbmPlan plan = plan_of(8, 15, 4, [&](LbmPlan& p) {
            p.chunky = chunky;
            p.ilbm.compression = 1;
            p.ilbm.after_body = {{"ANNO", Bytes(5, 'x')}};
        });
        const Bytes file = make_lbm(plan);
        for (std::size_t size = 0; size < file.size(); ++size) {
            const Read<Picture> read =
                decode(Bytes(file.begin(), file.begin() + static_cast<long>(size)));
            EXPECT_FALSE(read) << (chunky ? "PBM" : "ILBM") << " cut to " << size;
        }
        const Read<Picture> whole = decode(file);
        ASSERT_TRUE(whole) << describe(whole.refusal());
        EXPECT_EQ(testing::numbers_of(*whole), plan.ilbm.numbers);

        const Read<Picture> cut = decode(Bytes(file.begin(), file.end() - 10));
        ASSERT_FALSE(cut);
        EXPECT_EQ(cut.refusal().values,
                  (std::vector<std::string>{chunky ? "FORM PBM" : "FORM ILBM",
                                            "at " + std::to_string(file.size() - 10) + " of its " +
                                                std::to_string(file.size()) + " bytes"}));
    }
}

// Bytes after the FORM are not the picture's.
TEST(LbmDecoder, PassesOverBytesAfterTheForm) {
    const LbmPlan plan = plan_of(5, 30, 3);
    Bytes file = make_lbm(plan);
    file.insert(file.end(), 100, 0xEE);
    const Read<Picture> read = decode(file);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::numbers_of(*read), plan.ilbm.numbers);
}

}  // namespace
}  // namespace titleimport
