/*
 * Checks decode_lbm and sniff_lbm on ILBM and PBM files built in memory. A plan holds the pixels,
 * palette and chunks; make_lbm turns it into bytes, decode reads them back, and the same plan, or
 * colours worked out by hand, gives the expected answer. Random palettes and pixels come from
 * fixed seeds, so a failure repeats. The refusal cases start mostly from a well-formed file,
 * damage one field or give it planes its chunks contradict, and compare the refusal's code and its
 * exact values. The last tests cover the signature, the FORM's length, truncation and trailing
 * bytes.
 */
#include "picture/lbm_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "support/ilbm_writer.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::IlbmPlan;

// Limits default to those of PictureLimits, which the refusal for a huge claimed size relies on.
Read<Picture> decode(const Bytes& file, const PictureLimits& limits = {}) {
    return decode_lbm(ByteString(std::span<const std::uint8_t>(file)), DecodeOptions{limits});
}

// The same seed gives the same colours on each run and platform, since the output of std::mt19937
// is fixed by the standard. The three draws sit in a braced list, which is evaluated left to
// right, so red, green and blue take them in that order.
std::vector<Rgb> random_palette(std::size_t entries, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    }
    return palette;
}

// Three bytes an entry with no count stored, so a reader has to get the number of colours from the
// chunk's length: 16 colours make 48 bytes.
Bytes cmap_of(const std::vector<Rgb>& palette) {
    Bytes data;
    for (const Rgb& c : palette) data.insert(data.end(), {c.red, c.green, c.blue});
    return data;
}

// The mode is written as four big-endian bytes, so 0x800 becomes 00 00 08 00.
Bytes camg_of(std::uint32_t mode) {
    Bytes data;
    testing::append_be(data, mode, 4);
    return data;
}

// Wraps the writer's own plan with what make_lbm adds to it. Set chunky here and not in ilbm,
// because make_lbm overwrites the inner flag with this one.
struct LbmPlan {
    IlbmPlan ilbm;
    bool chunky = false;  // FORM PBM: a byte a pixel, rows padded to even lengths
    std::vector<Rgb> palette;
    // When false the palette may still be filled, but make_lbm leaves it out of the file.
    bool with_cmap = true;
};

// Works on a copy, so the caller's plan stays usable as the expected answer. The CMAP goes in
// front of the chunks already planned. The game's FORM length is switched off here whatever the
// plan says, so a test that wants it has to call make_ilbm itself.
Bytes make_lbm(const LbmPlan& plan) {
    IlbmPlan ilbm = plan.ilbm;
    ilbm.chunky = plan.chunky;
    ilbm.game_form_length = false;
    if (plan.with_cmap)
        ilbm.before_body.insert(ilbm.before_body.begin(), {"CMAP", cmap_of(plan.palette)});
    return testing::make_ilbm(ilbm);
}

// Builds an indexed picture with a full palette of 2^planes colours. The numbers are bytes, so
// planes must be from 1 to 8. The picture's seed depends only on its size and the palette's only
// on the plane count.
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
        // Nine pixels of number 1 alternate with nine random ones: i from 0 to 8 gives 1, 9 to 17
        // is random, 18 to 26 gives 1 again. ByteRun1 therefore meets both repeats and mixed
        // bytes, and number 1 is in each picture.
        plan.ilbm.numbers.push_back(
            static_cast<std::uint8_t>(i / 9 % 2 == 0 ? 1 : random() % (1u << planes)));
    }
    // Runs last, so a change sees the finished plan and can override it, as ShortColourMap does
    // when it shrinks the palette. Changing the width or height here would leave the numbers at
    // the old count.
    change(plan);
    return plan;
}

