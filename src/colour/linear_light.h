#pragma once

#include <cstdint>

namespace titleimport {

// sRGB-encoded 8-bit values and linear light in [0, 1], the same bits on every system.
float srgb_to_linear(std::uint8_t value);   // a 256-entry table of floats
std::uint8_t linear_to_srgb(float linear);  // correctly rounded, clamped, no libm call
const float* srgb_to_linear_table();        // the 256 values, for kernels

}  // namespace titleimport
