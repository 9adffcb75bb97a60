#pragma once

#include <utility>

#include "colour/pixel_packing.h"
#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/byte_text.h"
#include "util/little_endian.h"
#include "util/number_text.h"
#include "util/picture_size.h"
#include "util/refusal.h"

namespace titleimport {

// What every decoder shares. Each format has the same three entry points beside its signature
// test: sniff_X (the first bytes), describe_X (the header only: the facts, no pixel) and
// decode_X (every row to a sink, as it is made); the size check, the byte and tag helpers, the
// packing of colours and the compositing over black are the ones included here.

// The smallest reduced scale (1 / 8, 1 / 4 or 1 / 2 of each side, rounded up) at which a picture
// of width x height as stored keeps the size the caller needs (DecodeOptions::least_width and
// least_height, given upright: `sides_swapped` when the picture is turned a quarter); 1 for full
// scale.
inline int reduced_decode_scale(const DecodeOptions& options, std::int64_t width,
                                std::int64_t height, bool sides_swapped) {
    if (options.least_width <= 0 && options.least_height <= 0) return 1;
    const std::int64_t least_width = sides_swapped ? options.least_height : options.least_width;
    const std::int64_t least_height = sides_swapped ? options.least_width : options.least_height;
    for (const int scale : {8, 4, 2}) {
        if ((width + scale - 1) / scale >= least_width &&
            (height + scale - 1) / scale >= least_height) {
            return scale;
        }
    }
    return 1;
}

// Whether a decode may hold `bytes` at once of a `format` picture of width x height, as
// DecodeOptions::most_held_bytes allows.
inline Read<Done> check_held_bytes(const DecodeOptions& options, const char* format,
                                   std::int64_t width, std::int64_t height, std::uint64_t bytes) {
    if (options.most_held_bytes == 0 || bytes <= options.most_held_bytes) return Done{};
    return Refusal{
        RefusalCode::picture_too_large_for_memory,
        {format, number(width), number(height), number(bytes), number(options.most_held_bytes)}};
}

// A decoder's rows held in memory: `decode(file, options, sink)` into a holder.
template <typename Decode>
Read<Picture> hold_picture(const ByteString& file, const DecodeOptions& options, Decode decode) {
    PictureHolder holder;
    Read<PictureFacts> facts = decode(file, options, holder);
    if (!facts) return facts.refusal();
    return holder.take(std::move(*facts));
}

}  // namespace titleimport
