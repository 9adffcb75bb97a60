#include "picture/pcx_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "support/pcx_writer.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::PcxPlan;

Read<Picture> decode(const Bytes& file, const PictureLimits& limits = {}) {
    return decode_pcx(ByteString(std::span<const std::uint8_t>(file)), DecodeOptions{limits});
}

// The three draws stand in a braced list, which C++ evaluates from left to right, so red, green
// and blue get the same numbers with every compiler. As function arguments their order would be
// open.
std::vector<Rgb> random_palette(std::size_t entries, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    }
    return palette;
}

// Packs to 0xRRGGBB, the form read_colours gives: 12, 34 and 56 in hex become 0x123456.
std::uint32_t packed(Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// A plan of the given layout, its pixels at random with runs among them.
PcxPlan plan_of(
    std::uint8_t bits, std::uint8_t planes, std::uint16_t width, std::uint16_t height,
    std::function<void(PcxPlan&)> change = [](PcxPlan&) {}) {
    PcxPlan plan;
    plan.bits = bits;
    plan.planes = planes;
    plan.width = width;
    plan.height = height;
    // The seed comes from the size and layout, so a case keeps its pixels when others are added or
    // moved in the list.
    std::mt19937 random(width * 131u + height + bits * 7u + planes);
    const std::size_t pixels = std::size_t{width} * height;
    // Direct colour: each pixel has its samples side by side, so pixel i starts at i * planes. The
    // other layouts hold one palette number a pixel, however many planes that number is spread
    // over in the file.
    if (bits == 8 && planes > 1) {
        for (std::size_t i = 0; i < pixels * planes; ++i) {
            // 0xC3 has both top bits set, which PCX reads as a run marker. Such a byte cannot
            // stand for itself and must be written as a run even when it occurs once. Two samples
            // in each five have this value.
            plan.samples.push_back(static_cast<std::uint8_t>(i % 5 < 2 ? 0xC3 : random()));
        }
    } else {
        // One bit in four planes gives 1 << 4 = 16 numbers, and eight bits in one plane gives 256.
        const unsigned range = 1u << (bits * planes);
        // Out of each 33 pixels the first 11 have the highest number, 15 in a 16-colour layout,
        // and the other 22 are random.
        for (std::size_t i = 0; i < pixels; ++i) {
            // Runs of one number, and numbers with the run marker's bits.
            plan.numbers.push_back(
                static_cast<std::uint8_t>(i / 11 % 3 == 0 ? (range - 1) : random() % range));
        }
        // Only 8-bit numbers need the 256-colour palette. Smaller layouts get all 16 header
        // entries even when they use fewer, such as the first two at one bit.
        if (bits == 8) {
            plan.extended_palette = random_palette(256, 5);
        } else {
            plan.header_palette = random_palette(16, 6);
        }
    }
    // Comes last, so a case can override anything set above, the pixels included.
    change(plan);
    return plan;
}

// Every pixel's colour as the plan means it, worked out from the plan alone.
std::vector<std::uint32_t> expected_colours(const PcxPlan& plan) {
    std::vector<std::uint32_t> colours;
    const std::size_t pixels = std::size_t{plan.width} * plan.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        if (plan.bits == 8 && plan.planes > 1) {
            const std::uint8_t* s = plan.samples.data() + i * plan.planes;
            // Three planes have no alpha and count as opaque, which makes the blend below give
            // back each sample unchanged.
            const unsigned alpha = plan.planes == 4 ? s[3] : 255;
            // Lays the sample over black, rounded to the nearest: 200 at alpha 128 is (25600 +
            // 127) / 255 = 100. Alpha 0 gives 0 and alpha 255 gives the sample itself.
            auto over = [&](unsigned v) { return (v * alpha + 127) / 255; };
            colours.push_back(over(s[0]) << 16 | over(s[1]) << 8 | over(s[2]));
        } else if (plan.bits == 8) {
            const std::uint8_t n = plan.numbers[i];
            // Without a 256-colour palette the number is itself the grey level, so 9 becomes
            // 0x090909.
            colours.push_back(plan.extended_palette ? packed((*plan.extended_palette)[n])
                                                    : packed({n, n, n}));
        } else if (plan.bits == 1 && plan.planes == 1 &&
                   plan.header_palette.at(0) == plan.header_palette.at(1)) {
            // Two equal entries could not tell the pixels apart, so such a palette counts as blank
            // and 0 and 1 mean black and white.
            colours.push_back(plan.numbers[i] == 0 ? 0 : 0xFFFFFF);
        } else {
            // at() throws if a plan has a number its header palette does not cover, so a badly
            // made plan cannot pass unnoticed.
            colours.push_back(packed(plan.header_palette.at(plan.numbers[i])));
        }
    }
    return colours;
}

