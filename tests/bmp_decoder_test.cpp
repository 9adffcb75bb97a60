/*
 * Builds bitmap files in memory, decodes them with decode_bmp, and checks the picture or the
 * refusal that comes back. Most accepted files start as a BmpPlan, which fill gives random pixels
 * while working out separately the colour each must decode to; make_bmp then turns the plan into
 * bytes. Hand-written run-length streams and exact pixel values cover what random pictures would
 * not pin down. Refused files are mostly a good small bitmap with one field changed or its end cut
 * off, so that a single cause accounts for the expected refusal and its words. Expected pixels are
 * held top row first, whichever way up the file stores them.
 */
#include "picture/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "support/bmp_writer.h"
#include "support/refusal_check.h"

namespace titleimport {
namespace {

using testing::BmpPlan;
using testing::Bytes;
using Compression = BmpPlan::Compression;

// Decodes with the default limits unless a test passes its own, as the large run-length test does
// to have the same file refused.
Read<Picture> decode(const Bytes& file, const PictureLimits& limits = {}) {
    return decode_bmp(ByteString(std::span<const std::uint8_t>(file)), DecodeOptions{limits});
}

// Each channel keeps the low 8 bits of one draw. Braces evaluate left to right, so the channels
// take their draws in a fixed order and a seed gives the same colour with any compiler.
std::array<std::uint8_t, 3> random_colour(std::mt19937& random) {
    return {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
            static_cast<std::uint8_t>(random())};
}

// Counts set bits wherever they stand, so it gives a field's width only when the mask has no gaps:
// 0x07E0 gives 6, and an empty mask gives 0.
int bits_of(std::uint32_t mask) {
    int bits = 0;
    for (; mask != 0; mask >>= 1) bits += mask & 1;
    return bits;
}

// A field value of `bits` bits as 8 bits, rounded to nearest.
std::uint32_t widened(std::uint32_t value, int bits) {
    // An empty field has a largest value of 0, which would be divided by below. It counts as 0, so
    // a picture without a green mask expects no green.
    if (bits == 0) return 0;
    // Adding half the divisor before dividing rounds to nearest. For 16 in 5 bits: (16 * 255 + 15)
    // / 31 = 4095 / 31 = 132. The 64-bit type keeps both the shift and the product from
    // overflowing for wide fields.
    const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint32_t>((value * std::uint64_t{255} + largest / 2) / largest);
}

// Fills a plan's pixels at random, and gives back the colour each should decode to.
std::vector<std::uint32_t> fill(BmpPlan& plan, std::uint32_t seed, int numbers_used = 0) {
    // The standard fixes the numbers mt19937 gives for a seed, and plain remainders are used below
    // instead of a distribution, whose results may differ between libraries. A failing case
    // therefore fails the same way everywhere.
    std::mt19937 random(seed);
    const std::size_t count =
        static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height);
    // Whatever pixels the plan had are replaced. The plan's size, bits, masks, palette and
    // colours_used must be set before the call, since both the draws and the expected colours
    // depend on them.
    plan.pixels.clear();
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < count; ++i) {
        if (plan.bits <= 8) {
            // A numbers_used above 0 narrows the draw to 0 .. numbers_used - 1. A small value
            // makes equal neighbours likely; one above the palette's size gives numbers without an
            // entry. With 0, every number the bits can hold may come up.
            const int range = numbers_used > 0 ? numbers_used : 1 << plan.bits;
            const std::uint32_t n =
                static_cast<std::uint32_t>(random() % static_cast<unsigned>(range));
            // Only the first of the three values matters for a palette picture; the layout test
            // later compares it with what read_numbers gives.
            plan.pixels.push_back({n, 0, 0});
            // Numbers past the palette the file holds are black.
            const std::size_t held = std::min<std::size_t>(
                plan.palette.size(),
                plan.colours_used == 0 ? std::size_t{1} << plan.bits : plan.colours_used);
            // With 40 entries and no count given, held is min(40, 256) = 40, so number 45 takes
            // the empty array, which is black. Where the count is 5 and 256 entries are written,
            // held is 5 and number 5 is already black.
            const auto colour = n < held ? plan.palette[n] : std::array<std::uint8_t, 3>{};
            expected.push_back(std::uint32_t{colour[0]} << 16 | std::uint32_t{colour[1]} << 8 |
                               colour[2]);
        } else if (plan.bits == 24) {
            const auto c = random_colour(random);
            plan.pixels.push_back({c[0], c[1], c[2]});
            expected.push_back(std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]);
        } else {
            // The plan gets the raw field values, as they are to be stored, while the expected
            // colour gets the widened ones. Keeping them apart lets the test catch a wrong
            // widening in the decoder.
            std::array<std::uint32_t, 3> fields{};
            std::uint32_t colour = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                const int bits = bits_of(plan.masks[c]);
                // The 64-bit shift keeps the range correct even for a field of 32 bits. An empty
                // field takes no draw at all.
                fields[c] = bits == 0
                                ? 0
                                : static_cast<std::uint32_t>(random() % (std::uint64_t{1} << bits));
                // Masks are in the order red, green, blue, so c = 0 shifts by 16, 1 by 8 and 2 by
                // 0. A red field of 16 in 5 bits widens to 132 and adds 0x840000.
                colour |= widened(fields[c], bits) << (16 - 8 * c);
            }
            plan.pixels.push_back(fields);
            expected.push_back(colour);
        }
    }
    return expected;
}

