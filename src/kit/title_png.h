#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "picture/png_writer.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// The most pixels a PNG of titlekit's may have (as many as a picture it reads).
inline constexpr std::uint64_t largest_png_pixels = std::uint64_t{1} << 28;

// Colour numbers 0..15 (width x height, top row first) as the PNG write_title_png writes, at
// zlib's `level` (png_compression_level but in the benchmark that chose it).
Read<ByteString> make_title_png(std::int64_t width, std::int64_t height,
                                const std::uint8_t* numbers, int block_width, int block_height,
                                int level = png_compression_level);

// Writes colour numbers 0..15 (width x height, top row first) as a PNG in the EGA colours, each
// pixel a block `block_width` wide and `block_height` tall, by the rules of every file titlekit
// writes (whole or not at all, never over `input` or, without `force`, over an existing file).
// Or why it did not: png_too_large, the PNG writer's refusal, or write_output's.
Read<Done> write_title_png(const Kit& kit, const std::string& input, const std::string& output,
                           bool force, std::int64_t width, std::int64_t height,
                           const std::uint8_t* numbers, int block_width, int block_height);

}  // namespace titleimport
