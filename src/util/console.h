#pragma once

#include <unistd.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace titleimport {

// Where the run talks to the user. Every write goes straight to the descriptor, unbuffered and
// untranslated, so the screen is complete while the run waits for input.
struct Console {
    int output_fd = STDOUT_FILENO;
    int input_fd = STDIN_FILENO;
    int error_fd = STDERR_FILENO;  // notices and hints, kept out of the screen's own bytes
};

// Write errors are ignored: a run does not depend on anyone reading its console.
void console_write(const Console& console, std::span<const std::uint8_t> bytes);
void console_write(const Console& console, std::string_view text);
// The same on the error stream.
void console_write_error(const Console& console, std::string_view text);
bool console_output_is_terminal(const Console& console);
bool console_input_is_terminal(const Console& console);
// Blanks a terminal and puts the cursor top-left; writes nothing when output is not a terminal.
void console_clear_screen(const Console& console);
// Consumes one line of input (or what is left before end of input) and discards it.
void console_read_line(const Console& console);

}  // namespace titleimport
