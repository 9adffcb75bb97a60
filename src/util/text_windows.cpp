/*
 * Converts text between UTF-8 and UTF-16 with two system calls each time, one that asks for the
 * length and one that fills a string of that size. Lengths are passed explicitly, so no
 * terminating zero is needed or counted. wide_from_utf8 reports failure to its caller; the other
 * two conversions return an empty string when the system refuses.
 */
#include "util/text_windows.h"

#include <windows.h>

#include <climits>

namespace titleimport {

namespace {

// The wide API counts in int; longer texts do not occur here and are refused.
bool fits_int(std::size_t length) {
    return length <= static_cast<std::size_t>(INT_MAX);
}

}  // namespace

bool wide_from_utf8(std::string_view utf8, std::wstring& wide) {
    wide.clear();
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here as a success.
    if (utf8.empty()) return true;
    if (!fits_int(utf8.size())) return false;
    const int length = static_cast<int>(utf8.size());
    const int needed =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (needed <= 0) return false;
    wide.resize(static_cast<std::size_t>(needed));
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                              needed) != needed) {
        wide.clear();
        return false;
    }
    return true;
}

std::wstring wide_from_utf8_lenient(std::string_view utf8) {
    std::wstring wide;
    if (utf8.empty() || !fits_int(utf8.size())) return wide;
    const int length = static_cast<int>(utf8.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    if (needed <= 0) return wide;
    wide.resize(static_cast<std::size_t>(needed));
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    std::string utf8;
    if (wide.empty() || !fits_int(wide.size())) return utf8;
    const int length = static_cast<int>(wide.size());
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return utf8;
    utf8.resize(static_cast<std::size_t>(needed));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::string system_message(unsigned long error) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the buffer argument, hence the cast; LocalFree must release it.
    // FORMAT_MESSAGE_IGNORE_INSERTS leaves marks such as %1 as they stand, since no arguments are
    // passed.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.pop_back();
    }
    // A code the system has no words for still gives the user its number.
    if (message.empty()) return "Windows error " + std::to_string(error);
    return utf8_from_wide(message);
}

}  // namespace titleimport
