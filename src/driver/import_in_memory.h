#pragma once

#include <cstdint>

#include "util/byte_string.h"

namespace titleimport {

// The import's own stages run in memory, for titlekit: what titleimport writes for a picture,
// without a file, a screen or a WorkArea in sight.

// The archive titleimport writes for a picture of colour numbers 0..15, one a pixel, top row
// first, whose width is a multiple of 8.
ByteString archive_titleimport_writes(std::int64_t width, std::int64_t height,
                                      const std::uint8_t* numbers);

// Whether `file` is byte for byte the archive titleimport writes for the picture whose BODY it
// holds at `body_at`, `body_length` bytes of 4 plane rows of width / 8 bytes a picture row,
// uncompressed, with nothing else in the FORM but the BMHD. Such a BODY is already what the
// import makes of the picture's numbers, so only the bytes around it are compared: the import's
// own stages are run on a BODY of that length that is never filled, and no second archive is
// built.
bool is_archive_titleimport_writes(const ByteString& file, std::int64_t width, std::int64_t height,
                                   std::uint64_t body_at, std::uint64_t body_length);

}  // namespace titleimport
