#pragma once

#include <array>
#include <cstdint>

namespace titleimport {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The 16 colours the game shows, by colour number.
inline constexpr std::array<Rgb, 16> ega_colours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// How far a colour may stray on each of red, green and blue and still be an EGA colour. Paint
// programs that work in 6-bit VGA values write A8, 54 and FC for AA, 55 and FF.
inline constexpr int ega_tolerance = 8;

// The EGA colour number that `colour` is, or -1 when it is none of them. The EGA levels are 85
// apart, so at most one colour is within the tolerance.
int ega_colour_of(Rgb colour);

// The EGA colour number that `colour` becomes: the colour it is, or else the nearest by squared
// RGB distance, ties going to the lower number.
int nearest_ega_colour(Rgb colour);

// Squared RGB distance, the measure of how far a colour was moved.
int squared_distance(Rgb a, Rgb b);

}  // namespace titleimport
