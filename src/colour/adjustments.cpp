#include "colour/adjustments.h"

#include <algorithm>

namespace titleimport {

namespace {

constexpr double pi = 3.14159265358979323846;

// sin and cos of x in [0, pi / 2] by their series, summed in a fixed order: no C library decides
// a bit. 24 terms leave less than 1e-16.
double series_sin(double x) {
    double term = x, sum = x;
    for (int k = 1; k < 24; ++k) {
        term = -term * x * x / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double series_cos(double x) {
    double term = 1, sum = 1;
    for (int k = 1; k < 24; ++k) {
        term = -term * x * x / ((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

// ln x for x > 0: x = m 2^e with m in [1, 2) (exact), ln m = 2 atanh((m - 1) / (m + 1)).
double series_log(double x) {
    int exponent = 0;
    while (x >= 2) x /= 2, ++exponent;
    while (x < 1) x *= 2, --exponent;
    const double z = (x - 1) / (x + 1), z2 = z * z;
    double power = z, sum = 0;
    for (int k = 0; k < 40; ++k) {
        sum += power / (2 * k + 1);
        power *= z2;
    }
    return 2 * sum + exponent * 0.69314718055994530942;
}

// e^y for y <= 0: halved until small, its series, then squared back.
double series_exp(double y) {
    int halvings = 0;
    while (y < -0.5) y /= 2, ++halvings;
    double term = 1, sum = 1;
    for (int k = 1; k < 24; ++k) {
        term = term * y / k;
        sum += term;
    }
    for (int i = 0; i < halvings; ++i) sum *= sum;
    return sum;
}

std::uint8_t to_byte(double value) {
    const double scaled = value * 255 + 0.5;
    if (!(scaled > 0)) return 0;
    if (scaled >= 255) return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

ColourAdjuster::ColourAdjuster(const Adjustments& adjustments)
    : saturation_(std::clamp(adjustments.saturation, Adjustments::lowest, Adjustments::highest)) {
    const int brightness =
        std::clamp(adjustments.brightness, Adjustments::lowest, Adjustments::highest);
    const int contrast =
        std::clamp(adjustments.contrast, Adjustments::lowest, Adjustments::highest);
    const int gamma = std::clamp(adjustments.gamma_hundredths, Adjustments::lowest_gamma_hundredths,
                                 Adjustments::highest_gamma_hundredths);
    // At 100 the angle is pi / 2, whose tangent is without bound: a threshold.
    const double angle = pi * (contrast / 100.0 + 1) / 4;
    const double slope = contrast >= 100 ? 1e12
                         : contrast == 0 ? 1
                                         : series_sin(angle) / series_cos(angle);
    const double intercept = brightness / 100.0 + (100 - brightness) / 200.0 * (1 - slope);
    for (int value = 0; value < 256; ++value) {
        double v = std::clamp(slope * (value / 255.0) + intercept, 0.0, 1.0);
        if (gamma != 100 && v > 0) v = series_exp(series_log(v) * 100 / gamma);
        curve_[static_cast<std::size_t>(value)] = to_byte(v);
    }
}

std::uint32_t ColourAdjuster::adjust(std::uint32_t colour) const {
    const int red = curve_[colour >> 16 & 0xFF];
    const int green = curve_[colour >> 8 & 0xFF];
    const int blue = curve_[colour & 0xFF];
    if (saturation_ == 0) {
        return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
    }
    // Pillow's luma, in 16-bit fixed point and rounded; then each channel L + (c - L)(1 + S /
    // 100), rounded to the nearest (halves up) and clamped.
    const int luma = (red * 19595 + green * 38470 + blue * 7471 + 0x8000) >> 16;
    const int factor = 100 + saturation_;
    auto blend = [&](int channel) {
        const int hundredths = luma * 100 + (channel - luma) * factor + 50;
        // Floor division: hundredths may be negative.
        const int value = hundredths >= 0 ? hundredths / 100 : -((-hundredths + 99) / 100);
        return std::clamp(value, 0, 255);
    };
    return static_cast<std::uint32_t>(blend(red) << 16 | blend(green) << 8 | blend(blue));
}

void ColourAdjuster::adjust_row(std::uint32_t* colours, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) colours[i] = adjust(colours[i]);
}

}  // namespace titleimport
