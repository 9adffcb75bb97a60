#pragma once

#include <cstdint>
#include <vector>

#include "colour/eye_model.h"
#include "util/kernel_path.h"

namespace titleimport {

// The most pixels the search takes (1024 x 1024): it holds about 100 bytes a pixel. A larger
// picture (only --keep-size makes one) is handed to error diffusion, and the report says so.
inline constexpr std::uint64_t search_pixel_limit = std::uint64_t{1} << 20;

struct SearchSettings {
    // As for diffusion: 0 is the `none` rule; 100 counts only what the eye model sees; between,
    // each pixel's own difference counts too, which keeps pixels nearer their own colours (less
    // noise, less of the colour made up by mixing).
    int strength = 80;
    EyeModelSettings eye;
    // Sweeps over the picture at most; the search stops sooner when a sweep changes nothing.
    int sweeps = 6;
    // The kernels' code path; every path gives the same numbers.
    KernelPath path = best_kernel_path();
};

// The eye model the search minimises at its strength: below full strength each pixel's own
// lightness difference counts more (less noise, at some cost in the mean).
EyeModelSettings search_eye_model(const SearchSettings& settings);

// The 16-colour picture searched for directly against the eye model (direct binary search, after
// Lieberman and Allebach): error diffusion first, then sweeps in which each pixel in turn tries
// the 16 colours and a swap with each of its 8 neighbours, keeping whichever lowers the model's
// error most. Pixels that are EGA colours (within the tolerance) keep them and are not touched;
// flat areas that are not (a colour equal to its 8 neighbours, and what touches such a core in
// its colour) get the pattern mode's two-colour mix, a calm regular pattern, and are not touched
// either; the search arranges everything else around them. Visits and sums go in a fixed order,
// in floats without fused multiply-adds: the same numbers on every system and code path.
// `colours`: width x height of 0xRRGGBB, rows top first; at most search_pixel_limit pixels.
// Returns how many pixels were EGA colours and kept them.
std::uint64_t search_dither(const std::uint32_t* colours, std::int64_t width, std::int64_t height,
                            const SearchSettings& settings, std::uint8_t* numbers);

// The picture in linear light as the eye model takes it, 3 floats a pixel: a pixel within the
// tolerance of an EGA colour is taken as that colour, so that only what the dither changes
// counts as a difference.
std::vector<float> linear_picture(const std::uint32_t* colours, std::size_t count);

}  // namespace titleimport
