/*
 * Builds the part of a 16-colour bitmap in front of the pixels and packs its rows, leaving the
 * writing to the caller. title_bitmap_header takes its size fields from title_bitmap_row_bytes, so
 * rows packed by pack_title_bitmap_row must use that same length to match the header.
 */
#include "picture/title_bitmap_writer.h"

#include <cstring>

#include "bitmap/bmp_layout.h"
#include "colour/ega_colours.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

constexpr std::int64_t pixels_per_metre = 2835;  // 72 dpi, what paint programs write

}  // namespace

std::uint64_t title_bitmap_row_bytes(std::int64_t width) {
    // Rounds up to whole 32-bit words: width 9 is 36 bits, (36 + 31) / 32 = 2 words, so 8 bytes.
    return (static_cast<std::uint64_t>(width) * 4 + 31) / 32 * 4;
}

ByteString title_bitmap_header(std::int64_t width, std::int64_t height) {
    const std::int64_t pixel_bytes =
        static_cast<std::int64_t>(title_bitmap_row_bytes(width)) * height;
    ByteString header("BM");
    // The appends below must add up to 118: file header 14, info header 40, palette 16 * 4 = 64.
    header.append(encode_le32(static_cast<std::int64_t>(title_bitmap_header_length) + pixel_bytes));
    header.append(encode_le32(0));  // reserved
    header.append(encode_le32(static_cast<std::int64_t>(title_bitmap_header_length)));
    header.append(encode_le32(bmp_layout::windows_info_header_size));
    header.append(encode_le32(width));
    header.append(encode_le32(height));  // positive: bottom row first
    header.append(encode_le16(1));       // planes
    header.append(encode_le16(4));       // bits per pixel
    header.append(encode_le32(0));       // uncompressed
    header.append(encode_le32(pixel_bytes));
    header.append(encode_le32(pixels_per_metre));
    header.append(encode_le32(pixels_per_metre));
    header.append(encode_le32(16));  // palette entries
    header.append(encode_le32(0));   // all of them matter
    for (const Rgb& colour : ega_colours) {
        const std::uint8_t entry[4] = {colour.blue, colour.green, colour.red, 0};
        header.append(std::span(entry));
    }
    return header;
}

void pack_title_bitmap_row(const std::uint8_t* numbers, std::size_t count, std::uint8_t* row,
                           std::size_t row_bytes) {
    const std::size_t pairs = count / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        // Numbers 1, 2, 15 with row_bytes 4 give hex 12 F0 00 00; the mask keeps a larger number
        // out of its neighbour's nibble.
        row[i] = static_cast<std::uint8_t>((numbers[2 * i] & 15) << 4 | (numbers[2 * i + 1] & 15));
    }
    std::size_t filled = pairs;
    if (count % 2 == 1) row[filled++] = static_cast<std::uint8_t>((numbers[count - 1] & 15) << 4);
    // row_bytes must be at least (count + 1) / 2, or this unsigned length wraps.
    std::memset(row + filled, 0, row_bytes - filled);
}

}  // namespace titleimport
