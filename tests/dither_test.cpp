#include "colour/dither.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/colour_rule.h"
#include "colour_test_support.h"
#include "kit/report_words.h"
#include "picture/picture.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using colour_test::Noise;
using colour_test::packed;
using colour_test::rows_of;
using colour_test::true_colour_picture;

// A picture of `count` distinct colours, none of them an EGA colour, each pixel another colour
// than its left neighbour (unless there is one colour), or in 4 x 4 blocks of one colour.
Picture picture_of_colours(int count, bool blocks = false) {
    return true_colour_picture(64, 64, [count, blocks](std::int64_t x, std::int64_t y) {
        const std::uint32_t index =
            std::uint32_t(blocks ? (y / 4 * 16 + x / 4) % count : (y * 64 + x) % count);
        return 0x203040u + (index % 16) * 3 + (index / 16) * 0x000300u * 1 +
               (index / 16) * 0x030000u;
    });
}

// A 3 x 3 picture from letters, row by row: A, B and C are three colours that are not EGA's.
Picture three_by_three(const char* letters) {
    return true_colour_picture(3, 3, [letters](std::int64_t x, std::int64_t y) {
        return 0x203040u + std::uint32_t(letters[y * 3 + x] - 'A') * 0x101010u;
    });
}

TEST(AutomaticDither, ChoosesByThePicturesColoursAndSaysWhy) {
    struct Case {
        const char* name;
        Picture picture;
        DitherMode mode;
        DitherChoice::Reason reason;
        std::string words;
    };
    Noise noise{5};
    Picture all_ega = true_colour_picture(50, 20, [](std::int64_t x, std::int64_t y) {
        const std::uint32_t ega = packed(ega_colours[std::size_t((x + y) % 16)]);
        // Half of them written in VGA 6-bit values.
        return x % 2 ? ega - (ega & 0x030303) : ega;
    });
    Case cases[] = {
        {"all EGA", all_ega, DitherMode::none, DitherChoice::Reason::all_ega_colours,
         "none because every colour of the picture is an EGA colour (within 8 on each of "
         "red, green and blue): it is taken exactly; choose another with --dither "
         "diffusion|pattern"},
        {"one colour", picture_of_colours(1), DitherMode::none, DitherChoice::Reason::few_colours,
         "none because the picture has 1 colour, at most 256, 100% of its pixels in flat "
         "areas (drawn art: its flat areas stay flat); choose another with --dither "
         "diffusion|pattern"},
        // 4 x 4 blocks: of the 63 x 63 pixels with both neighbours, 9 in 16 of each row's and
        // 3 in 4 of the rows equal both (the others start a block): 2304 / 3969.
        {"256 colours in blocks", picture_of_colours(256, true), DitherMode::none,
         DitherChoice::Reason::few_colours,
         "none because the picture has 256 colours, at most 256, 58% of its pixels in flat "
         "areas (drawn art: its flat areas stay flat); choose another with --dither "
         "diffusion|pattern"},
        {"256 colours, none flat", picture_of_colours(256), DitherMode::diffusion,
         DitherChoice::Reason::few_colours_not_flat,
         "diffusion because the picture has 256 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither none|pattern"},
        // A ramp down the picture: every row one colour, each row another; 200 colours.
        {"a ramp of few colours",
         true_colour_picture(
             320, 200,
             [](std::int64_t, std::int64_t y) { return 0x402000u + std::uint32_t(y) * 0x010000u; }),
         DitherMode::diffusion, DitherChoice::Reason::few_colours_not_flat,
         "diffusion because the picture has 200 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither none|pattern"},
        // At the threshold: of the 4 pixels with both neighbours, 2 equal both; and below it.
        {"half flat",
         three_by_three("AAA"
                        "AAB"
                        "ABB"),
         DitherMode::none, DitherChoice::Reason::few_colours,
         "none because the picture has 2 colours, at most 256, 50% of its pixels in flat "
         "areas (drawn art: its flat areas stay flat); choose another with --dither "
         "diffusion|pattern"},
        // Too few pixels for flat areas to show: a sprite, whatever its share of flat pixels.
        {"a quarter flat, as a sprite",
         three_by_three("AAA"
                        "AAB"
                        "ABC"),
         DitherMode::none, DitherChoice::Reason::sprite,
         "none because the picture is a sprite, 3 colours in only 3 x 3 pixels (drawn art: "
         "its pixels stay whole); choose another with --dither diffusion|pattern"},
        // Past a sprite's size (161 wide) or colours (33), a quarter flat is a ramp or a photo.
        {"none flat, wide",
         true_colour_picture(161, 3,
                             [](std::int64_t x, std::int64_t y) {
                                 return 0x102030u * std::uint32_t((x + y) % 3 + 1);
                             }),
         DitherMode::diffusion, DitherChoice::Reason::few_colours_not_flat,
         "diffusion because the picture has 3 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither none|pattern"},
        {"33 colours in a sprite's size",
         true_colour_picture(
             11, 3,
             [](std::int64_t x, std::int64_t y) { return 0x203040u + std::uint32_t(x * 3 + y); }),
         DitherMode::diffusion, DitherChoice::Reason::few_colours_not_flat,
         "diffusion because the picture has 33 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither none|pattern"},
        {"32 colours in a sprite's size",
         true_colour_picture(
             8, 4,
             [](std::int64_t x, std::int64_t y) { return 0x203040u + std::uint32_t(x * 4 + y); }),
         DitherMode::none, DitherChoice::Reason::sprite,
         "none because the picture is a sprite, 32 colours in only 8 x 4 pixels (drawn art: "
         "its pixels stay whole); choose another with --dither diffusion|pattern"},
        {"257 colours", picture_of_colours(257), DitherMode::diffusion,
         DitherChoice::Reason::many_colours,
         "diffusion because the picture has more than 256 colours (a photo); choose "
         "another with --dither none|pattern"},
        {"noise", true_colour_picture(90, 90, [&](auto, auto) { return noise.next(); }),
         DitherMode::diffusion, DitherChoice::Reason::many_colours,
         "diffusion because the picture has more than 256 colours (a photo); choose "
         "another with --dither none|pattern"},
    };
    for (const Case& c : cases) {
        const DitherChoice choice = choose_dither(rows_of(c.picture), DitherMode::automatic);
        EXPECT_EQ(choice.mode, c.mode) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
        EXPECT_EQ(describe_dither_choice(choice), c.words) << c.name;
    }
}

