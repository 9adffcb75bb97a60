#pragma once

#include <string>
#include <string_view>

namespace titleimport {

// Windows only. Paths and messages are UTF-8 in the program and UTF-16 in the system's wide
// API; these convert at that boundary.

// False, and `wide` empty, for bytes that are not UTF-8.
bool wide_from_utf8(std::string_view utf8, std::wstring& wide);
// Bytes that are not UTF-8 become U+FFFD: for text that is shown, not for paths.
std::wstring wide_from_utf8_lenient(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

// The system's words for a Win32 error code, in UTF-8, without the line end they come with.
std::string system_message(unsigned long error);

}  // namespace titleimport
