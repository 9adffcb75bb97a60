#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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
// pixel then takes the best of four sums, with no branch. Ties go to the lower number, as in
// nearest_ega_colour, which the tests hold it to for every one of the 2^24 colours.
class EgaColourCache {
  public:
    // From this many pixels on, every red-green pair is worked out at once (about a
    // millisecond); a smaller picture works out only the red values it has.
    static constexpr std::uint64_t large_picture = std::uint64_t{1} << 20;

    // `pixel_count`: about how many pixels will be matched.
    explicit EgaColourCache(std::uint64_t pixel_count = large_picture);

    // Gives each of `count` colours (0xRRGGBB; higher bits are ignored) its EGA colour number
    // and adds how they fared to `counts`.
    void match(const std::uint32_t* colours, std::size_t count, std::uint8_t* numbers,
               ColourMatchCounts& counts);
    // The same on a given code path; every path gives the same numbers and counts.
    void match_with(KernelPath path, const std::uint32_t* colours, std::size_t count,
                    std::uint8_t* numbers, ColourMatchCounts& counts);

    static constexpr std::size_t blue_level_count = 4;
    using Candidates = std::array<std::uint32_t, blue_level_count>;

  private:
    // Works out the 256 pairs of one red value.
    void fill_red(unsigned red);

    // Per red-green pair: for each blue level, the squared red-green distance of the nearest
    // colour at that level, shifted up 4 bits, with its number in the low 4 bits. Allocated
    // untouched, so a red value's 4 KiB cost nothing until it is worked out.
    std::unique_ptr<Candidates[]> by_red_green_;
    std::array<bool, 256> red_done_{};
    bool all_done_ = false;
};

}  // namespace titleimport
