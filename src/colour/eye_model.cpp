/*
 * Measures how far a picture of EGA colour numbers looks from the picture it stands for.
 * Constructing an EyeModel blurs that picture, and local_at turns the blurred colour at each pixel
 * into a 3 x 3 matrix from linear light to lightness, chroma and hue, plus the pixel's own shares.
 * error_of sends the differences through those matrices and multiplies each channel's plane by its
 * filtered self. The filters start as binomial_taps: blurred uses them directly, while the kernels
 * hold their autocorrelation, which filter_plane applies.
 */
#include "colour/eye_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour/colour_rule.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

namespace {

// CIELAB's f and its slope: the cube root above (6/29)^3, a straight line below.
constexpr float lab_knee = 0.008856452f;        // (6/29)^3
constexpr float lab_line_slope = 7.787037037f;  // 1 / (3 (6/29)^2)

// The two branches meet at the knee with the same value, 6/29, and the same slope, so there is no
// jump between dark colours and the rest.
float lab_f(float t) {
    return t > lab_knee ? oklab_kernel::cube_root(t) : t * lab_line_slope + 4.0f / 29.0f;
}

// The derivative of lab_f, used to linearise. Its branch must switch at the same knee as lab_f.
// The straight line keeps it finite near black, where a cube root's slope would grow without
// bound.
float lab_slope(float t) {
    if (t <= lab_knee) return lab_line_slope;
    // The slope of a cube root is 1 / (3 root^2): t = 0.125 has root 0.5 and slope 1.333.
    const float root = oklab_kernel::cube_root(t);
    return 1.0f / (3.0f * root * root);
}

}  // namespace

std::vector<float> binomial_taps(int order) {
    order = std::clamp(order, 0, 48);
    std::vector<double> taps(static_cast<std::size_t>(order) + 1);
    // Pascal's row in doubles: exact up to order 48.
    taps[0] = 1;
    // Each round turns row n - 1 into row n in place. k runs downward so that taps[k - 1] still
    // holds the old row's value: 1 2 1 becomes 1 3 3 1.
    for (int n = 1; n <= order; ++n) {
        for (int k = n; k > 0; --k) {
            taps[static_cast<std::size_t>(k)] += taps[static_cast<std::size_t>(k - 1)];
        }
    }
    const double centre = taps[static_cast<std::size_t>(order / 2)];
    // The row is symmetric, so one cut serves both ends. Order 12 has centre 924: its end taps of
    // 1 go (500 < 924), its 12s stay (6000), leaving 11 taps with sum 4094. Order 8 has centre 70
    // and keeps its 9 taps.
    std::size_t cut = 0;
    while (cut < taps.size() / 2 && taps[cut] * 500 < centre) ++cut;
    double sum = 0;
    for (std::size_t k = cut; k < taps.size() - cut; ++k) sum += taps[k];
    std::vector<float> out;
    for (std::size_t k = cut; k < taps.size() - cut; ++k) {
        out.push_back(static_cast<float>(taps[k] / sum));
    }
    return out;
}

// n taps give 2n - 1, symmetric about index n - 1, so the result has odd length and a true centre
// even for an even n: 0.5 0.5 gives 0.25 0.5 0.25. The taps must not be empty, as 2n - 1 is
// unsigned.
std::vector<float> autocorrelation(const std::vector<float>& taps) {
    const std::size_t n = taps.size();
    std::vector<float> out(2 * n - 1);
    for (std::size_t j = 0; j < 2 * n - 1; ++j) {
        // Lag j - (n - 1).
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t other = i + j;
            // The partner tap is at i + j - (n - 1). The lower bound is tested first because the
            // subtraction is unsigned and would wrap; pairs with no partner add nothing.
            if (other >= n - 1 && other - (n - 1) < n) {
                sum += static_cast<double>(taps[i]) * static_cast<double>(taps[other - (n - 1)]);
            }
        }
        out[j] = static_cast<float>(sum);
    }
    return out;
}

