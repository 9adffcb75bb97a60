#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "util/console.h"
#include "util/file_descriptor.h"

namespace titleimport {

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool is_terminal(int fd) {
    return fd >= 0 && ::isatty(fd) == 1;
}

// A terminal that cannot take escape sequences says so with TERM=dumb, or by leaving TERM unset.
bool terminal_takes_escapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void console_write(const Console& console, std::span<const std::uint8_t> bytes) {
    if (console.output_fd >= 0 && write_all(console.output_fd, bytes) != 0) {
        console.output_lost = true;
    }
}

void console_write_error(const Console& console, std::string_view text) {
    if (console.error_fd >= 0) (void)write_all(console.error_fd, bytes_of(text));
}

bool console_output_is_terminal(const Console& console) {
    return is_terminal(console.output_fd);
}

bool console_input_is_terminal(const Console& console) {
    return is_terminal(console.input_fd);
}

void console_clear_screen(const Console& console) {
    if (console_output_is_terminal(console) && terminal_takes_escapes()) {
        console_write(console, "\x1b[H\x1b[2J");
    }
}

void console_write_prompt(const Console& console, std::string_view prompt) {
    console_write(console, prompt);
    if (console_output_is_terminal(console) || !console_input_is_terminal(console)) return;
    if (is_terminal(console.error_fd)) {
        (void)write_all(console.error_fd, bytes_of(prompt));
        return;
    }
    // Input may be open for reading only, so the terminal is opened again by its name.
    char name[PATH_MAX];
    if (::ttyname_r(console.input_fd, name, sizeof name) != 0) return;
    FileDescriptor terminal(::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (terminal.is_open()) (void)write_all(terminal.get(), bytes_of(prompt));
}

std::string console_read_line(const Console& console) {
    std::string line;
    if (console.input_fd < 0) return line;
    // One byte at a time, so that nothing after the line is taken from a shared input.
    for (;;) {
        char byte;
        ssize_t got = ::read(console.input_fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool console_window_closes_at_exit(const Console&) {
    return false;
}

}  // namespace titleimport
