#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace titleimport {

// Where the run talks to the user. Every write goes straight to the stream, unbuffered and
// untranslated, so the screen is complete while the run waits for input. The numbers are the
// C runtime's descriptors (0, 1 and 2 are the standard streams); -1 is a stream that is not
// there.
struct Console {
    int output_fd = 1;
    int input_fd = 0;
    int error_fd = 2;  // notices and hints, kept out of the screen's own bytes
    // Set when a write to `output_fd` failed (a full disk, a closed stream): the run still goes
    // on, but ends with status 1, as the standard tools do when their output is lost.
    mutable bool output_lost = false;
};

// A console that goes nowhere: for the import's stages run in memory, which show no screen and
// wait for no one.
inline Console muted_console() {
    return Console{-1, -1, -1};
}

// A write error does not stop the run (it does not depend on anyone reading its console);
// it only marks the output as lost.
void console_write(const Console& console, std::span<const std::uint8_t> bytes);
void console_write(const Console& console, std::string_view text);
// The same on the error stream.
void console_write_error(const Console& console, std::string_view text);
// A terminal: a terminal device on POSIX, a console on Windows.
bool console_output_is_terminal(const Console& console);
bool console_input_is_terminal(const Console& console);
// Blanks a terminal and puts the cursor top-left. Writes nothing when output is not a terminal,
// or when it is one that cannot clear (TERM unset or "dumb" on POSIX, "dumb" on Windows).
void console_clear_screen(const Console& console);
// Writes a prompt for input. When input is a terminal and output goes elsewhere (a file, a
// pipe), the prompt also goes to the terminal, so the user sees that the run waits: to the
// error stream when that is the terminal, else to the input's own terminal.
void console_write_prompt(const Console& console, std::string_view prompt);
// Consumes one line of input (or what is left before end of input) and returns it without its
// line end; callers that only wait for Enter discard it.
std::string console_read_line(const Console& console);
// True when the run's console window closes as the run ends: on Windows, when it is the only
// process on its console (started by a double-click). Never on POSIX.
bool console_window_closes_at_exit(const Console& console);

}  // namespace titleimport
