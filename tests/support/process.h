#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

struct RunOptions {
    std::vector<std::string> arguments;
    std::optional<std::string> input = "";  // standard input's content; nullopt: closed
    bool close_output = false;              // run with standard output closed
    bool output_to_broken_pipe = false;     // standard output is a pipe nobody reads
    bool drop_privileges = false;           // as root, run as nobody so permissions count
    rlim_t file_size_limit = RLIM_INFINITY;
};

struct RunResult {
    int exit_status = -1;      // -1 when the process did not exit normally
    int signal = 0;            // the signal that ended it, 0 when none
    bool timed_out = false;    // it was still running after the time limit and was killed
    long peak_memory_kib = 0;  // peak resident memory, counting the runner's own before exec
    Bytes output;              // everything written to standard output
    Bytes errors;              // everything written to standard error (not on a terminal)
};

// The programs under test, as the build made them.
std::string titleimport_binary();
std::string titlekit_binary();

// Runs the program with `folder` as its current folder.
RunResult run_titleimport(const std::string& folder, const RunOptions& options = {});
RunResult run_titlekit(const std::string& folder, const RunOptions& options = {});

// Runs the program in `folder` on a pseudo-terminal that is its standard input and output.
// Output processing is off, so the bytes it writes arrive unchanged. Once the output shows
// "? ", `answer` is typed.
RunResult run_titleimport_in_terminal(const std::string& folder, const std::string& answer);

// True when this process can run a child as an unprivileged user, or is one already.
bool permissions_apply_to_children();

}  // namespace titleimport::testing
