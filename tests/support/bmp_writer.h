#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// Any bitmap layout, written field by field for the decoder's tests: the writer knows nothing of
// the product's code.
struct BmpPlan {
    enum class Compression { rgb, rle8, rle4, bit_fields };

    std::uint32_t info_header_size = 40;  // 12 writes the OS/2 1.x header
    int bits = 24;
    Compression compression = Compression::rgb;
    // 16 and 32 bits: where red, green and blue go. A 40-byte header with bit fields is followed
    // by them; the larger headers hold them (they are written there for every compression).
    std::array<std::uint32_t, 3> masks{0x00FF0000, 0x0000FF00, 0x000000FF};
    std::int32_t width = 5;
    std::int32_t height = 3;  // rows; the layout's direction comes from `top_down`
    bool top_down = false;
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
    std::uint32_t colours_used = 0;                    // the header field; 0 = all
    std::uint16_t planes = 1;
    // Indexed: colour numbers. 16 and 32 bits: field values ready to be packed, as
    // {red, green, blue} per pixel. 24 bits: red, green, blue. Top row first.
    std::vector<std::array<std::uint32_t, 3>> pixels;
    std::optional<Bytes> rle_data;  // RLE: this stream instead of one encoded from `pixels`
    std::size_t gap = 0;            // bytes between the palette and the pixel data
    std::size_t trailing = 0;       // bytes after the pixel data
    std::optional<std::uint32_t> pixel_data_offset;  // default: where the pixel data really is
};

Bytes make_bmp(const BmpPlan& plan);

// A plain RLE8 or RLE4 stream of `numbers` (top row first): runs of one number where they
// repeat, absolute runs elsewhere, an end of line after every row and the end code.
Bytes rle_encode(const std::vector<std::uint8_t>& numbers, std::int32_t width, std::int32_t height,
                 bool four_bits, bool top_down);

}  // namespace titleimport::testing
