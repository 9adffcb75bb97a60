/*
 * Turns a picture into EGA colour numbers a row at a time, passing what each pixel's colour is off
 * by, in linear light, on to pixels not yet done. The constructor sets up the kernel's taps, the
 * error rows and the tables that find a colour's cell. diffuse_row then adds the waiting error to
 * each pixel, picks a colour and spreads what is left over. The errors and the row number carry
 * over between calls, so rows must come in order from the top, each once. At strength 0 the rows
 * go to the `none` rule instead.
 */
#include "colour/diffusion.h"

#include <algorithm>
#include <cmath>

#include "colour/linear_light.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

namespace {

// The widest tap reaches 2 pixels sideways, so with 2 spare pixels at each end of an error row the
// taps need no bounds test. A kernel of longer reach needs a larger margin, or its errors would
// land in a neighbouring row.
constexpr std::size_t margin = 2;

// The colour with the least squared error left to pass on; the strict comparison gives ties to the
// lower number.
int nearest_in_linear_light(float red, float green, float blue) {
    const EgaColourSpaces& spaces = ega_colour_spaces();
    int best = 0;
    float best_distance = 1e30f;
    for (std::size_t k = 0; k < 16; ++k) {
        const float dr = red - spaces.red[k], dg = green - spaces.green[k],
                    db = blue - spaces.blue[k];
        const float distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) best = static_cast<int>(k), best_distance = distance;
    }
    return best;
}

}  // namespace

