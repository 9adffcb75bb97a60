#pragma once

#include <cstdint>

// A stand-in for colour/linear_light.h with the same declarations, until that file is on this
// branch; only the kernels of this folder use it, and they switch over when it lands.
namespace titleimport::linear_light_stand_in {

// sRGB-encoded 8-bit values and linear light in [0, 1], the same bits on every system.
float srgb_to_linear(std::uint8_t value);   // a 256-entry table of floats
std::uint8_t linear_to_srgb(float linear);  // correctly rounded, clamped, no libm call
const float* srgb_to_linear_table();        // the 256 values, for kernels

}  // namespace titleimport::linear_light_stand_in
