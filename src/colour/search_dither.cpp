#include "colour/search_dither.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "colour/colour_rule.h"
#include "colour/diffusion.h"
#include "colour/linear_light.h"
#include "colour/pattern_dither.h"

namespace titleimport {

namespace {

// A change is taken only when it lowers the error by more than this (in squared CIEDE2000
// units, summed over the kernel): rounding noise then never swaps two pixels back and forth.
constexpr float least_gain = 1e-5f;

// Below full strength each pixel's own lightness difference counts this much more for each
// unit of strength less (chosen by bench/quality.py: at the default 80, 1).
constexpr float lightness_held_below_full_strength = 5.0f;

// Adds `q` times a kernel's taps into a padded plane around a pixel, for two planes at once (the
// colour channels share their kernel) or one. Plain loops over arrays, compiled for every
// processor and again with AVX2: element by element, the same operations, so the same bits.
[[gnu::always_inline]] inline void add_kernel_body(float* first, float* second, std::size_t stride,
                                                   const float* taps, int radius_x, int radius_y,
                                                   float q_first, float q_second) {
    const std::size_t span = static_cast<std::size_t>(2 * radius_x + 1);
    for (int dy = 0; dy <= 2 * radius_y; ++dy) {
        float* a = first + static_cast<std::size_t>(dy) * stride;
        const float* t = taps + static_cast<std::size_t>(dy) * span;
        if (second) {
            float* b = second + static_cast<std::size_t>(dy) * stride;
            for (std::size_t dx = 0; dx < span; ++dx) {
                a[dx] += q_first * t[dx];
                b[dx] += q_second * t[dx];
            }
        } else {
            for (std::size_t dx = 0; dx < span; ++dx) a[dx] += q_first * t[dx];
        }
    }
}

void add_kernel_portable(float* first, float* second, std::size_t stride, const float* taps,
                         int radius_x, int radius_y, float q_first, float q_second) {
    add_kernel_body(first, second, stride, taps, radius_x, radius_y, q_first, q_second);
}

#if TITLEIMPORT_AVX2_KERNELS
[[gnu::target("avx2")]] void add_kernel_avx2(float* first, float* second, std::size_t stride,
                                             const float* taps, int radius_x, int radius_y,
                                             float q_first, float q_second) {
    add_kernel_body(first, second, stride, taps, radius_x, radius_y, q_first, q_second);
}
#endif

using AddKernel = void (*)(float*, float*, std::size_t, const float*, int, int, float, float);

AddKernel add_kernel_for(KernelPath path) {
#if TITLEIMPORT_AVX2_KERNELS
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) return add_kernel_avx2;
#else
    (void)path;
#endif
    return add_kernel_portable;
}

// How far apart two colours are on the channel where they differ most.
int channel_distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

// A thin line's pixels stand out from both sides by at least this much (on the channel where
// they differ most): a line drawn, not a step of a ramp.
constexpr int line_contrast = 32;

// Flat areas of drawn art: pixels whose colour equals all 8 neighbours', or that lie on a line
// one pixel thin (equal along it, standing out on both sides across it); and the pixels of the
// same colour touching one. A thin line searched for would be made of whatever mixes to its
// colour, confetti; the pattern's mix keeps it calm.
std::vector<std::uint8_t> flat_areas(const std::uint32_t* colours, std::int64_t width,
                                     std::int64_t height) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> core(w * static_cast<std::size_t>(height), 0);
    auto at = [&](std::int64_t x, std::int64_t y) {
        return colours[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] & 0xFFFFFF;
    };
    for (std::int64_t y = 1; y + 1 < height; ++y) {
        for (std::int64_t x = 1; x + 1 < width; ++x) {
            const std::uint32_t c = at(x, y);
            bool same = true;
            for (std::int64_t dy = -1; dy <= 1 && same; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    if (at(x + dx, y + dy) != c) {
                        same = false;
                        break;
                    }
                }
            }
            const bool across = at(x - 1, y) == c && at(x + 1, y) == c &&
                                channel_distance(at(x, y - 1), c) >= line_contrast &&
                                channel_distance(at(x, y + 1), c) >= line_contrast;
            const bool down = at(x, y - 1) == c && at(x, y + 1) == c &&
                              channel_distance(at(x - 1, y), c) >= line_contrast &&
                              channel_distance(at(x + 1, y), c) >= line_contrast;
            core[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
                same || across || down;
        }
    }
    std::vector<std::uint8_t> flat(core);
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            if (flat[i]) continue;
            const std::uint32_t c = colours[i] & 0xFFFFFF;
            for (std::int64_t dy = -1; dy <= 1 && !flat[i]; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const std::int64_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const std::size_t n =
                        static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
                    if (core[n] && (colours[n] & 0xFFFFFF) == c) {
                        flat[i] = 1;
                        break;
                    }
                }
            }
        }
    }
    return flat;
}