// Gives 0xRRGGBB, the layout that read_colours is compared in: {0x12, 0x34, 0x56} becomes
// 0x123456.
std::uint32_t packed(Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

struct LbmCase {
    const char* title;
    LbmPlan plan;
    const char* description;
    // GoogleTest finds this by argument-dependent lookup and prints the title in place of a dump
    // of the whole plan.
    friend void PrintTo(const LbmCase& c, std::ostream* out) { *out << c.title; }
};

class LbmVariants : public ::testing::TestWithParam<LbmCase> {};

// Checks each picture twice: as stored numbers and palette, then as the colours read_colours makes
// of them row by row. The assertions at the top stop the test before a refused or non-indexed
// result is used as an indexed picture.
TEST_P(LbmVariants, DecodeToThePlansNumbersAndPalette) {
    const LbmCase& c = GetParam();
    const Read<Picture> read = decode(make_lbm(c.plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    ASSERT_TRUE(read->indexed());
    EXPECT_EQ(read->width(), c.plan.ilbm.width);
    EXPECT_EQ(read->height(), c.plan.ilbm.height);
    EXPECT_EQ(testing::numbers_of(*read), c.plan.ilbm.numbers);
    // The palette must come back at the length it was written: ShortColourMap expects five
    // entries, not sixteen with padding.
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
            // Numbers past the end of a short map are expected as black: with five entries, 5 to
            // 15 give 0. Without a map the grey applies, which at 8 planes is the number itself,
            // as n * 255 / 255.
            const std::uint32_t want = !c.plan.with_cmap           ? packed({grey, grey, grey})
                                       : n < c.plan.palette.size() ? packed(c.plan.palette[n])
                                                                   : 0;
            // An assertion rather than an expectation, so a wrong picture stops at its first bad
            // pixel instead of reporting up to 64000 of them.
            ASSERT_EQ(row[static_cast<std::size_t>(x)], want) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(describe_picture(read->facts), c.description);
}

// Many widths are not multiples of 16, so that row padding is tested. ILBM rows fill whole 16-bit
// words: 21 pixels take 4 bytes a plane with 11 spare bits, and 9 take 2 bytes with 7 spare.
// Titles become test names, so they must be unique and hold only letters, digits and underscores.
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
        LbmCase{"TransparentColourShownAsItsColour",
                plan_of(4, 16, 3,
                        [](LbmPlan& p) {
                            // Masking 2 names a transparent colour but stores no extra plane, so
                            // the description mentions no mask.
                            p.ilbm.masking = 2;
                            // Number 1 fills the runs plan_of makes, so the transparent colour is
                            // sure to occur, and it must still come back as its palette colour.
                            p.ilbm.transparent_colour = 1;
                        }),
                "an ILBM of 16 x 3, 4 planes (16 colours), uncompressed"},
        LbmCase{"LassoShownAsItsColours",
                plan_of(2, 9, 3,
                        [](LbmPlan& p) {
                            // Like masking 2, this adds no plane to the body, and the numbers must
                            // come back unchanged.
                            p.ilbm.masking = 3;
                            p.ilbm.compression = 1;
                        }),
                "an ILBM of 9 x 3, 2 planes (4 colours), ByteRun1"},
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
                            // Width 41 is odd, so each row carries one padding byte, which must be
                            // skipped after unpacking too.
                            p.chunky = true;
                            p.ilbm.compression = 1;
                        }),
                "a PBM of 41 x 7, 8 bits a pixel, ByteRun1"},
        LbmCase{"ALargePicture", plan_of(8, 320, 200, [](LbmPlan& p) { p.ilbm.compression = 1; }),
                "an ILBM of 320 x 200, 8 planes (256 colours), ByteRun1"}),
    [](const auto& info) { return std::string(info.param.title); });

// The kinds whose planes are not plain colour numbers, each a few pixels worked out by hand.
struct LbmColourCase {
    const char* title;
    LbmPlan plan;
    std::vector<std::uint32_t> colours;  // every pixel, top row first
    // Whether the picture keeps numbers and a palette. True for Extra Half-Brite, whose 64 colours
    // can be listed; false for hold-and-modify and direct colour, where a pixel's value is not an
    // index into a palette.
    bool indexed;
    const char* description;
    friend void PrintTo(const LbmColourCase& c, std::ostream* out) { *out << c.title; }
};

class LbmColourKinds : public ::testing::TestWithParam<LbmColourCase> {};

