#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/ega_colour_cache.h"
#include "picture/picture.h"

namespace titleimport {

// Gives every pixel of a decoded picture its EGA colour number by the colour rule, row by row,
// and counts how the colours fared. With `keep_numbers`, an indexed picture's numbers stay.
class ColourFixer {
  public:
    ColourFixer(const Picture& picture, bool keep_numbers);

    // The numbers of picture row `y` (0 is the top), width() of them.
    void fix_row(std::int64_t y, std::uint8_t* numbers);

    // How the pixels fixed so far fared under the colour rule.
    ColourMatchCounts counts() const;
    // How many pixels fixed so far had each colour number (indexed pictures).
    const std::array<std::uint64_t, 256>& uses() const { return uses_; }

  private:
    const Picture& picture_;
    std::array<std::uint8_t, 256> game_numbers_{};
    std::array<std::uint64_t, 256> uses_{};
    std::optional<EgaColourCache> cache_;  // true colour only
    ColourMatchCounts true_colour_counts_;
    std::vector<std::uint32_t> colours_;
};

}  // namespace titleimport