// Starts its own generator, so a palette depends only on its entry count and seed, and not on what
// was drawn before it.
std::vector<std::array<std::uint8_t, 3>> random_palette(std::size_t entries, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::array<std::uint8_t, 3>> palette;
    for (std::size_t i = 0; i < entries; ++i) palette.push_back(random_colour(random));
    return palette;
}

struct LayoutCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores, as GoogleTest demands.
    std::string title;
    BmpPlan plan;
    std::vector<std::uint32_t> expected;  // colours, top row first
    // The exact text describe_bmp_layout must give for the decoded file. It names the palette
    // entries that can be used, which may differ from how many the plan writes.
    std::string description;
    // GoogleTest finds this by argument-dependent lookup and prints the title for a parameter, in
    // place of a dump of the whole case.
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.title; }
};

// Crosses header sizes with bit depths, row orders, run lengths and bit fields, then adds single
// cases for odd palettes, gaps and trailing data. The 12-byte header takes part only in the
// uncompressed pictures, and there only at 1, 4, 8 and 24 bits.
std::vector<LayoutCase> layout_cases() {
    std::vector<LayoutCase> cases;
    std::uint32_t seed = 1;
    auto add = [&](std::string title, BmpPlan plan, std::string description, int numbers_used = 0) {
        LayoutCase c{std::move(title), std::move(plan), {}, std::move(description)};
        // The case's own copy of the plan is filled, because fill writes the pixels that make_bmp
        // will later encode. The seed moves on with each case, so inserting a case changes the
        // random content of those after it, though not whether their expected colours match.
        c.expected = fill(c.plan, seed++, numbers_used);
        cases.push_back(std::move(c));
    };
    for (std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            if (header == 12 && (bits == 16 || bits == 32)) continue;
            for (bool top_down : {false, true}) {
                if (header == 12 && top_down) continue;  // OS/2 heights have no sign
                BmpPlan plan;
                plan.info_header_size = header;
                plan.bits = bits;
                plan.width = 13;  // every row needs padding
                plan.height = 5;
                plan.top_down = top_down;
                // The palette must be in place before add runs, as fill looks the expected colours
                // up in it. It has an entry for every number: 2, 16 or 256.
                if (bits <= 8) plan.palette = random_palette(std::size_t{1} << bits, seed);
                // The picture is uncompressed, but fill still needs masks to split a 16-bit pixel
                // into its fields. These are the 5-5-5 fields that the description promises.
                if (bits == 16) plan.masks = {0x7C00, 0x03E0, 0x001F};
                std::string title = "Header" + std::to_string(header) + "Bits" +
                                    std::to_string(bits) + (top_down ? "TopDown" : "BottomUp");
                std::string description =
                    std::to_string(bits) + (bits == 1 ? " bit per pixel" : " bits per pixel") +
                    (bits <= 8 ? " (" + std::to_string(1 << bits) + " palette entries)" : "") +
                    ", uncompressed" +
                    (bits == 16   ? " 5-5-5"
                     : bits == 32 ? " 8-8-8"
                                  : "") +
                    (header == 12 ? ", OS/2 header (12 bytes)"
                                  : ", " + std::to_string(header) + "-byte header") +
                    (top_down ? ", top row first" : ", bottom row first");
                add(title, plan, description);
            }
        }
        if (header == 12) continue;
        // Run-length pictures, both ways up.
        for (bool four : {false, true}) {
            for (bool top_down : {false, true}) {
                BmpPlan plan;
                plan.info_header_size = header;
                plan.bits = four ? 4 : 8;
                plan.compression = four ? Compression::rle4 : Compression::rle8;
                plan.width = 37;
                plan.height = 6;
                plan.top_down = top_down;
                plan.palette = random_palette(four ? 16 : 256, seed);
                // Few numbers, so the encoder makes runs as well as absolute runs.
                add(std::string(four ? "Rle4" : "Rle8") + "Header" + std::to_string(header) +
                        (top_down ? "TopDown" : "BottomUp"),
                    plan,
                    std::string(four ? "4 bits per pixel (16 palette entries), RLE4 compressed"
                                     : "8 bits per pixel (256 palette entries), RLE8 compressed") +
                        ", " + std::to_string(header) + "-byte header" +
                        (top_down ? ", top row first" : ", bottom row first"),
                    3);
            }
        }
        // Bit fields, in the header or after a 40-byte one.
        struct Fields {
            // The masks are in the order red, green, blue, and sizes gives the bits in each in the
            // same order. One empty mask is allowed, as in 5-0-5, where green decodes to 0; the
            // refusal table covers all three being empty.
            const char* name;
            int bits;
            std::array<std::uint32_t, 3> masks;
            const char* sizes;
        };
        for (const Fields& fields :
             {Fields{"565", 16, {0xF800, 0x07E0, 0x001F}, "5-6-5"},
              Fields{"555", 16, {0x7C00, 0x03E0, 0x001F}, "5-5-5"},
              Fields{"444", 16, {0x0F00, 0x00F0, 0x000F}, "4-4-4"},
              Fields{"BlueFirst", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}, "8-8-8"},
              Fields{"Alpha8888", 32, {0x0000FF00, 0x00FF0000, 0xFF000000}, "8-8-8"},
              Fields{"Ten", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, "10-10-10"},
              Fields{"NoGreen", 16, {0xF800, 0, 0x001F}, "5-0-5"}}) {
            BmpPlan plan;
            plan.info_header_size = header;
            plan.bits = fields.bits;
            plan.compression = Compression::bit_fields;
            plan.masks = fields.masks;
            plan.width = 7;
            plan.height = 3;
            add(std::string("BitFields") + fields.name + "Header" + std::to_string(header), plan,
                std::to_string(fields.bits) + " bits per pixel, bit fields " + fields.sizes + ", " +
                    std::to_string(header) + "-byte header, bottom row first");
        }
    }
    // Palettes shorter and longer than the bits can number.
    {
        BmpPlan plan;
        plan.bits = 4;
        // Four bits can number 16 colours but only 3 exist. Numbers 3 to 15 are drawn too, and
        // must decode to black and not cause a refusal.
        plan.palette = random_palette(3, 99);
        plan.colours_used = 3;
        add("ShortPaletteNumbersPastItAreBlack", plan,
            "4 bits per pixel (3 palette entries), uncompressed, 40-byte header, bottom row first");
    }
    {
        BmpPlan plan;
        plan.bits = 4;
        plan.palette = random_palette(16, 98);
        plan.colours_used = 0;
        plan.gap = 5;  // and the pixel data does not follow the palette at once
        add("FullPaletteWithGap", plan,
            "4 bits per pixel (16 palette entries), uncompressed, 40-byte header, bottom row "
            "first");
    }
    {
        BmpPlan plan;
        plan.bits = 1;
        plan.palette = random_palette(20, 97);
        // One bit can only number 2 colours, so the description must say 2 entries although the
        // header counts 20. The pixel data still has to be found after all the entries written.
        plan.colours_used = 20;
        add("LongPaletteTakesTwoEntries", plan,
            "1 bit per pixel (2 palette entries), uncompressed, 40-byte header, bottom row first");
    }
    {
        BmpPlan plan;
        plan.bits = 8;
        plan.palette = random_palette(256, 96);
        // All 256 entries are written but only 5 are counted. The pixels use numbers 0 to 8, so 5
        // to 8 must come out black even though the file holds colours at those places.
        plan.colours_used = 5;
        add("ColoursUsedBelowTheEntriesWritten", plan,
            "8 bits per pixel (5 palette entries), uncompressed, 40-byte header, bottom row first",
            9);
    }
    {
        BmpPlan plan;
        plan.bits = 8;
        // Pixels use numbers 0 to 59. Those from 40 on have no entry before the pixel data, and
        // must be black instead of being read from the pixel bytes.
        plan.palette = random_palette(40, 95);
        plan.colours_used = 0;  // claims 256, but the pixel data starts after 40
        add("PaletteCutByThePixelData", plan,
            "8 bits per pixel (40 palette entries), uncompressed, 40-byte header, bottom row first",
            60);
    }
    {
        BmpPlan plan;
        plan.bits = 24;
        plan.width = 1;
        plan.height = 1;
        plan.trailing = 1000;
        add("TrailingDataIgnored", plan,
            "24 bits per pixel, uncompressed, 40-byte header, bottom row first");
    }
    return cases;
}

class BmpLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Checks size, description, colours and, for palette pictures, the raw numbers. The numbers matter
// on their own: two entries may share a colour, and all numbers past the palette are black, so
// colours alone would not show a wrong number.
TEST_P(BmpLayouts, EveryPixelDecodesToItsColour) {
    const LayoutCase& c = GetParam();
    const Bytes file = testing::make_bmp(c.plan);
    const Read<Picture> decoded = decode(file);
    // Stops here on a refusal, since everything below needs the picture. The refusal's words are
    // printed to show why the file was not taken.
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    const Picture& picture = *decoded;
    ASSERT_EQ(picture.width(), c.plan.width);
    ASSERT_EQ(picture.height(), c.plan.height);
    EXPECT_EQ(describe_bmp_layout(picture.facts.as<BmpFacts>()), c.description);
    const std::size_t width = static_cast<std::size_t>(c.plan.width);
    std::vector<std::uint32_t> colours(width);
    std::vector<std::uint8_t> numbers(width);
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, colours.data());
        if (picture.indexed()) picture.read_numbers(y, numbers.data());
        for (std::size_t x = 0; x < width; ++x) {
            // Row y counts from the top both here and in the plan, so one index serves for
            // top-down and bottom-up files alike.
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            ASSERT_EQ(colours[x], c.expected[i]) << "first mismatch at x " << x << ", y " << y;
            if (picture.indexed()) {
                ASSERT_EQ(numbers[x], c.plan.pixels[i][0]) << "x " << x << ", y " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpLayouts, ::testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return info.param.title; });

