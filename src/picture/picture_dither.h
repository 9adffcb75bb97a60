#pragma once

#include <cstdint>

#include "colour/dither.h"
#include "picture/picture.h"

namespace titleimport {

// The colour floor's dithering on a picture, read a row at a time.

// The mode `asked` means for `picture` (for automatic, chosen by the picture as it is).
DitherChoice choose_dither(const Picture& picture, DitherMode asked);

// The picture's colour numbers, width x height of them into `numbers`, or a row at a time to
// `write_row` as they are made.
DitherOutcome dither_picture(const Picture& picture, const DitherSettings& settings,
                             std::uint8_t* numbers);
DitherOutcome dither_picture(const Picture& picture, const DitherSettings& settings,
                             const NumberRows& write_row);

}  // namespace titleimport