TEST(AutomaticDither, AnAskedModeIsUsedAsAsked) {
    const Picture picture = picture_of_colours(3);
    for (DitherMode mode : {DitherMode::none, DitherMode::diffusion, DitherMode::pattern}) {
        const DitherChoice choice = choose_dither(rows_of(picture), mode);
        EXPECT_EQ(choice.mode, mode);
        EXPECT_EQ(describe_dither_choice(choice),
                  std::string(dither_mode_name(mode)) +
                      " as asked; choose another with "
                      "--dither " +
                      (mode == DitherMode::none        ? "diffusion|pattern"
                       : mode == DitherMode::diffusion ? "none|pattern"
                                                       : "none|diffusion"));
    }
}

TEST(AutomaticDither, IndexedPicturesAreReadThroughTheirPalette) {
    const PictureShape shape{4, 2, true, {{0xA8, 0xA8, 0xA8}, {0, 0, 0xAA}, {0x12, 0x34, 0x56}}};
    std::uint8_t numbers_of[] = {0, 1, 0, 1, 1, 0, 1, 0};
    Picture picture =
        Picture::of_numbers(shape, ByteString(std::span<const std::uint8_t>(numbers_of)));
    DitherChoice choice = choose_dither(rows_of(picture), DitherMode::automatic);
    EXPECT_EQ(choice.reason, DitherChoice::Reason::all_ega_colours);
    std::vector<std::uint8_t> numbers(8);
    const DitherOutcome outcome =
        dither_picture(rows_of(picture), DitherSettings{}, numbers.data());
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{7, 1, 7, 1, 1, 7, 1, 7}));
    EXPECT_EQ(outcome.exact_pixels, 8u);
    numbers_of[3] = 2;
    picture = Picture::of_numbers(shape, ByteString(std::span<const std::uint8_t>(numbers_of)));
    choice = choose_dither(rows_of(picture), DitherMode::automatic);
    // 3 colours, 2 x 4 pixels: too few alike to be flat, but a sprite.
    EXPECT_EQ(choice.reason, DitherChoice::Reason::sprite);
    EXPECT_EQ(choice.distinct_colours, 3);
}

TEST(DitherModeNames, ReadBackAndRejectOthers) {
    for (DitherMode mode :
         {DitherMode::automatic, DitherMode::none, DitherMode::diffusion, DitherMode::pattern}) {
        EXPECT_EQ(parse_dither_mode(dither_mode_name(mode)), mode);
    }
    for (const char* bad : {"", "Auto", "automatic", "fs", "none ", "patterns"}) {
        EXPECT_FALSE(parse_dither_mode(bad).has_value()) << bad;
    }
}

