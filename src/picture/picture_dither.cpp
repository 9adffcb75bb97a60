/*
 * Runs the dithering code on a picture by wrapping it as a size and a function that reads one row,
 * so held pictures and rows read where they lie take the same path.
 */
#include "picture/picture_dither.h"

namespace titleimport {

namespace {

// The row function refers to `picture` and copies no pixels, so the result must not outlive it.
ColourRows rows_of(const Picture& picture) {
    return {picture.width(), picture.height(),
            [&picture](std::int64_t y, std::uint32_t* out) { picture.read_colours(y, out); }};
}

}  // namespace

DitherChoice choose_dither(const Picture& picture, DitherMode asked) {
    return choose_dither(rows_of(picture), asked);
}

DitherOutcome dither_picture(const Picture& picture, const DitherSettings& settings,
                             std::uint8_t* numbers) {
    return dither_picture(rows_of(picture), settings, numbers);
}

DitherOutcome dither_picture(const Picture& picture, const DitherSettings& settings,
                             const NumberRows& write_row) {
    return dither_picture(rows_of(picture), settings, write_row);
}

}  // namespace titleimport
