#pragma once

#include <cstdint>
#include <span>

#include "util/byte_string.h"

namespace titleimport {

// The low 16 bits of `value`, low byte first.
ByteString encode_le16(std::int64_t value);
// The low 32 bits of `value` (a signed 32-bit value in two's complement), low byte first.
ByteString encode_le32(std::int64_t value);
// A value held as a float is rounded to the nearest integer before it is encoded.
ByteString encode_le32_rounded(float value);

// The largest length a 32-bit field holds for the game, which reads it signed.
inline constexpr std::uint64_t largest_length_le32 = 0x7FFFFFFF;
// A length as 4 bytes, low byte first. A length the field cannot hold throws std::length_error
// rather than losing its high bits.
ByteString encode_length_le32(std::int64_t length);

// Reads a little-endian field at a byte offset; a field the bytes do not hold wholly reads as 0.
std::uint8_t read_u8_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset);
std::uint32_t read_u32le_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset);
std::int32_t read_i32le_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset);
inline std::uint8_t read_u8_or_zero(const ByteString& bytes, std::uint64_t offset) {
    return read_u8_or_zero(bytes.bytes(), offset);
}
inline std::uint32_t read_u32le_or_zero(const ByteString& bytes, std::uint64_t offset) {
    return read_u32le_or_zero(bytes.bytes(), offset);
}
inline std::int32_t read_i32le_or_zero(const ByteString& bytes, std::uint64_t offset) {
    return read_i32le_or_zero(bytes.bytes(), offset);
}

}  // namespace titleimport
