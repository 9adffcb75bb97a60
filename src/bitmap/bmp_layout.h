#pragma once

#include <cstdint>

namespace titleimport {

// Where a Windows bitmap keeps its header fields, as byte offsets from the start of the file;
// shared by every reader of bitmaps. Multi-byte fields are little-endian.
namespace bmp_layout {

inline constexpr std::uint64_t file_header_size = 14;  // "BM", file size, reserved, pixel offset
inline constexpr std::uint64_t pixel_data_offset_at = 10;
inline constexpr std::uint64_t info_header_size_at = 14;
inline constexpr std::uint64_t width_at = 18;
inline constexpr std::uint64_t height_at = 22;
inline constexpr std::uint64_t planes_at = 26;
inline constexpr std::uint64_t bits_per_pixel_at = 28;
inline constexpr std::uint64_t compression_at = 30;
inline constexpr std::uint64_t colours_used_at = 46;

// The OS/2 header; the smallest Windows one, which holds every field above.
inline constexpr std::uint32_t os2_info_header_size = 12;
inline constexpr std::uint32_t windows_info_header_size = 40;
// A palette entry: blue, green, red, unused.
inline constexpr std::uint64_t palette_entry_size = 4;

// The info header sizes of Windows bitmaps (versions 3, 4 and 5, and the two with bit fields
// between them): after any other, what the import reads as the palette may be any bytes.
constexpr bool is_windows_info_header(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace bmp_layout

}  // namespace titleimport
