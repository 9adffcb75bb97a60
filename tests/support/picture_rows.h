#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/picture_words.h"
#include "picture/picture.h"

namespace titleimport::testing {

// A picture's colours (0xRRGGBB), width x height of them, top row first, whatever it holds.
inline std::vector<std::uint32_t> colours_of(const Picture& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, out.data() + static_cast<std::size_t>(y * picture.width()));
    }
    return out;
}

// An indexed picture's colour numbers, width x height of them, top row first.
inline std::vector<std::uint8_t> numbers_of(const Picture& picture) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_numbers(y, out.data() + static_cast<std::size_t>(y * picture.width()));
    }
    return out;
}

// What the picture's decoder put up with, in the report's words.
inline std::vector<std::string> warnings_of(const Picture& picture) {
    std::vector<std::string> words;
    for (const PictureWarning& warning : picture.facts.warnings) {
        words.push_back(describe_warning(warning));
    }
    return words;
}

}  // namespace titleimport::testing
