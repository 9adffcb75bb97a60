#include "bitmap/title_bitmap_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bitmap/bitmap_advice.h"
#include "bitmap/bmp_layout.h"
#include "bitmap/nibble_kernels.h"
#include "bitmap/palette_match.h"
#include "bitmap/whole_file_loader.h"
#include "report/fatal_error.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

using namespace bmp_layout;

std::string_view name_of(const WorkArea& work) {
    return {reinterpret_cast<const char*>(work.input_name.data()), work.input_name.size()};
}

// The advice joins the run's notices, so that a caller running the import muted (titlekit's
// check) still finds the lines the player would have read.
[[noreturn]] void reject(WorkArea& work, FatalErrorCode code, const std::string& advice) {
    if (!work.keep_file_when_refused) work.file_buffer.release();
    work.notices += advice;
    report_fatal_error(work, work.input_name, code);
}

// Puts the rows top row first, each number through the palette match when it renumbers. They
// are put in order where the file holds them: its pages are in memory already, and a fresh
// buffer as large as the picture would cost a page fault every 4 KiB. The caller has checked
// that the file holds every row.
void take_rows(WorkArea& work, std::uint64_t pixel_data_offset, std::uint64_t row_bytes,
               std::uint64_t height, bool bottom_up, const PaletteMatch& match) {
    work.pixel_rows = std::move(work.file_buffer);
    work.file_buffer.release();
    work.pixel_rows.drop_front(pixel_data_offset);
    work.pixel_rows.truncate(row_bytes * height);
    std::uint8_t* rows = work.pixel_rows.data();
    const bool renumber = match.renumbers();
    const auto put = [&](const std::uint8_t* from, std::uint8_t* to) {
        if (renumber) {
            renumber_nibbles(from, to, row_bytes, match.game_number);
        } else if (from != to) {
            std::memcpy(to, from, row_bytes);
        }
    };
    if (!bottom_up) {
        if (renumber) renumber_nibbles(rows, rows, row_bytes * height, match.game_number);
        return;
    }
    // Widths are multiples of 8, so stored rows carry no padding and are row_bytes apart.
    ByteString spare;
    std::uint8_t* held = spare.append_uninitialised(row_bytes);
    std::uint64_t top = 0;
    for (std::uint64_t bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(held, rows + top * row_bytes, row_bytes);
        put(rows + bottom * row_bytes, rows + top * row_bytes);
        put(held, rows + bottom * row_bytes);
    }
    if (top == height - 1 - top) put(rows + top * row_bytes, rows + top * row_bytes);
}

}  // namespace

void read_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                       std::int16_t expected_colour_count) {
    // TITLESCR.bmp is the bitmap where the file system tells case apart, as it was under DOS.
    const std::string asked(name_of(work));
    work.input_name = ByteString(name_as_the_folder_spells_it(work, asked));
    load_whole_file(work, work.input_name);
    decode_title_bitmap(work, expected_width, expected_height, expected_colour_count);
}

void decode_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                         std::int16_t expected_colour_count) {
    const PaletteMatch match =
        check_title_bitmap(work, expected_width, expected_height, expected_colour_count);
    // Rows go top row first; a positive height means the file stores the bottom row first. Nothing
    // later needs the file, so its buffer becomes the rows'.
    const ByteString& file = work.file_buffer;
    const std::uint64_t row_bytes = static_cast<std::uint64_t>(work.image_width) / 2;
    take_rows(work, read_u32le_or_zero(file, pixel_data_offset_at), row_bytes,
              static_cast<std::uint64_t>(work.image_height),
              read_i32le_or_zero(file, height_at) > 0, match);
}

PaletteMatch check_title_bitmap(WorkArea& work, std::int16_t expected_width,
                                std::int16_t expected_height, std::int16_t expected_colour_count) {
    const ByteString& file = work.file_buffer;
    const std::string_view name = name_of(work);
    const std::int64_t width = read_i32le_or_zero(file, width_at);
    const std::int64_t height_field = read_i32le_or_zero(file, height_at);
    // A negative height marks a bitmap stored top row first; the picture has the magnitude.
    const std::int64_t height = height_field < 0 ? -height_field : height_field;
    // Only the low byte of the 16-bit field, as the game's tools read it.
    const int bits_per_pixel = read_u8_or_zero(file, bits_per_pixel_at);
    // 2 to a power of 128 or more is infinity, which no expected count equals.
    const float colour_count = std::ldexp(1.0f, bits_per_pixel);
    const std::int32_t compression = read_i32le_or_zero(file, compression_at);
    work.colour_count = colour_count;

    // The game tools' own checks, in their order, so a bitmap they rejected gets the same message.
    if (expected_width > 0 && width != expected_width) {
        reject(work, FatalErrorCode::wrong_width, size_advice(name, "wide", width, expected_width));
    }
    if (expected_height > 0 && height != expected_height) {
        reject(work, FatalErrorCode::wrong_height,
               size_advice(name, "high", height, expected_height));
    }
    if (colour_count != static_cast<float>(expected_colour_count)) {
        reject(work, FatalErrorCode::wrong_colour_count, colour_count_advice(name, file));
    }
    // A header whose bytes 30..53 are all zero reads compression 0 here too.
    if (compression > 0) {
        reject(work, FatalErrorCode::compressed_bitmap, compression_advice(name, compression));
    }

    // What the picture cannot carry. Plane rows are whole bytes only when the width is a multiple
    // of 8; the ILBM header holds each side in 16 bits.
    if (width <= 0 || width % 8 != 0 || width > largest_picture_side) {
        reject(work, FatalErrorCode::wrong_width, width_advice(name, width));
    }
    if (height == 0 || height > largest_picture_side) {
        reject(work, FatalErrorCode::wrong_height, height_advice(name, height));
    }

    // The headers must end before the pixels start, or header bytes would be read as pixels.
    const std::uint32_t info_header_size = read_u32le_or_zero(file, info_header_size_at);
    const std::uint64_t pixel_data_offset = read_u32le_or_zero(file, pixel_data_offset_at);
    if (info_header_size < windows_info_header_size) {
        reject(work, FatalErrorCode::damaged_bitmap, header_size_advice(name, info_header_size));
    }
    if (pixel_data_offset < file_header_size + info_header_size) {
        reject(work, FatalErrorCode::damaged_bitmap,
               pixels_in_header_advice(name, pixel_data_offset, info_header_size));
    }

    // Both sides are bounded, so the product fits.
    const std::uint64_t row_bytes = static_cast<std::uint64_t>(width) / 2;
    const std::uint64_t pixel_data_bytes = row_bytes * static_cast<std::uint64_t>(height);
    if (pixel_data_offset > file.size() || file.size() - pixel_data_offset < pixel_data_bytes) {
        reject(work, FatalErrorCode::damaged_bitmap,
               cut_short_advice(name, file.size(), pixel_data_offset, pixel_data_bytes));
    }

    work.image_width = static_cast<std::int32_t>(width);
    work.image_height = static_cast<std::int32_t>(height);

    const std::uint8_t* pixel_data = file.data() + pixel_data_offset;
    const PaletteMatch match = match_palette(
        file.bytes(), pixel_data_offset, {pixel_data, static_cast<std::size_t>(pixel_data_bytes)});
    if (const std::string advice = palette_advice(name, match, info_header_size); !advice.empty()) {
        work.notices += advice;
    }
    return match;
}

}  // namespace titleimport
