#pragma once

#include <cstddef>
#include <cstdint>

#include "util/byte_string.h"

namespace titleimport {

// The classic bitmap titleimport reads, as titlekit writes it: 4 bits per pixel, a 40-byte
// info header, the 16 EGA colours in order, the pixel data at offset 118, bottom row first,
// rows padded to 4 bytes.
inline constexpr std::size_t title_bitmap_header_length = 118;

// The bytes of one stored row of a picture `width` pixels wide.
std::uint64_t title_bitmap_row_bytes(std::int64_t width);

// The 118 bytes in front of the pixel data. Sides up to 65535 keep every field in range.
ByteString title_bitmap_header(std::int64_t width, std::int64_t height);

// Packs `count` colour numbers (0..15) two to a byte, the left pixel in the high nibble, and
// zero-fills the rest of the `row_bytes` stored row.
void pack_title_bitmap_row(const std::uint8_t* numbers, std::size_t count, std::uint8_t* row,
                           std::size_t row_bytes);

}  // namespace titleimport
