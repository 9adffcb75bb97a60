#include "colour/dither.h"

#include <gtest/gtest.h>

#include <algorithm>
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
Picture picture_of_colours(int count, bool blocks = false, std::int64_t width = 64) {
    return true_colour_picture(width, 64, [count, blocks, width](std::int64_t x, std::int64_t y) {
        const std::uint32_t index =
            std::uint32_t(blocks ? (y / 4 * 16 + x / 4) % count : (y * width + x) % count);
        return 0x203040u + (index % 16) * 3 + (index / 16) * 0x000300u * 1 +
               (index / 16) * 0x030000u;
    });
}

// A 3 x 3 picture from letters, row by row: A, B and C are three colours that are not EGA's.
Picture three_by_three(const char* letters) {
    // The callers' three literals join into one string of nine letters, read at y * 3 + x. Each
    // letter after A adds 0x10 to every channel: B is 0x304050 and C is 0x405060.
    return true_colour_picture(3, 3, [letters](std::int64_t x, std::int64_t y) {
        return 0x203040u + std::uint32_t(letters[y * 3 + x] - 'A') * 0x101010u;
    });
}

// The words of choose_dither's verdict before auto has looked: what the picture is.
TEST(AutomaticDither, TellsWhatThePictureIsAsDrawn) {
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
         "diffusion|pattern|search"},
        {"one colour", picture_of_colours(1), DitherMode::none, DitherChoice::Reason::few_colours,
         "none because the picture has 1 colour, at most 256, 100% of its pixels in flat "
         "areas (drawn art); choose another with --dither diffusion|pattern|search"},
        // 4 x 4 blocks: of the 63 x 63 pixels with both neighbours, 9 in 16 of each row's and
        // 3 in 4 of the rows equal both (the others start a block): 2304 / 3969.
        {"256 colours in blocks", picture_of_colours(256, true), DitherMode::none,
         DitherChoice::Reason::few_colours,
         "none because the picture has 256 colours, at most 256, 58% of its pixels in flat "
         "areas (drawn art); choose another with --dither diffusion|pattern|search"},
        {"256 colours, none flat", picture_of_colours(256, false, 65), DitherMode::search,
         DitherChoice::Reason::few_colours_not_flat,
         "search because the picture has 256 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither "
         "none|diffusion|pattern"},
        // A ramp down the picture: every row one colour, each row another; 200 colours.
        {"a ramp of few colours",
         true_colour_picture(
             320, 200,
             [](std::int64_t, std::int64_t y) { return 0x402000u + std::uint32_t(y) * 0x010000u; }),
         DitherMode::search, DitherChoice::Reason::few_colours_not_flat,
         "search because the picture has 200 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither "
         "none|diffusion|pattern"},
        // At the threshold: of the 4 pixels with both neighbours, 2 equal both.
        {"half flat",
         three_by_three("AAA"
                        "AAB"
                        "ABB"),
         DitherMode::none, DitherChoice::Reason::few_colours,
         "none because the picture has 2 colours, at most 256, 50% of its pixels in flat "
         "areas (drawn art); choose another with --dither diffusion|pattern|search"},
        // Too few pixels for flat areas to show: a sprite, whatever its share of flat pixels.
        {"a quarter flat, as a sprite",
         three_by_three("AAA"
                        "AAB"
                        "ABC"),
         DitherMode::none, DitherChoice::Reason::sprite,
         "none because the picture is a sprite, 3 colours in only 3 x 3 pixels (drawn art); "
         "choose another with --dither diffusion|pattern|search"},
        // Past a sprite's size (161 wide) or colours (33), a quarter flat is a ramp or a photo.
        {"none flat, wide",
         true_colour_picture(161, 3,
                             [](std::int64_t x, std::int64_t y) {
                                 return 0x102030u * std::uint32_t((x + y) % 3 + 1);
                             }),
         DitherMode::search, DitherChoice::Reason::few_colours_not_flat,
         "search because the picture has 3 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither "
         "none|diffusion|pattern"},
        {"33 colours in a sprite's size",
         true_colour_picture(
             11, 3,
             [](std::int64_t x, std::int64_t y) { return 0x203040u + std::uint32_t(x * 3 + y); }),
         DitherMode::search, DitherChoice::Reason::few_colours_not_flat,
         "search because the picture has 33 colours but only 0% of its pixels in flat "
         "areas (a ramp or a photo, not drawn art); choose another with --dither "
         "none|diffusion|pattern"},
        {"32 colours in a sprite's size",
         true_colour_picture(
             8, 4,
             [](std::int64_t x, std::int64_t y) { return 0x203040u + std::uint32_t(x * 4 + y); }),
         DitherMode::none, DitherChoice::Reason::sprite,
         "none because the picture is a sprite, 32 colours in only 8 x 4 pixels (drawn art); "
         "choose another with --dither diffusion|pattern|search"},
        {"257 colours", picture_of_colours(257), DitherMode::search,
         DitherChoice::Reason::many_colours,
         "search because the picture has more than 256 colours (a photo); choose "
         "another with --dither none|diffusion|pattern"},
        {"noise", true_colour_picture(90, 90, [&](auto, auto) { return noise.next(); }),
         DitherMode::search, DitherChoice::Reason::many_colours,
         "search because the picture has more than 256 colours (a photo); choose "
         "another with --dither none|diffusion|pattern"},
    };
    for (const Case& c : cases) {
        const DitherChoice choice = choose_dither(rows_of(c.picture), DitherMode::automatic);
        EXPECT_EQ(choice.mode, c.mode) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
        EXPECT_EQ(choice.drawn_art(),
                  c.mode == DitherMode::none && c.reason != DitherChoice::Reason::all_ega_colours)
            << c.name;
        EXPECT_EQ(describe_dither_choice(choice), c.words) << c.name;
    }
}

