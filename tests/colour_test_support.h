#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "picture/picture.h"

namespace titleimport::colour_test {

// OKLab worked in double precision with the C library's cbrt, from the sRGB formula: the
// reference the float kernels are held to.
struct OklabDouble {
    double lightness, a, b;
};

inline double linear_double(int value) {
    const double encoded = value / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

inline OklabDouble oklab_double_of_linear(double r, double g, double b) {
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

inline OklabDouble oklab_double(std::uint32_t colour) {
    return oklab_double_of_linear(linear_double(colour >> 16 & 0xFF),
                                  linear_double(colour >> 8 & 0xFF), linear_double(colour & 0xFF));
}

inline double squared(const OklabDouble& p, const OklabDouble& q) {
    return (p.lightness - q.lightness) * (p.lightness - q.lightness) + (p.a - q.a) * (p.a - q.a) +
           (p.b - q.b) * (p.b - q.b);
}

inline std::uint32_t packed(Rgb colour) {
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// The EGA colours' distances from `colour` in the double reference, by number.
inline std::array<double, 16> reference_distances(std::uint32_t colour) {
    std::array<double, 16> distances{};
    const OklabDouble here = oklab_double(colour);
    for (std::size_t k = 0; k < 16; ++k)
        distances[k] = squared(here, oklab_double(packed(ega_colours[k])));
    return distances;
}

// Whether the reference's chroma (the a-b distance from the grey axis) is below `limit`.
inline bool reference_is_neutral(std::uint32_t colour, double limit = 0.02) {
    const OklabDouble here = oklab_double(colour);
    return here.a * here.a + here.b * here.b < limit * limit;
}

// Black, light grey, dark grey and white.
inline bool is_grey_number(int k) {
    return k == 0 || k == 7 || k == 8 || k == 15;
}

// The `none` rule worked from the reference: an EGA colour within the tolerance is that colour,
// a colour of chroma below 0.02 the nearest grey, any other the EGA colour nearest in the
// double-precision OKLab, ties to the lower number.
inline int reference_none_colour(Rgb colour) {
    const int exact = ega_colour_of(colour);
    if (exact >= 0) return exact;
    const std::array<double, 16> distances = reference_distances(packed(colour));
    const bool neutral = reference_is_neutral(packed(colour));
    int nearest = -1;
    for (int k = 0; k < 16; ++k) {
        if (neutral && !is_grey_number(k)) continue;
        if (nearest < 0 || distances[std::size_t(k)] < distances[std::size_t(nearest)]) nearest = k;
    }
    return nearest;
}

// A true-colour picture from a function of the place.
template <typename ColourAt>
Picture true_colour_picture(std::int64_t width, std::int64_t height, ColourAt colour_at) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            colours[static_cast<std::size_t>(y * width + x)] = colour_at(x, y) & 0xFFFFFF;
        }
    }
    return Picture::of_colours(width, height, std::move(colours));
}

// A picture's rows for the dithering functions.
inline ColourRows rows_of(const Picture& picture) {
    return {picture.width(), picture.height(),
            [&picture](std::int64_t y, std::uint32_t* out) { picture.read_colours(y, out); }};
}

// A small, fixed pseudo-random sequence for noise pictures.
struct Noise {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

}  // namespace titleimport::colour_test
