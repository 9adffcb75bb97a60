#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "colour/ega_colours.h"

namespace titleimport {

// What a 4-bit bitmap's palette says about the colour numbers its pixels use, and what the game
// will show for them. Paint programs list the 16 EGA colours in orders of their own; the game
// shows colour number n as EGA colour n whatever the palette says.
struct PaletteMatch {
    // Bit n: some pixel has colour number n. A palette of all 16 EGA colours in their usual
    // order shows every number as painted, so its pixels are not looked at: every bit is set.
    std::uint16_t used = 0;
    std::uint16_t listed = 0;       // bit n: the palette has an entry n that counts
    std::array<Rgb, 16> colours{};  // entry n's colour, where listed
    // Every used number has a listed entry and every such entry is an EGA colour: the pixels take
    // those EGA colours' numbers.
    bool matched = false;
    // What each number becomes: the EGA number of its entry when matched, else itself.
    std::array<std::uint8_t, 16> game_number{};

    // The match changes some used number.
    bool renumbers() const;
    // Used numbers the game shows in another colour than the file's (none when matched).
    std::uint16_t shown_differently() const;
};

// Matches the palette of a 4-bit bitmap `file`: entries of 4 bytes (blue, green, red, unused)
// from 14 + the info header's size, as many as the colours-used field says when that is 1 to 16,
// else 16; an entry counts only when it lies wholly inside the file and before
// `pixel_data_offset`. `pixel_data` is every byte of the picture's pixels and nothing else
// (no row padding).
PaletteMatch match_palette(std::span<const std::uint8_t> file, std::uint64_t pixel_data_offset,
                           std::span<const std::uint8_t> pixel_data);

// Bit n set: some nibble of `pixels` is n.
std::uint16_t used_colour_numbers(std::span<const std::uint8_t> pixels);

}  // namespace titleimport
