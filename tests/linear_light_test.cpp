#include "colour/linear_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace titleimport {
namespace {

// The reference: the sRGB curve in long double (64-bit mantissas on the systems we build for),
// far finer than the float grid the tables are rounded to.
long double reference_decode(long double c) {
    if (c <= 0.04045L) return c / 12.92L;
    return std::pow((c + 0.055L) / 1.055L, 2.4L);
}

long double reference_encode(long double x) {
    if (x <= 0.0031308L) return x * 12.92L;
    return 1.055L * std::pow(x, 1.0L / 2.4L) - 0.055L;
}

// What an exact encoder would give: 255 times the encoding, rounded to the nearest integer.
int reference_value(float linear) {
    if (!(linear > 0.0f)) return 0;
    if (linear >= 1.0f) return 255;
    return static_cast<int>(std::floor(reference_encode(linear) * 255.0L + 0.5L));
}

float next_up(float f) {
    return std::nextafter(f, 2.0f);
}
float next_down(float f) {
    return std::nextafter(f, -1.0f);
}

TEST(LinearLight, EachTableValueIsTheNearestFloatToTheCurve) {
    const float* table = srgb_to_linear_table();
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const long double exact = reference_decode(v / 255.0L);
        const float f = table[v];
        EXPECT_EQ(srgb_to_linear(static_cast<std::uint8_t>(v)), f);
        const long double error = std::fabs(f - exact);
        // No neighbouring float is nearer.
        EXPECT_LE(error, std::fabs(next_up(f) - exact));
        if (v > 0) {
            EXPECT_LE(error, std::fabs(next_down(f) - exact));
        }
    }
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[255], 1.0f);
}

TEST(LinearLight, EveryValueComesBackExactly) {
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(linear_to_srgb(srgb_to_linear(static_cast<std::uint8_t>(v))), v) << v;
    }
}

TEST(LinearLight, EachHalfStepRoundsWhereTheExactCurveDoes) {
    // For every half step between two 8-bit values, the floats around where the exact curve
    // crosses it: each must give what the exact encoder gives, so a threshold one float off
    // fails here.
    for (int k = 0; k < 255; ++k) {
        SCOPED_TRACE(k);
        const float crossing = static_cast<float>(reference_decode((k + 0.5L) / 255.0L));
        float f = crossing;
        for (int i = 0; i < 4; ++i) f = next_down(f);
        bool saw_low = false;
        bool saw_high = false;
        for (int i = 0; i < 9; ++i, f = next_up(f)) {
            const int expected = reference_value(f);
            EXPECT_EQ(linear_to_srgb(f), expected) << std::hexfloat << f;
            saw_low = saw_low || expected == k;
            saw_high = saw_high || expected == k + 1;
        }
        // The window really straddles the step.
        EXPECT_TRUE(saw_low && saw_high);
    }
}

TEST(LinearLight, MonotonicAndRightAcrossTheWholeRange) {
    // Every 61st float from 0 to 1 (about 17 million) never decreasing, and every 32nd of those
    // equal to the exact encoder's rounding.
    std::uint32_t bits = 0;
    std::uint32_t one_bits = 0;
    const float one = 1.0f;
    std::memcpy(&one_bits, &one, sizeof one_bits);
    int previous = 0;
    int wrong = 0;
    for (int i = 0; bits <= one_bits; bits += 61, ++i) {
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        const int value = linear_to_srgb(f);
        ASSERT_GE(value, previous) << std::hexfloat << f;
        previous = value;
        if (i % 32 == 0 && value != reference_value(f) && ++wrong < 10) {
            ADD_FAILURE() << std::hexfloat << f << " gives " << value;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(previous, 255);
}

TEST(LinearLight, OutOfRangeValuesAreClamped) {
    const struct {
        float linear;
        int value;
    } cases[] = {
        {-0.0f, 0},
        {-1.0f, 0},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::denorm_min(), 0},
        {1.0f, 255},
        {next_down(1.0f), 255},
        {1.5f, 255},
        {std::numeric_limits<float>::infinity(), 255},
        {std::numeric_limits<float>::max(), 255},
    };
    for (const auto& c : cases) EXPECT_EQ(linear_to_srgb(c.linear), c.value) << c.linear;
}

}  // namespace
}  // namespace titleimport