EyeKernel::Part eye_kernel_part(int order_across, int order_down, float factor) {
    return {autocorrelation(binomial_taps(order_across)),
            autocorrelation(binomial_taps(order_down)), factor};
}

// The table covers the largest radius of the parts in each direction, and smaller parts are added
// around the same centre. With the default settings the lightness kernel joins radii 2 x 1 and 10
// x 8 into a table of 21 x 17.
EyeKernel eye_kernel(std::vector<EyeKernel::Part> parts) {
    EyeKernel kernel;
    kernel.parts = std::move(parts);
    // From here on the parts are read from the kernel, since the argument has been moved from.
    for (const EyeKernel::Part& part : kernel.parts) {
        kernel.radius_x = std::max(kernel.radius_x, static_cast<int>(part.across.size() / 2));
        kernel.radius_y = std::max(kernel.radius_y, static_cast<int>(part.down.size() / 2));
    }
    const std::size_t span = static_cast<std::size_t>(2 * kernel.radius_x + 1);
    kernel.taps.assign(span * static_cast<std::size_t>(2 * kernel.radius_y + 1), 0.0f);
    for (const EyeKernel::Part& part : kernel.parts) {
        const int rx = static_cast<int>(part.across.size() / 2);
        const int ry = static_cast<int>(part.down.size() / 2);
        for (int dy = -ry; dy <= ry; ++dy) {
            for (int dx = -rx; dx <= rx; ++dx) {
                kernel.taps[static_cast<std::size_t>(dy + kernel.radius_y) * span +
                            static_cast<std::size_t>(dx + kernel.radius_x)] +=
                    part.factor * (part.down[static_cast<std::size_t>(dy + ry)] *
                                   part.across[static_cast<std::size_t>(dx + rx)]);
            }
        }
    }
    return kernel;
}

// The input rows lie `width` apart and the output rows `out_stride` apart. The planes must not
// overlap, because the output is cleared before the input is read.
void filter_plane(const float* plane, std::int64_t width, std::int64_t height,
                  const EyeKernel& kernel, float* out, std::size_t out_stride) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<float> across_pass(w * static_cast<std::size_t>(height));
    // The parts are added into the output, so it must start at zero whatever it held. Floats
    // beyond `width` in a row are left alone.
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < w; ++x) out[static_cast<std::size_t>(y) * out_stride + x] = 0;
    }
    for (const EyeKernel::Part& part : kernel.parts) {
        const std::int64_t rx = static_cast<std::int64_t>(part.across.size() / 2);
        const std::int64_t ry = static_cast<std::int64_t>(part.down.size() / 2);
        for (std::int64_t y = 0; y < height; ++y) {
            const float* row = plane + static_cast<std::size_t>(y) * w;
            for (std::int64_t x = 0; x < width; ++x) {
                float sum = 0;
                // The bounds skip taps that fall outside the plane, which is the same as reading
                // zeros there. At x = 0, k starts at 0; the remaining taps are not scaled up to
                // make good the loss.
                for (std::int64_t k = std::max(-rx, -x); k <= rx && x + k < width; ++k) {
                    sum += part.across[static_cast<std::size_t>(k + rx)] *
                           row[static_cast<std::size_t>(x + k)];
                }
                across_pass[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = sum;
            }
        }
        // The pass down needs rows below the current one, so the whole pass across must be
        // finished first. The scratch plane is overwritten in full for each part.
        for (std::int64_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                float sum = 0;
                for (std::int64_t k = std::max(-ry, -y); k <= ry && y + k < height; ++k) {
                    sum += part.down[static_cast<std::size_t>(k + ry)] *
                           across_pass[static_cast<std::size_t>(y + k) * w + x];
                }
                out[static_cast<std::size_t>(y) * out_stride + x] += part.factor * sum;
            }
        }
    }
}

