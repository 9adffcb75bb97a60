/*
 * Takes the arguments from the wide command line instead of argv and converts them to UTF-8.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "util/arguments.h"
#include "util/text_windows.h"

namespace titleimport {

std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // A failed split yields an empty list, the same as no arguments.
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(words[i]));
    ::LocalFree(words);
    return arguments;
}

}  // namespace titleimport