// A 96 x 60 photo-like picture: a sky, a face-coloured disc and grain.
Picture photo_like() {
    Noise noise{77};
    return true_colour_picture(96, 60, [&](std::int64_t x, std::int64_t y) {
        const std::int64_t grain = std::int64_t(noise.next() % 9) - 4;
        std::int64_t r = 90 + x, g = 140 + y, b = 220 - y;
        if ((x - 60) * (x - 60) + (y - 30) * (y - 30) < 300) r = 225, g = 170, b = 140;
        auto c = [&](std::int64_t v) {
            return std::uint32_t(std::clamp<std::int64_t>(v + grain, 0, 255));
        };
        return c(r) << 16 | c(g) << 8 | c(b);
    });
}

// auto makes the picture by none, pattern and search and takes the nearest to the eye model;
// drawn art keeps none within the margin. Each case is a fault of the rule before it.
TEST(AutomaticDither, LooksAndTakesTheNearest) {
    struct Case {
        const char* name;
        Picture picture;
        DitherMode mode;
        DitherChoice::Look look;
        const char* says;  // in the words
    };
    // A photo posterised to 16 colours of its own and saved so: flat bands, drawn art by the
    // count, but none would posterise it further into the EGA colours; the pattern's mixes (and
    // the search's, as near) keep its bands.
    const Picture sixteen_colour_photo =
        true_colour_picture(96, 60, [](std::int64_t x, std::int64_t y) {
            const std::uint32_t band = std::uint32_t((x + y) / 10) % 16;
            return (0x30u + band * 9) << 16 | (0x60u + band * 5) << 8 | (0xC0u - band * 4);
        });
    // Drawn art in colours a little off the EGA ones (beyond the tolerance): none is right.
    const Picture off_ega_art = true_colour_picture(80, 60, [](std::int64_t x, std::int64_t y) {
        return (x / 20 + y / 20) % 2 ? 0x0C0CB4u : 0xB40CB4u;
    });
    // A 5 x 3 sprite in colours just past the tolerance of red and dark grey: called "a ramp
    // or a photo" before.
    const Picture sprite = true_colour_picture(
        5, 3, [](std::int64_t x, std::int64_t y) { return (x + y) % 2 ? 0xB40A0Au : 0x5F5F5Fu; });
    const Case cases[] = {
        {"photo", photo_like(), DitherMode::search, DitherChoice::Look::nearest,
         "search because it looks nearest the picture to the eye (error "},
        {"a 16-colour photo", sixteen_colour_photo, DitherMode::search,
         DitherChoice::Look::nearest, "; the picture has 16 colours, at most 256, "},
        {"drawn art off the EGA colours", off_ega_art, DitherMode::none,
         DitherChoice::Look::drawn_art_flat,
         "(drawn art) and none looks within 10% of the nearest to the eye (error "},
        {"a sprite", sprite, DitherMode::none, DitherChoice::Look::drawn_art_flat,
         "the picture is a sprite, 2 colours in only 5 x 3 pixels (drawn art)"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> numbers(std::size_t(c.picture.pixel_count()));
        const DitherOutcome outcome =
            dither_picture(rows_of(c.picture), DitherSettings{}, numbers.data());
        const std::string words = describe_dither_choice(outcome.choice);
        EXPECT_EQ(outcome.choice.mode, c.mode) << c.name << ": " << words;
        EXPECT_EQ(outcome.choice.look, c.look) << c.name << ": " << words;
        EXPECT_NE(words.find(c.says), std::string::npos) << c.name << ": " << words;
        // The numbers are the chosen mode's own.
        std::vector<std::uint8_t> own(numbers.size());
        dither_picture(rows_of(c.picture), DitherSettings{c.mode}, own.data());
        EXPECT_EQ(numbers, own) << c.name;
        const int errors[] = {outcome.choice.none_error, outcome.choice.pattern_error,
                              outcome.choice.search_error};
        const int chosen = c.mode == DitherMode::none      ? errors[0]
                           : c.mode == DitherMode::pattern ? errors[1]
                                                           : errors[2];
        if (c.look == DitherChoice::Look::nearest) {
            EXPECT_LE(chosen, *std::min_element(std::begin(errors), std::end(errors))) << c.name;
        }
    }
}

// A picture the search does not take is handed to diffusion, and the words say so.
TEST(AutomaticDither, APictureTooLargeToSearchIsDiffused) {
    const std::int64_t width = 1025, height = 1024;
    const ColourRows rows{width, height, [](std::int64_t y, std::uint32_t* out) {
                              for (std::int64_t x = 0; x < width; ++x)
                                  out[x] = 0x203040u + std::uint32_t((x * 7 + y * 3) % 200);
                          }};
    std::vector<std::uint8_t> numbers(std::size_t(width * height)), diffused(numbers.size());
    DitherOutcome outcome =
        dither_picture(rows, DitherSettings{DitherMode::search}, numbers.data());
    dither_picture(rows, DitherSettings{DitherMode::diffusion}, diffused.data());
    EXPECT_EQ(outcome.choice.mode, DitherMode::diffusion);
    EXPECT_TRUE(outcome.choice.search_handed_over);
    EXPECT_EQ(numbers, diffused);
    EXPECT_EQ(describe_dither_choice(outcome.choice),
              "diffusion in place of search, which takes at most 1048576 pixels, and the "
              "picture has 1049600; choose another with --dither none|pattern|search");
    outcome = dither_picture(rows, DitherSettings{}, numbers.data());
    EXPECT_EQ(outcome.choice.mode, DitherMode::diffusion);
    EXPECT_EQ(outcome.choice.look, DitherChoice::Look::too_large);
    EXPECT_EQ(numbers, diffused);
    EXPECT_EQ(describe_dither_choice(outcome.choice),
              "diffusion because the picture has 200 colours but only 0% of its pixels in "
              "flat areas (a ramp or a photo, not drawn art); at 1049600 pixels it is too large "
              "to search (at most 1048576); choose another with --dither none|pattern|search");
}

TEST(AutomaticDither, AnAskedModeIsUsedAsAsked) {
    const Picture picture = picture_of_colours(3);
    for (DitherMode mode :
         {DitherMode::none, DitherMode::diffusion, DitherMode::pattern, DitherMode::search}) {
        const DitherChoice choice = choose_dither(rows_of(picture), mode);
        EXPECT_EQ(choice.mode, mode);
        EXPECT_EQ(describe_dither_choice(choice),
                  std::string(dither_mode_name(mode)) +
                      " as asked; choose another with "
                      "--dither " +
                      (mode == DitherMode::none        ? "diffusion|pattern|search"
                       : mode == DitherMode::diffusion ? "none|pattern|search"
                       : mode == DitherMode::pattern   ? "none|diffusion|search"
                                                       : "none|diffusion|pattern"));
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
    for (DitherMode mode : {DitherMode::automatic, DitherMode::none, DitherMode::diffusion,
                            DitherMode::pattern, DitherMode::search}) {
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
                                DitherMode::pattern, DitherMode::search}) {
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
    for (DitherMode mode :
         {DitherMode::none, DitherMode::diffusion, DitherMode::pattern, DitherMode::search}) {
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
                                DitherMode::pattern, DitherMode::search}) {
            for (int strength : {default_diffusion_strength, 100}) {
                std::vector<std::uint8_t> numbers(testing::colours_of(picture).size());
                dither_picture(rows_of(picture), {mode, strength}, numbers.data());
                for (std::uint8_t number : numbers) digest = (digest ^ number) * 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(digest, 0xA390D3156A84EFC2u) << std::hex << digest;
}

}  // namespace
}  // namespace titleimport
