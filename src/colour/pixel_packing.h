#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/ega_colours.h"
#include "util/kernel_path.h"

namespace titleimport {

// How every floor writes a colour as one number, and puts a see-through colour over black:
// once, here, so that no two readers of a format disagree on a rounding.

// 0xRRGGBB.
constexpr std::uint32_t packed_rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return red << 16 | green << 8 | blue;
}
constexpr std::uint32_t packed_rgb(Rgb colour) {
    return packed_rgb(colour.red, colour.green, colour.blue);
}
constexpr Rgb unpacked_rgb(std::uint32_t colour) {
    return {static_cast<std::uint8_t>(colour >> 16 & 0xFF),
            static_cast<std::uint8_t>(colour >> 8 & 0xFF),
            static_cast<std::uint8_t>(colour & 0xFF)};
}

// An 8-bit value seen through alpha over black: round(value * alpha / 255), exact for every pair
// of 8-bit values.
constexpr std::uint32_t over_black(std::uint32_t value, std::uint32_t alpha) {
    return (value * alpha + 127) / 255;
}

// A 16-bit value through a 16-bit alpha, to 8 bits in one rounding:
// round(value * alpha * 255 / 65535^2).
constexpr std::uint32_t over_black_16(std::uint64_t value, std::uint64_t alpha) {
    constexpr std::uint64_t divisor = std::uint64_t{65535} * 65535;
    return static_cast<std::uint32_t>((value * alpha * 255 + divisor / 2) / divisor);
}

// The colours of `count` pixels stored blue, green, red, 3 bytes each (a 24-bit bitmap's row),
// as 0xRRGGBB. Every path gives the same colours.
void unpack_bgr_row(const std::uint8_t* bgr, std::size_t count, std::uint32_t* colours,
                    KernelPath path = best_kernel_path());

// A palette of `count` greys from black to white, evenly: entry i is i * 255 / (count - 1),
// rounded down (one entry: black).
std::vector<Rgb> grey_ramp(unsigned count);

}  // namespace titleimport
