#include "colour/diffusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "colour/colour_rule.h"
#include "colour/dither.h"
#include "colour/linear_light.h"
#include "colour_test_support.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using colour_test::Noise;
using colour_test::packed;
using colour_test::true_colour_picture;

std::vector<std::uint8_t> diffuse(const Picture& picture, DiffusionSettings settings) {
    ErrorDiffuser diffuser(picture.width(), std::uint64_t(picture.width() * picture.height()),
                           settings);
    const std::size_t width = std::size_t(picture.width());
    std::vector<std::uint8_t> numbers(width * std::size_t(picture.height()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        diffuser.diffuse_row(testing::colours_of(picture).data() + std::size_t(y) * width,
                             numbers.data() + std::size_t(y) * width);
    }
    return numbers;
}

const DiffusionKernel every_kernel[] = {DiffusionKernel::floyd_steinberg, DiffusionKernel::sierra,
                                        DiffusionKernel::jarvis};

TEST(Diffusion, AFlatEgaColourStaysExact) {
    // Each EGA colour, as written and in VGA 6-bit values, at full strength with every kernel.
    for (DiffusionKernel kernel : every_kernel) {
        for (std::size_t k = 0; k < 16; ++k) {
            const Rgb ega = ega_colours[k];
            for (std::uint32_t colour : {packed(ega), packed(ega) - (packed(ega) & 0x030303)}) {
                const Picture flat = true_colour_picture(37, 9, [&](auto, auto) { return colour; });
                DiffusionSettings settings;
                settings.strength = 100;
                settings.kernel = kernel;
                const std::vector<std::uint8_t> numbers = diffuse(flat, settings);
                EXPECT_TRUE(std::all_of(numbers.begin(), numbers.end(),
                                        [&](std::uint8_t n) { return n == k; }))
                    << std::hex << colour;
            }
        }
    }
}

TEST(Diffusion, AFlatEgaColourBesideAPhotoStaysExact) {
    // The left half noise, the right half one EGA colour: no error crosses into the flat half.
    Noise noise{12345};
    const Picture picture = true_colour_picture(
        64, 32, [&](std::int64_t x, std::int64_t) { return x < 32 ? noise.next() : 0x5555FFu; });
    const std::vector<std::uint8_t> numbers = diffuse(picture, {});
    for (std::size_t y = 0; y < 32; ++y) {
        for (std::size_t x = 32; x < 64; ++x) ASSERT_EQ(numbers[y * 64 + x], 9) << x << "," << y;
    }
}

TEST(Diffusion, AFlatColourKeepsItsMeanInLinearLight) {
    // Colours inside the EGA colours' gamut (mixes in linear light of two or three of them,
    // written in sRGB): the mean of the screen's light matches the colour's within 1.5 %.
    const std::uint32_t colours[] = {0x808080, 0x3C3C3C, 0xC8C8C8, 0x7F7FBF, 0xBF7F3F, 0x60A060,
                                     0x9C4C9C, 0x3F9F9F, 0xE0E080, 0x804020, 0x2F2F6F, 0xDDAAAA};
    const EgaColourSpaces& spaces = ega_colour_spaces();
    for (DiffusionKernel kernel : every_kernel) {
        for (std::uint32_t colour : colours) {
            const Picture flat = true_colour_picture(160, 160, [&](auto, auto) { return colour; });
            DiffusionSettings settings;
            settings.strength = 100;
            settings.kernel = kernel;
            const std::vector<std::uint8_t> numbers = diffuse(flat, settings);
            double sums[3] = {};
            for (std::uint8_t n : numbers) {
                sums[0] += spaces.red[n], sums[1] += spaces.green[n], sums[2] += spaces.blue[n];
            }
            const int shifts[3] = {16, 8, 0};
            for (int channel = 0; channel < 3; ++channel) {
                const double wanted = colour_test::linear_double(colour >> shifts[channel] & 0xFF);
                EXPECT_NEAR(sums[channel] / double(numbers.size()), wanted, 0.015)
                    << std::hex << colour << " channel " << channel << " kernel " << int(kernel);
            }
        }
    }
}

// Colours across the whole of the EGA colours' gamut: mixes in linear light of two, three and
// four EGA colours (picked by a fixed sequence), each drawn a tenth of the way towards the mean of
// all sixteen so that rounding to 8 bits cannot take it outside, written in sRGB; and the light
// blues that the error cap lost.
std::vector<std::uint32_t> gamut_colours() {
    const EgaColourSpaces& spaces = ega_colour_spaces();
    double centre[3] = {};
    for (std::size_t k = 0; k < 16; ++k) {
        centre[0] += spaces.red[k] / 16.0, centre[1] += spaces.green[k] / 16.0;
        centre[2] += spaces.blue[k] / 16.0;
    }
    std::vector<std::uint32_t> colours = {0x4BB5F0, 0x86D6FF};
    Noise noise{2024};
    while (colours.size() < 160) {
        const int count = 2 + int(colours.size() % 3);
        double weights[4] = {}, total = 0, mix[3] = {};
        std::size_t picked[4] = {};
        for (int i = 0; i < count; ++i) {
            picked[i] = noise.next() % 16;
            weights[i] = 1 + noise.next() % 100;
            total += weights[i];
        }
        for (int i = 0; i < count; ++i) {
            const double w = weights[i] / total;
            mix[0] += w * spaces.red[picked[i]], mix[1] += w * spaces.green[picked[i]];
            mix[2] += w * spaces.blue[picked[i]];
        }
        std::uint32_t colour = 0;
        for (int c = 0; c < 3; ++c) {
            const double inside = 0.9 * mix[c] + 0.1 * centre[c];
            colour = colour << 8 | linear_to_srgb(float(inside));
        }
        if (exact_ega_colour(colour) < 0) colours.push_back(colour);
    }
    return colours;
}

TEST(Diffusion, AtFullStrengthAFlatColourInTheGamutKeepsItsMean) {
    // What the palette can make, diffusion makes: within 0.01 in linear light on each channel,
    // with the default settings at strength 100.
    const EgaColourSpaces& spaces = ega_colour_spaces();
    int failures = 0;
    for (std::uint32_t colour : gamut_colours()) {
        const Picture flat = true_colour_picture(128, 128, [&](auto, auto) { return colour; });
        DiffusionSettings settings;
        settings.strength = 100;
        const std::vector<std::uint8_t> numbers = diffuse(flat, settings);
        double sums[3] = {};
        for (std::uint8_t n : numbers) {
            sums[0] += spaces.red[n], sums[1] += spaces.green[n], sums[2] += spaces.blue[n];
        }
        const int shifts[3] = {16, 8, 0};
        for (int channel = 0; channel < 3; ++channel) {
            const double wanted = colour_test::linear_double(colour >> shifts[channel] & 0xFF);
            const double got = sums[channel] / double(numbers.size());
            if (std::abs(got - wanted) > 0.01) {
                ++failures;
                ADD_FAILURE() << std::hex << colour << std::dec << " channel " << channel
                              << ": mean " << got << ", wanted " << wanted;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Diffusion, OddRowsRunRightToLeft) {
    // Row 0 black, which passes no error on; row 1 a flat colour. Row 1 read from the right
    // must be what the same colour gives as a first row read from the left.
    int asymmetric = 0;
    for (DiffusionKernel kernel : every_kernel) {
        for (std::uint32_t colour : {0x808080u, 0x4080C0u, 0xC04000u, 0x6A5D8Cu, 0x9DB37Au}) {
            const Picture two_rows = true_colour_picture(
                41, 2, [&](auto, std::int64_t y) { return y == 0 ? 0u : colour; });
            const Picture one_row = true_colour_picture(41, 1, [&](auto, auto) { return colour; });
            DiffusionSettings settings;
            settings.strength = 100;
            settings.kernel = kernel;
            const std::vector<std::uint8_t> both = diffuse(two_rows, settings);
            const std::vector<std::uint8_t> first = diffuse(one_row, settings);
            std::vector<std::uint8_t> second(both.begin() + 41, both.end());
            std::reverse(second.begin(), second.end());
            EXPECT_EQ(second, first) << std::hex << colour;
            std::vector<std::uint8_t> mirrored = first;
            std::reverse(mirrored.begin(), mirrored.end());
            asymmetric += mirrored != first;
        }
    }
    // Some of the rows are not symmetric, or the test would show nothing.
    EXPECT_GT(asymmetric, 0);
}

TEST(Diffusion, StrengthZeroIsTheNoneRule) {
    Noise noise{777};
    const Picture pictures[] = {
        true_colour_picture(300, 40, [&](auto, auto) { return noise.next(); }),
        true_colour_picture(256, 30, [](std::int64_t x, std::int64_t y) {
            return std::uint32_t(x) << 16 | std::uint32_t(y * 8) << 8 | std::uint32_t(255 - x);
        })};
    for (const Picture& picture : pictures) {
        for (DiffusionKernel kernel : every_kernel) {
            DiffusionSettings settings;
            settings.strength = 0;
            settings.kernel = kernel;
            const std::vector<std::uint8_t> numbers = diffuse(picture, settings);
            ColourRuleTable rule(1000);
            std::vector<std::uint8_t> expected(testing::colours_of(picture).size());
            rule.match(testing::colours_of(picture).data(), testing::colours_of(picture).size(),
                       expected.data());
            EXPECT_EQ(numbers, expected);
        }
    }
}

TEST(Diffusion, ColoursOutsideTheGamutDoNotRunAway) {
    // A saturated orange that no mix of EGA colours makes: the error is bounded, so it cannot
    // grow until far colours are picked to pay it back.
    const Picture picture = true_colour_picture(128, 64, [](auto, auto) { return 0xFF8000u; });
    const std::vector<std::uint8_t> numbers = diffuse(picture, {});
    int upper[16] = {}, lower[16] = {};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        ++(i < numbers.size() / 2 ? upper : lower)[numbers[i]];
    }
    // No blue or cyan creeps into orange (a little light grey does, where the error is far
    // past what any mix gives).
    for (int k : {1, 3, 9, 11}) EXPECT_EQ(upper[k] + lower[k], 0) << "colour " << k;
}

}  // namespace
}  // namespace titleimport
