#pragma once

#include <array>
#include <cstddef>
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

// Per channel value: the EGA colours whose value on that channel is within the tolerance, as a
// mask of colour numbers. A colour is an EGA colour exactly when the three masks share a bit.
struct EgaNearMasks {
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
};

inline constexpr EgaNearMasks ega_near_masks = [] {
    EgaNearMasks masks;
    auto near = [](int a, int b) { return (a > b ? a - b : b - a) <= ega_tolerance; };
    for (int value = 0; value < 256; ++value) {
        for (std::size_t k = 0; k < ega_colours.size(); ++k) {
            const std::uint16_t bit = static_cast<std::uint16_t>(1u << k);
            if (near(value, ega_colours[k].red)) masks.red[value] |= bit;
            if (near(value, ega_colours[k].green)) masks.green[value] |= bit;
            if (near(value, ega_colours[k].blue)) masks.blue[value] |= bit;
        }
    }
    return masks;
}();

// The EGA colour number that `colour` is, or -1 when it is none of them. The EGA levels are 85
// apart, so at most one colour is within the tolerance.
int ega_colour_of(Rgb colour);

// The EGA colour number that `colour` becomes: the colour it is, or else the nearest by squared
// RGB distance, ties going to the lower number.
int nearest_ega_colour(Rgb colour);

// Squared RGB distance, the measure of how far a colour was moved.
int squared_distance(Rgb a, Rgb b);

}  // namespace titleimport
