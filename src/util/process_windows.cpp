#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "util/process.h"
#include "util/text_windows.h"

namespace titleimport {

void prepare_process() {
    // The C runtime starts the standard streams in text mode, which turns LF into CR LF and
    // stops reading at byte 0x1A. The console's own writes bypass it, but nothing may translate.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1) (void)::_setmode(fd, _O_BINARY);
    }
    // A drive that is not ready is reported on the error screen, not in a dialog box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    // The narrow argv is in the ANSI code page and loses characters outside it.
    (void)argc, (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(words[i]));
    ::LocalFree(words);
    return arguments;
}

}  // namespace titleimport
