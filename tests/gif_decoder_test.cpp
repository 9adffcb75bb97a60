/*
 * Drives the GIF decoder with files built in memory from a GifPlan, so each expected picture is
 * worked out from the plan and not from the decoder. plan_of fills in a plan, make_gif turns it
 * into bytes, decode reads them, and expected_screen with first_mismatch judges single frames
 * pixel by pixel. Refusals start from a good file that is patched, cut or given raw codes, and are
 * compared by code and by reported values. Animations use a small 4 x 3 screen whose results are
 * written out by hand. The last tests cover cut files and frames that claim far more pixels than
 * their data holds.
 */
#include "picture/gif_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "support/gif_writer.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::GifPlan;

// Frames count from 0, so the default asks for the first one. Default limits apply unless a test
// passes its own.
Read<Picture> decode(const Bytes& file, const PictureLimits& limits = {}, int frame = 0) {
    return decode_gif(ByteString(std::span<const std::uint8_t>(file)),
                      DecodeOptions{limits, frame});
}

// The same seed gives the same table on each run, because mt19937's sequence is fixed by the
// standard and a braced list evaluates its three calls from left to right: red, then green, then
// blue.
std::vector<Rgb> random_table(std::size_t entries, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> table;
    for (std::size_t i = 0; i < entries; ++i) {
        table.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                         static_cast<std::uint8_t>(random())});
    }
    return table;
}

// The range must not be zero, as it is the divisor below, and at most 256 so that each number fits
// its byte. A fixed seed makes a failing case repeatable.
std::vector<std::uint8_t> random_numbers(std::size_t count, unsigned range, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> numbers;
    for (std::size_t i = 0; i < count; ++i) {
        numbers.push_back(static_cast<std::uint8_t>(random() % range));
    }
    return numbers;
}

// Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, the layout read_colours is
// compared in: {200, 0, 0} becomes 0xC80000.
std::uint32_t packed(Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// What every pixel of the screen must be, worked out from the plan alone.
std::vector<std::uint32_t> expected_screen(const GifPlan& plan) {
    // The screen grows to hold a frame that reaches past it. A frame of 10 x 6 at (2, 1) on a
    // screen of 8 x 4 gives 12 x 7.
    const std::size_t width =
        std::max<std::size_t>(plan.screen_width, std::size_t{plan.left} + plan.frame_width);
    const std::size_t height =
        std::max<std::size_t>(plan.screen_height, std::size_t{plan.top} + plan.frame_height);
    // A local table replaces the global one entirely; a number past its end does not fall back to
    // the global table.
    const std::vector<Rgb>& table = plan.local_table.empty() ? plan.global_table : plan.local_table;
    Rgb outside{};
    // The area outside the frame takes its colour from the global table even when the frame has a
    // local one. With a transparent number in the plan, or a background number past the table, it
    // stays black.
    if (!plan.transparent && plan.background < plan.global_table.size()) {
        outside = plan.global_table[plan.background];
    }
    std::vector<std::uint32_t> screen(width * height, packed(outside));
    for (std::size_t y = 0; y < plan.frame_height; ++y) {
        for (std::size_t x = 0; x < plan.frame_width; ++x) {
            // Numbers are read here in the order the rows are shown, top to bottom, for interlaced
            // plans as well, so a decoder that left the rows in their stored order would fail the
            // comparison.
            const std::uint8_t n = plan.numbers[y * plan.frame_width + x];
            std::uint32_t colour = 0;
            // Transparency is tested before the table lookup, so the transparent number comes out
            // black whatever colour its entry holds.
            if (plan.transparent && n == *plan.transparent) {
                colour = 0;
            } else if (table.empty()) {
                // Without any table the number itself is the grey level: 1 becomes 0x010101.
                colour = packed({n, n, n});
            } else if (n < table.size()) {
                // A number at or past the table's end matches no branch and keeps the black set
                // above.
                colour = packed(table[n]);
            }
            screen[(plan.top + y) * width + plan.left + x] = colour;
        }
    }
    return screen;
}

// The first pixel where the picture differs from what it must be, or nothing.
std::string first_mismatch(const Picture& picture, const std::vector<std::uint32_t>& expected) {
    // Expects as many entries as the picture has pixels, since the index below is computed from
    // the picture's own width and height. One row buffer is refilled for each row, and an empty
    // string means that every pixel matched.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, row.data());
        for (std::int64_t x = 0; x < picture.width(); ++x) {
            const std::uint32_t want = expected[static_cast<std::size_t>(y * picture.width() + x)];
            if (row[static_cast<std::size_t>(x)] != want) {
                char text[96];
                std::snprintf(text, sizeof text, "at (%lld, %lld): %06X where it must be %06X",
                              static_cast<long long>(x), static_cast<long long>(y),
                              row[static_cast<std::size_t>(x)], want);
                return text;
            }
        }
    }
    return {};
}

// The change runs after the defaults are set but before the numbers are made, so the numbers
// follow whatever frame size and table it leaves behind. Numbers that the change sets itself are
// kept.
GifPlan plan_of(
    std::uint16_t width, std::uint16_t height, std::size_t colours,
    std::function<void(GifPlan&)> change = [](GifPlan&) {}) {
    GifPlan plan;
    plan.screen_width = plan.frame_width = width;
    plan.screen_height = plan.frame_height = height;
    // The seed depends on the size, so cases of different shapes generally get different tables
    // while each case stays the same from run to run.
    plan.global_table = random_table(colours, width * 31u + height);
    // Starts at 2, the smallest code size GIF allows, and rises until every colour has a number: 2
    // colours stay at 2, 16 give 4, 256 give 8. This comes from the colours argument, so a change
    // that needs wider numbers sets the code size itself.
    plan.lzw.min_code_size = 2;
    while ((1u << plan.lzw.min_code_size) < colours) ++plan.lzw.min_code_size;
    change(plan);
    if (plan.numbers.empty()) {
        // The range follows the table the frame will really use, so that by default no number
        // points past it.
        const std::size_t range =
            plan.local_table.empty() ? plan.global_table.size() : plan.local_table.size();
        // With no table at all the range would be 0 and the modulo in random_numbers would divide
        // by zero; the floor of 2 gives the grey case numbers 0 and 1.
        plan.numbers = random_numbers(std::size_t{plan.frame_width} * plan.frame_height,
                                      static_cast<unsigned>(std::max<std::size_t>(range, 2)),
                                      width + 7u * height);
    }
    return plan;
}

