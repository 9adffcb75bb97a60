#pragma once

#include <cstdint>
#include <cstring>

#include "colour/oklab.h"

// The OKLab arithmetic as inline code for the kernels of this folder, which are all built
// without floating-point contraction: every caller gets the bits oklab.cpp gives. Not for use
// outside src/colour/.
namespace titleimport::oklab_kernel {

inline float cube_root(float x) {
    // Below this the root is under 1e-10, nothing a colour distance can tell from 0, and the
    // bit trick's start would be a subnormal. Written as a select so loops over it vectorise.
    const bool tiny = !(x >= 1e-30f);
    const float safe = tiny ? 1.0f : x;
    // A start within about 4 %: the exponent divided by three through the float's bits.
    std::uint32_t bits;
    std::memcpy(&bits, &safe, sizeof bits);
    bits = bits / 3 + 0x2A514067u;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    // Halley's steps triple the correct digits (4e-2, then 1e-4, then float precision); a last
    // Newton step settles the rounding.
    for (int step = 0; step < 2; ++step) {
        const float y3 = y * y * y;
        y = y * (y3 + 2.0f * safe) / (2.0f * y3 + safe);
    }
    y = y - (y * y * y - safe) / (3.0f * y * y);
    return tiny ? 0.0f : y;
}

inline Oklab oklab_of_linear(float red, float green, float blue) {
    const float l = 0.4122214708f * red + 0.5363325363f * green + 0.0514459929f * blue;
    const float m = 0.2119034982f * red + 0.6806995451f * green + 0.1073969566f * blue;
    const float s = 0.0883024619f * red + 0.2817188376f * green + 0.6299787005f * blue;
    const float l_root = cube_root(l), m_root = cube_root(m), s_root = cube_root(s);
    return {0.2104542553f * l_root + 0.7936177850f * m_root - 0.0040720468f * s_root,
            1.9779984951f * l_root - 2.4285922050f * m_root + 0.4505937099f * s_root,
            0.0259040371f * l_root + 0.7827717662f * m_root - 0.8086757660f * s_root};
}

// For colours past black or white on some channel (as error diffusion makes them): the cone
// responses may then be negative, and their cube roots keep the sign, as Ottosson's own code
// does. The responses of colours within [-1, 2] on each channel stay within [-2, 2].
inline float signed_cube_root(float x) {
    return x < 0.0f ? -cube_root(-x) : cube_root(x);
}

inline Oklab oklab_of_any_linear(float red, float green, float blue) {
    const float l = 0.4122214708f * red + 0.5363325363f * green + 0.0514459929f * blue;
    const float m = 0.2119034982f * red + 0.6806995451f * green + 0.1073969566f * blue;
    const float s = 0.0883024619f * red + 0.2817188376f * green + 0.6299787005f * blue;
    const float l_root = signed_cube_root(l), m_root = signed_cube_root(m),
                s_root = signed_cube_root(s);
    return {0.2104542553f * l_root + 0.7936177850f * m_root - 0.0040720468f * s_root,
            1.9779984951f * l_root - 2.4285922050f * m_root + 0.4505937099f * s_root,
            0.0259040371f * l_root + 0.7827717662f * m_root - 0.8086757660f * s_root};
}

}  // namespace titleimport::oklab_kernel
