/*
 * Holds a 4-bit bitmap in memory: the constructor makes the header and sizes the pixel buffer, and
 * the row setters then fill that buffer by offset, in any order.
 */
#include "kit/title_bitmap.h"

#include <cstring>

#include "picture/title_bitmap_writer.h"

namespace titleimport {

namespace {

// Rounds up to a multiple of 8: 321 becomes 328, while 320 stays 320.
std::int64_t padded(std::int64_t width) {
    return (width + 7) / 8 * 8;
}

}  // namespace

TitleBitmap::TitleBitmap(std::int64_t width, std::int64_t height)
    : width_(width),
      padded_width_(padded(width)),
      height_(height),
      row_bytes_(title_bitmap_row_bytes(padded_width_)),
      header_(title_bitmap_header(padded_width_, height)) {
    pixels_.append_to_fill(row_bytes_ * static_cast<std::uint64_t>(height));
}

void TitleBitmap::set_row(std::int64_t y, const std::uint8_t* numbers) {
    // Bottom row first.
    const std::uint64_t stored = static_cast<std::uint64_t>(height_ - 1 - y);
    pack_title_bitmap_row(numbers, static_cast<std::size_t>(width_),
                          pixels_.data() + stored * row_bytes_, row_bytes_);
}

void TitleBitmap::set_packed_row(std::int64_t y, const std::uint8_t* packed) {
    // Of 200 rows, row 0 goes to stored row 199.
    const std::uint64_t stored = static_cast<std::uint64_t>(height_ - 1 - y);
    const std::uint64_t bytes = static_cast<std::uint64_t>(padded_width_) / 2;
    std::uint8_t* row = pixels_.data() + stored * row_bytes_;
    std::memcpy(row, packed, bytes);
    // Zeroes what follows the packed numbers; the subtraction is unsigned, so row_bytes_ must not
    // be below `bytes`.
    std::memset(row + bytes, 0, row_bytes_ - bytes);
}

}  // namespace titleimport