// Compares finished colours and not numbers, so one test body serves indexed and direct pictures
// alike.
TEST_P(LbmColourKinds, MakeTheColoursWorkedOutByHand) {
    const LbmColourCase& c = GetParam();
    const Read<Picture> read = decode(make_lbm(c.plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(read->indexed(), c.indexed);
    EXPECT_EQ(testing::colours_of(*read), c.colours);
    EXPECT_EQ(describe_picture(read->facts), c.description);
}

// A plan of `planes` over `width` x `height` with these numbers (or values, over 8 planes) and
// chunks before the BODY.
LbmPlan kind_plan(int planes, std::int32_t width, std::int32_t height,
                  std::vector<std::uint32_t> pixels,
                  std::vector<std::pair<std::string, Bytes>> chunks = {}) {
    LbmPlan plan;
    // Callers pass their own CMAP among the chunks when they want one. Left true, this would make
    // make_lbm add a second, empty map in front of it.
    plan.with_cmap = false;
    plan.ilbm.planes = planes;
    plan.ilbm.width = width;
    plan.ilbm.height = height;
    plan.ilbm.even_rows = true;
    // Pixels of more than 8 planes do not fit the byte-sized numbers, so they go to the writer as
    // 32-bit values. Only one of the two lists is filled.
    if (planes > 8) {
        plan.ilbm.values = std::move(pixels);
    } else {
        for (std::uint32_t n : pixels) plan.ilbm.numbers.push_back(static_cast<std::uint8_t>(n));
    }
    plan.ilbm.before_body = std::move(chunks);
    return plan;
}

// A colour map of `entries` random colours with some set.
Bytes cmap_with(std::size_t entries, std::vector<std::pair<std::size_t, Rgb>> set) {
    std::vector<Rgb> palette = random_palette(entries, static_cast<std::uint32_t>(entries));
    // Each index must be below entries, as nothing checks it. The other colours stay random, so a
    // decoder that picks a wrong entry is unlikely to give the expected colour by chance.
    for (const auto& [at, colour] : set) palette[at] = colour;
    return cmap_of(palette);
}

// Three bit counts and a zero fourth byte. With 3, 2 and 1 bits, the pixel 3 | 2 << 3 | 1 << 5
// holds red 3 of 7, green 2 of 3 and blue 1 of 1, which scale to 109, 170 and 255: 0x6DAAFF.
Bytes dcol_of(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {red, green, blue, 0};
}

// Ham6 traced: 0x25 is 10 0101, so red's top four bits become 5 and colour 0 turns from 0x123456
// to 0x523456. Then 0x1A sets blue to 0xA6 and 0x39 sets green to 0x94. The second row opens with
// 0x1A again and gives 0x1234A6, which shows that nothing carries over from the row above. For
// Extra Half-Brite, 40 is 8 + 32, so 0x8142FF halves to 0x40217F.
INSTANTIATE_TEST_SUITE_P(
    Lbm, LbmColourKinds,
    ::testing::Values(
        // HAM6: the top two of six bits choose: a base colour (0), or the last pixel's blue (1),
        // red (2) or green (3) given new top four bits, its low four kept. Rows start from
        // colour 0.
        LbmColourCase{"Ham6",
                      kind_plan(6, 5, 2,
                                {0x25, 0x1A, 0x39, 0x07, 0x2F, 0x1A, 0x00, 0x33, 0x2F, 0x07},
                                {{"CAMG", camg_of(0x800)},
                                 {"CMAP", cmap_with(16, {{0, {0x12, 0x34, 0x56}},
                                                         {7, {0xA1, 0xB2, 0xC3}}})}}),
                      {0x523456, 0x5234A6, 0x5294A6, 0xA1B2C3, 0xF1B2C3, 0x1234A6, 0x123456,
                       0x123456, 0xF23456, 0xA1B2C3},
                      false,
                      "an ILBM of 5 x 2, 6 planes (HAM6, hold-and-modify colour), uncompressed"},
        LbmColourCase{"Ham6WithoutCamgBySixPlanesOver16Colours",
                      kind_plan(6, 2, 1, {0x25, 0x07},
                                {{"CMAP", cmap_with(16, {{0, {0x12, 0x34, 0x56}},
                                                         {7, {0xA1, 0xB2, 0xC3}}})}}),
                      {0x523456, 0xA1B2C3},
                      false,
                      "an ILBM of 2 x 1, 6 planes (HAM6, hold-and-modify colour, known by its "
                      "16-colour map: no CAMG chunk), uncompressed"},
        // HAM8: six bits of value, the low two of the last colour kept.
        LbmColourCase{"Ham8ByteRun1",
                      [] {
                          // 0x95 is 10 010101: red becomes 0x15 << 2 with the low two bits of 0x12
                          // kept, 0x56. 0x7F then makes blue 0xFC | 2 = 0xFE, 0xC1 makes green 4,
                          // and 0x05 loads base colour 5 whole.
                          LbmPlan plan = kind_plan(
                              8, 4, 1, {0x95, 0x7F, 0xC1, 0x05},
                              {{"CAMG", camg_of(0x804)},
                               {"CMAP", cmap_with(64, {{0, {0x12, 0x34, 0x56}},
                                                       {5, {0x9B, 0x8C, 0x7D}}})}});
                          plan.ilbm.compression = 1;
                          return plan;
                      }(),
                      {0x563456, 0x5634FE, 0x5604FE, 0x9B8C7D},
                      false,
                      "an ILBM of 4 x 1, 8 planes (HAM8, hold-and-modify colour), ByteRun1"},
        // Extra Half-Brite: 32 to 63 are 0 to 31 with each part halved, rounded down.
        LbmColourCase{"ExtraHalfBrite",
                      kind_plan(6, 4, 1, {8, 40, 3, 35},
                                {{"CAMG", camg_of(0x80)},
                                 {"CMAP", cmap_with(32, {{8, {0x81, 0x42, 0xFF}},
                                                         {3, {0x01, 0x02, 0x03}}})}}),
                      {0x8142FF, 0x40217F, 0x010203, 0x000101},
                      true,
                      "an ILBM of 4 x 1, 6 planes (Extra Half-Brite, 64 colours), uncompressed"},
        LbmColourCase{"ExtraHalfBriteWithoutCamgBySixPlanesOver32Colours",
                      kind_plan(6, 2, 1, {40, 8},
                                {{"CMAP", cmap_with(32, {{8, {0x81, 0x42, 0xFF}}})}}),
                      {0x40217F, 0x8142FF},
                      true,
                      "an ILBM of 2 x 1, 6 planes (Extra Half-Brite, 64 colours, known by its "
                      "32-colour map: no CAMG chunk), uncompressed"},
        // 24 planes: red in planes 0 to 7, green 8 to 15, blue 16 to 23, each lowest bit first.
        LbmColourCase{"TwentyFourPlanes",
                      kind_plan(24, 3, 2,
                                {0x563412, 0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000}),
                      {0x123456, 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF},
                      false,
                      "an ILBM of 3 x 2, 24 planes (24-bit colour), uncompressed"},
        LbmColourCase{"TwentyFourPlanesAndAMaskByteRun1",
                      [] {
                          // The values read backwards against the expected colours because red is
                          // in the lowest byte: 0x563412 is red 0x12, green 0x34, blue 0x56.
                          LbmPlan plan = kind_plan(24, 3, 2,
                                                   {0x563412, 0x000000, 0xFFFFFF, 0x0000FF,
                                                    0x00FF00, 0xFF0000});
                          // The mask is a 25th plane in each row; the colours must match the
                          // unmasked case, so it has to be read past without shifting the next
                          // row.
                          plan.ilbm.masking = 1;
                          plan.ilbm.compression = 1;
                          return plan;
                      }(),
                      {0x123456, 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF},
                      false,
                      "an ILBM of 3 x 2, 24 planes (24-bit colour) and a mask, ByteRun1"},
        // 32 planes: alpha in planes 24 to 31, over black: round(value * alpha / 255).
        LbmColourCase{"ThirtyTwoPlanesAlphaOverBlack",
                      [] {
                          // 0x803264C8 is alpha 128, blue 50, green 100 and red 200. 200 * 128 /
                          // 255 rounds to 100, 100 gives 50 and 50 gives 25, hence 0x643219. Alpha
                          // 255 leaves a colour as it is, and alpha 0 makes white black.
                          LbmPlan plan =
                              kind_plan(32, 3, 1, {0x803264C8, 0xFF030201, 0x00FFFFFF});
                          plan.ilbm.compression = 1;
                          return plan;
                      }(),
                      {0x643219, 0x010203, 0x000000},
                      false,
                      "an ILBM of 3 x 1, 32 planes (24-bit colour and alpha, over black), "
                      "ByteRun1"},
        // Direct colour: the DCOL's bits of red, green and blue, lowest first, each scaled to 8
        // bits: round(value * 255 / (2^bits - 1)).
        LbmColourCase{"DirectColour555",
                      kind_plan(15, 2, 1, {31 | 0 << 5 | 16 << 10, 1 | 30 << 5 | 0 << 10},
                                {{"DCOL", dcol_of(5, 5, 5)}}),
                      {0xFF0084, 0x08F700},
                      false,
                      "an ILBM of 2 x 1, 15 planes (direct colour of 5-5-5 bits), uncompressed"},
        LbmColourCase{"DirectColour321",
                      kind_plan(6, 2, 1, {3 | 2 << 3 | 1 << 5, 7 | 1 << 3},
                                {{"DCOL", dcol_of(3, 2, 1)}}),
                      {0x6DAAFF, 0xFF5500},
                      false,
                      "an ILBM of 2 x 1, 6 planes (direct colour of 3-2-1 bits), uncompressed"}),
    [](const auto& info) { return std::string(info.param.title); });

// The file is a function, so its bytes are built when the test runs and not when the suite is
// registered.
struct LbmRefusalCase {
    const char* title;
    std::function<Bytes()> file;
    RefusalCode code;
    // The refusal's values as text, compared in order and in full, so a change to what a refusal
    // reports has to be made here too.
    std::vector<std::string> values;
    friend void PrintTo(const LbmRefusalCase& c, std::ostream* out) { *out << c.title; }
};

class LbmRefusals : public ::testing::TestWithParam<LbmRefusalCase> {};

// The result must be a refusal before its code and values are read. Both are then checked, so one
// run shows each mismatch.
TEST_P(LbmRefusals, RefuseWithTheirFault) {
    const LbmRefusalCase& c = GetParam();
    const Read<Picture> read = decode(c.file());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, c.code) << describe(read.refusal());
    EXPECT_EQ(read.refusal().values, c.values) << describe(read.refusal());
}

// Overwrites bytes in place and never grows the file, so at plus the patch's length must fit
// inside it. Chunk lengths stay as they were unless they are what is patched.
Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

// BMHD data starts after FORM, its length, ILBM, BMHD and its length.
constexpr std::size_t bmhd_at = 20;

// BMHD opens with 16-bit width and height and two 16-bit positions, so the plane count is byte 8
// of its data. Files with a patched count keep a body written for 8 planes, yet the refusal must
// name the plane count and not the body's size.
INSTANTIATE_TEST_SUITE_P(
    Lbm, LbmRefusals,
    ::testing::Values(
        LbmRefusalCase{"NotAnIffFile",
                       [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}; },
                       RefusalCode::not_a_picture,
                       {"47 49 46 38 39 61 00 00"}},
        LbmRefusalCase{"AnAnimation",
                       [] {
                           // Byte 8 is the form type, after the FORM tag and its four-byte length.
                           return patched(make_lbm(plan_of(4, 16, 2)), 8, {'A', 'N', 'I', 'M'});
                       },
                       RefusalCode::lbm_form_type,
                       {"ANIM"}},
        LbmRefusalCase{"HoldAndModifyOfNinePlanes",
                       [] {
                           // The 32 pixels are 16 x 2. The CAMG mode asks for hold-and-modify,
                           // which the decoding cases use with 6 and 8 planes; the refusal reports
                           // the plane count.
                           return make_lbm(kind_plan(9, 16, 2, std::vector<std::uint32_t>(32, 5),
                                                     {{"CAMG", camg_of(0x800)}}));
                       },
                       RefusalCode::lbm_ham,
                       {"9"}},
        LbmRefusalCase{"HoldAndModifyOfTwoPlanes",
                       [] {
                           return make_lbm(kind_plan(2, 16, 2, std::vector<std::uint32_t>(32, 1),
                                                     {{"CAMG", camg_of(0x800)}}));
                       },
                       RefusalCode::lbm_ham,
                       {"2"}},
        LbmRefusalCase{"DirectColourBitsNotThePlanes",
                       [] {
                           // 5 + 5 + 5 is 15 bits against 12 planes. The refusal lists the three
                           // counts, then the planes.
                           return make_lbm(kind_plan(12, 16, 2, std::vector<std::uint32_t>(32, 1),
                                                     {{"DCOL", dcol_of(5, 5, 5)}}));
                       },
                       RefusalCode::lbm_direct_colour,
                       {"5", "5", "5", "12"}},
        LbmRefusalCase{"DirectColourOfNineBits",
                       [] {
                           // 9 + 8 + 7 does add up to the 24 planes, so the nine-bit red alone
                           // must cause this refusal.
                           return make_lbm(kind_plan(24, 16, 2, std::vector<std::uint32_t>(32, 1),
                                                     {{"DCOL", dcol_of(9, 8, 7)}}));
                       },
                       RefusalCode::lbm_direct_colour,
                       {"9", "8", "7", "24"}},
        LbmRefusalCase{"NoPlanes",
                       [] { return patched(make_lbm(plan_of(8, 16, 2)), bmhd_at + 8, {0}); },
                       RefusalCode::lbm_planes,
                       {"0"}},
        LbmRefusalCase{"TwelvePlanes",
                       [] { return patched(make_lbm(plan_of(8, 16, 2)), bmhd_at + 8, {12}); },
                       RefusalCode::lbm_planes,
                       {"12"}},
        LbmRefusalCase{"ChunkyOfFourBits",
                       [] {
                           // Written as a proper 8-bit PBM first, then only the header's depth is
                           // changed to 4.
                           return patched(
                               make_lbm(plan_of(8, 16, 2, [](LbmPlan& p) { p.chunky = true; })),
                               bmhd_at + 8, {4});
                       },
                       RefusalCode::lbm_chunky_planes,
                       {"4"}},
        LbmRefusalCase{
            "HugeClaimedSize",
            [] {
                // The four bytes cover width and height, both 65535. Their product, 4294836225,
                // does not fit a signed 32-bit integer, so the count needs a wider type to be
                // compared with the limit of 2^28 pixels.
                return patched(make_lbm(plan_of(8, 16, 2)), bmhd_at, {0xFF, 0xFF, 0xFF, 0xFF});
            },
            RefusalCode::picture_too_many_pixels,
            {"picture", "65535", "65535", "4294836225", "268435456"}},
        LbmRefusalCase{
            "BodyTooShortInAWholeForm",
            [] {
                // 16 pixels are 2 bytes a plane, so 4 planes over 8 rows make a 64-byte body.
                // Stepping back 64 and the 8-byte chunk header finds BODY, which holds only while
                // it is the last chunk and uncompressed.
                Bytes file = make_lbm(plan_of(4, 16, 8));
                // BODY's length cut by 2, the FORM's with it, its last bytes kept
                // as a chunk of its own would be.
                const std::size_t body = file.size() - 4 * 2 * 8 - 8;
                file = patched(file, body + 4, {0, 0, 0, 62});
                // The new length is the file's size less the 8-byte FORM header and the 2 bytes
                // about to go. It is written as a single byte, so the file must stay under 266
                // bytes.
                file = patched(file, 4, {0, 0, 0, static_cast<std::uint8_t>(file.size() - 8 - 2)});
                // With the last two bytes gone, both lengths agree with the file. The fault left
                // is a body of 62 bytes where the header's size needs 64, so this is not taken for
                // a truncated file.
                file.erase(file.end() - 2, file.end());
                return file;
            },
            RefusalCode::ilbm_body_size,
            {"62", "16", "8", "4", "64"}}),
    [](const auto& info) { return std::string(info.param.title); });

