#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour_rule.h"
#include "util/kernel_path.h"

namespace titleimport {

// How the error of a pixel is shared among the pixels not yet drawn.
enum class DiffusionKernel {
    floyd_steinberg,  // 4 neighbours, 2 rows
    sierra,           // 10 neighbours, 3 rows
    jarvis,           // 12 neighbours, 3 rows (Jarvis, Judice and Ninke)
};

struct DiffusionSettings {
    // How much of the error is carried on, in percent: 0 is the `none` rule (and no error moves).
    int strength = 80;  // default_diffusion_strength of dither.h
    DiffusionKernel kernel = DiffusionKernel::floyd_steinberg;
    // The most error, in linear light, a pixel takes on each channel: where the picture holds
    // colours outside the EGA colours' gamut the error would grow without end and smear.
    float error_limit = 1.0f;
    // How many times over the OKLab a and b distances count in matching (see
    // nearest_ega_in_oklab).
    // Chosen by bench/quality.py: counting colour differences less makes the dither use the
    // colours nearest in lightness, which shows as less noise.
    float chroma_weight = 0.4f;
    // Past this much error on some channel, a pixel takes the EGA colour nearest in linear light
    // (where the error is kept) instead of in OKLab. OKLab's choice, with chroma counted less,
    // looks calmer but need not pay the error back: for the light blues it kept choosing colours
    // short of blue until the error reached the limit above and was lost, though the palette
    // mixes them. The nearest in linear light always pays back the error of a colour inside the
    // EGA colours' gamut, so it stays below the limit and the mean is kept. 0.5 chosen by
    // bench/quality.py: better than without it on all three measures, for photos and ramps.
    float linear_match_error = 0.5f;
    // The colour rule's code path; every path gives the same numbers.
    KernelPath path = best_kernel_path();
};

// Error diffusion a row at a time: the error is kept in linear light, rows are walked in turn
// left to right and right to left, and each pixel gets the EGA colour nearest in OKLab to its
// colour plus the error it was given (rounded to a cell of the colour space, see cells_;
// the error itself is not rounded). A pixel that is an EGA colour
// (within the tolerance) keeps it, and the error that reached it goes no further, so flat
// areas of EGA colours stay exact and other colours do not bleed into them. Only the error of
// the rows the kernel reaches is kept: the memory does not grow with the height.
class ErrorDiffuser {
  public:
    // `pixel_count`: about how many pixels will be matched (for the colour rule's table).
    ErrorDiffuser(std::int64_t width, std::uint64_t pixel_count, DiffusionSettings settings = {});

    // Row after row, top first: `width` colours (0xRRGGBB) in, their colour numbers out.
    // Returns how many of them were EGA colours and kept them.
    std::uint64_t diffuse_row(const std::uint32_t* colours, std::uint8_t* numbers);

  private:
    struct Tap {
        int dx, dy;
        float weight;
    };

    int quantise(float linear) const;
    // A channel's cell: 8 below black (1/8 each, to -1), the 8-bit code's top 6 bits inside
    // the screen's range, 8 above white (to 2).
    static constexpr int code_shift = 2;
    static constexpr int inner_cells = 256 >> code_shift;
    static constexpr int outer_cells = 8;
    static constexpr int cells_a_channel = inner_cells + 2 * outer_cells;
    int exact_cell_of(float linear) const;
    // The same by a table of 1/4096 steps from -1 to 2 (12 KB): one look-up and no branch,
    // as the pixels' chain of error leaves no time for more.
    int cell_of(float linear) const {
        const float bounded = std::min(std::max(linear, -1.0f), 2.0f);
        return cell_steps_[static_cast<std::size_t>((bounded + 1.0f) * 4096.0f)];
    }
    static float middle_of_cell(int cell, const float* linear);
    // The EGA colour for a colour through the table of cells.
    int match_cell(float red, float green, float blue) {
        const int r = cell_of(red), g = cell_of(green), b = cell_of(blue);
        const std::uint8_t number =
            cells_[static_cast<std::size_t>((r * cells_a_channel + g) * cells_a_channel + b)];
        return number != 0xFF ? number : fill_cell(r, g, b);
    }
    // Works out a cell met for the first time.
    [[gnu::noinline]] int fill_cell(int red, int green, int blue);

    std::size_t width_;
    DiffusionSettings settings_;
    float gain_;
    std::vector<Tap> taps_;
    int rows_ = 2;
    std::int64_t row_number_ = 0;
    // rows_ rows of error, 3 floats a pixel, with 2 pixels of margin on each side.
    std::vector<float> errors_;
    // At strength 0: the `none` rule itself.
    ColourRuleTable rule_;
    // Per cell (80 a channel, see cell_of: 512 KB, which stays in the cache): the EGA colour
    // nearest the cell's middle, or 0xFF until it is first met. Colours past black and white have
    // cells too, so that the error that took them there is not lost and no pixel needs the slow
    // way. The error of the rounding is carried on with the rest, so it shifts no mean.
    std::vector<std::uint8_t> cells_;
    // For rounding linear light to the nearest 8-bit value: per 1/4096 step its lowest code,
    // and each code's upper bound.
    std::array<std::uint8_t, 4097> first_code_{};
    std::array<float, 256> upper_bound_{};
    std::array<std::uint8_t, 3 * 4096 + 1> cell_steps_{};
};

}  // namespace titleimport
