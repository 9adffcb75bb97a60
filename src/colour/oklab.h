#pragma once

#include <cstdint>

namespace titleimport {

// A colour in Ottosson's OKLab: lightness and two opponent axes, where straight distances are
// close to how different two colours look.
struct Oklab {
    float lightness = 0;
    float a = 0;
    float b = 0;
};

// The cube root of `x` for x in [0, 2] (the range of the cone responses), 0 below it, from plain
// float arithmetic in a fixed order: the same bits on every system, unlike libm's cbrt.
float cube_root(float x);

// OKLab of a colour in linear light (each channel in [0, 1]).
Oklab oklab_of_linear(float red, float green, float blue);

// OKLab of an sRGB colour, 0xRRGGBB (higher bits ignored).
Oklab oklab_of_srgb(std::uint32_t colour);

// Squared distance in OKLab, summed in the order lightness, a, b.
inline float squared_oklab_distance(const Oklab& p, const Oklab& q) {
    const float dl = p.lightness - q.lightness;
    const float da = p.a - q.a;
    const float db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

}  // namespace titleimport
