#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/kernel_path.h"

namespace titleimport {

// How a picture's pixels fared under the colour rule.
struct ColourMatchCounts {
    std::uint64_t exact_pixels = 0;         // within the tolerance of an EGA colour: kept
    std::uint64_t approximated_pixels = 0;  // given the nearest EGA colour instead
    int largest_squared_distance = 0;       // how far the farthest approximated pixel moved
};

// The colour rule of ega_colours.h for the millions of pixels of a true-colour picture,
// without searching the 16 colours for each. The squared distance to an EGA colour is its
// red-green distance plus its blue distance, and the EGA colours have only four blue levels:
// so for each red-green pair the nearest colour at each blue level is worked out once, and a
// pixel then takes the best of four sums, with no branch: a loop the compiler turns into vector
// gathers. Ties go to the lower number, as in nearest_ega_colour, which the tests hold it to for
// every one of the 2^24 colours.
class EgaColourCache {
  public:
    EgaColourCache();

    // Gives each of `count` colours (0xRRGGBB; higher bits are ignored) its EGA colour number
    // and adds how they fared to `counts`.
    void match(const std::uint32_t* colours, std::size_t count, std::uint8_t* numbers,
               ColourMatchCounts& counts) const;
    // The same on a given code path; every path gives the same numbers and counts.
    void match_with(KernelPath path, const std::uint32_t* colours, std::size_t count,
                    std::uint8_t* numbers, ColourMatchCounts& counts) const;

    static constexpr std::size_t blue_level_count = 4;
    using Candidates = std::array<std::uint32_t, blue_level_count>;

  private:
    // Per red-green pair: for each blue level, the squared red-green distance of the nearest
    // colour at that level, shifted up 4 bits, with its number in the low 4 bits.
    std::vector<Candidates> by_red_green_;
};

}  // namespace titleimport
