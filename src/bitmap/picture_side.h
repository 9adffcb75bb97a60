#pragma once

#include <cstdint>

namespace titleimport {

// The largest width and height a picture can carry: the ILBM header holds each in 16 bits.
inline constexpr std::int64_t largest_picture_side = 65535;

}  // namespace titleimport
