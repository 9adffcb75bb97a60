/*
 * Builds EXIF test data in memory: a small TIFF block with an orientation tag, and a copy of a PNG
 * with one chunk spliced in. The two builders are independent, so a test can carry the block, or
 * other bytes, in a chunk. The splice point comes from the PNG's own IHDR length or its last 12
 * bytes, so the PNG must be whole and end with IEND.
 */
#include "support/exif_fixture.h"

#include <zlib.h>

#include <cstring>

namespace titleimport::testing {

namespace {

// Shifts out one byte per step: 42 in two bytes gives 00 2A big-endian and 2A 00 little-endian.
void put(Bytes& out, std::uint32_t value, int bytes, bool big_endian) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (big_endian ? bytes - 1 - i : i);
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t big_u32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

}  // namespace

Bytes exif_block(int orientation, bool big_endian) {
    Bytes out;
    out.push_back(big_endian ? 'M' : 'I');
    out.push_back(big_endian ? 'M' : 'I');
    put(out, 42, 2, big_endian);
    // The first directory starts at offset 8, right after the 2 + 2 + 4 bytes of this header.
    put(out, 8, 4, big_endian);
    put(out, 3, 2, big_endian);
    // Image width (a LONG), the orientation (a SHORT), the resolution unit (a SHORT).
    const std::uint32_t entries[3][4] = {
        {0x0100, 4, 1, 4000},
        {0x0112, 3, 1, static_cast<std::uint32_t>(orientation)},
        {0x0128, 3, 1, 2},
    };
    for (const auto& entry : entries) {
        put(out, entry[0], 2, big_endian);
        put(out, entry[1], 2, big_endian);
        put(out, entry[2], 4, big_endian);
        if (entry[1] == 3) {
            // A SHORT sits in the first two bytes of the four-byte value field in either byte
            // order, so the padding follows it.
            put(out, entry[3], 2, big_endian);
            put(out, 0, 2, big_endian);
        } else {
            put(out, entry[3], 4, big_endian);
        }
    }
    put(out, 0, 4, big_endian);  // no next directory
    return out;
}

Bytes with_png_chunk(const Bytes& png, const std::string& tag, const Bytes& data,
                     bool after_pixels) {
    // Written by index into a buffer of the final size: GCC 12 warns falsely on inserts here.
    const std::size_t length = data.size();
    Bytes chunk(12 + length);
    for (int i = 0; i < 4; ++i) {
        chunk[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        chunk[static_cast<std::size_t>(4 + i)] =
            static_cast<std::uint8_t>(tag.at(static_cast<std::size_t>(i)));
    }
    // An empty vector's data() may be null, which memcpy must not be given.
    if (length > 0) std::memcpy(chunk.data() + 8, data.data(), length);
    // A PNG chunk's CRC covers the tag and the data but not the length field.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + length));
    for (int i = 0; i < 4; ++i) {
        chunk[8 + length + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    // After the signature and IHDR, or before IEND's 12 bytes.
    const std::size_t at = after_pixels ? png.size() - 12 : 8 + 12 + big_u32(png, 8);
    // With the usual 13-byte IHDR, the chunk goes in at 8 + 12 + 13 = 33.
    Bytes out(png.size() + chunk.size());
    std::memcpy(out.data(), png.data(), at);
    std::memcpy(out.data() + at, chunk.data(), chunk.size());
    std::memcpy(out.data() + at + chunk.size(), png.data() + at, png.size() - at);
    return out;
}

}  // namespace titleimport::testing
