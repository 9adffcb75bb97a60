#pragma once

#include <cstdint>
#include <cstring>

#include "colour/oklab.h"

// The OKLab arithmetic as inline code for the kernels of this folder, which are all built
// without floating-point contraction: every caller gets the bits oklab.cpp gives. Not for use
// outside src/colour/.
namespace titleimport::oklab_kernel {

inline float cube_root(float x) {
    // Below 1e-30 (and for negative values, infinity and NaN) the root is taken as 0: under 1e-10,
    // nothing a colour distance can tell from 0, and the bit trick's start would be a subnormal.
    // The test is on the float's bits as a signed integer (ordered as the floats are, negatives
    // below), and the selects are on integers too: no branch or float comparison, so loops
    // vectorise.
    constexpr std::int32_t smallest = 0x0DA24260;  // the bits of 1e-30f
    std::int32_t x_bits;
    std::memcpy(&x_bits, &x, sizeof x_bits);
    constexpr std::int32_t infinity = 0x7F800000;  // and above it NaNs, also taken as 0
    const std::int32_t keep =
        -static_cast<std::int32_t>((x_bits >= smallest) & (x_bits < infinity));  // all ones or 0
    const std::int32_t safe_bits = (x_bits & keep) | (0x3F800000 & ~keep);       // x, or 1
    float safe;
    std::memcpy(&safe, &safe_bits, sizeof safe);
    // A start within about 4 %: the exponent divided by three through the float's bits.
    const std::uint32_t start = static_cast<std::uint32_t>(safe_bits) / 3 + 0x2A514067u;
    float y;
    std::memcpy(&y, &start, sizeof y);
    // Two Halley steps triple the correct digits twice (4e-2, 1e-4, float precision); a last
    // Newton step settles the rounding.
    float y3 = y * y * y;
    y = y * (y3 + 2.0f * safe) / (2.0f * y3 + safe);
    y3 = y * y * y;
    y = y * (y3 + 2.0f * safe) / (2.0f * y3 + safe);
    y = y - (y * y * y - safe) / (3.0f * y * y);
    std::int32_t y_bits;
    std::memcpy(&y_bits, &y, sizeof y_bits);
    y_bits &= keep;
    std::memcpy(&y, &y_bits, sizeof y);
    return y;
}

// Linear light to the cone responses, and the cube roots of those to OKLab. Every product is
// added in turn, left to right (a negative coefficient adds as a subtraction does: the same bits).
inline constexpr float linear_to_cone[3][3] = {
    {0.4122214708f, 0.5363325363f, 0.0514459929f},
    {0.2119034982f, 0.6806995451f, 0.1073969566f},
    {0.0883024619f, 0.2817188376f, 0.6299787005f},
};
inline constexpr float cone_root_to_oklab[3][3] = {
    {0.2104542553f, 0.7936177850f, -0.0040720468f},
    {1.9779984951f, -2.4285922050f, 0.4505937099f},
    {0.0259040371f, 0.7827717662f, -0.8086757660f},
};

struct ConeResponses {
    float l, m, s;
};

// Every coefficient is positive, so each response grows (never falls) with each channel, float
// rounding included: the cells of colour_rule.cpp bound a response by those of their corners.
inline ConeResponses cone_responses(float red, float green, float blue) {
    const auto& c = linear_to_cone;
    return {c[0][0] * red + c[0][1] * green + c[0][2] * blue,
            c[1][0] * red + c[1][1] * green + c[1][2] * blue,
            c[2][0] * red + c[2][1] * green + c[2][2] * blue};
}

inline Oklab oklab_of_cone_roots(float l_root, float m_root, float s_root) {
    const auto& c = cone_root_to_oklab;
    return {c[0][0] * l_root + c[0][1] * m_root + c[0][2] * s_root,
            c[1][0] * l_root + c[1][1] * m_root + c[1][2] * s_root,
            c[2][0] * l_root + c[2][1] * m_root + c[2][2] * s_root};
}

inline Oklab oklab_of_linear(float red, float green, float blue) {
    const ConeResponses cone = cone_responses(red, green, blue);
    return oklab_of_cone_roots(cube_root(cone.l), cube_root(cone.m), cube_root(cone.s));
}

// For colours past black or white on some channel (as error diffusion makes them): the cone
// responses may then be negative, and their cube roots keep the sign, as Ottosson's own code
// does. The responses of colours within [-1, 2] on each channel stay within [-2, 2].
inline float signed_cube_root(float x) {
    return x < 0.0f ? -cube_root(-x) : cube_root(x);
}

inline Oklab oklab_of_any_linear(float red, float green, float blue) {
    const ConeResponses cone = cone_responses(red, green, blue);
    return oklab_of_cone_roots(signed_cube_root(cone.l), signed_cube_root(cone.m),
                               signed_cube_root(cone.s));
}

}  // namespace titleimport::oklab_kernel
