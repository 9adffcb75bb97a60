#include "colour/colour_rule.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour/ega_colours.h"
#include "colour_test_support.h"

namespace titleimport {
namespace {

using colour_test::is_grey_number;
using colour_test::packed;
using colour_test::reference_distances;
using colour_test::reference_is_neutral;

// The VGA 6-bit writing of an EGA level: AA as A8, 55 as 54, FF as FC.
std::uint8_t vga(std::uint8_t level) {
    return level == 0xAA ? 0xA8 : level == 0x55 ? 0x54 : level == 0xFF ? 0xFC : level;
}

TEST(NoneRule, EgaColoursTheirVgaValuesAndEverythingWithin8AreThatColour) {
    for (std::size_t k = 0; k < 16; ++k) {
        const Rgb ega = ega_colours[k];
        const Rgb six_bit{vga(ega.red), vga(ega.green), vga(ega.blue)};
        EXPECT_EQ(none_rule_colour(packed(ega)), int(k));
        EXPECT_EQ(none_rule_colour(packed(six_bit)), int(k)) << std::hex << packed(six_bit);
        // Every corner of the cube of side 2 x 8 around the colour, clipped to 0..255.
        for (int corner = 0; corner < 8; ++corner) {
            auto moved = [&](std::uint8_t value, int bit) {
                const int offset = (corner >> bit & 1) ? 8 : -8;
                return static_cast<std::uint8_t>(std::clamp(int{value} + offset, 0, 255));
            };
            const Rgb near{moved(ega.red, 0), moved(ega.green, 1), moved(ega.blue, 2)};
            EXPECT_EQ(none_rule_colour(packed(near)), int(k)) << std::hex << packed(near);
        }
    }
}

TEST(NoneRule, ExactEgaColourAgreesWithTheBitmapsRuleOnEveryColour) {
    for (std::uint32_t colour = 0; colour < (1u << 24); ++colour) {
        const Rgb rgb{static_cast<std::uint8_t>(colour >> 16),
                      static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)};
        ASSERT_EQ(exact_ega_colour(colour), ega_colour_of(rgb)) << std::hex << colour;
    }
}

TEST(NoneRule, FarColoursGetTheNearestInTheDoubleReference) {
    // Just past the tolerance, halfway between levels, and the corners of the cube: the float
    // kernel must name the colour the double reference finds nearest, except where two colours
    // are within float noise of a tie.
    const std::uint32_t cases[] = {0xA1A1A1, 0xB3B3B3, 0x4C4C4C, 0x808080, 0x0A0A0A,
                                   0xFF8000, 0x8000FF, 0x00FF80, 0xC08040, 0x204060,
                                   0xF0F0F0, 0xFFF5F5, 0x2A2A2A, 0x7F0000, 0x0000FE,
                                   0xFE0000, 0x00FE00, 0x000070, 0x700000, 0xD4D4D4};
    for (const std::uint32_t colour : cases) {
        EXPECT_EQ(none_rule_colour(colour), colour_test::reference_none_colour(
                                                {std::uint8_t(colour >> 16),
                                                 std::uint8_t(colour >> 8), std::uint8_t(colour)}))
            << std::hex << colour;
    }
    // And a grid of 2^15 colours, each checked against the reference.
    int disagreements = 0;
    for (std::uint32_t cell = 0; cell < (1u << 15); ++cell) {
        const std::uint32_t colour = ((cell >> 10 & 31) * 8 + 4) << 16 |
                                     ((cell >> 5 & 31) * 8 + 4) << 8 | ((cell & 31) * 8 + 4);
        if (exact_ega_colour(colour) >= 0) continue;
        const std::array<double, 16> distances = reference_distances(colour);
        const int got = none_rule_colour(colour);
        const bool neutral = reference_is_neutral(colour);
        // A colour this near the bound of the greys may fall either side in float.
        if (neutral != reference_is_neutral(colour, 0.02 * (1 + 1e-4)) ||
            neutral != reference_is_neutral(colour, 0.02 * (1 - 1e-4))) {
            continue;
        }
        for (int k = 0; k < 16; ++k) {
            if (neutral && !is_grey_number(k)) continue;
            // The kernel's colour is never farther than another, beyond float noise, and it
            // loses an exact tie only to a higher number.
            const double margin = distances[std::size_t(got)] - distances[std::size_t(k)];
            if (margin > 1e-6 || (margin == 0 && k < got)) ++disagreements;
        }
    }
    EXPECT_EQ(disagreements, 0);
}

TEST(NoneRule, AGreyStaysGrey) {
    // Every neutral grey, and greys tinted by less than the bound (a channel or two off by a few
    // levels), get the nearest of black, dark grey, light grey and white; a tint past the bound
    // is matched among all 16 as before. The greys #7F7F7F to #848484 were cyan.
    int neutral_seen = 0, tinted_seen = 0;
    for (int value = 0; value < 256; ++value) {
        for (const int offset : {0, 1, -1, 2, -2, 3, -3, 5, -5, 8, -8, 12, -12}) {
            for (int channel = 0; channel < 3; ++channel) {
                int rgb[3] = {value, value, value};
                rgb[channel] = std::clamp(value + offset, 0, 255);
                if (offset % 2 != 0) rgb[(channel + 1) % 3] = std::clamp(value - offset, 0, 255);
                const Rgb colour{std::uint8_t(rgb[0]), std::uint8_t(rgb[1]), std::uint8_t(rgb[2])};
                if (ega_colour_of(colour) >= 0) continue;
                const std::uint32_t packed_colour = packed(colour);
                if (reference_is_neutral(packed_colour, 0.02 * (1 + 1e-4)) !=
                    reference_is_neutral(packed_colour, 0.02 * (1 - 1e-4))) {
                    continue;
                }
                const int got = none_rule_colour(packed_colour);
                ASSERT_EQ(got, colour_test::reference_none_colour(colour))
                    << std::hex << packed_colour;
                if (reference_is_neutral(packed_colour)) {
                    ASSERT_TRUE(is_grey_number(got)) << std::hex << packed_colour;
                    ++neutral_seen;
                } else {
                    ++tinted_seen;
                }
            }
        }
    }
    // Both sides of the bound were met.
    EXPECT_GT(neutral_seen, 2000);
    EXPECT_GT(tinted_seen, 500);
    for (std::uint32_t grey = 0x7F; grey <= 0x84; ++grey) {
        EXPECT_TRUE(is_grey_number(none_rule_colour(grey * 0x010101))) << std::hex << grey;
    }
}

TEST(NoneRule, TiesGoToTheLowerNumber) {
    // Points halfway between two EGA colours in OKLab, where the float sums come out exactly
    // equal: each must go to the lower of the two (when no third colour is nearer).
    const EgaColourSpaces& spaces = ega_colour_spaces();
    int ties = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t j = i + 1; j < 16; ++j) {
            const Oklab p = spaces.oklab[i], q = spaces.oklab[j];
            const Oklab middle{(p.lightness + q.lightness) * 0.5f, (p.a + q.a) * 0.5f,
                               (p.b + q.b) * 0.5f};
            const float to_i = squared_oklab_distance(middle, p);
            if (to_i != squared_oklab_distance(middle, q)) continue;
            bool third_nearer = false;
            for (std::size_t k = 0; k < 16; ++k) {
                if (squared_oklab_distance(middle, spaces.oklab[k]) < to_i) third_nearer = true;
            }
            if (third_nearer) continue;
            EXPECT_EQ(nearest_ega_in_oklab(middle), int(i)) << i << " and " << j;
            ++ties;
        }
    }
    EXPECT_GT(ties, 0) << "no exact tie could be made";
}

