#pragma once

#include <cstdint>
#include <string>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// An EXIF block (a TIFF structure, without "Exif\0\0") whose first directory holds the
// orientation tag and, around it, two other tags, as cameras write them.
Bytes exif_block(int orientation, bool big_endian = false);

// `png` with a chunk of `tag` and `data` (its CRC worked out) after IHDR, or just before IEND.
Bytes with_png_chunk(const Bytes& png, const std::string& tag, const Bytes& data,
                     bool after_pixels = false);

}  // namespace titleimport::testing
