/*
 * Turns numbers into little-endian fields and reads such fields back. The encoders all end in one
 * byte loop, and the signed read reuses the unsigned one's bounds check.
 */
#include "util/little_endian.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace titleimport {

namespace {

// `byte_count` must be at most 4, the size of the array. For -2 and 2 bytes the loop gives FE FF.
ByteString encode_le(std::uint64_t value, int byte_count) {
    std::uint8_t bytes[4];
    for (int i = 0; i < byte_count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return ByteString(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(byte_count)));
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and the infinities give 0, as
// llround has no defined result for them.
std::int64_t round_to_integer(float value) {
    return std::isfinite(value) ? std::llround(static_cast<double>(value)) : 0;
}

}  // namespace

ByteString encode_le16(std::int64_t value) {
    return encode_le(static_cast<std::uint64_t>(value), 2);
}
ByteString encode_le32(std::int64_t value) {
    return encode_le(static_cast<std::uint64_t>(value), 4);
}
ByteString encode_le32_rounded(float value) {
    return encode_le32(round_to_integer(value));
}

ByteString encode_length_le32(std::int64_t length) {
    if (length < 0 || static_cast<std::uint64_t>(length) > largest_length_le32) {
        throw std::length_error("a length of " + std::to_string(length) +
                                " bytes does not fit its 32-bit field");
    }
    return encode_le32(length);
}

std::uint8_t read_u8_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    return offset < bytes.size() ? bytes[offset] : 0;
}

std::uint32_t read_u32le_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    // The offset is compared first so that the subtraction cannot wrap. With 6 bytes, offset 2 is
    // read and offset 3 gives 0.
    if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::int32_t read_i32le_or_zero(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    return static_cast<std::int32_t>(read_u32le_or_zero(bytes, offset));
}

}  // namespace titleimport
