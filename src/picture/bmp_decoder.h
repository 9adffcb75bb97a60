#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/picture_side.h"
#include "colour/ega_colours.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Any Windows or OS/2 bitmap a paint program writes, to colours. Unlike the title bitmap
// reader, which takes only what the game's tools took, this one reads every common layout.

enum class BmpCompression { none, rle8, rle4, bit_fields };

// What a bitmap's headers say about its pixels, once checked.
struct BmpFormat {
    std::uint32_t info_header_size = 0;  // 12 (OS/2), 40, 52, 56, 108 or 124
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows in the picture, whichever way they are stored
    bool top_down = false;    // the file stores the top row first
    int bits_per_pixel = 0;
    BmpCompression compression = BmpCompression::none;
    std::uint64_t pixel_data_offset = 0;
    // Pictures of 1, 4 and 8 bits: the palette entries the file holds, at most 2 ^ bits.
    std::vector<Rgb> palette;
    // Pictures of 16 and 32 bits: the bits of a pixel that hold red, green and blue.
    std::array<std::uint32_t, 3> masks{};

    bool indexed() const { return bits_per_pixel <= 8; }
};

// The format in a few words: "24 bits per pixel, uncompressed, 40-byte header".
std::string describe_bmp_format(const BmpFormat& format);

struct BmpLimits {
    // The game's picture holds each side in 16 bits.
    std::int64_t largest_side = largest_picture_side;
    // Run-length data can describe a picture far larger than the file, so the picture itself is
    // bounded: it is held at one byte a pixel.
    std::uint64_t largest_pixel_count = std::uint64_t{1} << 28;
};

// A decoded bitmap. Uncompressed pixels are read from the file's rows as they are asked for;
// run-length pixels are decoded once, into one colour number a pixel.
class BmpPicture {
  public:
    const BmpFormat& format() const { return format_; }
    std::int64_t width() const { return format_.width; }
    std::int64_t height() const { return format_.height; }

    // The colour numbers of picture row `y` (0 is the top row), width() of them. Only for
    // indexed pictures. A number may be past the end of the palette.
    void read_numbers(std::int64_t y, std::uint8_t* numbers) const;
    // The colours of picture row `y` as 0xRRGGBB, width() of them. A number past the end of
    // the palette is black. Alpha is ignored.
    void read_colours(std::int64_t y, std::uint32_t* colours) const;

  private:
    friend struct BmpDecoding;
    friend Read<BmpPicture> decode_bmp(ByteString file, const BmpLimits& limits);

    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        std::vector<std::uint8_t> scaled;  // 8-bit value of each field value, up to 16 bits
        std::uint8_t scale(std::uint32_t pixel) const;
    };

    const std::uint8_t* stored_row(std::int64_t y) const;

    BmpFormat format_;
    ByteString file_;
    std::uint64_t stored_row_bytes_ = 0;
    ByteString rle_numbers_;                   // run-length pictures, top row first
    std::array<std::uint32_t, 256> lookup_{};  // indexed: the colour of every number
    std::array<Channel, 3> channels_;
};

// Checks every header field and size before using it and decodes the file, in steps: the
// headers, the palette or the masks, the pixel data's size, the pixels. The file is kept by the
// picture. Data after the pixels is ignored. A refusal names what the file is: "a PNG image,
// not a BMP bitmap".
Read<BmpPicture> decode_bmp(ByteString file, const BmpLimits& limits = {});

}  // namespace titleimport
