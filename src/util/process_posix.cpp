#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "util/process.h"

namespace titleimport {

void prepare_process() {
    // A closed standard descriptor would be handed out by the next open(), and the console
    // would then write into the archive. One poll tells which of the three are closed.
    struct pollfd standard[3] = {
        {STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (::poll(standard, 3, 0) > 0) {
        for (const struct pollfd& fd : standard) {
            // open() takes the lowest free descriptor, so closed ones are refilled in order.
            // Read-only, so that a write to a closed output still fails, and is seen to.
            if (fd.revents & POLLNVAL) (void)::open("/dev/null", O_RDONLY);
        }
    }
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace titleimport
