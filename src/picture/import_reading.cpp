/*
 * Runs the title bitmap import's own code on a file in memory and turns the outcome into a
 * verdict, with or without a picture. Both entry points set up a muted work area, put the file in
 * its buffer and treat a thrown RunEnded as a refusal carrying its code. The full reading then
 * rebuilds a 16-colour palette from the file and wraps the import's 4-bit rows as a picture; the
 * check moves the file in and out again and makes no picture. Header oddities are gathered only
 * for a bitmap that was taken.
 */
#include "picture/import_reading.h"

#include <memory>
#include <utility>

#include "bitmap/bmp_layout.h"
#include "bitmap/title_bitmap_reader.h"
#include "colour/pixel_packing.h"
#include "driver/work_area.h"
#include "util/little_endian.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

// The import's rows, 4 bits a pixel, read a row at a time.
class NibbleRows final : public PictureRows {
  public:
    NibbleRows(ByteString rows, std::int64_t width, std::vector<Rgb> palette)
        : rows_(std::move(rows)), width_(width), palette_(std::move(palette)) {}

    void read_numbers(std::int64_t y, std::uint8_t* out) const override {
        // The import's widths are multiples of 8: rows are whole bytes.
        const std::uint8_t* row = rows_.data() + static_cast<std::uint64_t>(y * width_ / 2);
        // The high half of a byte is the left pixel: with a width of 8, row 3 starts at byte 12,
        // and a byte 0xA3 there gives 10, then 3.
        for (std::int64_t x = 0; x < width_; x += 2) {
            out[x] = row[x / 2] >> 4;
            out[x + 1] = row[x / 2] & 15;
        }
    }

    void read_colours(std::int64_t y, std::uint32_t* out) const override {
        std::vector<std::uint8_t> numbers(static_cast<std::size_t>(width_));
        read_numbers(y, numbers.data());
        for (std::int64_t x = 0; x < width_; ++x) {
            out[x] = packed_rgb(palette_[numbers[static_cast<std::size_t>(x)]]);
        }
    }

  private:
    ByteString rows_;
    std::int64_t width_;
    std::vector<Rgb> palette_;
};

// The tests are independent, so one file can yield several entries, in the order of the tests.
std::vector<ImportOddity> oddities_of(const ByteString& file) {
    using namespace bmp_layout;
    using Kind = ImportOddity::Kind;
    std::vector<ImportOddity> found;
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') found.push_back({Kind::no_signature});
    const std::uint32_t header_size = read_u32le_or_zero(file, info_header_size_at);
    if (!is_windows_info_header(header_size)) found.push_back({Kind::odd_info_header, header_size});
    const std::uint16_t planes = read_u16le_or_zero(file, planes_at);
    if (planes != 1) found.push_back({Kind::planes, planes});
    const std::uint16_t bits = read_u16le_or_zero(file, bits_per_pixel_at);
    if (bits > 255) found.push_back({Kind::bits_field, bits});
    // Read as signed, so a field of FF FF FF FF is reported as -1.
    const std::int32_t compression = read_i32le_or_zero(file, compression_at);
    if (compression < 0) found.push_back({Kind::negative_compression, compression});
    // With a 14-byte file header and a 40-byte info header, pixels at offset 54 leave no room for
    // palette entries.
    if (read_u32le_or_zero(file, pixel_data_offset_at) == file_header_size + header_size) {
        found.push_back({Kind::no_palette});
    }
    return found;
}

// The facts of a bitmap the import took.
void note_what_was_taken(const ByteString& file, ImportVerdict& verdict) {
    verdict.oddities = oddities_of(file);
    // False exactly when the oddities include odd_info_header, as both use the same test.
    verdict.palette_where_expected = bmp_layout::is_windows_info_header(
        read_u32le_or_zero(file, bmp_layout::info_header_size_at));
}

WorkArea muted_work_area(const std::string& name) {
    WorkArea work;
    // Its console goes nowhere: the import's checks show no screen and wait for no one.
    work.console = muted_console();
    work.input_name = ByteString(name);
    return work;
}

}  // namespace

ImportReading read_as_the_import_does(const std::string& name, const ByteString& file) {
    ImportReading reading;
    ImportVerdict& verdict = reading.verdict;
    WorkArea work = muted_work_area(name);
    // Assigned, not moved: the header fields and the palette match below still read `file`.
    work.file_buffer = file;
    try {
        decode_title_bitmap(work, 0, 0, 16);
        verdict.taken = true;
    } catch (const RunEnded& end) {
        verdict.code = end.fatal_error_code;
    }
    // Taken before the early return, so that a refused file keeps its advice too.
    verdict.advice = work.notices;
    if (!verdict.taken) return reading;
    verdict.width = work.image_width;
    verdict.height = work.image_height;
    note_what_was_taken(file, verdict);
    // The import took it, so its pixels are where it looked for them.
    const std::uint64_t offset = read_u32le_or_zero(file, bmp_layout::pixel_data_offset_at);
    // Two pixels a byte: 640 by 480 gives 320 * 480 = 153600 bytes.
    const std::uint64_t pixel_bytes =
        static_cast<std::uint64_t>(verdict.width) / 2 * static_cast<std::uint64_t>(verdict.height);
    // Matched on the pixels as the file stores them, since the rows in `work` already carry the
    // numbers after the match.
    verdict.match = match_palette(file.bytes(), offset,
                                  {file.data() + offset, static_cast<std::size_t>(pixel_bytes)});
    const PaletteMatch& match = verdict.match;
    std::vector<Rgb> palette(ega_colours.begin(), ega_colours.end());
    // After a match the numbers mean EGA colours, so that palette stands. Otherwise bit n of
    // `listed` says whether the file gives colour n: with bits 0 and 2 set, entries 0 and 2 are
    // replaced and entry 1 stays EGA.
    if (!match.matched) {
        for (std::size_t n = 0; n < palette.size(); ++n) {
            if ((match.listed >> n & 1) != 0) palette[n] = match.colours[n];
        }
    }
    // The shape and the rows get the same palette, so that numbers looked up in the one agree with
    // colours read from the other.
    PictureShape shape{verdict.width, verdict.height, true, palette};
    reading.picture = Picture::where_they_lie(
        std::move(shape),
        std::make_shared<NibbleRows>(std::move(work.pixel_rows), verdict.width, palette));
    return reading;
}

ImportVerdict check_as_the_import_does(const std::string& name, ByteString& file) {
    ImportVerdict verdict;
    WorkArea work = muted_work_area(name);
    work.keep_file_when_refused = true;
    work.file_buffer = std::move(file);
    try {
        // On a refusal this assignment never happens, and the match keeps its default.
        verdict.match = check_title_bitmap(work, 0, 0, 16);
        verdict.taken = true;
    } catch (const RunEnded& end) {
        verdict.code = end.fatal_error_code;
    }
    // Must come before the oddities are noted, which read the header from `file`.
    file = std::move(work.file_buffer);
    if (verdict.taken) note_what_was_taken(file, verdict);
    verdict.advice = work.notices;
    // Copied after a refusal as well, unlike in the full reading, so they are whatever the work
    // area held when the run ended.
    verdict.width = work.image_width;
    verdict.height = work.image_height;
    return verdict;
}

}  // namespace titleimport
