#pragma once

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// A picture as PNG bytes, through libpng: an indexed picture as a palette PNG of the fewest
// bits that hold its numbers (numbers past the palette's end get black entries, as they show),
// any other as 8-bit RGB. The same picture gives the same bytes on every system built with the
// same libpng and zlib: fixed compression settings and filters, no time or text chunk.
Read<ByteString> write_png(const Picture& picture);

}  // namespace titleimport
