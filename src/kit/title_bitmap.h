#pragma once

#include <cstdint>

#include "util/byte_string.h"

namespace titleimport {

// A picture of colour numbers 0..15 as the 4-bit bitmap titleimport takes. Its width is padded
// on the right with colour 0 to a multiple of 8, as the game's planes need whole bytes. Its
// sides are at most 65535 once padded (the screen's pictures are checked for it).
class TitleBitmap {
  public:
    TitleBitmap(std::int64_t width, std::int64_t height);

    std::int64_t width() const { return width_; }
    std::int64_t padded_width() const { return padded_width_; }
    std::int64_t height() const { return height_; }
    // Sets picture row `y` (0 is the top row) from width() colour numbers.
    void set_row(std::int64_t y, const std::uint8_t* numbers);
    // The same from padded_width() / 2 bytes of numbers two to a byte, the left in the high nibble.
    void set_packed_row(std::int64_t y, const std::uint8_t* packed);

    const ByteString& header() const { return header_; }
    const ByteString& pixels() const { return pixels_; }
    std::uint64_t file_size() const { return header_.size() + pixels_.size(); }

  private:
    std::int64_t width_, padded_width_, height_;
    std::uint64_t row_bytes_;
    ByteString header_;
    ByteString pixels_;
};

}  // namespace titleimport
