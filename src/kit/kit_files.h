#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ilbm_decoder.h"
#include "kit/kit.h"
#include "util/byte_string.h"

namespace titleimport {

// What the three commands share: their console lines, reading the file they are given, and
// writing the title bitmap.

// A line of the report, on standard output.
void report(const Kit& kit, std::string_view line);
// An error, on standard error, after the program's name.
void complain(const Kit& kit, std::string_view text);

// The largest file titlekit reads, as large as the import's: every offset in it fits 31 bits.
std::uint64_t largest_input_file();

// Reads the whole file; complains and returns false when it cannot. A command that writes
// (`writes`) says in the complaint that nothing was written.
bool load_input(const Kit& kit, const std::string& name, ByteString& into, bool writes = false);

std::string size_text(std::int64_t width, std::int64_t height);

// A picture of colour numbers 0..15 as the 4-bit bitmap titleimport takes. Its width is padded
// on the right with colour 0 to a multiple of 8, as the game's planes need whole bytes.
class TitleBitmap {
  public:
    // A picture the game's format can hold: each side at most 65535 once padded.
    static bool fits(std::int64_t width, std::int64_t height, std::string& why);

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

// Writes the bitmap to `output` the archive writer's way: whole or not at all, never over an
// existing file unless `force`, and never over `input` under any of its names, unless
// `in_place` asks for exactly that (output is then input). Complains and returns false when it
// does not write.
bool write_title_bitmap(const Kit& kit, const std::string& input, const std::string& output,
                        bool force, const TitleBitmap& bitmap, bool in_place = false);

// The same for any file's bytes, given in pieces written one after another.
bool write_output(const Kit& kit, const std::string& input, const std::string& output, bool force,
                  std::span<const std::span<const std::uint8_t>> pieces, bool in_place = false);

// Whether a file name ends in ".png", in any case.
bool ends_in_png(const std::string& name);

// The title picture of the game's archive `file` (named `name`), and the report's line on it.
// Complains (ending "nothing was written") and returns false when there is none to take.
bool read_archive_title(const Kit& kit, const std::string& name, const ByteString& file,
                        IlbmPicture& title, std::string& read_line);

// The archive titleimport writes for a picture of colour numbers 0..15, one a pixel, top row
// first, whose width is a multiple of 8: the import's own stages, in memory.
ByteString archive_titleimport_writes(std::int64_t width, std::int64_t height,
                                      const std::uint8_t* numbers);

// Whether `file` is byte for byte the archive titleimport writes for the picture whose BODY it
// holds at `body_at`, `body_length` bytes of 4 plane rows of width / 8 bytes a picture row,
// uncompressed, with nothing else in the FORM but the BMHD. Such a BODY is already what the
// import makes of the picture's numbers, so only the bytes around it are compared: the import's
// own stages are run on a BODY of that length that is never filled, and no second archive is
// built.
bool is_archive_titleimport_writes(const ByteString& file, std::int64_t width, std::int64_t height,
                                   std::uint64_t body_at, std::uint64_t body_length);

// Header fields of a bitmap titleimport takes that it reads its own way, or not at all, in a
// player's words: there the kit's stricter decoder may refuse what the import reads.
std::vector<std::string> import_odd_fields(const ByteString& file);

// The report's lines about the picture's size and the file written.
void report_written(const Kit& kit, const std::string& output, const TitleBitmap& bitmap);

}  // namespace titleimport
