#include "colour/search_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "colour/colour_rule.h"
#include "colour/eye_model.h"
#include "colour/linear_light.h"
#include "colour/pattern_dither.h"
#include "colour_test_support.h"

namespace titleimport {
namespace {

using colour_test::Noise;
using colour_test::packed;

struct Colours {
    std::int64_t width, height;
    std::vector<std::uint32_t> colours;
};

template <typename ColourAt>
Colours colours_of(std::int64_t width, std::int64_t height, ColourAt colour_at) {
    Colours out{width, height, {}};
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) out.colours.push_back(colour_at(x, y) & 0xFFFFFF);
    return out;
}

std::vector<std::uint8_t> searched(const Colours& picture, int strength = 80,
                                   KernelPath path = best_kernel_path()) {
    SearchSettings settings;
    settings.strength = strength;
    settings.path = path;
    std::vector<std::uint8_t> numbers(picture.colours.size());
    search_dither(picture.colours.data(), picture.width, picture.height, settings, numbers.data());
    return numbers;
}

std::uint8_t channel(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

// A photo-like picture: a sky, a disc of skin, a dark hill, grain on all.
Colours photo(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    Noise noise{seed};
    return colours_of(width, height, [&](std::int64_t x, std::int64_t y) {
        const std::int64_t grain = std::int64_t(noise.next() % 11) - 5;
        std::int64_t r = 70 + x * 120 / width, g = 120 + y * 80 / height, b = 230 - y * 60 / height;
        if ((x - width / 3) * (x - width / 3) + (y - height / 3) * (y - height / 3) <
            height * height / 16)
            r = 230, g = 180, b = 150;
        if (y > height * 2 / 3) r = 40 + x % 7, g = 60, b = 30;
        return std::uint32_t{channel(r + grain)} << 16 | std::uint32_t{channel(g + grain)} << 8 |
               channel(b + grain);
    });
}

// A grey photo: the same, its lightness only.
Colours grey_photo(std::int64_t width, std::int64_t height) {
    Colours picture = photo(width, height, 9);
    for (std::uint32_t& colour : picture.colours) {
        const std::uint32_t v =
            ((colour >> 16) * 3 + (colour >> 8 & 0xFF) * 6 + (colour & 0xFF)) / 10;
        colour = v * 0x010101u;
    }
    return picture;
}

// The mean CIELAB chroma of the mean colours (in linear light) of the 8 x 8 blocks: what the eye
// sees of a cast from a little way off.
double block_chroma(const Colours& picture, const std::vector<std::uint8_t>& numbers) {
    const EgaColourSpaces& spaces = ega_colour_spaces();
    double sum = 0;
    int blocks = 0;
    for (std::int64_t top = 0; top + 8 <= picture.height; top += 8) {
        for (std::int64_t left = 0; left + 8 <= picture.width; left += 8) {
            double r = 0, g = 0, b = 0;
            for (std::int64_t y = top; y < top + 8; ++y) {
                for (std::int64_t x = left; x < left + 8; ++x) {
                    const std::size_t k = numbers[std::size_t(y * picture.width + x)];
                    r += spaces.red[k] / 64.0, g += spaces.green[k] / 64.0,
                        b += spaces.blue[k] / 64.0;
                }
            }
            const double fx = std::cbrt((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047);
            const double fy = std::cbrt(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
            const double fz = std::cbrt((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883);
            sum += std::hypot(500 * (fx - fy), 200 * (fy - fz));
            ++blocks;
        }
    }
    return sum / blocks;
}

// The invariants, over a table of pictures: what must hold of every search.
TEST(SearchDither, KeepsItsInvariants) {
    struct Case {
        const char* name;
        Colours picture;
        bool grey;  // must come out neutral: no cast in any 8 x 8 block
    };
    Noise noise{3};
    const Case cases[] = {
        {"photo", photo(120, 80, 1), false},
        {"grey photo", grey_photo(120, 80), true},
        {"grey ramp",
         colours_of(256, 24,
                    [](std::int64_t x, std::int64_t) { return std::uint32_t(x) * 0x010101u; }),
         true},
        {"noise", colours_of(64, 40, [&](auto, auto) { return noise.next(); }), false},
        {"EGA colours beside a ramp",
         colours_of(96, 48,
                    [](std::int64_t x, std::int64_t y) {
                        if (x < 32) return packed(ega_colours[std::size_t((x / 4 + y / 4) % 16)]);
                        return 0x102030u + std::uint32_t(x) * 0x010200u + std::uint32_t(y);
                    }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int strength : {25, 80, 100}) {
            SCOPED_TRACE(strength);
            const std::vector<std::uint8_t> numbers = searched(c.picture, strength);
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                const int exact = exact_ega_colour(c.picture.colours[i]);
                if (exact >= 0) {
                    ASSERT_EQ(numbers[i], exact) << "an EGA colour stays exact, at " << i;
                }
            }
            if (c.grey) {
                EXPECT_LT(block_chroma(c.picture, numbers), 1.0) << "a grey stays neutral";
            }
            // Every path gives the same numbers.
            if (kernel_path_available(KernelPath::avx2)) {
                EXPECT_EQ(searched(c.picture, strength, KernelPath::portable),
                          searched(c.picture, strength, KernelPath::avx2));
            }
        }
    }
}

// Strength 0 is the none rule; as it rises, each pixel strays further from its own colour's
// lightness and the blurred picture comes nearer the original.
TEST(SearchDither, StrengthTradesTheBlurredErrorForNoise) {
    const Colours picture = photo(160, 100, 5);
    std::vector<std::uint8_t> none(picture.colours.size());
    for (std::size_t i = 0; i < none.size(); ++i)
        none[i] = static_cast<std::uint8_t>(none_rule_colour(picture.colours[i]));
    EXPECT_EQ(searched(picture, 0), none);
    const std::vector<float> linear =
        linear_picture(picture.colours.data(), picture.colours.size());
    // The model at full strength: what the eye sees once blurred.
    const EyeModel full(linear.data(), picture.width, picture.height);
    double last_error = 1e30;
    double last_spread = -1;
    for (const int strength : {0, 20, 40, 60, 80, 100}) {
        SCOPED_TRACE(strength);
        const std::vector<std::uint8_t> numbers = searched(picture, strength);
        const double error = full.error_of(numbers.data());
        EXPECT_LT(error, last_error);
        last_error = error;
        // Strength 0 is the none rule, nearest in OKLab: not nearest in lightness alone.
        if (strength == 0) continue;
        // How far each pixel's lightness strays: the mean squared difference of the luminance.
        const EgaColourSpaces& spaces = ega_colour_spaces();
        double spread = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::size_t k = numbers[i];
            const double luminance =
                0.2126 * spaces.red[k] + 0.7152 * spaces.green[k] + 0.0722 * spaces.blue[k];
            const double own =
                0.2126 * linear[3 * i] + 0.7152 * linear[3 * i + 1] + 0.0722 * linear[3 * i + 2];
            spread += (luminance - own) * (luminance - own);
        }
        EXPECT_GT(spread, last_spread);
        last_spread = spread;
    }
}

// A flat area of drawn art in a colour the EGA lacks becomes the pattern mode's calm two-colour
// mix, the same repeating block wherever it lies.
TEST(SearchDither, FlatAreasOfDrawnArtAreCalmRegularPairs) {
    const std::uint32_t teal = 0x3C8C8C, rose = 0xD08090;
    const Colours art = colours_of(
        80, 48, [&](std::int64_t x, std::int64_t y) { return (x < 40) == (y < 24) ? teal : rose; });
    const std::vector<std::uint8_t> numbers = searched(art);
    for (const std::uint32_t colour : {teal, rose}) {
        const PatternDither::Mix mix = PatternDither::mix_of(colour);
        ASSERT_NE(mix.first, mix.second);
        for (std::int64_t y = 0; y < art.height; ++y) {
            for (std::int64_t x = 0; x < art.width; ++x) {
                const std::size_t i = std::size_t(y * art.width + x);
                // Inside each area, off its edges.
                if (art.colours[i] != colour || x % 40 == 0 || x % 40 == 39 || y % 24 == 0 ||
                    y % 24 == 23)
                    continue;
                const std::uint8_t want =
                    bayer_matrix[std::size_t(y & 7)][std::size_t(x & 7)] < mix.share ? mix.second
                                                                                     : mix.first;
                ASSERT_EQ(numbers[i], want) << "at " << x << ", " << y;
            }
        }
    }
}

// Left to run until a sweep changes nothing, the search ends where no pixel's other colour and
// no swap with a neighbour lowers the model's error: what it reckons a move does, from the
// planes it keeps, is what the move does to the whole picture's error. Every such move is
// tried here against the whole picture.
TEST(SearchDither, RunToTheEndNoSingleMoveLowersTheError) {
    const Colours picture = photo(24, 16, 7);
    SearchSettings settings;
    settings.sweeps = 1000;
    std::vector<std::uint8_t> numbers(picture.colours.size());
    search_dither(picture.colours.data(), picture.width, picture.height, settings, numbers.data());
    const std::vector<float> linear =
        linear_picture(picture.colours.data(), picture.colours.size());
    const EyeModel model(linear.data(), picture.width, picture.height, search_eye_model(settings));
    const double count = double(numbers.size());
    const double least = model.error_of(numbers.data()) * count;
    // The search weighs a move by its change alone, in floats; the whole error in floats
    // filtered and summed in doubles differs from it by rounding, far below any real move.
    const double rounding = 1e-6 * least;
    int moves = 0;
    for (std::int64_t y = 0; y < picture.height; ++y) {
        for (std::int64_t x = 0; x < picture.width; ++x) {
            const std::size_t i = std::size_t(y * picture.width + x);
            ASSERT_LT(exact_ega_colour(picture.colours[i]), 0);
            std::vector<std::uint8_t> moved = numbers;
            for (std::uint8_t k = 0; k < 16; ++k) {
                moved[i] = k;
                EXPECT_GE(model.error_of(moved.data()) * count, least - rounding)
                    << "colour " << int(k) << " at " << x << ", " << y;
                ++moves;
            }
            moved[i] = numbers[i];
            for (const auto& [dx, dy] :
                 {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}}) {
                if (x + dx < 0 || x + dx >= picture.width || y + dy >= picture.height) continue;
                const std::size_t j = std::size_t((y + dy) * picture.width + x + dx);
                std::swap(moved[i], moved[j]);
                EXPECT_GE(model.error_of(moved.data()) * count, least - rounding)
                    << "swap at " << x << ", " << y;
                std::swap(moved[i], moved[j]);
                ++moves;
            }
        }
    }
    EXPECT_GT(moves, 16 * 24 * 16);
}

// A thin pale line over a dark ground gets no confetti: only the colours near its own, never
// a saturated one to make up its hue.
TEST(SearchDither, AThinPaleLineGetsNoConfetti) {
    const std::uint32_t lavender = 0xE6D8F0, ground = 0x141E28;
    const Colours picture = colours_of(120, 40, [&](std::int64_t x, std::int64_t y) {
        return y == 20 || x == 60 ? lavender : ground;
    });
    const std::vector<std::uint8_t> numbers = searched(picture);
    const std::set<std::uint8_t> calm = {0, 7, 8, 15, 13, 9};  // greys, light magenta, light blue
    std::set<std::uint8_t> saturated;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!calm.count(numbers[i])) saturated.insert(numbers[i]);
    }
    EXPECT_TRUE(saturated.empty()) << "colour " << int(*saturated.begin());
    std::set<std::uint8_t> on_line;
    for (std::int64_t x = 0; x < picture.width; ++x)
        on_line.insert(numbers[std::size_t(20 * 120 + x)]);
    EXPECT_LE(on_line.size(), 3u);
}

}  // namespace
}  // namespace titleimport
