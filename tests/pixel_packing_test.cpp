#include "colour/pixel_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace titleimport {
namespace {

class BgrRows : public ::testing::TestWithParam<KernelPath> {
  protected:
    void SetUp() override {
        if (!kernel_path_available(GetParam())) GTEST_SKIP() << "this processor lacks the path";
    }
};

TEST_P(BgrRows, GiveEachPixelsColourAndReadNothingPastTheRow) {
    // Every length up to a few steps of the widest path, each in a buffer of exactly its bytes
    // (a sanitizer build sees any read past them), against the bytes assembled one by one.
    std::uint32_t state = 12345;
    for (std::size_t count = 0; count <= 70; ++count) {
        std::vector<std::uint8_t> bgr(3 * count);
        for (std::uint8_t& byte : bgr) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        std::vector<std::uint32_t> colours(count + 1, 0xDEADBEEF);
        unpack_bgr_row(bgr.data(), count, colours.data(), GetParam());
        for (std::size_t x = 0; x < count; ++x) {
            ASSERT_EQ(colours[x], packed_rgb(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]))
                << "pixel " << x << " of " << count;
        }
        EXPECT_EQ(colours[count], 0xDEADBEEF) << "written past " << count << " pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, BgrRows,
                         ::testing::Values(KernelPath::portable, KernelPath::avx2),
                         [](const auto& info) {
                             return info.param == KernelPath::avx2 ? "avx2" : "portable";
                         });

}  // namespace
}  // namespace titleimport
