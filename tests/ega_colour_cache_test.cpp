#include "bitmap/ega_colour_cache.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bitmap/ega_colours.h"

namespace titleimport {
namespace {

Rgb rgb_of(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

TEST(EgaColourCache, AgreesWithTheColourRuleOnEveryColour) {
    // All 2^24 colours, a red value at a time, in an order that fills the cache both ways.
    EgaColourCache cache;
    std::vector<std::uint32_t> colours(65536);
    std::vector<std::uint8_t> numbers(65536);
    for (std::uint32_t red = 0; red < 256; ++red) {
        const std::uint32_t r = red % 2 == 0 ? red : 255 - red / 2;
        for (std::uint32_t low = 0; low < 65536; ++low) colours[low] = r << 16 | low;
        ColourMatchCounts counts;
        cache.match(colours.data(), colours.size(), numbers.data(), counts);
        std::uint64_t exact = 0;
        int largest = 0;
        for (std::uint32_t low = 0; low < 65536; ++low) {
            const Rgb colour = rgb_of(colours[low]);
            const int expected = nearest_ega_colour(colour);
            ASSERT_EQ(numbers[low], expected)
                << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
            if (ega_colour_of(colour) >= 0) {
                ++exact;
            } else {
                largest =
                    std::max(largest, squared_distance(colour, ega_colours[std::size_t(expected)]));
            }
        }
        ASSERT_EQ(counts.exact_pixels, exact) << "red " << r;
        ASSERT_EQ(counts.approximated_pixels, 65536 - exact) << "red " << r;
        ASSERT_EQ(counts.largest_squared_distance, largest) << "red " << r;
    }
}

TEST(EgaColourCache, CountsPixelsNotColoursAndIgnoresTheTopByte) {
    EgaColourCache cache;
    // Runs of one colour take the shortcut for repeated pixels; the counts must still be per
    // pixel. 0xC08040 is 6259 from light red; 0xA85400 is brown in 6-bit VGA values.
    const std::vector<std::uint32_t> colours = {0xFFC08040, 0x00C08040, 0x00C08040, 0x00A85400,
                                                0x7FA85400, 0x00000055, 0x00000055, 0x00FFFFFF};
    std::vector<std::uint8_t> numbers(colours.size());
    ColourMatchCounts counts;
    cache.match(colours.data(), colours.size(), numbers.data(), counts);
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{12, 12, 12, 6, 6, 0, 0, 15}));
    EXPECT_EQ(counts.exact_pixels, 3u);
    EXPECT_EQ(counts.approximated_pixels, 5u);
    EXPECT_EQ(counts.largest_squared_distance, 7225);  // 0x000055, as far from 0 as from 1
    // Counts add up over calls.
    cache.match(colours.data(), 1, numbers.data(), counts);
    EXPECT_EQ(counts.approximated_pixels, 6u);
}

}  // namespace
}  // namespace titleimport
