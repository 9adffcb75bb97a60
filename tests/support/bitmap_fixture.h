#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/byte_string.h"

namespace titleimport::testing {

using Bytes = std::vector<std::uint8_t>;

// A 16-colour Windows bitmap as a fixture: every header field can be set to what a test needs,
// including values no sane writer produces.
struct BitmapFixture {
    std::int32_t width = 16;
    std::int32_t height = 2;  // negative: stored top row first
    std::uint16_t bits_per_pixel = 4;
    std::int32_t compression = 0;
    std::optional<std::int32_t> image_size;  // default: the real pixel data size
    std::uint32_t info_header_size = 40;
    int palette_entries = 16;
    // Palette entries as the file stores them (blue, green, red, 0); default: the EGA colours.
    std::optional<Bytes> palette;
    std::optional<std::uint32_t> colours_used;       // default: palette_entries
    std::size_t gap = 0;                             // bytes between the palette and the pixel data
    std::size_t trailing = 0;                        // bytes after the pixel data
    std::optional<std::uint32_t> pixel_data_offset;  // default: where the pixel data really is
    // Colour numbers 0..15, top row first, width * |height| of them. Empty: no pixel data.
    std::vector<std::uint8_t> pixels;
    std::optional<std::size_t> file_size;  // cut or zero-pad the finished file to this length
};

// The standard EGA palette, in its usual order, as BMP palette entries (blue, green, red, 0).
Bytes ega_palette(int entries);
// Palette entries of the EGA colours with the given numbers, in that order.
Bytes ega_palette_in_order(const std::vector<int>& numbers);
// One palette entry of the given colour.
Bytes palette_entry(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

Bytes make_bitmap(const BitmapFixture& fixture);

// Colour numbers for a width x height picture, from a fixed seed.
std::vector<std::uint8_t> random_pixels(std::int64_t width, std::int64_t height,
                                        std::uint32_t seed);

// Pixels packed two to a byte, left pixel high, rows top row first with no padding.
Bytes pack_pixels(const std::vector<std::uint8_t>& pixels);

// A plain fixture of the given size with random pixels.
BitmapFixture random_bitmap(std::int32_t width, std::int32_t height, std::uint32_t seed);

std::string hex(const Bytes& bytes);

// A product buffer's bytes, to compare and print with the fixtures'.
Bytes bytes_of(const ByteString& bytes);

// Appends to `out`: a tag's letters, and a value as `bytes` bytes big-endian or little-endian.
void append_tag(Bytes& out, std::string_view text);
void append_be(Bytes& out, std::uint32_t value, int bytes);
void append_le(Bytes& out, std::uint32_t value, int bytes);

// The little-endian 32-bit field at `at`.
std::uint32_t le32_at(const Bytes& bytes, std::size_t at);

}  // namespace titleimport::testing
