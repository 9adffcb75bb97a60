#include "colour/pattern_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "colour/colour_rule.h"
#include "colour_test_support.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using colour_test::Noise;
using colour_test::packed;
using colour_test::true_colour_picture;

std::vector<std::uint8_t> dither(const Picture& picture) {
    PatternDither pattern;
    const std::size_t width = std::size_t(picture.width());
    std::vector<std::uint8_t> numbers(width * std::size_t(picture.height()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        pattern.dither_row(y, testing::colours_of(picture).data() + std::size_t(y) * width, width,
                           numbers.data() + std::size_t(y) * width);
    }
    return numbers;
}

const std::uint32_t between_colours[] = {0x808080, 0x3C3C3C, 0xC8C8C8, 0x7F7FBF, 0xBF7F3F,
                                         0x60A060, 0x9C4C9C, 0xFF8000, 0x102030, 0xF0E0D0};

TEST(BayerMatrix, HoldsEachThresholdOnceAndSpreadsThem) {
    std::set<int> seen;
    for (const auto& row : bayer_matrix) seen.insert(row.begin(), row.end());
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(*seen.rbegin(), 63);
    // The first 4, 16 thresholds fall one in each 4 x 4, 2 x 2 block.
    for (int size : {4, 2}) {
        // Size 4 gives 2 * 2 = 4 blocks and size 2 gives 4 * 4 = 16, one for each of the lowest
        // thresholds. Two of those in one block would leave the set short of count.
        const int count = (8 / size) * (8 / size);
        std::set<int> blocks;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (bayer_matrix[std::size_t(y)][std::size_t(x)] < count) {
                    // x / size stays below 8, so each block has a key of its own: with size 2, (5,
                    // 3) gives 1 * 8 + 2 = 10.
                    blocks.insert(y / size * 8 + x / size);
                }
            }
        }
        EXPECT_EQ(int(blocks.size()), count) << size;
    }
}

TEST(PatternDither, AFlatColourRepeatsWithAPeriodDividingTheMatrix) {
    for (std::uint32_t colour : between_colours) {
        const Picture flat = true_colour_picture(40, 24, [&](auto, auto) { return colour; });
        const std::vector<std::uint8_t> numbers = dither(flat);
        std::set<std::uint8_t> used(numbers.begin(), numbers.end());
        EXPECT_LE(used.size(), 2u) << std::hex << colour;
        for (std::size_t y = 0; y < 24; ++y) {
            for (std::size_t x = 0; x < 40; ++x) {
                // Every pixel is held against the one at the same place in the top left 8 x 8
                // tile.
                ASSERT_EQ(numbers[y * 40 + x], numbers[(y % 8) * 40 + x % 8])
                    << std::hex << colour << " at " << std::dec << x << "," << y;
            }
        }
        // Its share of the second colour is what the plan says, over one period.
        const PatternDither::Mix mix = PatternDither::mix_of(colour);
        int second = 0;
        for (std::size_t y = 0; y < 8; ++y) {
            for (std::size_t x = 0; x < 8; ++x) second += numbers[y * 40 + x] == mix.second;
        }
        // share counts 64ths, so it is the number of second pixels in one tile. When both colours
        // are the same, all 64 pixels count as second whatever the share, and there is nothing to
        // compare.
        if (mix.first != mix.second) {
            EXPECT_EQ(second, mix.share) << std::hex << colour;
        }
    }
}

TEST(PatternDither, AColourGivesTheSamePatternAnywhere) {
    // Blocks of odd sizes and places, each a colour from the list or noise: every pixel is what
    // a flat picture of its colour has at the same place modulo 8.
    Noise noise{99};
    std::vector<std::uint32_t> palette(std::begin(between_colours), std::end(between_colours));
    for (int extra = 0; extra < 6; ++extra) palette.push_back(noise.next() & 0xFFFFFF);
    const Picture picture = true_colour_picture(77, 53, [&](std::int64_t x, std::int64_t y) {
        return palette[std::size_t((x / 11 * 7 + y / 9 * 3) % std::int64_t(palette.size()))];
    });
    const std::vector<std::uint8_t> numbers = dither(picture);
    for (std::uint32_t colour : palette) {
        const Picture flat = true_colour_picture(8, 8, [&](auto, auto) { return colour; });
        const std::vector<std::uint8_t> tile = dither(flat);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            if (testing::colours_of(picture)[i] != colour) continue;
            const std::size_t x = i % 77, y = i / 77;
            ASSERT_EQ(numbers[i], tile[(y % 8) * 8 + x % 8]) << std::hex << colour;
        }
    }
}

TEST(PatternDither, EgaColoursStayExact) {
    for (std::size_t k = 0; k < 16; ++k) {
        const std::uint32_t colour = packed(ega_colours[k]);
        // The second form clears the low two bits of each channel, turning FF, AA and 55 into FC,
        // A8 and 54, which is what six-bit channels shifted up by two give. Both must yield the
        // plain number k with no second colour mixed in.
        for (std::uint32_t written : {colour, colour - (colour & 0x030303)}) {
            const Picture flat = true_colour_picture(16, 16, [&](auto, auto) { return written; });
            const std::vector<std::uint8_t> numbers = dither(flat);
            EXPECT_TRUE(
                std::all_of(numbers.begin(), numbers.end(), [&](std::uint8_t n) { return n == k; }))
                << std::hex << written;
        }
    }
}

TEST(PatternDither, AMixIsNearerTheColourThanTheNearestSingleColour) {
    // For colours between EGA colours the pattern's average light is nearer the colour, in
    // OKLab, than the single colour the none rule gives.
    const EgaColourSpaces& spaces = ega_colour_spaces();
    for (std::uint32_t colour : between_colours) {
        const PatternDither::Mix mix = PatternDither::mix_of(colour);
        // The share as a fraction, so 16 becomes 0.25. The two colours are then averaged channel
        // by channel in linear light, as the eye blends neighbouring pixels, and only the result
        // is taken to OKLab.
        const float t = float(mix.share) / 64.0f;
        const Oklab mixed =
            oklab_of_linear(spaces.red[mix.first] * (1 - t) + spaces.red[mix.second] * t,
                            spaces.green[mix.first] * (1 - t) + spaces.green[mix.second] * t,
                            spaces.blue[mix.first] * (1 - t) + spaces.blue[mix.second] * t);
        const Oklab target = oklab_of_srgb(colour);
        const int single = none_rule_colour(colour);
        // Equality is allowed, since a mix may be no more than the single colour itself.
        EXPECT_LE(squared_oklab_distance(mixed, target),
                  squared_oklab_distance(spaces.oklab[std::size_t(single)], target))
            << std::hex << colour;
    }
}

}  // namespace
}  // namespace titleimport
