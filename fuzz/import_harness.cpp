/*
 * Runs the import's stages on bytes in memory and judges the result against the input file itself.
 * check_import fills a WorkArea, drives the stages in order and then goes one of two ways: a
 * RunEnded must be a proper rejection, while a normal end hands the work area to check_accepted.
 * That one proves the length fields first and then compares each pixel, using stored_pixel and
 * game_numbers, which read the input directly instead of asking the reader under test. An empty
 * string means that everything held.
 */
#include "import_harness.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "bitmap/title_bitmap_reader.h"
#include "driver/import_driver.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "report/fatal_error.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

// Only the top byte needs the cast: a byte promotes to int, and 0x80 or more shifted by 24 would
// not fit there. The caller must have four bytes to read.
std::uint32_t u32le(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

std::uint32_t u32be(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::uint16_t u16be(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The colour of pixel (x, y) as the bitmap stores it, read straight from the file: rows padded
// to 4 bytes from the pixel-data offset, bottom row first unless the height is negative.
unsigned stored_pixel(const std::uint8_t* file, std::uint64_t x, std::uint64_t y,
                      std::uint64_t height) {
    // The sign is taken from the file because `height` arrives as a plain row count, which no
    // longer tells which way up the rows are.
    const std::int32_t height_field = static_cast<std::int32_t>(u32le(file + 22));
    const std::uint64_t width = u32le(file + 18);
    // Four bits a pixel, rounded up to whole 4-byte groups: a width of 10 gives 71 / 32 = 2
    // groups, so 8 bytes, of which 5 hold pixels.
    const std::uint64_t stride = (width * 4 + 31) / 32 * 4;
    const std::uint64_t row = height_field < 0 ? y : height - 1 - y;
    const std::uint8_t byte = file[u32le(file + 10) + row * stride + x / 2];
    return x % 2 == 0 ? byte >> 4 : byte & 15u;
}

// The game's number for each stored number, worked out here independently of the reader: when
// every used number has a palette entry (4 bytes each from 14 + the header size, as many as
// the colours-used field says when that is 1 to 16, else 16, wholly before the pixel data and
// inside the file) within 8 of an EGA colour on each channel, that colour's number; else the
// number itself.
std::array<unsigned, 16> game_numbers(const std::uint8_t* file, std::size_t size,
                                      std::uint64_t width, std::uint64_t height) {
    static const unsigned ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    std::array<unsigned, 16> same;
    for (unsigned n = 0; n < 16; ++n) same[n] = n;
    // Only numbers that some pixel uses have to match, so an odd colour in an unused palette entry
    // changes nothing.
    bool used[16] = {};
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) used[stored_pixel(file, x, y, height)] = true;
    }
    const std::uint64_t start = 14 + std::uint64_t{u32le(file + 14)};
    const std::uint32_t colours_used = u32le(file + 46);
    const std::uint64_t entries = colours_used >= 1 && colours_used <= 16 ? colours_used : 16;
    const std::uint64_t end = std::min<std::uint64_t>(size, u32le(file + 10));
    std::array<unsigned, 16> numbers = same;
    for (unsigned n = 0; n < 16; ++n) {
        if (!used[n]) continue;
        const std::uint64_t at = start + 4 * n;
        // The match is all or nothing: one used number that fails drops the matches already made
        // for lower numbers.
        if (n >= entries || at + 4 > end) return same;
        int found = -1;
        for (int k = 0; k < 16 && found < 0; ++k) {
            const int red = ega[k] >> 16, green = ega[k] >> 8 & 0xFF, blue = ega[k] & 0xFF;
            // Palette entries are stored blue, green, red. EGA channel levels lie 85 apart, so
            // with a tolerance of 8 no entry can match two colours and the first hit is the only
            // one.
            if (std::abs(file[at + 2] - red) <= 8 && std::abs(file[at + 1] - green) <= 8 &&
                std::abs(file[at] - blue) <= 8) {
                found = k;
            }
        }
        if (found < 0) return same;
        numbers[n] = static_cast<unsigned>(found);
    }
    return numbers;
}

std::string check_accepted(const WorkArea& work, const std::uint8_t* file, std::size_t size) {
    const std::uint64_t width = static_cast<std::uint64_t>(work.image_width);
    const std::uint64_t height = static_cast<std::uint64_t>(work.image_height);
    // Four planes of width / 8 bytes make width / 2 bytes a row, so 320 x 200 gives 32000.
    const std::uint64_t body = width / 2 * height;
    const ByteString& directory = work.directory;
    const ByteString& data = work.data_area;
    // The sizes are settled before any field is read at a fixed offset; the reads below rely on
    // them.
    if (directory.size() != directory_entry_length) return "the directory is not one entry";
    if (8 + directory.size() + data.size() != body + 96) return "archive length is not BODY + 96";
    const std::uint64_t less_2 = data.size() - 2;
    if (u32le(directory.data() + 20) != less_2) return "entry_end is not the CUNK length less 2";
    if (u32le(directory.data() + 24) != less_2) return "entry_length is not the CUNK length less 2";
    if (u32le(data.data() + 4) != less_2) return "cunk_length is not the CUNK length less 2";
    const std::uint8_t* form = data.data() + 10;
    if (u32be(form + 4) != body + 48) return "FORM length is not BODY + 48";
    if (u16be(form + 20) != width || u16be(form + 22) != height) return "BMHD size is wrong";
    if (u32be(form + 44) != body) return "BODY length is wrong";
    const std::uint8_t* planes = form + 48;
    const std::uint64_t row_bytes = width / 8;
    const std::array<unsigned, 16> numbers = game_numbers(file, size, width, height);
    for (std::uint64_t y = 0; y < height; ++y) {
        for (std::uint64_t x = 0; x < width; ++x) {
            unsigned colour = 0;
            for (unsigned plane = 0; plane < 4; ++plane) {
                // Each row stores its four planes one after another, with the leftmost pixel in
                // the top bit. For x = 10 that is byte 1, bit 5 of each plane, and plane 0
                // supplies the lowest bit of the colour.
                std::uint8_t byte = planes[(4 * y + plane) * row_bytes + x / 8];
                colour |= (byte >> (7 - x % 8) & 1u) << plane;
            }
            if (colour != numbers[stored_pixel(file, x, y, height)]) {
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) +
                       " is not the bitmap's colour through the palette match";
            }
        }
    }
    return "";
}

