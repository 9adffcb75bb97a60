#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/byte_string.h"

namespace titleimport {

// The bytes a reader compares and names: every look checks that the file holds what it looks at.

// Whether `file` holds `expected` at `at` (false when it ends before).
bool bytes_are(const ByteString& file, std::uint64_t at, std::string_view expected);

// The 4-byte tag at `at` as text, a byte that is not printable ASCII (or not there) as '?'.
std::string tag_text(const ByteString& file, std::uint64_t at);

// "0x3F".
std::string hex_byte(std::uint8_t value);

// What a file starts with, for a refusal: its first `count` bytes as quoted text when all are
// printable ASCII, else in hexadecimal; "nothing (the file is empty)" for an empty file.
std::string first_bytes(const ByteString& file, std::uint64_t count = 8);

}  // namespace titleimport
