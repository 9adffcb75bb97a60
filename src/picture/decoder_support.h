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

// A decoder's rows held in memory: `decode(file, options, sink)` into a holder.
template <typename Decode>
Read<Picture> hold_picture(const ByteString& file, const DecodeOptions& options, Decode decode) {
    PictureHolder holder;
    Read<PictureFacts> facts = decode(file, options, holder);
    if (!facts) return facts.refusal();
    return holder.take(std::move(*facts));
}

}  // namespace titleimport