// A table of pictures and modes: every path gives the same numbers and counts.
TEST(DitherPicture, EveryPathGivesTheSameNumbers) {
    if (!kernel_path_available(KernelPath::avx2)) GTEST_SKIP() << "this processor lacks AVX2";
    Noise noise{2024};
    const Picture pictures[] = {
        true_colour_picture(200, 150, [&](auto, auto) { return noise.next(); }),
        true_colour_picture(256, 64,
                            [](std::int64_t x, std::int64_t y) {
                                return std::uint32_t(x) << 16 | std::uint32_t(y * 4) << 8 |
                                       std::uint32_t(x ^ y);
                            }),
        true_colour_picture(64, 64, [](std::int64_t x, std::int64_t y) {
            return (x / 8 + y / 8) % 2 ? 0xAA5500u : 0x8090A0u;
        })};
    for (const Picture& picture : pictures) {
        for (DitherMode mode : {DitherMode::automatic, DitherMode::none, DitherMode::diffusion,
                                DitherMode::pattern}) {
            std::vector<std::uint8_t> portable(testing::colours_of(picture).size()),
                avx2(testing::colours_of(picture).size());
            // As large pictures, so the table (whose filling has the two paths) is used.
            DiffusionSettings settings;
            settings.path = KernelPath::portable;
            Picture large = picture;
            const DitherOutcome a = dither_picture(rows_of(large), mode, settings, portable.data());
            settings.path = KernelPath::avx2;
            const DitherOutcome b = dither_picture(rows_of(large), mode, settings, avx2.data());
            EXPECT_EQ(portable, avx2) << dither_mode_name(mode);
            EXPECT_EQ(a.exact_pixels, b.exact_pixels);
        }
    }
}

TEST(DitherPicture, CountsThePixelsThatKeptTheirColour) {
    // A third EGA colours (some in VGA values), the rest not: every mode keeps exactly those.
    Noise noise{31};
    std::uint64_t expected = 0;
    const Picture picture = true_colour_picture(90, 60, [&](std::int64_t x, std::int64_t) {
        const std::uint32_t value = noise.next();
        if (x % 3 == 0) {
            ++expected;
            return packed(ega_colours[value % 16]) ^ (value >> 8 & 0x030303);
        }
        return value & 0xFFFFFF;  // now and then an EGA colour too: counted below
    });
    std::uint64_t really = 0;
    for (std::uint32_t colour : testing::colours_of(picture))
        really += exact_ega_colour(colour) >= 0;
    ASSERT_GE(really, expected);
    for (DitherMode mode : {DitherMode::none, DitherMode::diffusion, DitherMode::pattern}) {
        std::vector<std::uint8_t> numbers(testing::colours_of(picture).size());
        const DitherOutcome outcome = dither_picture(rows_of(picture), {mode, 100}, numbers.data());
        EXPECT_EQ(outcome.exact_pixels, really) << dither_mode_name(mode);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int exact = exact_ega_colour(testing::colours_of(picture)[i]);
            if (exact >= 0) {
                ASSERT_EQ(numbers[i], exact) << dither_mode_name(mode) << " at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

TEST(DitherPicture, GivesTheSameNumbersOnEverySystem) {
    // A digest of the numbers each mode gives a table of pictures, recorded on Linux with g++:
    // the Windows program under Wine and the web build must give the same bytes.
    Noise noise{4242};
    const Picture pictures[] = {
        true_colour_picture(321, 77, [&](auto, auto) { return noise.next(); }),
        true_colour_picture(256, 48,
                            [](std::int64_t x, std::int64_t y) {
                                return std::uint32_t(x) * 0x010101u ^ std::uint32_t(y * 5) << 8;
                            }),
        true_colour_picture(64, 40, [](std::int64_t x, std::int64_t y) {
            return (x / 8 + y / 5) % 3 ? 0xAA5500u : 0x8090A0u + std::uint32_t(x);
        })};
    std::uint64_t digest = 1469598103934665603ull;
    for (const Picture& picture : pictures) {
        for (DitherMode mode : {DitherMode::automatic, DitherMode::none, DitherMode::diffusion,
                                DitherMode::pattern}) {
            for (int strength : {default_diffusion_strength, 100}) {
                std::vector<std::uint8_t> numbers(testing::colours_of(picture).size());
                dither_picture(rows_of(picture), {mode, strength}, numbers.data());
                for (std::uint8_t number : numbers) digest = (digest ^ number) * 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(digest, 0xF4807AAFBDABE026u) << std::hex << digest;
}

}  // namespace
}  // namespace titleimport
