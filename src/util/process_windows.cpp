#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

std::string program_folder() {
    // Long paths: the buffer grows until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return "";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() > 32768) return "";
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? "" : utf8_from_wide(path.substr(0, slash));
}

}  // namespace titleimport
