/*
 * Decides whether the colour numbers in a bitmap's pixels can be replaced by the EGA numbers of
 * their palette colours. The palette is read first, and the pixels are scanned only when it is not
 * the full EGA list in order. The replacement is all or nothing: one used number without an EGA
 * colour leaves every number as it was. The result's two methods then tell whether pixels must be
 * rewritten, or which numbers will show in another colour.
 */
#include "bitmap/palette_match.h"

#include <algorithm>

#include "bitmap/bmp_layout.h"
#include "bitmap/nibble_kernels.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

using namespace bmp_layout;

constexpr std::uint16_t all_numbers = 0xFFFF;

bool has(std::uint16_t set, int number) {
    return (set >> number & 1) != 0;
}

}  // namespace

// Unused numbers and failed matches keep their own number, so neither makes this true.
bool PaletteMatch::renumbers() const {
    for (int number = 0; number < 16; ++number) {
        if (has(used, number) && game_number[static_cast<std::size_t>(number)] != number) {
            return true;
        }
    }
    return false;
}

std::uint16_t PaletteMatch::shown_differently() const {
    if (matched) return 0;
    std::uint16_t differing = 0;
    for (int number = 0; number < 16; ++number) {
        if (!has(used, number)) continue;
        // An unlisted number has no colour to compare, so it counts as differing. If used entry 3
        // holds EGA colour 5, bit 3 is set.
        if (!has(listed, number) ||
            ega_colour_of(colours[static_cast<std::size_t>(number)]) != number) {
            differing |= static_cast<std::uint16_t>(1u << number);
        }
    }
    return differing;
}

std::uint16_t used_colour_numbers(std::span<const std::uint8_t> pixels) {
    return used_nibbles(pixels.data(), pixels.size());
}

PaletteMatch match_palette(std::span<const std::uint8_t> file, std::uint64_t pixel_data_offset,
                           std::span<const std::uint8_t> pixel_data) {
    PaletteMatch match;
    // Every number starts as itself, so each early return below hands back a table that changes
    // nothing.
    for (std::size_t number = 0; number < 16; ++number) {
        match.game_number[number] = static_cast<std::uint8_t>(number);
    }

    const std::uint64_t start =
        file_header_size + std::uint64_t{read_u32le_or_zero(file, info_header_size_at)};
    const std::uint32_t colours_used = read_u32le_or_zero(file, colours_used_at);
    const int entries =
        colours_used >= 1 && colours_used <= 16 ? static_cast<int>(colours_used) : 16;
    const std::uint64_t end = std::min<std::uint64_t>(file.size(), pixel_data_offset);
    // A shorter palette cannot take the shortcut, as pixels may use numbers it does not list.
    bool every_entry_in_order = entries == 16;
    for (int number = 0; number < entries; ++number) {
        const std::uint64_t at = start + palette_entry_size * static_cast<std::uint64_t>(number);
        // The first test keeps the unsigned subtraction from wrapping. With a 40-byte info header
        // the entries start at 54, so entry 15 lies at 114 and needs `end` to be at least 118.
        if (at > end || end - at < palette_entry_size) {
            every_entry_in_order = false;
            break;
        }
        const Rgb colour{file[at + 2], file[at + 1], file[at]};
        match.colours[static_cast<std::size_t>(number)] = colour;
        match.listed |= static_cast<std::uint16_t>(1u << number);
        if (ega_colour_of(colour) != number) every_entry_in_order = false;
    }

    // The usual palette shows every number as painted, whatever the pixels: no need to look.
    if (every_entry_in_order) {
        match.used = all_numbers;
        match.matched = true;
        return match;
    }

    match.used = used_colour_numbers(pixel_data);
    // Changes gather in a copy, so a failure midway leaves no half-changed table in the result.
    // Two entries with the same EGA colour both map to its number.
    std::array<std::uint8_t, 16> numbers = match.game_number;
    for (int number = 0; number < 16; ++number) {
        if (!has(match.used, number)) continue;
        if (!has(match.listed, number)) return match;
        const int ega = ega_colour_of(match.colours[static_cast<std::size_t>(number)]);
        if (ega < 0) return match;
        numbers[static_cast<std::size_t>(number)] = static_cast<std::uint8_t>(ega);
    }
    match.matched = true;
    match.game_number = numbers;
    return match;
}

}  // namespace titleimport
