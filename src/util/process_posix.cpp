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

std::string program_folder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace titleimport
