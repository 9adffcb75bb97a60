#pragma once

#include <string>

#include "driver/work_area.h"
#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// Points a work area's console at files, and its input at prepared text or (POSIX) at a
// pseudo-terminal with a line already typed.
class ConsoleCapture {
  public:
    enum class Input { text, terminal };

    explicit ConsoleCapture(WorkArea& work, std::string input = "", Input kind = Input::text);
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    Bytes output() const;
    // Everything written to the error stream.
    std::string errors() const;
    // Input left unread, for text input.
    std::string unread_input() const;
    // What the program wrote to the terminal itself, for terminal input (echo is off).
    std::string terminal_shows() const;

  private:
    int output_fd_ = -1;
    int input_fd_ = -1;
    int error_fd_ = -1;
    int terminal_master_ = -1;
};

}  // namespace titleimport::testing