bool known_code(std::int16_t code) {
    for (const FatalMessage& message : fatal_messages) {
        if (static_cast<std::int16_t>(message.code) == code) return true;
    }
    return false;
}

}  // namespace

std::string check_import(const std::uint8_t* data, std::size_t size) {
    WorkArea work;
    work.console = muted_console();  // nothing to show, nothing to wait for
    work.input_name = ByteString("TITLESCR.BMP");
    work.file_buffer = ByteString(std::span(data, size));
    start_directory_entry(work, derive_entry_name(work.input_name), 0.0f);
    // Only RunEnded counts as a rejection; another exception leaves the function and stops the
    // fuzzer.
    try {
        decode_title_bitmap(work, 0, 0, 16);
        convert_bitmap_to_ilbm(work);
        wrap_in_cunk(work);
        finish_directory_entry(work, 0.0f);
    } catch (const RunEnded& end) {
        if (end.exit_status != 1) return "a rejection did not end with status 1";
        if (!known_code(end.fatal_error_code)) return "a rejection has no message";
        // 20 bytes is the entry as it was started: the length fields, which begin at offset 20,
        // must not have been added.
        if (!work.data_area.empty() || work.directory.size() != 20) {
            return "a rejected bitmap left an archive";
        }
        return "";
    }
    return check_accepted(work, data, size);
}

}  // namespace titleimport
