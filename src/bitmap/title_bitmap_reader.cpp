#include "bitmap/title_bitmap_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "bitmap/whole_file_loader.h"
#include "report/fatal_error.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

// Byte offsets of the header fields, from the start of the file.
constexpr std::uint64_t pixel_data_offset_at = 10;
constexpr std::uint64_t width_at = 18;
constexpr std::uint64_t height_at = 22;
constexpr std::uint64_t bits_per_pixel_at = 28;  // only the low byte of the 16-bit field
constexpr std::uint64_t compression_at = 30;

// File header (14 bytes) and the smallest info header that holds the fields above (40 bytes).
constexpr std::uint64_t smallest_header = 54;

[[noreturn]] void reject(WorkArea& work, FatalErrorCode code) {
    work.file_buffer.release();
    report_fatal_error(work, work.input_name, code);
}

}  // namespace

void read_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                       std::int16_t expected_colour_count) {
    load_whole_file(work, work.input_name);
    decode_title_bitmap(work, expected_width, expected_height, expected_colour_count);
}

void decode_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                         std::int16_t expected_colour_count) {
    const ByteString& file = work.file_buffer;
    const std::int64_t width = read_i32le_or_zero(file, width_at);
    const std::int64_t height_field = read_i32le_or_zero(file, height_at);
    // A negative height marks a bitmap stored top row first; the picture has the magnitude.
    const std::int64_t height = height_field < 0 ? -height_field : height_field;
    const int bits_per_pixel = read_u8_or_zero(file, bits_per_pixel_at);
    // 2 to a power of 128 or more is infinity, which no expected count equals.
    const float colour_count = std::ldexp(1.0f, bits_per_pixel);
    work.colour_count = colour_count;

    // The game tools' own checks, in their order, so a bitmap they rejected gets the same message.
    if (expected_width > 0 && width != expected_width) reject(work, FatalErrorCode::wrong_width);
    if (expected_height > 0 && height != expected_height) {
        reject(work, FatalErrorCode::wrong_height);
    }
    if (colour_count != static_cast<float>(expected_colour_count)) {
        reject(work, FatalErrorCode::wrong_colour_count);
    }
    // A header whose bytes 30..53 are all zero reads compression 0 here too.
    if (read_i32le_or_zero(file, compression_at) > 0) {
        reject(work, FatalErrorCode::compressed_bitmap);
    }

    // What the picture cannot carry. Plane rows are whole bytes only when the width is a multiple
    // of 8; the ILBM header holds each side in 16 bits.
    if (width <= 0 || width % 8 != 0 || width > largest_picture_side) {
        reject(work, FatalErrorCode::wrong_width);
    }
    if (height == 0 || height > largest_picture_side) reject(work, FatalErrorCode::wrong_height);

    // Stored rows are padded to whole 32-bit words. Both sides are bounded, so the product fits.
    const std::uint64_t row_bytes = static_cast<std::uint64_t>(width) / 2;
    const std::uint64_t stored_row_bytes = (row_bytes + 3) / 4 * 4;
    const std::uint64_t pixel_data_bytes = stored_row_bytes * static_cast<std::uint64_t>(height);
    const std::uint64_t pixel_data_offset = read_u32le_or_zero(file, pixel_data_offset_at);
    if (pixel_data_offset < smallest_header || pixel_data_offset > file.size() ||
        file.size() - pixel_data_offset < pixel_data_bytes) {
        reject(work, FatalErrorCode::damaged_bitmap);
    }

    work.image_width = static_cast<std::int32_t>(width);
    work.image_height = static_cast<std::int32_t>(height);

    // Rows go top row first; a positive height means the file stores the bottom row first.
    const bool bottom_up = height_field > 0;
    work.pixel_rows.release();
    std::uint8_t* rows = work.pixel_rows.append_uninitialised(row_bytes * height);
    const std::uint8_t* pixel_data = file.data() + pixel_data_offset;
    for (std::uint64_t row = 0; row < static_cast<std::uint64_t>(height); ++row) {
        std::uint64_t stored_row = bottom_up ? height - 1 - row : row;
        std::memcpy(rows + row * row_bytes, pixel_data + stored_row * stored_row_bytes, row_bytes);
    }
    // Nothing later needs the file, and it is as large as the picture.
    work.file_buffer.release();
}

}  // namespace titleimport
