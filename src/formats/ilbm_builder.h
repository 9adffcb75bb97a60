#pragma once

#include <cstddef>

#include "driver/work_area.h"

namespace titleimport {

// Bytes the headers put in front of the BODY data: BODY (8), BMHD (28), FORM with its form
// type (12), and the archive's CUNK (10). Reserving them up front means no header moves the
// picture.
inline constexpr std::size_t picture_header_room = 8 + 28 + 12 + 10;

// Appends `field_scratch` to `header_scratch` last byte first: a little-endian field becomes
// big-endian.
void append_big_endian(WorkArea& work);

// The first stage of the title entry: prints "...", reads the title bitmap and leaves the FORM
// ILBM chunk in `data_area`.
void build_ilbm_image(WorkArea& work);

// The same from the picture already in `image_width`, `image_height` and `pixel_rows`.
void convert_bitmap_to_ilbm(WorkArea& work);

// Appends the BODY data to `data_area`: each row's bytes of plane 0, 1, 2 and 3.
void interleave_body(WorkArea& work);

// Puts the BODY, BMHD and FORM headers in front of the BODY data in `data_area`.
void put_ilbm_headers(WorkArea& work);

}  // namespace titleimport
