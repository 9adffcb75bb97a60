/*
 * Checks the kernels that find, renumber and count 4-bit pixels against plain loops over the same
 * random bytes. Each trial makes one buffer and runs all three kernels on it, and the whole test
 * runs once for each KernelPath.
 */
#include "bitmap/nibble_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace titleimport {
namespace {

// Skipping in SetUp keeps the test body from running, so a path's instructions are not executed on
// a processor that lacks them.
class NibbleKernels : public ::testing::TestWithParam<KernelPath> {
  protected:
    void SetUp() override {
        if (!kernel_path_available(GetParam())) GTEST_SKIP() << "this processor lacks the path";
    }
};

TEST_P(NibbleKernels, AgreeWithANibbleByNibbleReadingAtEveryLength) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 400; ++trial) {
        // The first 100 trials take each length from 0 to 99 once, to cover the leftovers after
        // whole vectors; later ones go up to 4999.
        const std::size_t count = trial < 100 ? static_cast<std::size_t>(trial) : random() % 5000;
        // Pixels from a few numbers only, so the used set varies.
        const unsigned allowed = random() & 0xFFFF;
        std::vector<std::uint8_t> pixels(count);
        std::uint16_t expected_used = 0;
        for (std::uint8_t& byte : pixels) {
            unsigned left = random() % 16, right = random() % 16;
            while ((allowed >> left & 1) == 0) left = (left + 1) % 16;
            while ((allowed >> right & 1) == 0) right = (right + 1) % 16;
            if (allowed == 0) left = right = 5;
            // The left pixel is the high nibble: 3 and 10 give 0x3A and set bits 3 and 10 of the
            // used set, 0x0408.
            byte = static_cast<std::uint8_t>(left << 4 | right);
            expected_used |= static_cast<std::uint16_t>(1u << left | 1u << right);
        }
        ASSERT_EQ(used_nibbles_with(GetParam(), pixels.data(), count), expected_used)
            << count << " bytes";

        // Numbers may repeat. With numbers[3] = 7 and numbers[10] = 1, the byte 0x3A becomes 0x71.
        std::array<std::uint8_t, 16> numbers;
        for (std::uint8_t& number : numbers) number = static_cast<std::uint8_t>(random() % 16);
        std::vector<std::uint8_t> out(count + 64, 0xEE);  // guard bytes after the output
        renumber_nibbles_with(GetParam(), pixels.data(), out.data(), count, numbers);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(out[i], numbers[pixels[i] >> 4] << 4 | numbers[pixels[i] & 15])
                << "byte " << i << " of " << count;
        }
        for (std::size_t i = count; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "overrun";

        // In place, as the import renumbers the rows where the file held them.
        std::vector<std::uint8_t> in_place = pixels;
        renumber_nibbles_with(GetParam(), in_place.data(), in_place.data(), count, numbers);
        ASSERT_TRUE(std::equal(in_place.begin(), in_place.end(), out.begin())) << count;

        std::array<std::uint64_t, 16> expected_counts{}, counts{};
        for (std::uint8_t byte : pixels) ++expected_counts[byte >> 4], ++expected_counts[byte & 15];
        counts[3] = 7;  // counts are added to what is there
        expected_counts[3] += 7;
        count_nibbles(pixels.data(), count, counts);
        ASSERT_EQ(counts, expected_counts) << count << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, NibbleKernels,
                         ::testing::Values(KernelPath::portable, KernelPath::avx2),
                         [](const auto& info) {
                             return info.param == KernelPath::avx2 ? "Avx2" : "Portable";
                         });

}  // namespace
}  // namespace titleimport
