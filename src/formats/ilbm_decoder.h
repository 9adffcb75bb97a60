#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/title_archive_reader.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// A FORM ILBM picture of 1 to 4 bit planes, read as colour numbers.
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

    // The colour numbers of picture row `y` (0 is the top row), `width` of them. The rows are
    // kept as the BODY stores them, a plane row at a time, not as a number a pixel: an
    // uncompressed BODY is read where the file holds it, so the file must outlive the picture.
    void read_numbers(std::int64_t y, std::uint8_t* numbers) const;
    // The same row packed two numbers to a byte, the left one in the high nibble, as a 4-bit
    // bitmap stores it: (width + 7) / 8 * 4 bytes, the pixels past the width 0.
    void read_packed_row(std::int64_t y, std::uint8_t* packed) const;

    const std::uint8_t* stored_body = nullptr;  // an uncompressed BODY's data, in the file
    ByteString unpacked;                        // a ByteRun1 BODY, unpacked
};

// Decodes the FORM chunk of `size` bytes at `at` in `file`. Its length may be the game's (the
// whole chunk) or IFF's (the chunk less its 8-byte header). Chunks other than BMHD and BODY are
// skipped. A picture of more than `largest_pixel_count` pixels is refused before any of it is
// held. In steps: the chunk walk, the BMHD, the BODY.
Read<IlbmPicture> decode_ilbm(const ByteString& file, std::uint64_t at, std::uint64_t size,
                              std::uint64_t largest_pixel_count);

// The picture in a few words: "320 x 200, 4 planes, uncompressed, plane rows of 40 bytes, the
// game's FORM length".
std::string describe_ilbm_picture(const IlbmPicture& picture);

}  // namespace titleimport
