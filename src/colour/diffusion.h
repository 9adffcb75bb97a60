#pragma once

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
    int strength = 100;
    DiffusionKernel kernel = DiffusionKernel::floyd_steinberg;
    // The most error, in linear light, a pixel takes on each channel: where the picture holds
    // colours outside the EGA colours' gamut the error would grow without end and smear.
    float error_limit = 1.0f;
    // How many times over the OKLab a and b distances count in matching (see
    // nearest_ega_in_oklab).
    float chroma_weight = 2.0f;
    // The colour rule's code path; every path gives the same numbers.
    KernelPath path = best_kernel_path();
};

// Error diffusion a row at a time: the error is kept in linear light, rows are walked in turn
// left to right and right to left, and each pixel gets the EGA colour nearest in OKLab to its
// colour plus the error it was given (inside the screen's range rounded to the nearest
// 8-bit value in linear light, then through the `none` rule). A pixel that is an EGA colour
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

    std::size_t width_;
    DiffusionSettings settings_;
    float gain_;
    std::vector<Tap> taps_;
    int rows_ = 2;
    std::int64_t row_number_ = 0;
    // rows_ rows of error, 3 floats a pixel, with 2 pixels of margin on each side.
    std::vector<float> errors_;
    ColourRuleTable rule_;
    // For rounding linear light to the nearest 8-bit value: per 1/4096 step its lowest code,
    // and each code's upper bound.
    std::array<std::uint8_t, 4097> first_code_{};
    std::array<float, 256> upper_bound_{};
};

}  // namespace titleimport
