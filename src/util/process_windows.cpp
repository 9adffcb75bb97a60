#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "util/process.h"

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

}  // namespace titleimport