// A padded plane: the picture with `margin` pixels all round, so a kernel's taps at the edge
// fall in the margin and need no test.
struct Plane {
    std::size_t stride = 0;
    std::size_t margin = 0;
    std::vector<float> values;
    Plane(std::int64_t width, std::int64_t height, int pad)
        : stride(static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(pad)),
          margin(static_cast<std::size_t>(pad)),
          values(stride * (static_cast<std::size_t>(height) + 2 * margin), 0.0f) {}
    // (x, y) from -margin to the picture's size plus margin; the offset is worked out signed,
    // so a place left of the picture never wraps.
    float* at(std::int64_t x, std::int64_t y) {
        const std::int64_t pad = static_cast<std::int64_t>(margin);
        const std::int64_t offset = (y + pad) * static_cast<std::int64_t>(stride) + x + pad;
        return values.data() + static_cast<std::ptrdiff_t>(offset);
    }
};

}  // namespace

EyeModelSettings search_eye_model(const SearchSettings& settings) {
    EyeModelSettings eye = settings.eye;
    const float weaker = static_cast<float>(100 - std::clamp(settings.strength, 0, 100)) / 100.0f;
    eye.own_lightness += lightness_held_below_full_strength * weaker;
    return eye;
}

std::vector<float> linear_picture(const std::uint32_t* colours, std::size_t count) {
    const float* linear = srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    std::vector<float> out(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = colours[i] & 0xFFFFFF;
        if (const int ega = exact_ega_colour(colour); ega >= 0) {
            const std::size_t k = static_cast<std::size_t>(ega);
            out[3 * i] = spaces.red[k], out[3 * i + 1] = spaces.green[k];
            out[3 * i + 2] = spaces.blue[k];
        } else {
            out[3 * i] = linear[colour >> 16];
            out[3 * i + 1] = linear[colour >> 8 & 0xFF];
            out[3 * i + 2] = linear[colour & 0xFF];
        }
    }
    return out;
}

