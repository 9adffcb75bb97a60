#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "driver/import_driver.h"
#include "util/run_end.h"

int main() {
    // A closed standard descriptor would be handed out by the next open(), and the console
    // would then write into the archive.
    // One poll tells which of the three are closed.
    struct pollfd standard[3] = {
        {STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    if (::poll(standard, 3, 0) > 0) {
        for (const struct pollfd& fd : standard) {
            // open() takes the lowest free descriptor, so closed ones are refilled in order.
            if (fd.revents & POLLNVAL) {
                (void)::open("/dev/null", fd.fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            }
        }
    }
    // A console that went away must not kill the run halfway; its writes just fail.
    ::signal(SIGPIPE, SIG_IGN);

    titleimport::WorkArea work;
    try {
        titleimport::run_import(work);
    } catch (const titleimport::RunEnded& end) {
        return end.exit_status;
    } catch (...) {
        // The run shows every failure on its screen; this is only for one that broke the
        // screen itself.
        return 1;
    }
}
