#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/title_archive_reader.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// A FORM ILBM picture of bit planes (1 to 4 for the game; up to 8 for the kit's LBM reader), or
// a FORM PBM of a byte a pixel, read as colour numbers.
struct IlbmPicture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    int masking = 0;      // 1: a mask plane follows each row's planes
    int compression = 0;  // ilbm_uncompressed or ilbm_byte_run_1
    // Plane rows padded to an even length, as IFF writers make them; else width / 8 bytes, as
    // titleimport writes them (the two agree when the width is a multiple of 16).
    bool even_rows = false;
    std::uint64_t row_bytes = 0;
    LengthStyle form_length = LengthStyle::game;
    std::vector<std::string> skipped_chunks;  // the tags passed over, in file order
    std::uint64_t bmhd_at = 0;                // where the BMHD data starts in the file
    bool chunky = false;                      // FORM PBM: rows of a byte a pixel, no planes

    // The rows a picture row stores: its bit planes and its mask plane's (a PBM's one row).
    std::uint64_t stored_planes() const;

    // The colour numbers of picture row `y` (0 is the top row), `width` of them. The rows are
    // kept as the BODY stores them, not as a number a pixel: an uncompressed BODY is read where
    // the file holds it, so the file must outlive the picture.
    void read_numbers(std::int64_t y, std::uint8_t* numbers) const;
    // The same row packed two numbers to a byte, the left one in the high nibble, as a 4-bit
    // bitmap stores it: (width + 7) / 8 * 4 bytes, the pixels past the width 0. Numbers above
    // 15 keep their low 4 bits.
    void read_packed_row(std::int64_t y, std::uint8_t* packed) const;
    // Every number, one a pixel, top row first: for readers that hold the picture that way.
    ByteString all_numbers() const;

    const std::uint8_t* stored_body = nullptr;  // an uncompressed BODY's data, in the file
    ByteString unpacked;                        // a ByteRun1 BODY, unpacked
};

// The most planes the game's pictures have: it shows 16 colours.
inline constexpr int game_most_planes = 4;

// Where a FORM's chunks are, once walked: the BODY, and the CMAP and CAMG of a paint program's
// picture (which the game's pictures do without; they are listed as skipped too).
struct IlbmChunks {
    std::uint64_t body_at = 0;
    std::uint64_t body_length = 0;
    std::optional<std::uint64_t> cmap_at;
    std::uint64_t cmap_length = 0;
    std::optional<std::uint32_t> camg;
    std::optional<std::uint64_t> dcol_at;  // direct colour: bits of red, green and blue
};

// The phases of decode_ilbm, for readers that take more than the game's pictures.
// The FORM's header and its chunks in order: one BMHD, then one BODY, anything else skipped. A
// FORM PBM is taken too when `chunky_too`.
Read<Done> walk_ilbm_chunks(const ByteString& file, std::uint64_t at, std::uint64_t size,
                            bool chunky_too, IlbmPicture& picture, IlbmChunks& chunks);
// The BMHD's fields, each checked (up to `most_planes` planes), and the picture's size against
// the limit.
Read<Done> read_ilbm_bmhd(const ByteString& file, std::uint64_t largest_pixel_count,
                          int most_planes, IlbmPicture& picture);
// The BODY's rows in either layout (plane rows of width / 8 bytes, or padded to even; a PBM's
// rows of width bytes, or padded to even), stored or ByteRun1-packed, for reading as colour
// numbers.
Read<Done> read_ilbm_body(const ByteString& file, const IlbmChunks& chunks, IlbmPicture& picture);
// The same checks and layout, the rows counted but not held: for reading them one at a time
// through IlbmRowReader.
Read<Done> measure_ilbm_body(const ByteString& file, const IlbmChunks& chunks,
                             IlbmPicture& picture);

// ByteRun1 unpacked a piece at a time: a run may go on into the next piece. Reads only inside
// its input, as unpacking it whole does.
class ByteRun1Stream {
  public:
    ByteRun1Stream(const std::uint8_t* in, std::uint64_t size) : in_(in), size_(size) {}
    // Fills up to `count` bytes of `out` (counts only, when `out` is null); returns how many.
    std::uint64_t read(std::uint8_t* out, std::uint64_t count);

  private:
    const std::uint8_t* in_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
    std::uint64_t literal_left_ = 0;  // bytes of a literal run still to copy, from at_
    std::uint64_t repeat_left_ = 0;   // copies of repeat_value_ still to make
    std::uint8_t repeat_value_ = 0;
};

// The BODY's rows one after another, as stored: each row's plane rows (and its mask plane's),
// unpacked when ByteRun1 packs them, one row held at a time. For a BODY measure_ilbm_body took.
class IlbmRowReader {
  public:
    IlbmRowReader(const ByteString& file, const IlbmChunks& chunks, const IlbmPicture& picture);
    // The next picture row's stored_planes() * row_bytes bytes, valid until the next call.
    const std::uint8_t* next_row();

  private:
    const std::uint8_t* body_;
    std::uint64_t row_size_;
    bool packed_;
    std::uint64_t row_ = 0;
    ByteRun1Stream stream_;
    std::vector<std::uint8_t> unpacked_;
};

// Up to 8 bit planes of one row (`planes` plane rows of `row_bytes`, the first plane the lowest
// bit) as a number a pixel, `width` of them.
void bit_planes_to_numbers(const std::uint8_t* row, std::uint64_t row_bytes, int planes,
                           std::uint64_t width, std::uint8_t* numbers);

// Decodes the FORM chunk of `size` bytes at `at` in `file`. Its length may be the game's (the
// whole chunk) or IFF's (the chunk less its 8-byte header). Chunks other than BMHD and BODY are
// skipped. A picture of more than `largest_pixel_count` pixels is refused before any of it is
// held. In steps: the chunk walk, the BMHD, the BODY.
Read<IlbmPicture> decode_ilbm(const ByteString& file, std::uint64_t at, std::uint64_t size,
                              std::uint64_t largest_pixel_count);

}  // namespace titleimport
