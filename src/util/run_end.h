#pragma once

#include <cstdint>

namespace titleimport {

// Ending a run unwinds to main (or to a test) instead of calling exit(), so every file is closed
// by its owner and the exit status can be observed in-process.
struct RunEnded {
    int exit_status;
    std::int16_t fatal_error_code;  // the code shown on the error screen, 0 when none was
};

[[noreturn]] inline void end_run(int exit_status, std::int16_t fatal_error_code = 0) {
    throw RunEnded{exit_status, fatal_error_code};
}

}  // namespace titleimport