// Works from fixed values instead of fill, so the rounding is checked against numbers written by
// hand and not against widened. In the last pixel 16 of 31 becomes 132 (0x84), 31 of 63 becomes
// 125 (0x7D) and 30 of 31 becomes 247 (0xF7), giving 0x847DF7.
TEST(BmpDecoder, BitFieldsWidenToEightBitsRoundedToNearest) {
    BmpPlan plan;
    plan.bits = 16;
    plan.compression = Compression::bit_fields;
    plan.masks = {0xF800, 0x07E0, 0x001F};
    plan.width = 4;
    plan.height = 1;
    // 1 of 31 is 8.2, 1 of 63 is 4.05, 16 of 31 is 131.6, 31 of 63 is 125.48, 30 of 31 is 246.8.
    plan.pixels = {{31, 63, 31}, {31, 0, 0}, {1, 1, 1}, {16, 31, 30}};
    const Read<Picture> decoded = decode(testing::make_bmp(plan));
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    std::vector<std::uint32_t> colours(4);
    decoded->read_colours(0, colours.data());
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xFFFFFF, 0xFF0000, 0x080408, 0x847DF7}));
}

// Run-length streams written by hand, each with the picture it must give, top row first.
struct RleCase {
    const char* title;
    bool four_bits;
    std::int32_t width, height;
    // Run-length bytes as the file holds them, from the bottom row upwards. An absolute run is
    // padded to an even number of bytes: 5 four-bit pixels fill 3 bytes and need a pad byte, while
    // 3 pixels fill 2 and need none.
    Bytes stream;
    // One palette number per pixel. Pixels the stream never reaches or skips over are 0.
    std::vector<std::uint8_t> expected;
    friend void PrintTo(const RleCase& c, std::ostream* out) { *out << c.title; }
};

class RunLengths : public ::testing::TestWithParam<RleCase> {};

// A damaged or short stream must still give a picture, never a refusal: what lies outside is
// dropped and what is missing stays 0.
TEST_P(RunLengths, DecodeWithinThePicture) {
    const RleCase& c = GetParam();
    BmpPlan plan;
    plan.bits = c.four_bits ? 4 : 8;
    plan.compression = c.four_bits ? Compression::rle4 : Compression::rle8;
    plan.width = c.width;
    plan.height = c.height;
    // All 16 entries are black, so colours would tell nothing and the numbers are compared
    // instead. Sixteen is enough for the highest number the streams use, 15.
    plan.palette = std::vector<std::array<std::uint8_t, 3>>(16);
    plan.rle_data = c.stream;
    const Read<Picture> decoded = decode(testing::make_bmp(plan));
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    std::vector<std::uint8_t> numbers;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width));
    for (std::int64_t y = 0; y < c.height; ++y) {
        decoded->read_numbers(y, row.data());
        numbers.insert(numbers.end(), row.begin(), row.end());
    }
    EXPECT_EQ(numbers, c.expected);
}

