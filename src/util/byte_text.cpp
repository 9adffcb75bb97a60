/*
 * Compares and renders a file's bytes as plain ASCII text, checking offsets against the file's
 * size before reading; no state is kept between calls.
 */
#include "util/byte_text.h"

#include <algorithm>
#include <cstring>

namespace titleimport {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool printable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

bool bytes_are(const ByteString& file, std::uint64_t at, std::string_view expected) {
    // The order matters: once at <= size holds, size - at cannot wrap, while at + expected.size()
    // could for a huge offset. With 10 bytes and at = 8, 2 remain, so a 4-byte tag fails before
    // memcmp reads.
    return at <= file.size() && file.size() - at >= expected.size() &&
           std::memcmp(file.data() + at, expected.data(), expected.size()) == 0;
}

std::string tag_text(const ByteString& file, std::uint64_t at) {
    std::string text;
    for (std::uint64_t i = 0; i < 4; ++i) {
        const bool held = at < file.size() && i < file.size() - at;
        const std::uint8_t byte = held ? file[at + i] : 0;
        text += printable(byte) ? static_cast<char>(byte) : '?';
    }
    return text;
}

std::string hex_byte(std::uint8_t value) {
    std::string text = "0x";
    text += hex_digits[value >> 4];
    text += hex_digits[value & 15];
    return text;
}

std::string first_bytes(const ByteString& file, std::uint64_t count) {
    if (file.empty()) return "nothing (the file is empty)";
    const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), count));
    std::string text;
    // One unprintable byte turns the whole run to hexadecimal: 42 4D 00, not "BM". A count of 0
    // gives an empty pair of quotes, as all_of holds for an empty range.
    if (std::all_of(file.data(), file.data() + shown, printable)) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) wrongly on "\"" + text + "\"".
        text += '"';
        text.append(reinterpret_cast<const char*>(file.data()), shown);
        text += '"';
        return text;
    }
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += ' ';
        text += hex_digits[file[i] >> 4];
        text += hex_digits[file[i] & 15];
    }
    return text;
}

}  // namespace titleimport