ErrorDiffuser::ErrorDiffuser(std::int64_t width, std::uint64_t pixel_count,
                             DiffusionSettings settings)
    : width_(static_cast<std::size_t>(std::max<std::int64_t>(width, 0))),
      settings_(settings),
      gain_(static_cast<float>(std::clamp(settings.strength, 0, 100)) / 100.0f),
      // At strength 0 nothing moves and the picture is the `none` rule's.
      rule_(settings.strength <= 0 ? pixel_count : 0) {
    // 0xFF marks a cell with no colour yet, as colour numbers end at 15.
    if (settings.strength > 0)
        cells_.assign(std::size_t{cells_a_channel} * cells_a_channel * cells_a_channel, 0xFF);
    switch (settings.kernel) {
        case DiffusionKernel::floyd_steinberg:
            // Each tap is a step along the running direction, a step down and a share. A kernel's
            // shares add up to 1, so here a leftover of 0.16 gives 0.07 to the next pixel and
            // 0.03, 0.05 and 0.01 to the row below.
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
    const float* linear = srgb_to_linear_table();
    for (int code = 0; code < 255; ++code) {
        upper_bound_[static_cast<std::size_t>(code)] = (linear[code] + linear[code + 1]) * 0.5f;
    }
    // Above any value looked up, so the searches stop at code 255 and stay inside the array.
    upper_bound_[255] = 2.0f;
    int code = 0;
    for (int step = 0; step <= 4096; ++step) {
        const float value = static_cast<float>(step) * (1.0f / 4096.0f);
        while (value >= upper_bound_[static_cast<std::size_t>(code)]) ++code;
        first_code_[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(code);
    }
    // Each step's cell is the cell of its lowest value.
    for (std::size_t step = 0; step < cell_steps_.size(); ++step) {
        const float value = static_cast<float>(step) * (1.0f / 4096.0f) - 1.0f;
        // This goes through quantise, so upper_bound_ and first_code_ must be filled by now.
        cell_steps_[step] = static_cast<std::uint8_t>(exact_cell_of(std::min(value, 2.0f)));
    }
}

// For example 0.0002 lies in step 0, whose first code is 0; it is past the first bound, about
// 0.00015, so it is code 1.
int ErrorDiffuser::quantise(float linear) const {
    // `linear` is in [0, 1]: 4096 times it is exact, and its floor a step.
    int code = first_code_[static_cast<std::size_t>(linear * 4096.0f)];
    while (linear >= upper_bound_[static_cast<std::size_t>(code)]) ++code;
    return code;
}

// Error can push a channel outside 0 to 1, so the cells run in three parts: equal steps from -1 to
// 0, groups of neighbouring codes from 0 to 1, and equal steps from 1 to 2. Values farther out
// share the end cells.
int ErrorDiffuser::exact_cell_of(float linear) const {
    if (linear < 0.0f) {
        return outer_cells - 1 - std::min(static_cast<int>(-linear * outer_cells), outer_cells - 1);
    }
    if (linear > 1.0f) {
        return outer_cells + inner_cells +
               std::min(static_cast<int>((linear - 1.0f) * outer_cells), outer_cells - 1);
    }
    return outer_cells + (quantise(linear) >> code_shift);
}

// Undoes exact_cell_of: the cell just below 0 gives minus half a step.
float ErrorDiffuser::middle_of_cell(int cell, const float* linear) {
    const float step = 1.0f / outer_cells;
    if (cell < outer_cells) return -(static_cast<float>(outer_cells - 1 - cell) + 0.5f) * step;
    if (cell >= outer_cells + inner_cells) {
        return 1.0f + (static_cast<float>(cell - outer_cells - inner_cells) + 0.5f) * step;
    }
    // Halfway between the lowest and highest of the cell's codes in linear light.
    const int low = (cell - outer_cells) << code_shift;
    return (linear[low] + linear[low + (1 << code_shift) - 1]) * 0.5f;
}

// The colour is worked out for the cell's middle, not for the pixel that asked, so a cell's number
// doesn't depend on which pixel met it first.
int ErrorDiffuser::fill_cell(int red, int green, int blue) {
    const float* linear = srgb_to_linear_table();
    const int number =
        nearest_ega_in_oklab(oklab_kernel::oklab_of_any_linear(middle_of_cell(red, linear),
                                                               middle_of_cell(green, linear),
                                                               middle_of_cell(blue, linear)),
                             settings_.chroma_weight);
    cells_[static_cast<std::size_t>((red * cells_a_channel + green) * cells_a_channel + blue)] =
        static_cast<std::uint8_t>(number);
    return number;
}

std::uint64_t ErrorDiffuser::diffuse_row(const std::uint32_t* colours, std::uint8_t* numbers) {
    if (gain_ == 0.0f) {
        ++row_number_;
        return rule_.match_with(settings_.path, colours, width_, numbers);
    }
    const float* linear = srgb_to_linear_table();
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
        // The higher bits must go, or `colour >> 16` could index past the 256 table entries.
        const std::uint32_t colour = colours[x] & 0xFFFFFF;
        // An EGA colour stays as it is: error waiting for this pixel is dropped and none is passed
        // on, so flat EGA areas get no specks.
        if (const int ega = exact_ega_colour(colour); ega >= 0) {
            numbers[x] = static_cast<std::uint8_t>(ega);
            ++exact;
            continue;
        }
        const float* error = here + (x + margin) * 3;
        // The limit is applied before the gain: at strength 50 and a limit of 0.4, a waiting error
        // of 0.6 adds 0.2.
        const float red = linear[colour >> 16] + gain_ * std::clamp(error[0], -limit, limit);
        const float green =
            linear[colour >> 8 & 0xFF] + gain_ * std::clamp(error[1], -limit, limit);
        const float blue = linear[colour & 0xFF] + gain_ * std::clamp(error[2], -limit, limit);
        const float largest_error =
            std::max(std::max(std::abs(error[0]), std::abs(error[1])), std::abs(error[2]));
        // The test takes the error as gathered, before limit and gain.
        const int number = largest_error > settings_.linear_match_error
                               ? nearest_in_linear_light(red, green, blue)
                               : match_cell(red, green, blue);
        numbers[x] = static_cast<std::uint8_t>(number);
        const std::size_t k = static_cast<std::size_t>(number);
        const float left[3] = {red - spaces.red[k], green - spaces.green[k], blue - spaces.blue[k]};
        for (const Tap& tap : taps_) {
            // On odd rows the sideways step is mirrored. A negative one wraps round as
            // std::size_t, and adding x + margin, which is at least 2, wraps it back to the right
            // index.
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
    // Without this the last row would keep a second copy of the errors just moved up.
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