// The signature: a FORM of type ILBM or PBM, whatever follows.
TEST(LbmDecoder, SniffsTheFormAndItsType) {
    // Explicit lengths keep the zero bytes, since a plain literal would end at the first one. The
    // length field of all 0xFF still passes, so the signature does not depend on it, while the
    // 11-byte start fails for want of the space that ends the PBM type.
    const struct {
        std::string start;
        bool lbm;
    } cases[] = {
        {std::string("FORM\0\0\0\4ILBM", 12), true},
        {std::string("FORM\xff\xff\xff\xffPBM ", 12), true},
        {std::string("FORM\0\0\0\4ANIM", 12), false},
        {std::string("FORM\0\0\0\4PBM", 11), false},
        {std::string("LIST\0\0\0\4ILBM", 12), false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sniff_lbm(ByteString(std::string_view(c.start))), c.lbm) << c.start;
    }
}

// A FORM length counting its own header, as the game's archive has it, is a whole file.
TEST(LbmDecoder, TakesTheGamesFormLength) {
    LbmPlan plan = plan_of(4, 320, 200, [](LbmPlan& p) { p.with_cmap = false; });
    plan.ilbm.game_form_length = true;
    // Calls make_ilbm directly because make_lbm would reset game_form_length to false.
    const Read<Picture> read = decode(testing::make_ilbm(plan.ilbm));
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::numbers_of(*read), plan.ilbm.numbers);
    // The larger length is to be accepted silently, not merely tolerated with a warning.
    EXPECT_EQ(testing::warnings_of(*read), std::vector<std::string>{});
}