std::string first_mismatch(const Picture& picture, const std::vector<std::uint32_t>& expected) {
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

struct PcxCase {
    const char* title;
    PcxPlan plan;
    const char* description;
    std::vector<Rgb> palette_read = {};  // when it is not the header's
    friend void PrintTo(const PcxCase& c, std::ostream* out) { *out << c.title; }
};

class PcxVariants : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxVariants, DecodeToThePlansColoursAndNumbers) {
    const PcxCase& c = GetParam();
    const Bytes file = testing::make_pcx(c.plan);
    const Read<Picture> read = decode(file);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(read->width(), c.plan.width);
    EXPECT_EQ(read->height(), c.plan.height);
    PcxPlan expected = c.plan;
    if (!c.palette_read.empty()) expected.header_palette = c.palette_read;
    EXPECT_EQ(first_mismatch(*read, expected_colours(expected)), "");
    const bool indexed = !(c.plan.bits == 8 && c.plan.planes > 1);
    ASSERT_EQ(read->indexed(), indexed);
    if (indexed) {
        EXPECT_EQ(testing::numbers_of(*read), c.plan.numbers);
    }
    EXPECT_EQ(describe_picture(read->facts), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Pcx, PcxVariants,
    ::testing::Values(
        PcxCase{"OneBitHeaderPalette", plan_of(1, 1, 21, 5),
                "a PCX of 21 x 5, version 5, 1 bit (2 colours), run-length encoded"},
        PcxCase{"TwoBits", plan_of(2, 1, 13, 6),
                "a PCX of 13 x 6, version 5, 2 bits (4 colours), run-length encoded"},
        PcxCase{"FourBits", plan_of(4, 1, 15, 7),
                "a PCX of 15 x 7, version 5, 4 bits (16 colours), run-length encoded"},
        PcxCase{"EightBitsWith256ColourPalette", plan_of(8, 1, 33, 9),
                "a PCX of 33 x 9, version 5, 8 bits, a 256-colour palette, run-length encoded"},
        PcxCase{"EgaFourPlanes", plan_of(1, 4, 37, 8),
                "a PCX of 37 x 8, version 5, 4 planes of 1 bit (16 colours), run-length encoded"},
        PcxCase{"TwoPlanes", plan_of(1, 2, 16, 3),
                "a PCX of 16 x 3, version 5, 2 planes of 1 bit (4 colours), run-length encoded"},
        PcxCase{"ThreePlanes", plan_of(1, 3, 9, 3),
                "a PCX of 9 x 3, version 5, 3 planes of 1 bit (8 colours), run-length encoded"},
        PcxCase{"TwentyFourBitsInThreePlanes", plan_of(8, 3, 19, 6),
                "a PCX of 19 x 6, version 5, 24-bit colour in three planes, run-length encoded"},
        PcxCase{"ThirtyTwoBitsAlphaOverBlack", plan_of(8, 4, 11, 4),
                "a PCX of 11 x 4, version 5, 32-bit colour in four planes (alpha over black), "
                "run-length encoded"},
        PcxCase{"RunsWithinEachRow",
                plan_of(1, 4, 40, 10, [](PcxPlan& p) { p.runs_across_rows = false; }),
                "a PCX of 40 x 10, version 5, 4 planes of 1 bit (16 colours), run-length encoded"},
        PcxCase{"OddBytesAPlaneRow",
                plan_of(8, 3, 20, 5, [](PcxPlan& p) { p.plane_row_bytes = 23; }),
                "a PCX of 20 x 5, version 5, 24-bit colour in three planes, run-length encoded"},
        PcxCase{"OddBytesAPlaneRowEga",
                plan_of(1, 4, 20, 5, [](PcxPlan& p) { p.plane_row_bytes = 5; }),
                "a PCX of 20 x 5, version 5, 4 planes of 1 bit (16 colours), run-length encoded"},
        PcxCase{"PaddingFarPastTheWidth",
                plan_of(8, 1, 3, 4, [](PcxPlan& p) { p.plane_row_bytes = 301; }),
                "a PCX of 3 x 4, version 5, 8 bits, a 256-colour palette, run-length encoded"},
        PcxCase{"Uncompressed", plan_of(4, 1, 10, 3, [](PcxPlan& p) { p.encoding = 0; }),
                "a PCX of 10 x 3, version 5, 4 bits (16 colours), uncompressed"},
        PcxCase{"WindowNotAtTheOrigin",
                plan_of(8, 1, 10, 3, [](PcxPlan& p) { p.x_min = 100, p.y_min = 7; }),
                "a PCX of 10 x 3, version 5, 8 bits, a 256-colour palette, run-length encoded"},
        PcxCase{"EightBitsWithoutAPaletteAsGreys",
                plan_of(8, 1, 10, 3, [](PcxPlan& p) { p.extended_palette.reset(); }),
                "a PCX of 10 x 3, version 5, 8 bits, no palette (read as greys), run-length "
                "encoded"},
        PcxCase{"OneBitBlankHeaderPaletteIsBlackAndWhite",
                plan_of(1, 1, 10, 3,
                        [](PcxPlan& p) {
                            p.header_palette = {{0, 0, 0}, {0, 0, 0}};
                            p.version = 0;
                        }),
                "a PCX of 10 x 3, version 0, 1 bit (2 colours), black and white, run-length "
                "encoded"},
        // Version 3, "without palette": all black, its entries are the standard EGA colours;
        // else they are read as Pillow and pcxtoppm read them (the cases' colours show which).
        PcxCase{"VersionThreeAllBlackHasTheEgaPalette",
                plan_of(1, 4, 10, 3,
                        [](PcxPlan& p) {
                            p.version = 3;
                            p.header_palette.assign(16, Rgb{});
                        }),
                "a PCX of 10 x 3, version 3, 4 planes of 1 bit (16 colours), the standard EGA "
                "palette, run-length encoded",
                {ega_colours.begin(), ega_colours.end()}},
        PcxCase{"VersionThreePackedAllBlackHasTheFirstEgaColours",
                plan_of(2, 1, 9, 2,
                        [](PcxPlan& p) {
                            p.version = 3;
                            p.header_palette.assign(16, Rgb{});
                        }),
                "a PCX of 9 x 2, version 3, 2 bits (4 colours), the standard EGA palette, "
                "run-length encoded",
                {ega_colours.begin(), ega_colours.begin() + 4}},
        PcxCase{"VersionThreeFourPlanesWithAPalette",
                plan_of(1, 4, 10, 3, [](PcxPlan& p) { p.version = 3; }),
                "a PCX of 10 x 3, version 3, 4 planes of 1 bit (16 colours), run-length encoded"},
        PcxCase{"VersionThreeTwoPlanesWithAPalette",
                plan_of(1, 2, 10, 3, [](PcxPlan& p) { p.version = 3; }),
                "a PCX of 10 x 3, version 3, 2 planes of 1 bit (4 colours), run-length encoded"},
        PcxCase{"VersionThreeOneBitAllBlackIsBlackAndWhite",
                plan_of(1, 1, 10, 3,
                        [](PcxPlan& p) {
                            p.version = 3;
                            p.header_palette.assign(16, Rgb{});
                        }),
                "a PCX of 10 x 3, version 3, 1 bit (2 colours), black and white, run-length "
                "encoded"},
        PcxCase{"UncompressedEightBitsOfEveryValue",
                plan_of(8, 1, 16, 16,
                        [](PcxPlan& p) {
                            p.encoding = 0;
                            for (std::size_t i = 0; i < p.numbers.size(); ++i) {
                                p.numbers[i] = static_cast<std::uint8_t>(i);
                            }
                        }),
                "a PCX of 16 x 16, version 5, 8 bits, a 256-colour palette, uncompressed"},
        PcxCase{"UncompressedTwentyFourBits",
                plan_of(8, 3, 7, 5, [](PcxPlan& p) { p.encoding = 0; }),
                "a PCX of 7 x 5, version 5, 24-bit colour in three planes, uncompressed"},
        PcxCase{"UncompressedOnePlaneOfOneBit",
                plan_of(1, 1, 13, 3, [](PcxPlan& p) { p.encoding = 0; }),
                "a PCX of 13 x 3, version 5, 1 bit (2 colours), uncompressed"},
        PcxCase{"ALargePicture", plan_of(8, 1, 640, 480),
                "a PCX of 640 x 480, version 5, 8 bits, a 256-colour palette, run-length "
                "encoded"}),
    [](const auto& info) { return std::string(info.param.title); });

// The signature: ZSoft's manufacturer byte, a version of theirs, encoding 0 or 1 and a bit count
// their programs wrote, in a whole header.
TEST(PcxDecoder, SniffsZsoftsHeaderStoredOrRunLengthEncoded) {
    const struct {
        std::uint8_t manufacturer, version, encoding, bits;
        std::size_t size;
        bool pcx;
    } cases[] = {
        {10, 5, 1, 8, 128, true},  {10, 5, 0, 8, 128, true},  {10, 0, 0, 1, 200, true},
        {10, 3, 1, 4, 128, true},  {10, 4, 1, 2, 128, true},  {10, 5, 2, 8, 128, false},
        {10, 1, 1, 8, 128, false}, {10, 6, 1, 8, 128, false}, {10, 5, 1, 3, 128, false},
        {10, 5, 1, 8, 127, false}, {11, 5, 1, 8, 128, false},
    };
    for (const auto& c : cases) {
        Bytes file(c.size, 0);
        if (!file.empty()) file[0] = c.manufacturer;
        if (file.size() > 3) file[1] = c.version, file[2] = c.encoding, file[3] = c.bits;
        EXPECT_EQ(sniff_pcx(ByteString(std::span<const std::uint8_t>(file))), c.pcx)
            << int{c.version} << " " << int{c.encoding} << " " << int{c.bits} << " " << c.size;
    }
}

// The blank palette's black and white, not its zeros.
TEST(PcxDecoder, OneBitWithABlankHeaderPaletteIsBlackAndWhite) {
    const Read<Picture> read = decode(testing::make_pcx(plan_of(1, 1, 10, 3, [](PcxPlan& p) {
        p.header_palette = {{7, 7, 7}, {7, 7, 7}};
    })));
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(read->palette(), (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
}

// A run that goes on past the last row is cut at the picture's end.
TEST(PcxDecoder, ARunPastThePictureIsCut) {
    PcxPlan plan = plan_of(8, 1, 4, 2, [](PcxPlan& p) {
        p.numbers = std::vector<std::uint8_t>(8, 9);
        p.extended_palette.reset();
    });
    Bytes file = testing::make_pcx(plan);
    file.resize(128);
    file.insert(file.end(), {0xFF, 9, 0xFF, 9, 0xFF, 9});  // 189 bytes for the picture's 8
    const Read<Picture> read = decode(file);
    ASSERT_TRUE(read) << describe(read.refusal());
    EXPECT_EQ(testing::numbers_of(*read), Bytes(8, 9));

    // A run that carries the last row's end and then some into a row that is not there.
    file.resize(128);
    file.insert(file.end(), {1, 2, 3, 0xC7, 4});
    const Read<Picture> across = decode(file);
    ASSERT_TRUE(across) << describe(across.refusal());
    EXPECT_EQ(testing::numbers_of(*across), (Bytes{1, 2, 3, 4, 4, 4, 4, 4}));
}

// The file is a function, so its bytes are made when the case runs and not while the list is put
// together. The values are compared in number, order and wording.
struct PcxRefusalCase {
    const char* title;
    std::function<Bytes()> file;
    RefusalCode code;
    std::vector<std::string> values;
    friend void PrintTo(const PcxRefusalCase& c, std::ostream* out) { *out << c.title; }
};

// Takes the file by value and gives back the changed copy, so calls can be nested. It overwrites
// and does not grow the file, so at plus the new bytes must stay within its size.
Bytes patched(Bytes file, std::size_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

// The starting point for the patched cases: 16 pixels of 4 bits take 8 bytes a row.
Bytes plain() {
    return testing::make_pcx(plan_of(4, 1, 16, 4));
}

class PcxRefusals : public ::testing::TestWithParam<PcxRefusalCase> {};

TEST_P(PcxRefusals, RefuseWithTheirFault) {
    const PcxRefusalCase& c = GetParam();
    const Read<Picture> read = decode(c.file());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, c.code) << describe(read.refusal());
    EXPECT_EQ(read.refusal().values, c.values) << describe(read.refusal());
}

INSTANTIATE_TEST_SUITE_P(
    Pcx, PcxRefusals,
    ::testing::Values(PcxRefusalCase{"NotAPcx",
                                     [] { return patched(plain(), 0, {'P'}); },
                                     RefusalCode::not_a_picture,
                                     {"50 05 01 04 00 00 00 00"}},
                      PcxRefusalCase{"CutInsideTheHeader",
                                     [] {
                                         Bytes file = plain();
                                         file.resize(100);
                                         return file;
                                     },
                                     RefusalCode::cut_short,
                                     {"PCX", "inside its 128-byte header"}},
                      PcxRefusalCase{"UnknownEncoding",
                                     [] { return patched(plain(), 2, {2}); },
                                     RefusalCode::pcx_encoding,
                                     {"2"}},
                      PcxRefusalCase{"EightBitsInTwoPlanes",
                                     [] { return patched(patched(plain(), 3, {8}), 65, {2}); },
                                     RefusalCode::pcx_layout,
                                     {"2", "8"}},
                      PcxRefusalCase{"TwoBitsInFourPlanes",
                                     [] { return patched(patched(plain(), 3, {2}), 65, {4}); },
                                     RefusalCode::pcx_layout,
                                     {"4", "2"}},
                      PcxRefusalCase{"WindowEndsBeforeItStarts",
                                     [] {
                                         return patched(plain(), 4, {5, 0, 0, 0, 0, 0});
                                     },
                                     RefusalCode::picture_empty,
                                     {"PCX", "-4", "4"}},
                      PcxRefusalCase{"HugeClaimedSize",
                                     [] {
                                         return patched(plain(), 8, {0xFE, 0xFF, 0xFE, 0xFF});
                                     },
                                     RefusalCode::picture_too_many_pixels,
                                     {"PCX", "65535", "65535", "4294836225", "268435456"}},
                      PcxRefusalCase{"RowsTooShortForTheWidth",
                                     [] {
                                         return patched(plain(), 66, {7, 0});
                                     },
                                     RefusalCode::pcx_rows_too_short,
                                     {"7", "16", "4"}},
                      PcxRefusalCase{"CutInsideTheRows",
                                     [] {
                                         PcxPlan plan = plan_of(8, 3, 16, 8,
                                                                [](PcxPlan& p) { p.encoding = 0; });
                                         // Uncompressed, so the cut is inside row 6.
                                         plan.file_size = 128 + 5 * 48 + 10;
                                         return testing::make_pcx(plan);
                                     },
                                     RefusalCode::pcx_pixels_missing,
                                     {"5", "8"}},
                      PcxRefusalCase{"ALargeClaimOfFewBytes",
                                     [] {
                                         // 16000 x 16000 claimed, with 4 bytes of runs.
                                         Bytes file = patched(plain(), 8, {0x7F, 0x3E, 0x7F, 0x3E});
                                         file = patched(file, 66, {0x40, 0x1F});
                                         file.resize(128);
                                         file.insert(file.end(), {0xFF, 1, 0xFF, 1});
                                         return file;
                                     },
                                     RefusalCode::pcx_pixels_missing,
                                     {"0", "16000"}}),
    [](const auto& info) { return std::string(info.param.title); });

// Every cut of a file is refused, and none is misread.
TEST(PcxDecoder, EveryCutIsRefusedUntilTheRowsAreWhole) {
    // 23 pixels of one bit need 3 bytes, so each row is 4 * 3 = 12 bytes with one spare bit a
    // plane. The plan has no 256-colour palette to follow the rows, so a cut at the very end still
    // takes pixel data away.
    const PcxPlan plan = plan_of(1, 4, 23, 6, [](PcxPlan& p) { p.plane_row_bytes = 3; });
    const Bytes file = testing::make_pcx(plan);
    // From the empty file up to one byte short of the whole; the whole file is left out because it
    // must decode.
    for (std::size_t size = 0; size < file.size(); ++size) {
        const Read<Picture> read =
            decode(Bytes(file.begin(), file.begin() + static_cast<long>(size)));
        EXPECT_FALSE(read) << "cut to " << size;
    }
}

}  // namespace
}  // namespace titleimport
