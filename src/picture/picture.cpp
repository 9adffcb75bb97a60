#include "picture/picture.h"

#include <algorithm>
#include <cstddef>

namespace titleimport {

void Picture::read_colours(std::int64_t y, std::uint32_t* out) const {
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    if (!indexed) {
        std::copy_n(colours.data() + start, static_cast<std::size_t>(width), out);
        return;
    }
    std::uint32_t lookup[256] = {};
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 256); ++i) {
        lookup[i] = std::uint32_t{palette[i].red} << 16 | std::uint32_t{palette[i].green} << 8 |
                    palette[i].blue;
    }
    const std::uint8_t* row = numbers.data() + start;
    for (std::int64_t x = 0; x < width; ++x) out[x] = lookup[row[x]];
}

void Picture::read_numbers(std::int64_t y, std::uint8_t* out) const {
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::copy_n(numbers.data() + start, static_cast<std::size_t>(width), out);
}

}  // namespace titleimport
