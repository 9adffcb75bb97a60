#pragma once

#include <cstdint>
#include <string>

#include "kit/kit.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// The largest file titlekit reads, as large as the import's: every offset in it fits 31 bits.
std::uint64_t largest_input_file();

// The whole file, or why it cannot be read (file_not_found, file_empty, file_too_large,
// file_unreadable).
Read<ByteString> load_input(const Kit& kit, const std::string& name);

}  // namespace titleimport
