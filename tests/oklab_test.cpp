#include "colour/oklab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "colour_test_support.h"

namespace titleimport {
namespace {

using colour_test::oklab_double;

TEST(CubeRoot, IsWithinAFewFloatStepsOfTheDoubleRoot) {
    // Powers of two and the spaces between them, from the smallest value the kernel takes to the
    // largest cone response.
    int checked = 0;
    for (double x = 1e-30; x <= 2.0; x *= 1.0173) {
        const float value = static_cast<float>(x);
        const double expected = std::cbrt(static_cast<double>(value));
        const double got = cube_root(value);
        ASSERT_NEAR(got, expected, expected * 3e-7) << value;
        ++checked;
    }
    EXPECT_GT(checked, 4000);
}

TEST(CubeRoot, ExactCubesAndTheEdges) {
    struct Case {
        float x;
        float root;
    };
    const Case cases[] = {{0.0f, 0.0f},   {-1.0f, 0.0f},  {1e-31f, 0.0f}, {1.0f, 1.0f},
                          {0.125f, 0.5f}, {8.0f, 2.0f},   {0.001f, 0.1f}, {0.027f, 0.3f},
                          {0.343f, 0.7f}, {1.331f, 1.1f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(cube_root(c.x), c.root, c.root * 2.5e-7f) << c.x;
    }
}

TEST(Oklab, AgreesWithTheDoubleReferenceOnAGridOfColours) {
    // Every 5th value on each channel (0, 5, ..., 255), and every grey.
    double largest = 0;
    auto check = [&](std::uint32_t colour) {
        const Oklab got = oklab_of_srgb(colour);
        const colour_test::OklabDouble expected = oklab_double(colour);
        largest = std::max({largest, std::abs(got.lightness - expected.lightness),
                            std::abs(got.a - expected.a), std::abs(got.b - expected.b)});
    };
    for (std::uint32_t red = 0; red < 256; red += 5) {
        for (std::uint32_t green = 0; green < 256; green += 5) {
            for (std::uint32_t blue = 0; blue < 256; blue += 5)
                check(red << 16 | green << 8 | blue);
        }
    }
    for (std::uint32_t grey = 0; grey < 256; ++grey) check(grey * 0x010101);
    EXPECT_LT(largest, 2e-6);
}

TEST(Oklab, KnownValues) {
    // Ottosson's published values for white and the sRGB primaries (to 3 decimals).
    struct Case {
        std::uint32_t colour;
        float lightness, a, b;
    };
    const Case cases[] = {{0xFFFFFF, 1.000f, 0.000f, 0.000f},
                          {0xFF0000, 0.628f, 0.225f, 0.126f},
                          {0x00FF00, 0.866f, -0.234f, 0.179f},
                          {0x0000FF, 0.452f, -0.032f, -0.312f},
                          {0x000000, 0.000f, 0.000f, 0.000f}};
    for (const Case& c : cases) {
        const Oklab got = oklab_of_srgb(c.colour);
        EXPECT_NEAR(got.lightness, c.lightness, 6e-4) << std::hex << c.colour;
        EXPECT_NEAR(got.a, c.a, 6e-4) << std::hex << c.colour;
        EXPECT_NEAR(got.b, c.b, 6e-4) << std::hex << c.colour;
    }
}

TEST(Oklab, GivesTheSameBitsOnEverySystem) {
    // A digest of the bits of every 3rd colour's OKLab. Its value was recorded on Linux with
    // g++ and glibc; the Windows program under Wine and the web build must give the same, as
    // they do only if no step depends on the C library or on contraction.
    std::uint64_t digest = 1469598103934665603ull;
    for (std::uint32_t colour = 0; colour < (1u << 24); colour += 3) {
        const Oklab value = oklab_of_srgb(colour);
        std::uint32_t bits[3];
        std::memcpy(&bits[0], &value.lightness, 4);
        std::memcpy(&bits[1], &value.a, 4);
        std::memcpy(&bits[2], &value.b, 4);
        for (std::uint32_t word : bits) digest = (digest ^ word) * 1099511628211ull;
    }
    EXPECT_EQ(digest, 0xC2F134B451817CD1u) << std::hex << digest;
}

}  // namespace
}  // namespace titleimport
