#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "util/byte_string.h"

namespace titleimport {

// Bounds every decoder checks a header against before it allocates anything.
struct PictureLimits {
    // The game's picture holds each side in 16 bits.
    std::int64_t largest_side = 65535;
    // Pictures are held whole, at up to four bytes a pixel.
    std::uint64_t largest_pixel_count = std::uint64_t{1} << 28;
};

// A decoded picture of any format: colour numbers with a palette, or true colour. Rows run top
// row first.
struct Picture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Pictures with a palette: one colour number a pixel, width x height of them, and the
    // palette's entries (a number past its end shows black).
    bool indexed = false;
    std::vector<Rgb> palette;
    ByteString numbers;
    // True-colour pictures: one 0xRRGGBB a pixel, width x height of them, transparent pixels
    // already over black.
    std::vector<std::uint32_t> colours;

    // A picture read where it lies (a bitmap's rows in its file) instead of held here: when set,
    // the rows come from these (number_rows for an indexed picture, colour_rows otherwise), and
    // `numbers` and `colours` stay empty. What they read must outlive the picture.
    std::function<void(std::int64_t y, std::uint8_t* out)> number_rows;
    std::function<void(std::int64_t y, std::uint32_t* out)> colour_rows;

    // What was read, for check: "a PNG of 3840 x 2160, 8-bit RGB with alpha, interlaced".
    std::string description;
    // What the decoder put up with, in words: "libjpeg: premature end of data segment".
    std::vector<std::string> warnings;

    // Row `y`'s colours (0xRRGGBB), width of them.
    void read_colours(std::int64_t y, std::uint32_t* out) const;
    // Row `y`'s colour numbers, width of them; indexed pictures only.
    void read_numbers(std::int64_t y, std::uint8_t* out) const;
};

}  // namespace titleimport
