#include "bitmap/ega_colour_cache.h"

#include <algorithm>
#include <cstdlib>

#include "bitmap/ega_colours.h"

namespace titleimport {

namespace {

// The distinct blue values of the EGA colours, lowest first.
constexpr auto blue_levels = [] {
    std::array<int, EgaColourCache::blue_level_count> levels{};
    std::size_t count = 0;
    for (int value = 0; value < 256; ++value) {
        for (const Rgb& colour : ega_colours) {
            if (colour.blue != value) continue;
            if (count < levels.size()) levels[count] = value;
            ++count;
            break;
        }
    }
    if (count != levels.size()) throw "the EGA colours must have exactly four blue levels";
    return levels;
}();

constexpr std::size_t level_of(int blue) {
    std::size_t level = 0;
    while (blue_levels[level] != blue) ++level;
    return level;
}

constexpr std::uint32_t not_yet_known = 0xFFFFFFFF;

// Per channel value: the EGA colours whose value on that channel is within the tolerance, as a
// mask of colour numbers. A colour is an EGA colour exactly when the three masks share a bit.
struct NearMasks {
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
};

constexpr NearMasks near_masks = [] {
    NearMasks masks;
    auto near = [](int a, int b) { return (a > b ? a - b : b - a) <= ega_tolerance; };
    for (int value = 0; value < 256; ++value) {
        for (std::size_t k = 0; k < ega_colours.size(); ++k) {
            const std::uint16_t bit = static_cast<std::uint16_t>(1u << k);
            if (near(value, ega_colours[k].red)) masks.red[value] |= bit;
            if (near(value, ega_colours[k].green)) masks.green[value] |= bit;
            if (near(value, ega_colours[k].blue)) masks.blue[value] |= bit;
        }
    }
    return masks;
}();

// Per blue value, its squared distance to each blue level, shifted to sit above the number.
constexpr auto blue_terms = [] {
    std::array<std::array<std::uint32_t, EgaColourCache::blue_level_count>, 256> terms{};
    for (int blue = 0; blue < 256; ++blue) {
        for (std::size_t level = 0; level < blue_levels.size(); ++level) {
            const int distance = blue - blue_levels[level];
            terms[blue][level] = static_cast<std::uint32_t>(distance * distance) << 4;
        }
    }
    return terms;
}();

}  // namespace

EgaColourCache::EgaColourCache() : by_red_green_(65536, Candidates{not_yet_known}) {}

const EgaColourCache::Candidates& EgaColourCache::candidates(unsigned red, unsigned green) {
    Candidates& entry = by_red_green_[red << 8 | green];
    if (entry[0] != not_yet_known) return entry;
    Candidates best;
    best.fill(not_yet_known);
    for (std::size_t k = 0; k < ega_colours.size(); ++k) {
        const Rgb ega = ega_colours[k];
        const int dr = static_cast<int>(red) - ega.red;
        const int dg = static_cast<int>(green) - ega.green;
        // Distance above the number: the smaller value is the nearer colour, then the lower
        // number.
        const std::uint32_t value =
            static_cast<std::uint32_t>(dr * dr + dg * dg) << 4 | static_cast<std::uint32_t>(k);
        std::uint32_t& slot = best[level_of(ega.blue)];
        slot = std::min(slot, value);
    }
    entry = best;
    return entry;
}

void EgaColourCache::match(const std::uint32_t* colours, std::size_t count, std::uint8_t* numbers,
                           ColourMatchCounts& counts) {
    std::uint64_t exact = 0;
    std::uint32_t largest = 0;
    // Neighbouring pixels often share a colour.
    std::uint32_t last_colour = not_yet_known;
    std::uint8_t last_number = 0;
    bool last_exact = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = colours[i] & 0xFFFFFF;
        if (colour != last_colour) {
            const unsigned red = colour >> 16, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
            const Candidates& entry = candidates(red, green);
            const auto& terms = blue_terms[blue];
            const std::uint32_t best = std::min(std::min(entry[0] + terms[0], entry[1] + terms[1]),
                                                std::min(entry[2] + terms[2], entry[3] + terms[3]));
            last_colour = colour;
            last_number = static_cast<std::uint8_t>(best & 15);
            last_exact =
                (near_masks.red[red] & near_masks.green[green] & near_masks.blue[blue]) != 0;
            if (!last_exact) largest = std::max(largest, best >> 4);
        }
        numbers[i] = last_number;
        exact += last_exact;
    }
    counts.exact_pixels += exact;
    counts.approximated_pixels += count - exact;
    counts.largest_squared_distance =
        std::max(counts.largest_squared_distance, static_cast<int>(largest));
}

}  // namespace titleimport