class ColourRuleTablePaths : public ::testing::TestWithParam<KernelPath> {
  protected:
    void SetUp() override {
        if (!kernel_path_available(GetParam())) GTEST_SKIP() << "this processor lacks the path";
    }
};

TEST_P(ColourRuleTablePaths, AgreesWithTheRuleOnEveryColour) {
    // All 2^24 colours, with garbage in the top byte, through a large picture's table (each cell
    // shown of one colour at once, or divided); a small picture's direct way on a sample.
    ColourRuleTable table(ColourRuleTable::large_picture);
    ColourRuleTable small(1000);
    std::vector<std::uint32_t> colours(65536);
    std::vector<std::uint8_t> numbers(65536), small_numbers(65536);
    for (std::uint32_t red = 0; red < 256; ++red) {
        std::uint64_t expected_exact = 0;
        for (std::uint32_t low = 0; low < 65536; ++low) {
            colours[low] = (low * 0x9E3779B1u & 0xFF000000u) | red << 16 | low;
            expected_exact += exact_ega_colour(colours[low]) >= 0;
        }
        ASSERT_EQ(table.match_with(GetParam(), colours.data(), colours.size(), numbers.data()),
                  expected_exact);
        for (std::uint32_t low = 0; low < 65536; ++low) {
            ASSERT_EQ(numbers[low], none_rule_colour(colours[low] & 0xFFFFFF))
                << std::hex << colours[low];
        }
        if (red % 51 == 0) {
            ASSERT_EQ(
                small.match_with(GetParam(), colours.data(), colours.size(), small_numbers.data()),
                expected_exact);
            ASSERT_EQ(small_numbers, numbers) << "red " << red;
        }
    }
    // About 1 cell in 9 lies across a border; bounds grown loose would divide many more (and
    // fill the table no faster than working out every colour).
    EXPECT_LT(table.divided_cells(), std::size_t{262144 / 8});
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ColourRuleTablePaths,
                         ::testing::Values(KernelPath::portable, KernelPath::avx2),
                         [](const auto& info) {
                             return info.param == KernelPath::avx2 ? "avx2" : "portable";
                         });

}  // namespace
}  // namespace titleimport