// Builds the matrix by the chain rule: linear light to XYZ, to CIELAB, then to lightness, chroma
// and hue. G and the weighting functions are held at their values for this colour and not
// differentiated, so the rows describe small differences around it.
EyeModel::Local EyeModel::local_at(float red, float green, float blue,
                                   const EyeModelSettings& settings) {
    // sRGB's primaries and D65 white, to CIE XYZ relative to the white.
    constexpr float xr = 0.4124564f / 0.95047f, xg = 0.3575761f / 0.95047f,
                    xb = 0.1804375f / 0.95047f;
    constexpr float yr = 0.2126729f, yg = 0.7151522f, yb = 0.0721750f;
    constexpr float zr = 0.0193339f / 1.08883f, zg = 0.1191920f / 1.08883f,
                    zb = 0.9503041f / 1.08883f;
    // White (1, 1, 1) gives 1 on all three up to rounding, hence lightness 100 and a = b = 0.
    const float x = xr * red + xg * green + xb * blue;
    const float y = yr * red + yg * green + yb * blue;
    const float z = zr * red + zg * green + zb * blue;
    const float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
    const float lightness = 116.0f * fy - 16.0f;
    const float a = 500.0f * (fx - fy);
    const float b = 200.0f * (fy - fz);
    const float sx = lab_slope(x), sy = lab_slope(y), sz = lab_slope(z);
    // CIELAB's differences per unit of red, green and blue.
    const float dl[3] = {116.0f * sy * yr, 116.0f * sy * yg, 116.0f * sy * yb};
    // a depends on fx and fy, so each entry is the slope of f at x times that primary's share of
    // x, less the same for y.
    const float da[3] = {500.0f * (sx * xr - sy * yr), 500.0f * (sx * xg - sy * yg),
                         500.0f * (sx * xb - sy * yb)};
    const float db[3] = {200.0f * (sy * yr - sz * zr), 200.0f * (sy * yg - sz * zg),
                         200.0f * (sy * yb - sz * zb)};
    // CIEDE2000 at this colour: a stretched by G, and the weighting functions.
    const float chroma = std::sqrt(a * a + b * b);
    // The seventh power is multiplied out to avoid a library power function. The large constant is
    // 25^7, so G is 0.5 for a grey, about 0.146 at chroma 25, and tends to 0 for strong colours.
    const float c2 = chroma * chroma, c7 = c2 * c2 * c2 * chroma;
    const float g = 0.5f * (1.0f - std::sqrt(c7 / (c7 + 6103515625.0f)));
    const float a_prime = (1.0f + g) * a;
    const float c_prime = std::sqrt(a_prime * a_prime + b * b);
    const float l50 = lightness - 50.0f;
    // Lightness differences count in full at lightness 50 and less towards either end: at 0 or 100
    // the divisor is about 1.75.
    const float s_l = 1.0f + 0.015f * l50 * l50 / std::sqrt(20.0f + l50 * l50);
    const float s_c = 1.0f + 0.045f * c_prime;
    // The hue's direction; a grey has none, and any will do there (S_C = S_H = 1).
    float cosine = 1.0f, sine = 0.0f, t = 1.0f;
    // The threshold keeps the division away from zero. Below it the direction stays (1, 0), so the
    // chroma row takes the a' difference and the hue row the b difference.
    if (c_prime > 1e-4f) {
        cosine = a_prime / c_prime, sine = b / c_prime;
        // T of CIEDE2000 from the cosine and sine of the hue, by the angle sums.
        constexpr float cos30 = 0.8660254038f, sin30 = 0.5f;
        constexpr float cos6 = 0.9945218954f, sin6 = 0.1045284633f;
        constexpr float cos63 = 0.4539904997f, sin63 = 0.8910065242f;
        const float cos2 = cosine * cosine - sine * sine, sin2 = 2.0f * sine * cosine;
        const float cos3 = cos2 * cosine - sin2 * sine, sin3 = sin2 * cosine + cos2 * sine;
        const float cos4 = cos2 * cos2 - sin2 * sin2, sin4 = 2.0f * sin2 * cos2;
        t = 1.0f - 0.17f * (cosine * cos30 + sine * sin30) + 0.24f * cos2 +
            0.32f * (cos3 * cos6 - sin3 * sin6) - 0.20f * (cos4 * cos63 + sin4 * sin63);
    }
    const float s_h = 1.0f + 0.015f * c_prime * t;
    // The weights enter as square roots because error_of multiplies each difference by itself: a
    // chroma weight of 4 doubles the chroma row. They must not be negative.
    const float wl = std::sqrt(settings.lightness_weight) / s_l;
    const float wc = std::sqrt(settings.chroma_weight) / s_c;
    const float wh = std::sqrt(settings.hue_weight) / s_h;
    Local local{};
    // Turns the (a', b) difference to the hue's direction: the component along it is chroma, the
    // one across it is hue. The rows are stored one channel after another, three floats each, as
    // error_of reads them.
    for (std::size_t k = 0; k < 3; ++k) {
        const float da_prime = (1.0f + g) * da[k];
        local.rows[k] = wl * dl[k];
        local.rows[3 + k] = wc * (cosine * da_prime + sine * db[k]);
        local.rows[6 + k] = wh * (cosine * db[k] - sine * da_prime);
    }
    // Falls in a straight line from 1 at neutral to 0 at `grey_chroma`. With the defaults, c_prime
    // = 2 gives 0.75 and a chroma share of 0.02 + 0.1 * 0.75 = 0.095. A `grey_chroma` of zero
    // turns the extra share off and avoids the division.
    const float greyness =
        settings.grey_chroma > 0 ? std::max(0.0f, 1.0f - c_prime / settings.grey_chroma) : 0.0f;
    local.own = {settings.own_lightness, settings.own_chroma + settings.own_grey_chroma * greyness,
                 settings.own_hue};
    return local;
}

