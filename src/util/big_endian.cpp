/*
 * Assembles big-endian numbers byte by byte, so neither host byte order nor alignment matters.
 */
#include "util/big_endian.h"

namespace titleimport {

std::uint16_t read_u16be_or_zero(const ByteString& bytes, std::uint64_t offset) {
    // Subtracting after the first test avoids offset + 2, which could wrap for a huge offset.
    if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t read_u32be_or_zero(const ByteString& bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
    const std::uint8_t* p = bytes.data() + offset;
    // Widened first, as a byte promoted to int could overflow when shifted by 24.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

}  // namespace titleimport
