/*
 * Hands out a decoded picture one row at a time, from the picture's own vectors or from its row
 * callbacks, so a caller need not know where the pixels lie.
 */
#include "picture/picture.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace titleimport {

void Picture::read_colours(std::int64_t y, std::uint32_t* out) const {
    // Callers keep `y` from 0 to height - 1 and give `out` room for width entries.
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (!indexed) {
        if (colour_rows) {
            colour_rows(y, out);
        } else {
            std::copy_n(colours.data() + start, static_cast<std::size_t>(width), out);
        }
        return;
    }
    // 256 zeroed slots cover every 8-bit number, so the pixel loop needs no bounds check even when
    // the palette has, say, 4 entries.
    std::uint32_t lookup[256] = {};
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 256); ++i) {
        lookup[i] = std::uint32_t{palette[i].red} << 16 | std::uint32_t{palette[i].green} << 8 |
                    palette[i].blue;
    }
    const std::uint8_t* row = numbers.data() + start;
    std::vector<std::uint8_t> read;
    if (number_rows) {
        read.resize(static_cast<std::size_t>(width));
        number_rows(y, read.data());
        row = read.data();
    }
    for (std::int64_t x = 0; x < width; ++x) out[x] = lookup[row[x]];
}

void Picture::read_numbers(std::int64_t y, std::uint8_t* out) const {
    if (number_rows) {
        number_rows(y, out);
        return;
    }
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::copy_n(numbers.data() + start, static_cast<std::size_t>(width), out);
}

}  // namespace titleimport