std::uint64_t search_dither(const std::uint32_t* colours, std::int64_t width, std::int64_t height,
                            const SearchSettings& settings, std::uint8_t* numbers) {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t count = w * static_cast<std::size_t>(height);
    const int strength = std::clamp(settings.strength, 0, 100);

    // The start: error diffusion at full strength, whose mean is nearest (at strength 0, the
    // `none` rule, which is final).
    std::uint64_t exact = 0;
    {
        DiffusionSettings diffusion;
        diffusion.strength = strength == 0 ? 0 : 100;
        diffusion.path = settings.path;
        ErrorDiffuser diffuser(width, count, diffusion);
        for (std::int64_t y = 0; y < height; ++y) {
            exact += diffuser.diffuse_row(colours + static_cast<std::size_t>(y) * w,
                                          numbers + static_cast<std::size_t>(y) * w);
        }
    }
    if (strength == 0) return exact;

    // Pixels the search leaves alone: EGA colours, and flat areas, which get the pattern mode's
    // mix.
    std::vector<std::uint8_t> fixed = flat_areas(colours, width, height);
    {
        std::unordered_map<std::uint32_t, PatternDither::Mix> mixes;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = colours[i] & 0xFFFFFF;
            if (exact_ega_colour(colour) >= 0) {
                fixed[i] = 1;
                continue;
            }
            if (!fixed[i]) continue;
            auto found = mixes.find(colour);
            if (found == mixes.end())
                found = mixes.emplace(colour, PatternDither::mix_of(colour)).first;
            const PatternDither::Mix mix = found->second;
            const std::size_t x = i % w, y = i / w;
            numbers[i] = bayer_matrix[y & 7][x & 7] < mix.share ? mix.second : mix.first;
        }
    }

    // A flat area's pattern stands for its colour as well as the EGA colours can: taken as
    // exact, so that the pixels around it do not try to make up its small difference (which
    // put stray dots along the edges of flat areas).
    std::vector<float> linear = linear_picture(colours, count);
    const EgaColourSpaces& spaces = ega_colour_spaces();
    for (std::size_t i = 0; i < count; ++i) {
        if (!fixed[i]) continue;
        const std::size_t k = numbers[i];
        linear[3 * i] = spaces.red[k], linear[3 * i + 1] = spaces.green[k];
        linear[3 * i + 2] = spaces.blue[k];
    }
    const EyeModel model(linear.data(), width, height, search_eye_model(settings));
    const EyeKernel kernels[2] = {model.lightness_kernel(), model.colour_kernel()};
    const int pad = std::max(std::max(kernels[1].radius_x, kernels[1].radius_y),
                             std::max(kernels[0].radius_x, kernels[0].radius_y));

    // Each pixel's difference in the eye model's channels (p), its own shares (weights), and
    // the planes of the kernels applied to the differences: what changing a pixel does to the
    // error is read from these.
    // The rows applied to EGA colour k less the pixel's own colour.
    auto projection = [&](std::size_t i, std::size_t k, float* out) {
        const float* r = model.rows(i);
        const float* own = linear.data() + 3 * i;
        const float d[3] = {spaces.red[k] - own[0], spaces.green[k] - own[1],
                            spaces.blue[k] - own[2]};
        for (std::size_t c = 0; c < 3; ++c) {
            out[c] = r[3 * c] * d[0] + r[3 * c + 1] * d[1] + r[3 * c + 2] * d[2];
        }
    };
    auto projections = [&](std::size_t i, std::array<float, 48>& out) {
        for (std::size_t k = 0; k < 16; ++k) projection(i, k, out.data() + 3 * k);
    };
    // The same, a channel at a time (channel c of colour k at out[16 c + k]), so that the 16
    // colours are worked side by side, each by the same operations as above.
    auto projections_by_channel = [&](std::size_t i, std::array<float, 48>& out) {
        const float* r = model.rows(i);
        const float* own = linear.data() + 3 * i;
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t k = 0; k < 16; ++k) {
                const float d[3] = {spaces.red[k] - own[0], spaces.green[k] - own[1],
                                    spaces.blue[k] - own[2]};
                out[16 * c + k] = r[3 * c] * d[0] + r[3 * c + 1] * d[1] + r[3 * c + 2] * d[2];
            }
        }
    };
    std::vector<float> p(count * 3), weights(count * 3);
    std::vector<Plane> planes;
    {
        std::vector<float> differences(count * 3);
        std::array<float, 48> projected;
        for (std::size_t i = 0; i < count; ++i) {
            projections(i, projected);
            const std::size_t k = numbers[i];
            const float* own = model.own(i);
            for (std::size_t c = 0; c < 3; ++c) {
                differences[c * count + i] = projected[3 * k + c];
                p[3 * i + c] = projected[3 * k + c];
                weights[3 * i + c] = own[c];
            }
        }
        for (std::size_t c = 0; c < 3; ++c) {
            planes.emplace_back(width, height, pad);
            filter_plane(differences.data() + c * count, width, height, kernels[c == 0 ? 0 : 1],
                         planes.back().at(0, 0), planes.back().stride);
        }
    }

    const AddKernel add_kernel = add_kernel_for(settings.path);
    const float centre[3] = {kernels[0].centre(), kernels[1].centre(), kernels[1].centre()};
    auto apply = [&](std::int64_t x, std::int64_t y, const float q[3]) {
        const EyeKernel& l = kernels[0];
        add_kernel(planes[0].at(x - l.radius_x, y - l.radius_y), nullptr, planes[0].stride,
                   l.taps.data(), l.radius_x, l.radius_y, q[0], 0.0f);
        const EyeKernel& c = kernels[1];
        add_kernel(planes[1].at(x - c.radius_x, y - c.radius_y),
                   planes[2].at(x - c.radius_x, y - c.radius_y), planes[1].stride, c.taps.data(),
                   c.radius_x, c.radius_y, q[1], q[2]);
        float* own = p.data() + 3 * (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x));
        own[0] += q[0], own[1] += q[1], own[2] += q[2];
    };
    // What a change of q on channel c at pixel i does to the error, alone.
    auto gain_of = [&](std::size_t i, std::size_t c, float error, float q) {
        const float weight = weights[3 * i + c];
        return q * (2.0f * (error + weight * p[3 * i + c]) + q * (centre[c] + weight));
    };
    constexpr int neighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    // A pixel's best move depends only on the planes and numbers within the kernels' reach of
    // it and of its neighbours: once it has found none, it finds none again until one of them
    // changes. So each pixel keeps the last sweep in which something within that reach changed,
    // and a sweep looks only at the pixels where that was this sweep or the one before: the
    // same moves as looking at every pixel every sweep (the planes a skipped pixel would read
    // are the same to the bit), while the late sweeps, which change a few pixels, cost little.
    const std::int64_t reach_x = std::max(kernels[0].radius_x, kernels[1].radius_x) + 1;
    const std::int64_t reach_y = std::max(kernels[0].radius_y, kernels[1].radius_y) + 1;
    std::vector<std::int32_t> last_change(count, -1);
    auto mark_change = [&](std::int64_t x, std::int64_t y, std::int32_t sweep) {
        const std::int64_t left = std::max<std::int64_t>(x - reach_x, 0);
        const std::int64_t right = std::min(x + reach_x, width - 1);
        for (std::int64_t row = std::max<std::int64_t>(y - reach_y, 0);
             row <= std::min(y + reach_y, height - 1); ++row) {
            const auto at = last_change.begin() + row * width;
            std::fill(at + left, at + right + 1, sweep);
        }
    };
    std::array<float, 48> here;
    std::array<float, 6> there;
    for (int sweep = 0; sweep < settings.sweeps; ++sweep) {
        std::uint64_t changes = 0;
        for (std::int64_t y = 0; y < height; ++y) {
            for (std::int64_t x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
                if (fixed[i]) continue;
                if (last_change[i] + 1 < sweep) continue;
                projections_by_channel(i, here);
                const std::size_t k0 = numbers[i];
                const float e[3] = {*planes[0].at(x, y), *planes[1].at(x, y), *planes[2].at(x, y)};
                // Each colour's gain, as gain_of works it, channel after channel.
                std::array<float, 16> gains{};
                for (std::size_t c = 0; c < 3; ++c) {
                    const float weight = weights[3 * i + c];
                    const float slope = 2.0f * (e[c] + weight * p[3 * i + c]);
                    const float curve = centre[c] + weight;
                    const float from = here[16 * c + k0];
                    for (std::size_t k = 0; k < 16; ++k) {
                        const float q = here[16 * c + k] - from;
                        gains[k] += q * (slope + q * curve);
                    }
                }
                float best = -least_gain;
                int best_colour = -1, best_neighbour = -1;
                for (std::size_t k = 0; k < 16; ++k) {
                    if (k != k0 && gains[k] < best)
                        best = gains[k], best_colour = static_cast<int>(k);
                }
                float swap_q[3] = {0, 0, 0};
                for (int n = 0; n < 8; ++n) {
                    const std::int64_t nx = x + neighbours[n][0], ny = y + neighbours[n][1];
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const std::size_t j =
                        static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx);
                    const std::size_t k1 = numbers[j];
                    if (fixed[j] || k1 == k0) continue;
                    // Only the neighbour's two colours are wanted there.
                    projection(j, k0, there.data());
                    projection(j, k1, there.data() + 3);
                    float gain = 0, q_there[3];
                    for (std::size_t c = 0; c < 3; ++c) {
                        const float q = here[16 * c + k1] - here[16 * c + k0];
                        const float r = there[c] - there[3 + c];
                        gain += gain_of(i, c, e[c], q) + gain_of(j, c, *planes[c].at(nx, ny), r) +
                                2.0f * q * r *
                                    kernels[c == 0 ? 0 : 1].at(neighbours[n][0], neighbours[n][1]);
                        q_there[c] = r;
                    }
                    if (gain < best) {
                        best = gain, best_neighbour = n, best_colour = static_cast<int>(k1);
                        swap_q[0] = q_there[0], swap_q[1] = q_there[1], swap_q[2] = q_there[2];
                    }
                }
                if (best_colour < 0) continue;
                const std::size_t k = static_cast<std::size_t>(best_colour);
                const float q[3] = {here[k] - here[k0], here[16 + k] - here[16 + k0],
                                    here[32 + k] - here[32 + k0]};
                apply(x, y, q);
                numbers[i] = static_cast<std::uint8_t>(k);
                mark_change(x, y, sweep);
                if (best_neighbour >= 0) {
                    const std::int64_t nx = x + neighbours[best_neighbour][0],
                                       ny = y + neighbours[best_neighbour][1];
                    apply(nx, ny, swap_q);
                    numbers[static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx)] =
                        static_cast<std::uint8_t>(k0);
                    mark_change(nx, ny, sweep);
                }
                ++changes;
            }
        }
        if (changes == 0) break;
    }
    return exact;
}

}  // namespace titleimport