// In Rle8EveryEscape, 3 7 writes three 7s and 0 3 1 2 3 0 copies 1 2 3 and skips the pad, filling
// the bottom row. 0 0 ends it, then 0 2 2 1 moves 2 right and 1 up, leaving the second row empty.
// 2 9 writes two 9s there, 0 0 moves to the top row, 1 5 writes a 5 and 0 1 ends the picture. A
// clipped absolute run must still consume all its bytes, or the codes after it would be misread.
INSTANTIATE_TEST_SUITE_P(
    Bmp, RunLengths,
    ::testing::Values(
        // Every escape: run, absolute run with its pad byte, end of line, delta, end of picture.
        RleCase{"Rle8EveryEscape",
                false,
                6,
                4,
                {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 0, 1, 5, 0, 1},
                {5, 0, 0, 0, 0, 0,  //
                 0, 0, 9, 9, 0, 0,  //
                 0, 0, 0, 0, 0, 0,  //
                 7, 7, 7, 1, 2, 3}},
        RleCase{
            "Rle4EveryEscape",
            true,
            8,
            2,
            {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x67, 0x89, 0xA0, 0, 0, 2, 1, 0, 2, 0xFF, 0, 1},
            {6, 7, 8, 9, 10, 0, 15, 15,  //
             1, 2, 1, 2, 1, 3, 4, 5}},
        // Hostile streams.
        RleCase{"RunPastTheRowEndIsClippedAndDoesNotWrap",
                false,
                4,
                3,
                {6, 1, 1, 2, 0, 0, 2, 3, 0, 1},
                {0, 0, 0, 0,  //
                 3, 3, 0, 0,  //
                 1, 1, 1, 1}},
        RleCase{"AbsoluteRunPastTheRowEndIsClipped",
                false,
                4,
                2,
                {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 1, 7},
                {7, 0, 0, 0,  //
                 1, 2, 3, 4}},
        RleCase{"DeltaPastTheRowEndThenRunsAreDropped",
                false,
                4,
                2,
                {1, 4, 0, 2, 255, 0, 2, 5, 0, 0, 1, 6, 0, 1},
                {6, 0, 0, 0,  //
                 4, 0, 0, 0}},
        RleCase{"DeltaPastTheLastRowEndsThePicture",
                false,
                4,
                3,
                {1, 4, 0, 2, 0, 255, 1, 9, 0, 1},
                {0, 0, 0, 0,  //
                 0, 0, 0, 0,  //
                 4, 0, 0, 0}},
        RleCase{"RunsAfterTheLastRowAreDropped",
                false,
                2,
                2,
                {2, 1, 0, 0, 2, 2, 0, 0, 2, 9, 0, 0, 2, 9},
                {2, 2,  //
                 1, 1}},
        RleCase{"NoEndCodeEndsThePictureWhereTheDataEnds",
                false,
                4,
                3,
                {4, 2, 0, 0, 4, 3},
                {0, 0, 0, 0,  //
                 3, 3, 3, 3,  //
                 2, 2, 2, 2}},
        RleCase{"AbsoluteRunCutShort", false, 4, 2, {0, 5, 1, 2}, {0, 0, 0, 0, 1, 2, 0, 0}},
        RleCase{"Rle4AbsoluteRunCutShort", true, 4, 1, {0, 3, 0x12}, {1, 2, 0, 0}},
        RleCase{"DeltaCutShort", false, 4, 1, {1, 6, 0, 2, 1}, {6, 0, 0, 0}},
        RleCase{"LoneByteAtTheEnd", false, 4, 1, {2, 7, 0}, {7, 7, 0, 0}},
        RleCase{"EmptyStream", false, 3, 1, {}, {0, 0, 0}},
        RleCase{
            "EndOfPictureStopsEarly", false, 4, 2, {2, 5, 0, 1, 2, 6}, {0, 0, 0, 0, 5, 5, 0, 0}},
        RleCase{"Rle4RunPastTheRowEnd", true, 4, 1, {7, 0xAB}, {10, 11, 10, 11}},
        RleCase{"RunStartingPastTheRowEndAfterAbsolute",
                false,
                3,
                1,
                {0, 3, 1, 2, 3, 0, 2, 4},
                {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.title); });

// Files it must refuse, and the words it names them with.
struct BmpRefusalCase {
    const char* title;
    // A function instead of the bytes themselves, so each file is built when its own test runs and
    // not while the table is being set up.
    std::function<Bytes()> file;
    // The words are compared along with the code, and their order counts. A pixel cut, for
    // example, gives the bytes needed, where they start and how many are there.
    Refusal refusal;
    friend void PrintTo(const BmpRefusalCase& c, std::ostream* out) { *out << c.title; }
};

// Without a change this is 14 + 40 header bytes, 16 palette entries of 4 bytes and 3 rows of 4
// bytes: pixels start at 118 and the file ends at 130. Cases that expect those figures break if
// the size or palette here changes.
Bytes plain_bmp(std::function<void(BmpPlan&)> change = {}) {
    BmpPlan plan;
    plan.bits = 8;
    plan.width = 4;
    plan.height = 3;
    plan.palette = random_palette(16, 5);
    // The change must come before fill, so that the pixels drawn suit the changed bits and masks.
    if (change) change(plan);
    fill(plan, 6, plan.bits <= 8 ? 2 : 0);
    return testing::make_bmp(plan);
}

// Overwrites a little-endian field in its own copy of the file and hands it back, so calls can be
// nested to change two fields. The length stays the same, and at + bytes must lie within the file.
// Negative values are passed as their unsigned 32-bit pattern.
Bytes with_field(Bytes file, std::size_t at, std::uint32_t value, int bytes = 4) {
    for (int i = 0; i < bytes; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

// Pads with zeros to 64 bytes, more than the 54 of the file and info headers, so the start of the
// file is what gets it refused and not its length. A view made from a plain literal ends at its
// first zero byte; text with more after one needs an explicit length.
Bytes text_file(std::string_view text) {
    Bytes file(text.begin(), text.end());
    file.resize(64, 0);
    return file;
}

class BmpRefusals : public ::testing::TestWithParam<BmpRefusalCase> {};

TEST_P(BmpRefusals, NameWhatTheFileIs) {
    const BmpRefusalCase& c = GetParam();
    const Read<Picture> decoded = decode(c.file());
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(testing::is_refusal(decoded.refusal(), c.refusal));
}

// Byte positions count from the start of the file: 10 is where pixels start, 14 the info header
// size, 18 the width, 22 the height, 26 the planes, 28 the bits and 30 the compression. Several
// cases also fix the order of the checks: 20000 x 20000 pixels must be refused for their number,
// although the 130-byte file could not hold them either. A height of 0x80000000 must be reported
// as 2147483648, which a signed 32-bit negation cannot give.
INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpRefusals,
    ::testing::Values(
        BmpRefusalCase{"Png", [] { return text_file("\x89PNG\r\n\x1a\n"); },
                       Refusal{RefusalCode::bmp_other_image, {"a PNG image"}}},
        BmpRefusalCase{"Gif", [] { return text_file("GIF89a"); }, Refusal{RefusalCode::bmp_other_image, {"a GIF image"}}},
        BmpRefusalCase{"Jpeg", [] { return text_file("\xFF\xD8\xFF\xE0"); },
                       Refusal{RefusalCode::bmp_other_image, {"a JPEG image"}}},
        BmpRefusalCase{"Archive", [] { return text_file("SLIB\2\0\1\0"); },
                       Refusal{RefusalCode::bmp_game_archive}},
        BmpRefusalCase{"Ilbm",
                       [] { return text_file(std::string_view("FORM\0\0\0\x30ILBMBMHD", 16)); },
                       Refusal{RefusalCode::bmp_other_image, {"an IFF ILBM picture"}}},
        BmpRefusalCase{"Netpbm", [] { return text_file("P6\n320 200\n255\n"); },
                       Refusal{RefusalCode::bmp_other_image, {"a netpbm image"}}},
        BmpRefusalCase{"Os2BitmapArray", [] { return text_file("BA\x5c\0"); },
                       Refusal{RefusalCode::bmp_os2_bitmap_array}},
        BmpRefusalCase{"Unknown", [] { return text_file("XYZ"); },
                       Refusal{RefusalCode::bmp_unknown_start, {"58 59"}}},
        BmpRefusalCase{"TooShortForHeaders",
                       [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
                       Refusal{RefusalCode::bmp_headers_cut_short, {"12"}}},
        BmpRefusalCase{"Os2Version2Header", [] { return with_field(plain_bmp(), 14, 64); },
                       Refusal{RefusalCode::bmp_os2_2_header, {"64"}}},
        BmpRefusalCase{"UnknownHeaderSize", [] { return with_field(plain_bmp(), 14, 200); },
                       Refusal{RefusalCode::bmp_unknown_header, {"200"}}},
        BmpRefusalCase{"CutInsideTheHeader",
                       [] {
                           Bytes file = plain_bmp([](BmpPlan& s) { s.info_header_size = 124; });
                           // The info header would run from 14 to 138, so a cut at 100 falls
                           // inside it, though the size field itself can still be read.
                           file.resize(100);
                           return file;
                       },
                       Refusal{RefusalCode::bmp_header_cut_short, {"124"}}},
        BmpRefusalCase{"TwoPlanes", [] { return with_field(plain_bmp(), 26, 2, 2); },
                       Refusal{RefusalCode::bmp_planes, {"2"}}},
        BmpRefusalCase{
            "JpegInside", [] { return with_field(plain_bmp(), 30, 4); },
            Refusal{RefusalCode::bmp_jpeg_inside}},
        BmpRefusalCase{
            "PngInside", [] { return with_field(plain_bmp(), 30, 5); },
            Refusal{RefusalCode::bmp_png_inside}},
        BmpRefusalCase{
            "AlphaBitFields", [] { return with_field(plain_bmp(), 30, 6); },
            Refusal{RefusalCode::bmp_alpha_bit_fields}},
        BmpRefusalCase{"Cmyk", [] { return with_field(plain_bmp(), 30, 11); },
                       Refusal{RefusalCode::bmp_cmyk, {"11"}}},
        BmpRefusalCase{"UnknownCompression", [] { return with_field(plain_bmp(), 30, 9); },
                       Refusal{RefusalCode::bmp_unknown_compression, {"9"}}},
        BmpRefusalCase{"TwoBits", [] { return with_field(plain_bmp(), 28, 2, 2); },
                       Refusal{RefusalCode::bmp_windows_ce_bits}},
        BmpRefusalCase{"SixtyFourBits", [] { return with_field(plain_bmp(), 28, 64, 2); },
                       Refusal{RefusalCode::bmp_64_bits}},
        BmpRefusalCase{"SevenBits", [] { return with_field(plain_bmp(), 28, 7, 2); },
                       Refusal{RefusalCode::bmp_unknown_bits, {"7"}}},
        BmpRefusalCase{"Os2SixteenBits",
                       [] {
                           // The 12-byte header has 16-bit width and height, so its bits field is
                           // at 24 and not at 28.
                           return with_field(plain_bmp([](BmpPlan& s) { s.info_header_size = 12; }),
                                             24, 16, 2);
                       },
                       Refusal{RefusalCode::bmp_os2_bits, {"16"}}},
        BmpRefusalCase{
            "Rle8WithFourBits", [] { return with_field(with_field(plain_bmp(), 28, 4, 2), 30, 1); },
            Refusal{RefusalCode::bmp_compression_and_bits, {"RLE8", "4"}}},
        BmpRefusalCase{
            "Rle4WithEightBits", [] { return with_field(plain_bmp(), 30, 2); },
            Refusal{RefusalCode::bmp_compression_and_bits, {"RLE4", "8"}}},
        BmpRefusalCase{"BitFieldsWith24Bits",
                       [] { return with_field(plain_bmp([](BmpPlan& s) { s.bits = 24; }), 30, 3); },
                       Refusal{RefusalCode::bmp_compression_and_bits, {"bit field", "24"}}},
        BmpRefusalCase{"WidthZero", [] { return with_field(plain_bmp(), 18, 0); },
                       Refusal{RefusalCode::picture_empty, {"bitmap", "0", "3"}}},
        BmpRefusalCase{"WidthNegative",
                       [] { return with_field(plain_bmp(), 18, static_cast<std::uint32_t>(-5)); },
                       Refusal{RefusalCode::picture_empty, {"bitmap", "-5", "3"}}},
        BmpRefusalCase{"HeightZero", [] { return with_field(plain_bmp(), 22, 0); },
                       Refusal{RefusalCode::picture_empty, {"bitmap", "4", "0"}}},
        BmpRefusalCase{
            "WiderThanThePictureHolds", [] { return with_field(plain_bmp(), 18, 65536); },
            Refusal{RefusalCode::picture_side_too_large, {"bitmap", "65536", "3", "65535"}}},
        BmpRefusalCase{"TallestTopDown", [] { return with_field(plain_bmp(), 22, 0x80000000); },
                       Refusal{RefusalCode::picture_side_too_large, {"bitmap", "4", "2147483648", "65535"}}},
        BmpRefusalCase{"MorePixelsThanTitlekitTakes",
                       [] { return with_field(with_field(plain_bmp(), 18, 20000), 22, 20000); },
                       Refusal{RefusalCode::picture_too_many_pixels, {"bitmap", "20000", "20000", "400000000", "268435456"}}},
        BmpRefusalCase{
            "PixelsInsideTheHeader", [] { return with_field(plain_bmp(), 10, 30); },
            Refusal{RefusalCode::bmp_pixels_inside_headers, {"30", "54"}}},
        BmpRefusalCase{
            "PixelsOverTheMasks",
            [] {
                // The three masks take 12 bytes after the 54 of headers, so pixels may start at 66
                // at the earliest. A start at 54 would read the masks as pixels.
                return with_field(plain_bmp([](BmpPlan& s) {
                                      s.bits = 16;
                                      s.compression = Compression::bit_fields;
                                      s.masks = {0xF800, 0x07E0, 0x001F};
                                  }),
                                  10, 54);
            },
            Refusal{RefusalCode::bmp_pixels_inside_headers, {"54", "66"}}},
        BmpRefusalCase{"CutInsideTheMasks",
                       [] {
                           Bytes file = plain_bmp([](BmpPlan& s) {
                               s.bits = 16;
                               s.compression = Compression::bit_fields;
                               s.masks = {0xF800, 0x07E0, 0x001F};
                           });
                           // The masks occupy bytes 54 to 65, so only the first 6 of their 12
                           // bytes are left.
                           file.resize(60);
                           return file;
                       },
                       Refusal{RefusalCode::bmp_masks_cut_short}},
        BmpRefusalCase{
            "PixelsPastTheEnd", [] { return with_field(plain_bmp(), 10, 5000); },
            Refusal{RefusalCode::bmp_pixels_past_end, {"5000", "130"}}},
        BmpRefusalCase{"NoPalette", [] { return plain_bmp([](BmpPlan& s) { s.palette.clear(); }); },
                       Refusal{RefusalCode::bmp_no_palette, {"8"}}},
        BmpRefusalCase{"PixelsCutShort",
                       [] {
                           Bytes file = plain_bmp();
                           // Takes 5 of the 12 pixel bytes, leaving the 7 that the refusal names.
                           file.resize(file.size() - 5);
                           return file;
                       },
                       Refusal{RefusalCode::bmp_pixels_cut_short, {"12", "118", "7"}}},
        BmpRefusalCase{"BitFieldsOverlap",
                       [] {
                           return plain_bmp([](BmpPlan& s) {
                               s.bits = 16;
                               s.compression = Compression::bit_fields;
                               // Red and green share bit 11 (0x0800). Each mask is contiguous and
                               // inside the pixel, so the overlap is the only fault.
                               s.masks = {0xF800, 0x0FE0, 0x001F};
                           });
                       },
                       Refusal{RefusalCode::bmp_masks_overlap}},
        BmpRefusalCase{"BitFieldsNotContiguous",
                       [] {
                           return plain_bmp([](BmpPlan& s) {
                               s.bits = 32;
                               s.compression = Compression::bit_fields;
                               // Green has a gap between bits 3 and 12. Blue fits into that gap
                               // without touching it, so the masks do not overlap and only the gap
                               // can be refused.
                               s.masks = {0xFF0000, 0xF00F, 0x00F0};
                           });
                       },
                       Refusal{RefusalCode::bmp_masks_not_contiguous}},
        BmpRefusalCase{"BitFieldsOutsideThePixel",
                       [] {
                           return plain_bmp([](BmpPlan& s) {
                               s.bits = 16;
                               s.compression = Compression::bit_fields;
                               // Red lies in bits 16 to 20, just above a 16-bit pixel, and is
                               // otherwise well formed.
                               s.masks = {0x1F0000, 0x07E0, 0x001F};
                           });
                       },
                       Refusal{RefusalCode::bmp_masks_outside_pixel, {"16"}}},
        BmpRefusalCase{"BitFieldsEmpty",
                       [] {
                           return plain_bmp([](BmpPlan& s) {
                               s.bits = 32;
                               s.compression = Compression::bit_fields;
                               s.masks = {0, 0, 0};
                           });
                       },
                       Refusal{RefusalCode::bmp_masks_empty}}),
    [](const auto& info) { return std::string(info.param.title); });

// Run-length data cannot be measured against the picture's size as plain rows can, so the pixel
// limit has to bound the memory a tiny file may ask for.
TEST(BmpDecoder, RunLengthPicturesAreBoundedByTheirSizeNotTheirData) {
    // Four bytes of data describe 4096 x 4096 pixels: decoded within the limit, refused past it.
    BmpPlan plan;
    plan.bits = 8;
    plan.compression = Compression::rle8;
    plan.width = 4096;
    plan.height = 4096;
    plan.palette = random_palette(2, 1);
    // One run of 255 pixels of number 1, then the end of the picture.
    plan.rle_data = Bytes{255, 1, 0, 1};
    const Bytes file = testing::make_bmp(plan);
    const Read<Picture> decoded = decode(file);
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    std::vector<std::uint8_t> row(4096);
    // The stream starts at the bottom, so its only run is in the last row, 4095.
    decoded->read_numbers(4095, row.data());
    EXPECT_EQ(std::count(row.begin(), row.end(), 1), 255);
    // The buffer still holds the 255 ones from the row before, so a count of 4096 zeros also shows
    // that untouched rows are written out as 0 and not left as they were.
    decoded->read_numbers(0, row.data());
    EXPECT_EQ(std::count(row.begin(), row.end(), 0), 4096);

    PictureLimits limits;
    // 1048576 pixels, a sixteenth of the 16777216 in the picture. Only the limit differs from the
    // decode above.
    limits.largest_pixel_count = 1 << 20;
    EXPECT_TRUE(testing::is_refusal(decode(file, limits).refusal(),
                                    Refusal{RefusalCode::picture_too_many_pixels,
                                            {"bitmap", "4096", "4096", "16777216", "1048576"}}));
}

TEST(BmpDecoder, TheLastRowNeedsNoPadding) {
    BmpPlan plan;
    plan.bits = 24;
    plan.width = 3;  // 9 bytes a row, padded to 12
    plan.height = 2;
    // Has to run before make_bmp, since it also puts the pixels into the plan. The first three
    // colours are the top row and the last three the bottom one.
    const std::vector<std::uint32_t> expected = fill(plan, 3);
    Bytes file = testing::make_bmp(plan);
    // Removes exactly the padding of the row stored last, which is the top one in a bottom-up
    // file. What remains is 12 + 9 = 21 pixel bytes, the least that must be accepted.
    file.resize(file.size() - 3);
    const Read<Picture> decoded = decode(file);
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    std::vector<std::uint32_t> colours(3);
    // Row 1 is the bottom row and is stored first, with its padding intact.
    decoded->read_colours(1, colours.data());
    EXPECT_EQ(colours, std::vector<std::uint32_t>(expected.begin() + 3, expected.end()));
    // One more byte cuts into the last row's colours: 21 are needed from position 54 on and 20 are
    // left.
    file.resize(file.size() - 1);
    EXPECT_TRUE(testing::is_refusal(
        decode(file).refusal(), Refusal{RefusalCode::bmp_pixels_cut_short, {"21", "54", "20"}}));
}

}  // namespace
}  // namespace titleimport