// One plan and whether the decoded picture should still be palette numbers (indexed) or plain
// colours. PrintTo makes the test framework show the title in place of the object's raw bytes.
struct GifCase {
    const char* title;
    GifPlan plan;
    bool indexed;
    friend void PrintTo(const GifCase& c, std::ostream* out) { *out << c.title; }
};

class GifVariants : public ::testing::TestWithParam<GifCase> {};

// The size is asserted before the pixels are compared, because first_mismatch indexes the expected
// screen by the decoded picture's dimensions.
TEST_P(GifVariants, DecodeToThePlansScreen) {
    const GifCase& c = GetParam();
    const Read<Picture> read = decode(testing::make_gif(c.plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    const std::vector<std::uint32_t> expected = expected_screen(c.plan);
    ASSERT_EQ(static_cast<std::size_t>(read->width() * read->height()), expected.size());
    // Checked apart from the pixels: a picture turned into plain colours could match every pixel
    // and still have lost its palette.
    EXPECT_EQ(read->indexed(), c.indexed);
    EXPECT_EQ(first_mismatch(*read, expected), "");
}

// Flat runs make long strings; random numbers fill the table fast.
std::vector<std::uint8_t> stripes(std::size_t count, unsigned range) {
    // Each number repeats 37 times before the next: with a range of 4, positions 0 to 36 hold 0,
    // 37 to 73 hold 1, and position 148 starts again at 0. As 37 does not divide the row width of
    // 200, runs cross from row to row.
    std::vector<std::uint8_t> numbers;
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(static_cast<std::uint8_t>(i / 37 % range));
    return numbers;
}

// Most cases change one property of an ordinary plan, so a failure points at that property. The
// last argument names each test by its title, which must therefore be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Gif, GifVariants,
    ::testing::Values(
        GifCase{"Version87aTwoColours", plan_of(13, 5, 2, [](GifPlan& p) { p.version = "87a"; }),
                true},
        GifCase{"SixteenColours", plan_of(40, 7, 16), true},
        GifCase{"TwoHundredFiftySixColours", plan_of(64, 64, 256), true},
        // Every code width from 3 to 12, then thousands of codes on the full table.
        GifCase{"FullTableKeptDeferredClear", plan_of(300, 200, 256), true},
        GifCase{"FullTableClearedAsItFills",
                plan_of(300, 200, 256, [](GifPlan& p) { p.lzw.clear_when_full = true; }), true},
        GifCase{"ClearCodesEvery100Codes",
                plan_of(120, 50, 16, [](GifPlan& p) { p.lzw.clear_every = 100; }), true},
        GifCase{"ClearCodeAfterEveryCode",
                plan_of(20, 5, 4, [](GifPlan& p) { p.lzw.clear_every = 1; }), true},
        GifCase{"NoClearCodeFirst",
                plan_of(30, 9, 8, [](GifPlan& p) { p.lzw.clear_first = false; }), true},
        GifCase{"NoEndCode", plan_of(30, 9, 8, [](GifPlan& p) { p.lzw.end_code = false; }), true},
        GifCase{"NoTerminatorNorTrailer",
                plan_of(30, 9, 8,
                        [](GifPlan& p) {
                            // With both gone the file ends right after the image data, and the
                            // frame must still be read.
                            p.terminator = false;
                            p.trailer = false;
                        }),
                true},
        GifCase{"LongRunsOfOneNumber",
                plan_of(200, 100, 4, [](GifPlan& p) { p.numbers = stripes(20000, 4); }), true},
        GifCase{"OneByteSubBlocks", plan_of(33, 11, 16, [](GifPlan& p) { p.sub_block = 1; }), true},
        GifCase{"CodeSize8ForSixteenColours",
                plan_of(17, 6, 16, [](GifPlan& p) { p.lzw.min_code_size = 8; }), true},
        GifCase{"InterlacedOneRow", plan_of(9, 1, 4, [](GifPlan& p) { p.interlaced = true; }),
                true},
        GifCase{"InterlacedThreeRows", plan_of(9, 3, 4, [](GifPlan& p) { p.interlaced = true; }),
                true},
        GifCase{"InterlacedFiveRows", plan_of(9, 5, 4, [](GifPlan& p) { p.interlaced = true; }),
                true},
        GifCase{"InterlacedNineRows", plan_of(9, 9, 4, [](GifPlan& p) { p.interlaced = true; }),
                true},
        GifCase{"InterlacedSeventeenRows",
                plan_of(21, 17, 16, [](GifPlan& p) { p.interlaced = true; }), true},
        GifCase{"InterlacedLarge", plan_of(320, 200, 256, [](GifPlan& p) { p.interlaced = true; }),
                true},
        GifCase{"LocalTableOverGlobal",
                plan_of(16, 4, 16, [](GifPlan& p) { p.local_table = random_table(4, 77); }), true},
        GifCase{"LocalTableOnly",
                plan_of(16, 4, 16,
                        [](GifPlan& p) {
                            // The local table has to be set along with the clearing of the global
                            // one: plan_of would otherwise find no table and fall back to two
                            // numbers, and the decoder would have only greys to show.
                            p.local_table = random_table(16, 78);
                            p.global_table.clear();
                        }),
                true},
        GifCase{"NoTableReadAsGreys",
                plan_of(16, 4, 16, [](GifPlan& p) { p.global_table.clear(); }), true},
        GifCase{"FrameOnScreenWithBackground",
                plan_of(10, 6, 16,
                        [](GifPlan& p) {
                            // The frame covers columns 7 to 16 and rows 9 to 14 of the 30 x 20
                            // screen; every pixel around it must show global colour 5.
                            p.screen_width = 30, p.screen_height = 20, p.left = 7, p.top = 9;
                            p.background = 5;
                        }),
                true},
        GifCase{"FrameWithTransparencyOnScreen",
                plan_of(10, 6, 16,
                        [](GifPlan& p) {
                            // The same background number as the case above, but the transparent
                            // number makes the surroundings black, so colour 5 must not appear
                            // outside the frame.
                            p.screen_width = 30, p.screen_height = 20, p.left = 3, p.top = 2;
                            p.background = 5;
                            p.transparent = 2;
                        }),
                true},
        GifCase{"FrameReachingPastTheScreen",
                plan_of(10, 6, 4,
                        [](GifPlan& p) {
                            // Columns 2 to 11 and rows 1 to 6 are drawn, so the decoded picture
                            // must be 12 x 7 and not the 8 x 4 the file declares.
                            p.screen_width = 8, p.screen_height = 4, p.left = 2, p.top = 1;
                        }),
                true},
        GifCase{"TransparentNumberInAFullTableWithoutBlack",
                plan_of(40, 20, 256,
                        [](GifPlan& p) {
                            // An odd red value means no entry can be black. All 256 places are
                            // taken, so the black that transparency needs has nowhere to go and
                            // the picture must become plain colours.
                            for (Rgb& c : p.global_table) c.red |= 1;
                            p.transparent = 9;
                        }),
                false},
        GifCase{"TransparentNumberBlackAdded",
                plan_of(40, 20, 16,
                        [](GifPlan& p) {
                            // Again no entry is black, but 16 entries leave room to add it, so
                            // this picture stays indexed.
                            for (Rgb& c : p.global_table) c.red |= 1;
                            p.transparent = 3;
                        }),
                true},
        GifCase{"BackgroundNotInAFullLocalTable",
                plan_of(40, 20, 256,
                        [](GifPlan& p) {
                            // The frame's own 256 entries are all made non-black by their odd
                            // greens, while the screen is ten columns wider than the frame. Those
                            // columns need a colour the full palette cannot take in, hence no
                            // indexed picture.
                            p.local_table = random_table(256, 5);
                            for (Rgb& c : p.local_table) c.green |= 1;
                            p.global_table[0] = {0, 0, 0};
                            p.screen_width = 50;
                        }),
                false},
        GifCase{"NumbersPastTheTableShowBlack",
                plan_of(20, 4, 4,
                        [](GifPlan& p) {
                            // A code size of 4 allows numbers 0 to 15 over a table of 4 colours.
                            // The numbers are given here because plan_of would have kept them
                            // below 4; those from 4 to 15 must come out black.
                            p.lzw.min_code_size = 4;
                            p.numbers = random_numbers(80, 16, 3);
                        }),
                true},
        GifCase{"ExtensionsPassedOverAndSecondFrameIgnored",
                plan_of(12, 4, 16,
                        [](GifPlan& p) {
                            // A comment extension and an application extension, each a label,
                            // sub-blocks led by their length and a closing zero. The decoder has
                            // to step over both by those lengths to find the image descriptor.
                            p.extensions_before = {{0x21, 0xFE, 3, 'h', 'e', 'y', 0},
                                                   {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A',
                                                    'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0}};
                            // The decode asks for frame 0, so the picture must match the first
                            // frame's plan whatever the second one draws.
                            p.second_frame = true;
                        }),
                true}),
    [](const auto& info) { return std::string(info.param.title); });

// The encoder really makes the streams the cases above are named for.
TEST(GifLzwEncoder, MakesEveryCodePathTheCasesNeed) {
    // 60000 random numbers over 256 colours, the same plan as the FullTableKeptDeferredClear case.
    // With a code size of 8 the clear code is 256.
    const GifPlan full = plan_of(300, 200, 256);
    std::vector<unsigned> codes;
    testing::lzw_encode(full.numbers, full.lzw, &codes);
    // One clear at the start and none after: thousands of codes once the table is full.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 256u), 1);
    // The code space ends at 4096, so this many codes means at least 10000 were written after that
    // many had gone by; the next check shows that codes near the top, 12 bits wide, were used.
    EXPECT_GT(codes.size(), 4096u + 10000u);
    EXPECT_GT(*std::max_element(codes.begin(), codes.end()), 4000u);

    GifPlan cleared = full;
    cleared.lzw.clear_when_full = true;
    codes.clear();
    testing::lzw_encode(cleared.numbers, cleared.lzw, &codes);
    // The same numbers must now cause repeated clears, which shows that the setting changes the
    // stream and the two full-table cases really differ.
    EXPECT_GT(std::count(codes.begin(), codes.end(), 256u), 5);

    // A run of one number makes each code the one just defined (the KwKwK case).
    codes.clear();
    // With a code size of 2, clear is 4, end is 5 and the first free code is 6. Ten ones are
    // written as 1, then 6 for two of them, 7 for three and 8 for four: 1 + 2 + 3 + 4 = 10.
    testing::lzw_encode(std::vector<std::uint8_t>(10, 1), {2}, &codes);
    EXPECT_EQ(codes, (std::vector<unsigned>{4, 1, 6, 7, 8, 5}));
}

// The signature: "GIF87a" or "GIF89a", nothing less.
TEST(GifDecoder, SniffsBothVersionsOnly) {
    // Bytes after the six-character signature do not matter, while a start shorter than that, an
    // empty one, another version or lower case must all be turned down.
    const struct {
        std::string start;
        bool gif;
    } cases[] = {
        {"GIF87a", true}, {"GIF89a\x01", true}, {"GIF88a", false},
        {"GIF8", false},  {"gif89a", false},    {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sniff_gif(ByteString(std::string_view(c.start))), c.gif) << c.start;
    }
}

TEST(GifDecoder, DescribesWhatItRead) {
    // The frame fills its screen here, so the description gives no separate size or place for it.
    EXPECT_EQ(describe_picture(decode(testing::make_gif(plan_of(
                                          320, 200, 256, [](GifPlan& p) { p.interlaced = true; })))
                                   ->facts),
              "a GIF of 320 x 200, 89a, 256 colours, interlaced");
    EXPECT_EQ(describe_picture(decode(testing::make_gif(plan_of(10, 6, 16,
                                                                [](GifPlan& p) {
                                                                    // Size, version and table each come from a different
                                                                    // part of the file: 30 x 20 is the screen and not
                                                                    // the frame, and the local table's 4 colours are
                                                                    // reported instead of the global 16.
                                                                    p.version = "87a";
                                                                    p.screen_width = 30,
                                                                    p.screen_height = 20,
                                                                    p.left = 3, p.top = 2;
                                                                    p.local_table =
                                                                        random_table(4, 1);
                                                                    p.transparent = 1;
                                                                })))
                                   ->facts),
              "a GIF of 30 x 20, 87a, 4 local colours, with a transparent colour, its picture 10 "
              "x 6 at 3, 2");
}

// None of the four entries is black, so black is appended as entry 4 and each 2 is rewritten to 4:
// 0, 1, 2, 3 becomes 0, 1, 4, 3. The old entry 2 keeps its place, so no other number shifts.
TEST(GifDecoder, KeepsTheTablesNumbersAndAddsBlackForTransparency) {
    GifPlan plan = plan_of(8, 2, 4, [](GifPlan& p) {
        p.global_table = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
        p.numbers = {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
        p.transparent = 2;
    });
    const Read<Picture> read = decode(testing::make_gif(plan));
    ASSERT_TRUE(read) << describe(read.refusal());
    ASSERT_TRUE(read->indexed());
    EXPECT_EQ(read->palette(),
              (std::vector<Rgb>{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}, {0, 0, 0}}));
    EXPECT_EQ(testing::numbers_of(*read), (Bytes{0, 1, 4, 3, 3, 4, 1, 0, 0, 1, 4, 3, 3, 4, 1, 0}));
}

// The file is a function, so its bytes are built when the test runs and not while the suite is
// being registered. The values are the details the refusal must carry, in order and as text.
struct GifRefusalCase {
    const char* title;
    std::function<Bytes()> file;
    RefusalCode code;
    std::vector<std::string> values;
    friend void PrintTo(const GifRefusalCase& c, std::ostream* out) { *out << c.title; }
};

// Puts hand-made code bytes in the plan as its image data. The global table keeps its 256 entries,
// which descriptor_at relies on, and the default frame of 8 x 4 wants 32 pixels.
Bytes with_data(Bytes data, unsigned min_code_size = 8, std::uint16_t width = 8,
                std::uint16_t height = 4) {
    GifPlan plan = plan_of(width, height, 256);
    plan.lzw.min_code_size = min_code_size;
    plan.data = std::move(data);
    return testing::make_gif(plan);
}

// Overwrites bytes in place and never lengthens the file, so the position plus the number of new
// bytes must lie within it; std::copy does no check of its own.
Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

// Where the image descriptor starts in a file with a 256-entry global table and nothing else.
constexpr std::size_t descriptor_at = 13 + 768;

class GifRefusals : public ::testing::TestWithParam<GifRefusalCase> {};

// The refusal is looked at only once the read is known to have failed. Code and values are
// compared separately, so a right code with wrong details still fails.
TEST_P(GifRefusals, RefuseWithTheirFault) {
    const GifRefusalCase& c = GetParam();
    const Read<Picture> read = decode(c.file());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, c.code) << describe(read.refusal());
    EXPECT_EQ(read.refusal().values, c.values) << describe(read.refusal());
}

INSTANTIATE_TEST_SUITE_P(
    Gif, GifRefusals,
    ::testing::Values(
        GifRefusalCase{"NotAGif",
                       [] {
                           return Bytes{0x42, 0x4D, 1, 2};
                       },
                       RefusalCode::not_a_picture,
                       {"42 4D 01 02"}},
        GifRefusalCase{"UnknownVersion",
                       [] {
                           // Position 3 is where the version follows the letters GIF.
                           return patched(testing::make_gif(plan_of(8, 4, 4)), 3, {'8', '8', 'a'});
                       },
                       RefusalCode::gif_version,
                       {"88a"}},
        GifRefusalCase{"CutInsideTheGlobalTable",
                       [] {
                           Bytes file = testing::make_gif(plan_of(8, 4, 256));
                           // The table runs from byte 13 to byte 780, so 400 bytes end inside it.
                           file.resize(400);
                           return file;
                       },
                       RefusalCode::cut_short,
                       {"GIF", "inside its global colour table"}},
        GifRefusalCase{"CutInsideTheLocalTable",
                       [] {
                           Bytes file = testing::make_gif(plan_of(
                               8, 4, 4, [](GifPlan& p) { p.local_table = random_table(256, 1); }));
                           // Header and screen take 13 bytes, the global table of 4 colours 12 and
                           // the image descriptor 10; then 100 of the local table's 768 bytes
                           // remain.
                           file.resize(13 + 12 + 10 + 100);
                           return file;
                       },
                       RefusalCode::cut_short,
                       {"GIF", "inside its local colour table"}},
        GifRefusalCase{"TrailerBeforeAnyPicture",
                       [] {
                           Bytes file = testing::make_gif(plan_of(8, 4, 256));
                           // Cutting at the descriptor leaves a whole header and table, and the
                           // trailer byte put in its place ends the file with no frame seen.
                           file.resize(descriptor_at);
                           file.push_back(0x3B);
                           return file;
                       },
                       RefusalCode::gif_no_frame,
                       {}},
        GifRefusalCase{
            "UnknownBlock",
            [] { return patched(testing::make_gif(plan_of(8, 4, 256)), descriptor_at, {0x99}); },
            RefusalCode::gif_unknown_block,
            {"0x99", "781"}},
        GifRefusalCase{
            "EmptyFrame",
            [] {
                // In the descriptor the left and top take bytes 1 to 4 and the width starts at
                // byte 5, so this makes the frame 0 x 4.
                return patched(testing::make_gif(plan_of(8, 4, 256)), descriptor_at + 5, {0, 0});
            },
            RefusalCode::picture_empty,
            {"picture", "0", "4"}},
        GifRefusalCase{
            "HugeScreen",
            [] {
                // Byte 6 starts the screen's width and height, two bytes each. 65535 x 65535 is
                // 4294836225 pixels, over the limit of 268435456.
                return patched(testing::make_gif(plan_of(8, 4, 256)), 6, {0xFF, 0xFF, 0xFF, 0xFF});
            },
            RefusalCode::picture_too_many_pixels,
            {"picture", "65535", "65535", "4294836225", "268435456"}},
        GifRefusalCase{"FramePushedPastTheLargestSide",
                       [] {
                           // Sets the frame's left to 65535. With its 8 columns the screen would
                           // have to be 65543 wide, past the largest side, although neither number
                           // is too large alone.
                           return patched(testing::make_gif(plan_of(8, 4, 256)), descriptor_at + 1,
                                          {0xFF, 0xFF});
                       },
                       RefusalCode::picture_side_too_large,
                       {"picture", "65543", "4", "65535"}},
        GifRefusalCase{
            "ScreenFarLargerThanItsFrame",
            [] {
                // Low bytes come first, so this is 65535 x 4096 = 268431360 pixels, just inside
                // the pixel limit. The refusal must therefore come from comparing the screen with
                // its 8 x 4 frame.
                return patched(testing::make_gif(plan_of(8, 4, 256)), 6, {0xFF, 0xFF, 0x00, 0x10});
            },
            RefusalCode::gif_screen_beyond_frame,
            {"65535", "4096", "8", "4"}},
        GifRefusalCase{
            "CodeSizeOne", [] { return with_data({0}, 1); }, RefusalCode::gif_code_size, {"1"}},
        GifRefusalCase{
            "CodeSizeNine", [] { return with_data({0}, 9); }, RefusalCode::gif_code_size, {"9"}},
        GifRefusalCase{"CodePastTheTable",
                       [] {
                           // After the clear and the single 5 the next free code is 258. That one
                           // would still be valid, as the code being defined, but 300 is beyond
                           // it; both numbers are reported.
                           return with_data(testing::pack_codes({{256, 9}, {5, 9}, {300, 9}}));
                       },
                       RefusalCode::gif_code_past_table,
                       {"300", "258"}},
        GifRefusalCase{"FirstCodeAfterAClearNotASingleColour",
                       [] {
                           // Right after a clear there is no earlier string to extend, so even
                           // 258, the next free code, means nothing here. This is why the two
                           // reported numbers are equal.
                           return with_data(testing::pack_codes({{256, 9}, {258, 9}}));
                       },
                       RefusalCode::gif_code_past_table,
                       {"258", "258"}},
        GifRefusalCase{"EndCodeBeforeThePictureIsWhole",
                       [] {
                           // 257 is the end code, reached after one pixel of the 32.
                           return with_data(testing::pack_codes({{256, 9}, {5, 9}, {257, 9}}));
                       },
                       RefusalCode::gif_pixels_missing,
                       {"1", "32"}},
        GifRefusalCase{
            "DataEndsBeforeThePictureIsWhole",
            [] {
                // The two fives give one pixel each and define 258 as the pair 5, 5; the code 258
                // then gives two more, so 4 of 32 pixels are there when the data runs out.
                return with_data(testing::pack_codes({{256, 9}, {5, 9}, {5, 9}, {258, 9}}));
            },
            RefusalCode::gif_pixels_missing,
            {"4", "32"}},
        GifRefusalCase{"ClaimsAHugeFrameWithAFewBytes",
                       [] {
                           // 65535 x 4096 pixels claimed by 20 bytes of codes.
                           Bytes file = with_data(testing::pack_codes({{256, 9}, {5, 9}, {5, 9}}));
                           // Screen and frame are enlarged together. Were the screen alone this
                           // large, the file would be refused for a screen beyond its frame before
                           // its data mattered.
                           return patched(patched(file, 6, {0xFF, 0xFF, 0x00, 0x10}),
                                          descriptor_at + 5, {0xFF, 0xFF, 0x00, 0x10});
                       },
                       RefusalCode::gif_pixels_missing,
                       {"2", "268431360"}}),
    [](const auto& info) { return std::string(info.param.title); });

// Animations: a frame asked for is drawn over the frames before it, as their disposal leaves
// the screen, each worked out by hand on a screen of 4 x 3.
constexpr std::uint32_t red = 0xC80000, green = 0x00C800, blue = 0x0000C8, white = 0xFAFAFA,
                        black = 0;

// A white frame fills the 4 x 3 screen by default, and the background is green, so untouched
// screen is easy to tell from drawn or cleared pixels. Unlike plan_of, nothing is derived after
// the change runs: one that alters the frame's size must also set its numbers.
GifPlan animation(std::function<void(GifPlan&)> change) {
    GifPlan plan;
    plan.screen_width = plan.frame_width = 4;
    plan.screen_height = plan.frame_height = 3;
    plan.global_table = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {250, 250, 250}};
    plan.background = 1;
    plan.lzw.min_code_size = 2;
    plan.numbers.assign(12, 3);
    change(plan);
    return plan;
}

// Numbers run row by row. Giving fewer than width times height makes a frame that claims more than
// its data holds, which a later test uses.
testing::GifFramePlan frame_at(std::uint16_t left, std::uint16_t top, std::uint16_t width,
                               std::uint16_t height, std::vector<std::uint8_t> numbers,
                               std::uint8_t disposal = 0,
                               std::optional<std::uint8_t> transparent = std::nullopt) {
    testing::GifFramePlan frame;
    frame.left = left, frame.top = top, frame.width = width, frame.height = height;
    frame.numbers = std::move(numbers);
    frame.disposal = disposal;
    frame.transparent = transparent;
    return frame;
}

// The first frame white over the screen, then blue at (1, 1) with `disposal`, then red and
// see-through at (2, 0).
GifPlan three_frames(std::uint8_t disposal) {
    return animation([&](GifPlan& p) {
        // Disposal 1 leaves the white frame standing, so what differs between the three_frames
        // cases comes from the second frame's disposal alone.
        p.disposal = 1;
        // The last frame's 2 x 2 square overlaps the blue one at (2, 1). Its left column is red
        // and its right column see-through, so one picture shows drawing over, showing through and
        // what the blue frame left behind.
        p.more_frames = {frame_at(1, 1, 2, 2, {2, 2, 2, 2}, disposal),
                         frame_at(2, 0, 2, 2, {0, 1, 0, 1}, 0, 1)};
    });
}

// The frame is counted from 0, while the description counts from 1: frame 2 is described as frame
// 3 of 3. The screen lists 12 colours, row by row.
struct GifFrameCase {
    const char* title;
    GifPlan plan;
    int frame;
    std::vector<std::uint32_t> screen;
    bool indexed;
    const char* description;
    friend void PrintTo(const GifFrameCase& c, std::ostream* out) { *out << c.title; }
};

class GifFrames : public ::testing::TestWithParam<GifFrameCase> {};

// Pixels, palette and description are checked without stopping at the first failure, so one run
// shows all that went wrong with a frame.
TEST_P(GifFrames, ComposeTheFrameAskedForAsViewersDo) {
    const GifFrameCase& c = GetParam();
    const Bytes file = testing::make_gif(c.plan);
    const Read<Picture> read = decode(file, {}, c.frame);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::colours_of(*read), c.screen);
    EXPECT_EQ(read->indexed(), c.indexed);
    EXPECT_EQ(describe_picture(read->facts), c.description);
}

