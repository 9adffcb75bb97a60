#include "colour/linear_light_stand_in.h"

#include <array>

namespace titleimport::linear_light_stand_in {

namespace {

// x^2.4 for x in [0, 1] in double without libm: x^2 * x^0.4, where x^0.4 = (x^2)^(1/5) by
// Newton's method from a start that is never below the root. Rounded to float, the result is the
// correctly rounded value on every system (the double error is far below half a float step).
double fifth_root(double x) {
    if (x <= 0) return 0;
    double y = 1;
    for (int step = 0; step < 200; ++step) {
        const double y4 = y * y * y * y;
        const double next = y - (y4 * y - x) / (5 * y4);
        if (next >= y) break;
        y = next;
    }
    return y;
}

std::array<float, 256> make_table() {
    std::array<float, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const double encoded = value / 255.0;
        double linear;
        if (encoded <= 0.04045) {
            linear = encoded / 12.92;
        } else {
            const double base = (encoded + 0.055) / 1.055;
            linear = base * base * fifth_root(base * base);
        }
        table[static_cast<std::size_t>(value)] = static_cast<float>(linear);
    }
    table[255] = 1.0f;
    return table;
}

const std::array<float, 256> table = make_table();

// The linear value halfway (in sRGB terms) between each code and the next, as the bounds of
// rounding: code v + 1/2 decoded.
std::array<float, 255> make_bounds() {
    std::array<float, 255> bounds{};
    for (int value = 0; value < 255; ++value) {
        const double encoded = (value + 0.5) / 255.0;
        double linear;
        if (encoded <= 0.04045) {
            linear = encoded / 12.92;
        } else {
            const double base = (encoded + 0.055) / 1.055;
            linear = base * base * fifth_root(base * base);
        }
        bounds[static_cast<std::size_t>(value)] = static_cast<float>(linear);
    }
    return bounds;
}

const std::array<float, 255> bounds = make_bounds();

}  // namespace

float srgb_to_linear(std::uint8_t value) {
    return table[value];
}

const float* srgb_to_linear_table() {
    return table.data();
}

std::uint8_t linear_to_srgb(float linear) {
    // Not NaN-safe by comparison alone: NaN fails every test and lands on 0.
    unsigned low = 0, high = 255;
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (linear >= bounds[middle]) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return static_cast<std::uint8_t>(low);
}

}  // namespace titleimport::linear_light_stand_in
