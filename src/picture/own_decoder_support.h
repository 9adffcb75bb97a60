#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "util/byte_string.h"
#include "util/number_text.h"
#include "util/refusal.h"

namespace titleimport {

// What the GIF, PCX and LBM decoders share: the size checks every header passes before
// anything is allocated, and the words for the bytes a file starts with.

// "0x3F".
std::string hex_byte(std::uint8_t value);
// The first bytes of a file as hex and, where printable, as text: "89 50 4E 47 (\"?PNG\")".
std::string first_bytes(const ByteString& file, std::uint64_t count = 4);

// A picture of `width` x `height`: none when the limits take it, else why not.
std::optional<Refusal> check_picture_size(std::int64_t width, std::int64_t height,
                                          const PictureLimits& limits);

// A palette of `count` greys, 0 to 255 evenly (count 2 to 256).
std::vector<Rgb> grey_palette(unsigned count);

}  // namespace titleimport
