#include "colour/diffusion.h"

#include <algorithm>

#include "colour/linear_light_stand_in.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

namespace {

constexpr std::size_t margin = 2;

}  // namespace

ErrorDiffuser::ErrorDiffuser(std::int64_t width, std::uint64_t pixel_count,
                             DiffusionSettings settings)
    : width_(static_cast<std::size_t>(std::max<std::int64_t>(width, 0))),
      settings_(settings),
      gain_(static_cast<float>(std::clamp(settings.strength, 0, 100)) / 100.0f),
      // At strength 0 nothing moves and the picture is the `none` rule's, chroma unweighted.
      rule_(pixel_count, settings.strength <= 0 ? 1.0f : settings.chroma_weight) {
    switch (settings.kernel) {
        case DiffusionKernel::floyd_steinberg:
            taps_ = {{1, 0, 7 / 16.0f}, {-1, 1, 3 / 16.0f}, {0, 1, 5 / 16.0f}, {1, 1, 1 / 16.0f}};
            rows_ = 2;
            break;
        case DiffusionKernel::sierra:
            taps_ = {{1, 0, 5 / 32.0f}, {2, 0, 3 / 32.0f}, {-2, 1, 2 / 32.0f}, {-1, 1, 4 / 32.0f},
                     {0, 1, 5 / 32.0f}, {1, 1, 4 / 32.0f}, {2, 1, 2 / 32.0f},  {-1, 2, 2 / 32.0f},
                     {0, 2, 3 / 32.0f}, {1, 2, 2 / 32.0f}};
            rows_ = 3;
            break;
        case DiffusionKernel::jarvis:
            taps_ = {{1, 0, 7 / 48.0f},  {2, 0, 5 / 48.0f}, {-2, 1, 3 / 48.0f}, {-1, 1, 5 / 48.0f},
                     {0, 1, 7 / 48.0f},  {1, 1, 5 / 48.0f}, {2, 1, 3 / 48.0f},  {-2, 2, 1 / 48.0f},
                     {-1, 2, 3 / 48.0f}, {0, 2, 5 / 48.0f}, {1, 2, 3 / 48.0f},  {2, 2, 1 / 48.0f}};
            rows_ = 3;
            break;
    }
    errors_.assign(static_cast<std::size_t>(rows_) * (width_ + 2 * margin) * 3, 0.0f);

    // Rounding to the nearest code in linear light: the bound between two codes is the middle
    // of their linear values. The codes are at least 1/3300 apart, so a 1/4096 step holds at
    // most one bound, and a pixel needs one table look-up and a comparison or two.
    const float* linear = linear_light_stand_in::srgb_to_linear_table();
    for (int code = 0; code < 255; ++code) {
        upper_bound_[static_cast<std::size_t>(code)] = (linear[code] + linear[code + 1]) * 0.5f;
    }
    upper_bound_[255] = 2.0f;
    int code = 0;
    for (int step = 0; step <= 4096; ++step) {
        const float value = static_cast<float>(step) * (1.0f / 4096.0f);
        while (value >= upper_bound_[static_cast<std::size_t>(code)]) ++code;
        first_code_[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(code);
    }
}

int ErrorDiffuser::quantise(float linear) const {
    // `linear` is in [0, 1]: 4096 times it is exact, and its floor a step.
    int code = first_code_[static_cast<std::size_t>(linear * 4096.0f)];
    while (linear >= upper_bound_[static_cast<std::size_t>(code)]) ++code;
    return code;
}

std::uint64_t ErrorDiffuser::diffuse_row(const std::uint32_t* colours, std::uint8_t* numbers) {
    const float* linear = linear_light_stand_in::srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    const std::size_t stride = (width_ + 2 * margin) * 3;
    // Even rows run left to right, odd rows right to left, so the error does not drift one way.
    const bool forward = row_number_ % 2 == 0;
    const int direction = forward ? 1 : -1;
    const float limit = settings_.error_limit;
    float* here = errors_.data();
    std::uint64_t exact = 0;
    for (std::size_t step = 0; step < width_; ++step) {
        const std::size_t x = forward ? step : width_ - 1 - step;
        const std::uint32_t colour = colours[x] & 0xFFFFFF;
        if (const int ega = exact_ega_colour(colour); ega >= 0) {
            numbers[x] = static_cast<std::uint8_t>(ega);
            ++exact;
            continue;
        }
        const float* error = here + (x + margin) * 3;
        const float red = linear[colour >> 16] + gain_ * std::clamp(error[0], -limit, limit);
        const float green =
            linear[colour >> 8 & 0xFF] + gain_ * std::clamp(error[1], -limit, limit);
        const float blue = linear[colour & 0xFF] + gain_ * std::clamp(error[2], -limit, limit);
        // Inside the screen's range the colour is rounded to 8 bits and looked up; outside it
        // (where the error pushes past black or white) it is matched as it is, so that no error
        // is lost to clamping: lost error would shift the mean.
        int number;
        if (red >= 0.0f && red <= 1.0f && green >= 0.0f && green <= 1.0f && blue >= 0.0f &&
            blue <= 1.0f) {
            const std::uint32_t wanted = static_cast<std::uint32_t>(quantise(red)) << 16 |
                                         static_cast<std::uint32_t>(quantise(green)) << 8 |
                                         static_cast<std::uint32_t>(quantise(blue));
            number = rule_.number_of(wanted, settings_.path);
        } else {
            number = nearest_ega_in_oklab(oklab_kernel::oklab_of_any_linear(red, green, blue),
                                          settings_.strength <= 0 ? 1.0f : settings_.chroma_weight);
        }
        numbers[x] = static_cast<std::uint8_t>(number);
        const std::size_t k = static_cast<std::size_t>(number);
        const float left[3] = {red - spaces.red[k], green - spaces.green[k], blue - spaces.blue[k]};
        for (const Tap& tap : taps_) {
            float* target = here + static_cast<std::size_t>(tap.dy) * stride +
                            (x + margin + static_cast<std::size_t>(direction * tap.dx)) * 3;
            target[0] += left[0] * tap.weight;
            target[1] += left[1] * tap.weight;
            target[2] += left[2] * tap.weight;
        }
    }
    // The rows move up one; the new last row starts with no error, and the margins lose theirs.
    std::copy(errors_.begin() + static_cast<std::ptrdiff_t>(stride), errors_.end(),
              errors_.begin());
    std::fill(errors_.end() - static_cast<std::ptrdiff_t>(stride), errors_.end(), 0.0f);
    for (int row = 0; row < rows_; ++row) {
        float* start = errors_.data() + static_cast<std::size_t>(row) * stride;
        std::fill(start, start + margin * 3, 0.0f);
        std::fill(start + stride - margin * 3, start + stride, 0.0f);
    }
    ++row_number_;
    return exact;
}

}  // namespace titleimport
