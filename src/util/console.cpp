#include "util/console.h"

#include <unistd.h>

#include <cerrno>

#include "util/file_descriptor.h"

namespace titleimport {

void console_write(const Console& console, std::span<const std::uint8_t> bytes) {
    (void)write_all(console.output_fd, bytes);
}

void console_write(const Console& console, std::string_view text) {
    console_write(console,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void console_write_error(const Console& console, std::string_view text) {
    (void)write_all(console.error_fd,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool console_output_is_terminal(const Console& console) {
    return ::isatty(console.output_fd) == 1;
}

bool console_input_is_terminal(const Console& console) {
    return ::isatty(console.input_fd) == 1;
}

void console_clear_screen(const Console& console) {
    if (console_output_is_terminal(console)) console_write(console, "\x1b[H\x1b[2J");
}

void console_read_line(const Console& console) {
    // One byte at a time, so that nothing after the line is taken from a shared input.
    for (;;) {
        char byte;
        ssize_t got = ::read(console.input_fd, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') return;
    }
}

}  // namespace titleimport