// Both tap lists need odd lengths, since the index k + radius runs from 0 to twice the radius.
// Width and height must be at least 1 for the clamps to have a valid range.
std::vector<float> blurred(const float* linear, std::int64_t width, std::int64_t height,
                           const std::vector<float>& across, const std::vector<float>& down) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const std::int64_t rx = static_cast<std::int64_t>(across.size() / 2);
    const std::int64_t ry = static_cast<std::int64_t>(down.size() / 2);
    std::vector<float> rows(w * h * 3), out(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            float sum[3] = {0, 0, 0};
            for (std::int64_t k = -rx; k <= rx; ++k) {
                // Repeating the edge pixel keeps the full weight of the taps at the border, so a
                // flat picture stays flat there. filter_plane reads zeros instead, as it works on
                // differences and not on colours.
                const std::size_t from =
                    static_cast<std::size_t>(std::clamp<std::int64_t>(x + k, 0, width - 1));
                const float tap = across[static_cast<std::size_t>(k + rx)];
                const float* source = linear + (y * w + from) * 3;
                sum[0] += tap * source[0], sum[1] += tap * source[1], sum[2] += tap * source[2];
            }
            float* target = rows.data() + (y * w + static_cast<std::size_t>(x)) * 3;
            target[0] = sum[0], target[1] = sum[1], target[2] = sum[2];
        }
    }
    // Reads the rows already blurred across, so it must follow the first pass, and writes to a
    // second buffer because neighbouring rows are still needed unblurred downward.
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            float sum[3] = {0, 0, 0};
            for (std::int64_t k = -ry; k <= ry; ++k) {
                const std::size_t from =
                    static_cast<std::size_t>(std::clamp<std::int64_t>(y + k, 0, height - 1));
                const float tap = down[static_cast<std::size_t>(k + ry)];
                const float* source = rows.data() + (from * w + x) * 3;
                sum[0] += tap * source[0], sum[1] += tap * source[1], sum[2] += tap * source[2];
            }
            float* target = out.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            target[0] = sum[0], target[1] = sum[1], target[2] = sum[2];
        }
    }
    return out;
}

