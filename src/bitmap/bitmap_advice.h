#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bitmap/palette_match.h"
#include "util/byte_string.h"

namespace titleimport {

// Plain-word lines for the error stream: what was found in a bitmap and what to do about it.
// Each line starts with the file's name and ends with a line feed.

// Why a bitmap is not 16 colours: not a bitmap at all, an OS/2 bitmap, or its bits per pixel.
std::string colour_count_advice(std::string_view name, const ByteString& file);
std::string compression_advice(std::string_view name, std::int32_t compression);
// A width that is not a multiple of 8 (naming the nearest ones), or a side out of range.
std::string width_advice(std::string_view name, std::int64_t width);
std::string height_advice(std::string_view name, std::int64_t height);
// An expected size the bitmap does not have.
std::string size_advice(std::string_view name, std::string_view side, std::int64_t found,
                        std::int64_t expected);
// An info header too small for a Windows bitmap (an OS/2 one among them).
std::string header_size_advice(std::string_view name, std::uint32_t header_size);
std::string pixels_in_header_advice(std::string_view name, std::uint64_t pixel_data_offset,
                                    std::uint32_t header_size);
std::string cut_short_advice(std::string_view name, std::uint64_t file_size,
                             std::uint64_t pixel_data_offset, std::uint64_t pixel_data_bytes);

// The palette's effect on the picture: one notice when the numbers were matched to the game's,
// a few warnings when colours will show differently, nothing when the picture shows as painted.
// After an info header of a size no Windows bitmap has, the palette may be any bytes: fix keeps
// the numbers of such a file, as the import does, and the advice says so.
std::string palette_advice(std::string_view name, const PaletteMatch& match,
                           std::uint32_t info_header_size);

}  // namespace titleimport