// In the disposal cases the blue frame's pixels at (1, 1), (1, 2) and (2, 2) tell the kinds apart:
// blue for 0 and 1, black for 2, and the white from beneath for 3. The pixel at (2, 1) is red in
// all of them, being drawn last.
INSTANTIATE_TEST_SUITE_P(
    Gif, GifFrames,
    ::testing::Values(
        GifFrameCase{"FirstOfThree",
                     three_frames(0),
                     0,
                     {white, white, white, white, white, white, white, white, white, white, white,
                      white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, the first of 3 frames"},
        GifFrameCase{"SecondDrawnOverTheFirst",
                     three_frames(0),
                     1,
                     {white, white, white, white, white, blue, blue, white, white, blue, blue,
                      white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, its picture 2 x 2 at 1, 1, frame 2 of 3"},
        GifFrameCase{"DisposalZeroKeepsIt",
                     three_frames(0),
                     2,
                     {white, white, red, white, white, blue, red, white, white, blue, blue, white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, with a transparent colour, its picture 2 x 2 "
                     "at 2, 0, frame 3 of 3"},
        GifFrameCase{"DisposalOneKeepsIt",
                     three_frames(1),
                     2,
                     {white, white, red, white, white, blue, red, white, white, blue, blue, white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, with a transparent colour, its picture 2 x 2 "
                     "at 2, 0, frame 3 of 3"},
        GifFrameCase{"DisposalTwoClearsItToBlack",
                     three_frames(2),
                     2,
                     {white, white, red, white, white, black, red, white, white, black, black,
                      white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, with a transparent colour, its picture 2 x 2 "
                     "at 2, 0, frame 3 of 3"},
        GifFrameCase{"DisposalThreePutsBackWhatWasUnder",
                     three_frames(3),
                     2,
                     {white, white, red, white, white, white, red, white, white, white, white,
                      white},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, with a transparent colour, its picture 2 x 2 "
                     "at 2, 0, frame 3 of 3"},
        // The first frame covers part of the screen: the rest is the background colour, and
        // where the first frame was is cleared to black by its disposal.
        GifFrameCase{"FirstFramePartialThenCleared",
                     animation([](GifPlan& p) {
                         // The frame shrinks to the top left 2 x 2, so the numbers are cut to four
                         // as well. The green left around it is the background, and the black
                         // square in the result is where disposal 2 cleared it.
                         p.frame_width = p.frame_height = 2;
                         p.numbers.assign(4, 3);
                         p.disposal = 2;
                         p.more_frames = {frame_at(2, 1, 2, 2, {2, 2, 2, 2})};
                     }),
                     1,
                     {black, black, green, green, black, black, blue, blue, green, green, blue,
                      blue},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, its picture 2 x 2 at 2, 1, frame 2 of 2"},
        GifFrameCase{"FirstFrameRestoredToTheScreen",
                     animation([](GifPlan& p) {
                         p.frame_width = p.frame_height = 2;
                         p.numbers.assign(4, 3);
                         // What was under the first frame is the bare screen, so putting it back
                         // gives green, not the black of the case before.
                         p.disposal = 3;
                         p.more_frames = {frame_at(2, 1, 2, 2, {2, 2, 2, 2})};
                     }),
                     1,
                     {green, green, green, green, green, green, blue, blue, green, green, blue,
                      blue},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, its picture 2 x 2 at 2, 1, frame 2 of 2"},
        // A see-through first frame is black where it is see-through, and stays so under a
        // later frame's see-through pixels.
        GifFrameCase{"TransparentFirstFrame",
                     animation([](GifPlan& p) {
                         p.transparent = 0;
                         // The first frame alone shows black, white, black, white in its top row.
                         // The second writes blue at columns 0 and 2 and lets columns 1 and 3 show
                         // through, so white stays there.
                         p.numbers = {0, 3, 0, 3, 3, 0, 3, 0, 0, 0, 0, 0};
                         p.more_frames = {frame_at(0, 0, 4, 1, {2, 1, 2, 1}, 0, 1)};
                     }),
                     1,
                     {blue, white, blue, white, white, black, white, black, black, black, black,
                      black},
                     true,
                     "a GIF of 4 x 3, 89a, 4 colours, with a transparent colour, its picture 4 x "
                     "1 at 0, 0, frame 2 of 2"},
        // A later frame's own table adds its colours to the palette.
        GifFrameCase{"LocalTableColoursAdded",
                     animation([](GifPlan& p) {
                         testing::GifFramePlan frame = frame_at(0, 2, 4, 1, {0, 1, 1, 0});
                         // Number 1 means white here but green in the global table, so using the
                         // wrong table shows at once. White is already in the palette, which
                         // leaves 1, 2, 3 as the new colour.
                         frame.local_table = {{1, 2, 3}, {250, 250, 250}};
                         p.more_frames = {frame};
                     }),
                     1,
                     {white, white, white, white, white, white, white, white, 0x010203, white,
                      white, 0x010203},
                     true,
                     "a GIF of 4 x 3, 89a, 2 local colours, its picture 4 x 1 at 0, 2, frame 2 of "
                     "2"},
        // 256 colours and a local table's new one: the screen becomes colours.
        GifFrameCase{"MoreThan256ColoursBecomeColours",
                     [] {
                         GifPlan plan = animation([](GifPlan& p) {
                             p.global_table.clear();
                             // 256 different colours, all with green 7 and blue 9, fill every
                             // place in the palette, and neither colour of the later frame's table
                             // is among them.
                             for (int i = 0; i < 256; ++i) {
                                 p.global_table.push_back({static_cast<std::uint8_t>(i), 7, 9});
                             }
                             // The animation's usual code size of 2 cannot express numbers such as
                             // 10 or 255.
                             p.lzw.min_code_size = 8;
                             p.numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255};
                             // One pixel at (1, 0) with number 1 brings in 4, 5, 6 as the 257th
                             // colour, enough to force the whole screen out of palette numbers.
                             testing::GifFramePlan frame = frame_at(1, 0, 1, 1, {1});
                             frame.local_table = {{1, 2, 3}, {4, 5, 6}};
                             p.more_frames = {frame};
                         });
                         return plan;
                     }(),
                     1,
                     {0x000709, 0x040506, 0x020709, 0x030709, 0x040709, 0x050709, 0x060709,
                      0x070709, 0x080709, 0x090709, 0x0A0709, 0xFF0709},
                     false,
                     "a GIF of 4 x 3, 89a, 2 local colours, its picture 1 x 1 at 1, 0, frame 2 of "
                     "2"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(GifDecoder, AFramePastTheLastIsRefusedNamingTheCount) {
    const Bytes file = testing::make_gif(three_frames(0));
    // Frame 3 is the fourth when counted from 1, and the refusal reports it that way: 4 asked for,
    // 3 there.
    const Read<Picture> read = decode(file, {}, 3);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, RefusalCode::frame_past_last);
    EXPECT_EQ(read.refusal().values, (std::vector<std::string>{"GIF", "4", "3"}));
}

// Frames are counted as far as their blocks can be read; the first frame is read whatever
// follows it.
TEST(GifDecoder, CountsTheFramesItCanReach) {
    const Bytes file = testing::make_gif(three_frames(0));
    // The third frame's data cut (its last two bytes, terminator and trailer): it is counted,
    // and refused when asked for.
    const Bytes cut(file.begin(), file.end() - 4);
    // Counting does not need the pixels to be complete: the third frame's descriptor is present,
    // so it counts although its data is short.
    EXPECT_EQ(describe_gif(ByteString(std::span<const std::uint8_t>(cut)))->frames, 3);
    // The damage lies after the second frame, so that one must still be composed.
    ASSERT_TRUE(decode(cut, {}, 1));
    const Read<Picture> third = decode(cut, {}, 2);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.refusal().code, RefusalCode::gif_pixels_missing);
    // A block no GIF has after the first frame (the header, table, control, descriptor, code
    // size and one sub-block): one frame is reached.
    Bytes odd = file;
    // The sum is 13 for header and screen, 12 for 4 colours, 8 for the control block, 10 for the
    // descriptor, 1 for the code size and 1 for the sub-block's length byte, then the length read
    // from that byte and 1 for the terminator.
    const std::size_t after_first = 13 + 12 + 8 + 10 + 1 + 1 + odd[13 + 12 + 8 + 10 + 1] + 1;
    // Confirms that the sum landed on the second frame's descriptor. If the writer laid the file
    // out differently, the patch below would hit some other byte and test something else.
    ASSERT_EQ(odd[after_first], 0x2C);
    odd[after_first] = 0x99;
    const Read<Picture> first = decode(odd);
    ASSERT_TRUE(first) << describe(first.refusal());
    EXPECT_EQ(first->facts.frames, 1);
    // The count stops at the unknown block, so the second frame is refused as past the last and
    // not as a broken block.
    EXPECT_EQ(decode(odd, {}, 1).refusal().values, (std::vector<std::string>{"GIF", "2", "1"}));
}

// A later frame's claims are checked when it is asked for, not before: one placed far off the
// screen makes a screen far larger than any frame, and one claimed with a few bytes of data is
// refused before any screen is held for it. The first frame reads either way.
TEST(GifDecoder, ALaterFramesClaimsAreBoundedWhenItIsAskedFor) {
    // The screen would have to be 60001 x 4001, about 240 million pixels. That is within both the
    // side and the pixel limits, so the comparison with the frames' sizes has to stop it; the 4 x
    // 3 it reports is the first frame's size, not this frame's 1 x 1.
    GifPlan far = animation([](GifPlan& p) { p.more_frames = {frame_at(60000, 4000, 1, 1, {2})}; });
    const Bytes far_file = testing::make_gif(far);
    ASSERT_TRUE(decode(far_file));
    const Read<Picture> far_frame = decode(far_file, {}, 1);
    ASSERT_FALSE(far_frame);
    EXPECT_EQ(far_frame.refusal().code, RefusalCode::gif_screen_beyond_frame);
    EXPECT_EQ(far_frame.refusal().values, (std::vector<std::string>{"60001", "4001", "4", "3"}));

    // A frame of 65535 x 4096 claimed (256 MiB of numbers), its data a few codes; the screen
    // would grow to hold it.
    GifPlan claimed =
        animation([](GifPlan& p) { p.more_frames = {frame_at(0, 0, 65535, 4096, {1})}; });
    Bytes claimed_file = testing::make_gif(claimed);
    // Reading the first frame must not be spoiled by what the second one claims.
    ASSERT_TRUE(decode(claimed_file));
    const auto start = std::chrono::steady_clock::now();
    const Read<Picture> claimed_frame = decode(claimed_file, {}, 1);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(claimed_frame);
    EXPECT_EQ(claimed_frame.refusal().code, RefusalCode::gif_pixels_missing);
    // One pixel was found of 65535 x 4096 = 268431360.
    EXPECT_EQ(claimed_frame.refusal().values, (std::vector<std::string>{"1", "268431360"}));
    // The test measures no memory; the short time is its sign that no buffer of the claimed size
    // was filled before the refusal.
    EXPECT_LT(took, std::chrono::milliseconds(50));
}

// Every prefix of a file is refused until the frame's data is whole, and none is misread.
TEST(GifDecoder, EveryCutIsRefusedUntilTheFrameIsWhole) {
    // Small sub-blocks spread the data over several of them, so the cuts fall on length bytes and
    // between blocks as well as inside the codes. Interlacing and transparency would show up a
    // partly filled frame as wrong pixels.
    const GifPlan plan = plan_of(23, 9, 16, [](GifPlan& p) {
        p.interlaced = true;
        p.transparent = 3;
        p.sub_block = 20;
    });
    const Bytes file = testing::make_gif(plan);
    const std::vector<std::uint32_t> expected = expected_screen(plan);
    // One past the longest prefix stands for nothing read yet, which keeps the comparison in the
    // refusal branch true until a first cut reads.
    std::size_t first_read = file.size() + 1;
    for (std::size_t size = 0; size <= file.size(); ++size) {
        const Read<Picture> read =
            decode(Bytes(file.begin(), file.begin() + static_cast<long>(size)));
        // Once some length reads, every longer one must read too, and each must give the complete
        // picture: a cut is either refused or right, never partly drawn.
        if (read) {
            first_read = std::min(first_read, size);
            ASSERT_EQ(first_mismatch(*read, expected), "") << "cut to " << size;
        } else {
            ASSERT_GT(first_read, size) << "cut to " << size << " refused after a shorter cut read";
        }
    }
    // Only the block terminator and trailer, and the data's last byte when it holds only the
    // end code, may go missing.
    EXPECT_GE(first_read, file.size() - 3);
}

TEST(GifDecoder, AFramesMemoryIsBoundedByItsData) {
    // A frame of 2^28 pixels claimed by a file of a few bytes is refused at once, without the
    // frame's 256 MiB.
    Bytes file = with_data(testing::pack_codes({{256, 9}, {5, 9}}));
    // 0x4000 is 16384, and 16384 x 16384 is exactly 268435456, the largest pixel count allowed.
    // The size limit thus lets it through, and the missing pixels must be what refuses it. Screen
    // and frame are set alike so that the screen is not larger than its frame.
    file = patched(patched(file, 6, {0x00, 0x40, 0x00, 0x40}), descriptor_at + 5,
                   {0x00, 0x40, 0x00, 0x40});
    const auto start = std::chrono::steady_clock::now();
    const Read<Picture> read = decode(file);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, RefusalCode::gif_pixels_missing);
    // As with the later frame above, the time limit is what would reveal that the whole frame was
    // filled first.
    EXPECT_LT(took, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace titleimport
