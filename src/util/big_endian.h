#pragma once

#include <cstdint>

#include "util/byte_string.h"

namespace titleimport {

// Reads a big-endian field at a byte offset; a field the bytes do not hold wholly reads as 0.
std::uint16_t read_u16be_or_zero(const ByteString& bytes, std::uint64_t offset);
std::uint32_t read_u32be_or_zero(const ByteString& bytes, std::uint64_t offset);

}  // namespace titleimport
