#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// zlib's level for every PNG written here: within a few per cent of level 1's time on a
// preview's rows, and smaller (the README's table, under "Seeing it as the game shows it").
inline constexpr int png_compression_level = 2;

// A picture as PNG bytes, through libpng: an indexed picture as a palette PNG of the fewest
// bits that hold its numbers (numbers past the palette's end get black entries, as they show),
// any other as 8-bit RGB. The same picture gives the same bytes on every system built with the
// same libpng and zlib: fixed compression settings and filters, no time or text chunk. `level`
// is for the benchmark that chose png_compression_level.
Read<ByteString> write_png(const Picture& picture, int level = png_compression_level);

// A palette PNG `width` pixels wide from rows packed already at `depth` bits a pixel (1, 2, 4
// or 8), leftmost pixel in the highest bits as PNG packs them: `rows[y]` is row y, and rows may
// share their bytes. A row the same as the one above it is written as a copy of it (PNG's up
// filter, all zeros), the others unfiltered: a screen's pixel blocks repeat each row several
// times, and zeros cost zlib next to nothing.
Read<ByteString> write_palette_png(std::int64_t width, int depth, std::span<const Rgb> palette,
                                   std::span<const std::uint8_t* const> rows,
                                   int level = png_compression_level);

// Packs `count` colour numbers below 2^depth, `depth` bits each (1, 2, 4 or 8), into
// (count * depth + 7) / 8 bytes at `out`, leftmost in the highest bits; the last byte's unused
// bits are 0.
void pack_numbers(const std::uint8_t* numbers, std::size_t count, int depth, std::uint8_t* out);

}  // namespace titleimport
