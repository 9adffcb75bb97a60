#pragma once

#include <cstdint>

#include "bitmap/palette_match.h"
#include "bitmap/picture_side.h"
#include "driver/work_area.h"

namespace titleimport {

// Loads the bitmap named by `input_name`, checks it and fills `image_width`, `image_height`,
// `colour_count` and `pixel_rows`. An expected width or height of 0 or less leaves that size
// unchecked. A bitmap that cannot be used ends the run through the error screen.
void read_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                       std::int16_t expected_colour_count);

// The same on the bytes already in `file_buffer`, which it gives back once the rows are taken.
void decode_title_bitmap(WorkArea& work, std::int16_t expected_width, std::int16_t expected_height,
                         std::int16_t expected_colour_count);

// Its checks alone, for `titlekit check`, which counts the pixels where the file holds them: fills
// `image_width`, `image_height` and `colour_count` and returns the palette's match, leaving
// `file_buffer` as it was. A bitmap the import refuses ends the run as there, `file_buffer`
// freed unless the work area keeps it (keep_file_when_refused).
PaletteMatch check_title_bitmap(WorkArea& work, std::int16_t expected_width,
                                std::int16_t expected_height, std::int16_t expected_colour_count);

}  // namespace titleimport
