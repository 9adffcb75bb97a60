#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "driver/import_driver.h"
#include "util/run_end.h"

int main() {
    // A closed standard descriptor would be handed out by the next open(), and the console
    // would then write into the archive.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            (void)::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
    // A console that went away must not kill the run halfway; its writes just fail.
    ::signal(SIGPIPE, SIG_IGN);

    titleimport::WorkArea work;
    try {
        titleimport::run_import(work);
    } catch (const titleimport::RunEnded& end) {
        return end.exit_status;
    }
}