// A FORM cut short says where, in the ILBM and the PBM alike; every cut is refused, and the
// whole file read.
TEST(LbmDecoder, EveryCutIsRefused) {
    for (bool chunky : {false, true}) {
        const LbmPlan plan = plan_of(8, 15, 4, [&](LbmPlan& p) {
            p.chunky = chunky;
            p.ilbm.compression = 1;
            // An extra chunk after the BODY means some cuts leave the whole picture in place, and
            // those must be refused as well. Its odd length also brings in the padding byte of IFF
            // chunks.
            p.ilbm.after_body = {{"ANNO", Bytes(5, 'x')}};
        });
        const Bytes file = make_lbm(plan);
        // Starts from an empty file and stops one byte short of the whole, which is decoded
        // separately below to show that the file itself is good.
        for (std::size_t size = 0; size < file.size(); ++size) {
            const Read<Picture> read =
                decode(Bytes(file.begin(), file.begin() + static_cast<long>(size)));
            EXPECT_FALSE(read) << (chunky ? "PBM" : "ILBM") << " cut to " << size;
        }
        const Read<Picture> whole = decode(file);
        ASSERT_TRUE(whole) << describe(whole.refusal());
        EXPECT_EQ(testing::numbers_of(*whole), plan.ilbm.numbers);

        // Ten bytes from the end falls inside the ANNO chunk's header, past the complete BODY.
        const Read<Picture> cut = decode(Bytes(file.begin(), file.end() - 10));
        ASSERT_FALSE(cut);
        // The full size is not in the shortened data, so the decoder has to work it out from the
        // FORM's length plus its 8-byte header.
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
    // The FORM's length is left alone, so the decoder must stop where it ends; read as chunks, the
    // 0xEE bytes would claim lengths far past the file.
    file.insert(file.end(), 100, 0xEE);
    const Read<Picture> read = decode(file);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::numbers_of(*read), plan.ilbm.numbers);
}

}  // namespace
}  // namespace titleimport