EyeModel::EyeModel(const float* linear, std::int64_t width, std::int64_t height,
                   const EyeModelSettings& settings)
    : width_(std::max<std::int64_t>(width, 0)),
      height_(std::max<std::int64_t>(height, 0)),
      settings_(settings) {
    const std::size_t count = static_cast<std::size_t>(width_ * height_);
    // The unblurred picture is copied for error_of, which measures against each pixel's own
    // colour; the blurred one serves only to choose the matrices and is dropped afterwards.
    linear_.assign(linear, linear + count * 3);
    // Nine floats of matrix and three own shares a pixel, the strides that rows() and own() rely
    // on. An empty picture goes no further, as blurred needs at least one pixel.
    rows_.resize(count * 9);
    own_.resize(count * 3);
    if (count == 0) return;
    // Linearised at the colour around each pixel: the picture through the colour filter.
    const std::vector<float> around =
        blurred(linear, width_, height_, binomial_taps(settings.colour_across),
                binomial_taps(settings.colour_down));
    for (std::size_t i = 0; i < count; ++i) {
        const Local at = local_at(around[3 * i], around[3 * i + 1], around[3 * i + 2], settings_);
        std::copy(at.rows.begin(), at.rows.end(),
                  rows_.begin() + static_cast<std::ptrdiff_t>(9 * i));
        std::copy(at.own.begin(), at.own.end(), own_.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
}

// Two separable parts: the narrow filter for detail and, unless its weight is zero, the colour
// filter for the mean of an area. Without the second part the kernel's radius shrinks to that of
// the narrow one.
EyeKernel EyeModel::lightness_kernel() const {
    std::vector<EyeKernel::Part> parts = {eye_kernel_part(
        settings_.lightness_across, settings_.lightness_down, settings_.lightness_weight)};
    if (settings_.lightness_mean_weight > 0) {
        parts.push_back(
            eye_kernel_part(settings_.colour_across, settings_.colour_down,
                            settings_.lightness_weight * settings_.lightness_mean_weight));
    }
    return eye_kernel(std::move(parts));
}

// Chroma and hue share this kernel. Their weights are already in the matrix rows, so the factor is
// 1.
EyeKernel EyeModel::colour_kernel() const {
    return eye_kernel({eye_kernel_part(settings_.colour_across, settings_.colour_down, 1.0f)});
}

// `numbers` holds one entry a pixel, rows top first without padding. An empty picture has error 0,
// which also avoids dividing by zero.
double EyeModel::error_of(const std::uint8_t* numbers) const {
    const std::size_t w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
    const std::size_t count = w * h;
    if (count == 0) return 0;
    const EgaColourSpaces& spaces = ega_colour_spaces();
    // Each channel's difference, a plane per channel.
    std::vector<float> differences(count * eye_channels);
    for (std::size_t i = 0; i < count; ++i) {
        // Only the low 4 bits count, which keeps the index within the 16 colours.
        const std::size_t k = numbers[i] & 15u;
        const float d[3] = {spaces.red[k] - linear_[3 * i], spaces.green[k] - linear_[3 * i + 1],
                            spaces.blue[k] - linear_[3 * i + 2]};
        const float* r = rows(i);
        for (std::size_t c = 0; c < eye_channels; ++c) {
            differences[c * count + i] =
                r[3 * c] * d[0] + r[3 * c + 1] * d[1] + r[3 * c + 2] * d[2];
        }
    }
    double total = 0;
    std::vector<float> filtered(count);
    for (std::size_t c = 0; c < eye_channels; ++c) {
        const float* p = differences.data() + c * count;
        // Channel 0 is lightness and has its own kernel. The buffer can be reused because
        // filter_plane clears it first.
        filter_plane(p, width_, height_, c == 0 ? lightness_kernel() : colour_kernel(),
                     filtered.data(), w);
        double channel = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // A plane times its autocorrelation-filtered self sums to the square of the plane
            // filtered once, including what spills over the edges. With taps 0.5 0.5, a lone
            // difference d spreads to two halves whose squares sum to d^2 / 2, and the
            // autocorrelation's centre, 0.5, gives the same. The own share adds the pixel's
            // unfiltered square.
            channel += static_cast<double>(p[i] * filtered[i] + own_[3 * i + c] * p[i] * p[i]);
        }
        total += channel;
    }
    return total / static_cast<double>(count);
}

}  // namespace titleimport
