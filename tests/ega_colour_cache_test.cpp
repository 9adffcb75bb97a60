/*
 * Checks the cached colour matching against the plain colour rule for both code paths and both
 * ways of filling the cache. Each test runs once per CachePath: the fixture skips a path the
 * processor lacks, the pixel count given to the cache selects the filling, and match_with is told
 * the path outright. One test goes through all 24-bit colours; the other uses a few worked pixels
 * to pin down the counts, which the caller owns.
 */
#include "colour/ega_colour_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour/ega_colours.h"

namespace titleimport {
namespace {

Rgb rgb_of(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
            static_cast<std::uint8_t>(colour)};
}

// Each code path, with every red value worked out up front (a large picture) and as met.
struct CachePath {
    KernelPath path;
    std::uint64_t pixel_count;
};

class EgaColourCachePaths : public ::testing::TestWithParam<CachePath> {
  protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so match_with is not asked for
        // a path that is not available.
        if (!kernel_path_available(GetParam().path)) {
            GTEST_SKIP() << "this processor lacks the path";
        }
    }
};

TEST_P(EgaColourCachePaths, AgreesWithTheColourRuleOnEveryColour) {
    // All 2^24 colours, a red value at a time; the higher byte must not matter.
    EgaColourCache cache(GetParam().pixel_count);
    std::vector<std::uint32_t> colours(65536);
    std::vector<std::uint8_t> numbers(65536);
    for (std::uint32_t red = 0; red < 256; ++red) {
        for (std::uint32_t low = 0; low < 65536; ++low) {
            // low holds green and blue, and the product fills the top byte with varying bits. With
            // red 2, low 1 gives 0x9E020001, which must be matched as (2, 0, 1).
            colours[low] = (low * 0x9E3779B1u & 0xFF000000u) | red << 16 | low;
        }
        // match_with adds to the counts it is given, so each red value starts with fresh ones and
        // its totals cover just its own 65536 pixels.
        ColourMatchCounts counts;
        cache.match_with(GetParam().path, colours.data(), colours.size(), numbers.data(), counts);
        std::uint64_t exact = 0;
        int largest = 0;
        for (std::uint32_t low = 0; low < 65536; ++low) {
            const Rgb colour = rgb_of(colours[low]);
            const int expected = nearest_ega_colour(colour);
            ASSERT_EQ(numbers[low], expected)
                << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
            // A colour within the tolerance counts as exact and leaves the largest distance alone:
            // 0x080808 is 192 from black yet adds nothing.
            if (ega_colour_of(colour) >= 0) {
                ++exact;
            } else {
                largest =
                    std::max(largest, squared_distance(colour, ega_colours[std::size_t(expected)]));
            }
        }
        ASSERT_EQ(counts.exact_pixels, exact) << "red " << red;
        ASSERT_EQ(counts.approximated_pixels, 65536 - exact) << "red " << red;
        ASSERT_EQ(counts.largest_squared_distance, largest) << "red " << red;
    }
}

TEST_P(EgaColourCachePaths, CountsPixelsAndAddsUpOverCalls) {
    EgaColourCache cache(GetParam().pixel_count);
    // 11 pixels, so a vector path also takes its tail. 0xC08040 is 6259 from light red;
    // 0xA85400 is brown in 6-bit VGA values; 0x000055 is as far from 0 as from 1 (7225).
    const std::vector<std::uint32_t> colours = {0xFFC08040, 0x00C08040, 0x00C08040, 0x00A85400,
                                                0x7FA85400, 0x00000055, 0x00000055, 0x00FFFFFF,
                                                0x00F7F7F7, 0x00F6F6F6, 0x00080808};
    std::vector<std::uint8_t> numbers(colours.size());
    ColourMatchCounts counts;
    cache.match_with(GetParam().path, colours.data(), colours.size(), numbers.data(), counts);
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{12, 12, 12, 6, 6, 0, 0, 15, 15, 15, 0}));
    EXPECT_EQ(counts.exact_pixels, 5u);  // brown twice, white, F7F7F7 and 080808
    EXPECT_EQ(counts.approximated_pixels, 6u);
    EXPECT_EQ(counts.largest_squared_distance, 7225);
    // The same counts go in again with one pixel of 0xC08040. Approximated goes from 6 to 7, while
    // the largest stays 7225 because 6259 is smaller; a call that overwrote the counts would give
    // 1 and 6259.
    cache.match_with(GetParam().path, colours.data(), 1, numbers.data(), counts);
    EXPECT_EQ(counts.approximated_pixels, 7u);
    EXPECT_EQ(counts.largest_squared_distance, 7225);
}

INSTANTIATE_TEST_SUITE_P(
    EgaColourCache, EgaColourCachePaths,
    ::testing::Values(CachePath{KernelPath::portable, EgaColourCache::large_picture},
                      CachePath{KernelPath::avx2, EgaColourCache::large_picture},
                      CachePath{KernelPath::portable, 0}, CachePath{KernelPath::avx2, 0}),
    [](const auto& info) {
        return std::string(info.param.path == KernelPath::avx2 ? "Avx2" : "Portable") +
               (info.param.pixel_count == 0 ? "RedsAsMet" : "AllRedsAtOnce");
    });

}  // namespace
}  // namespace titleimport
