#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

struct RunOptions {
    std::string program;  // the program to run; empty: titleimport (titlekit for run_titlekit)
    std::vector<std::string> arguments;
    std::optional<std::string> input = "";  // standard input's content; nullopt: closed
    bool close_output = false;              // run with standard output closed
    bool output_to_broken_pipe = false;     // POSIX: standard output is a pipe nobody reads
    bool output_to_full_device = false;     // Linux: standard output is /dev/full
    bool drop_privileges = false;           // POSIX, as root: run as nobody so permissions count
    std::uint64_t file_size_limit = 0;      // POSIX: the most bytes a file may hold; 0: no limit
    std::uint64_t memory_limit = 0;         // POSIX: the most bytes of address space; 0: no limit
    bool refuse_unnamed_files = false;      // Linux: O_TMPFILE fails, as on a FAT file system
    // Windows: share the test's console instead of having none; or run alone on a console of
    // its own (as a double-click does), input still coming from `input` through a pipe that
    // the test writes only after the progress line's "done." has appeared.
    bool share_console = false;
    bool own_console = false;
    std::string own_console_waits_for = "done.";  // the output after which input is given
};

struct RunResult {
    int exit_status = -1;              // -1 when the process did not exit normally
    int signal = 0;                    // the signal that ended it, 0 when none
    bool timed_out = false;            // it was still running after the time limit and was killed
    long peak_memory_kib = 0;          // peak resident memory
    Bytes output;                      // everything written to standard output
    Bytes errors;                      // everything written to standard error (not a terminal)
    bool waited_for_input = false;     // own_console: it was still running once "done." showed
    std::int64_t input_consumed = -1;  // bytes of `input` the program took, when it had input
};

// The programs under test, as the build made them, and a helper that echoes its arguments.
std::string titleimport_binary();
std::string titlekit_binary();
std::string echo_arguments_binary();

// A run of the program that goes on while the test acts on it.
class RunningProgram {
  public:
    // Starts the program with `folder` as its current folder.
    RunningProgram(const std::string& folder, const RunOptions& options = {});
    ~RunningProgram();  // kills a program still running
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // POSIX: sends `signal_number`.
    void send(int signal_number);
    // Ends it at once (SIGKILL, TerminateProcess).
    void kill();
    // Waits for it to end, within a time limit.
    RunResult wait();

  private:
    struct State;
    State* state_;
};

// Runs the program with `folder` as its current folder and waits for it.
RunResult run_titleimport(const std::string& folder, const RunOptions& options = {});
RunResult run_titlekit(const std::string& folder, const RunOptions& options = {});

struct TerminalOptions {
    bool output_to_file = false;  // standard output goes to a file instead of the terminal
    bool errors_to_file = false;  // standard error goes to a file instead of the terminal
    std::optional<std::string> term = "xterm";  // TERM; nullopt: unset
};

struct TerminalRunResult {
    RunResult run;   // `output` is what the file got, when output went to one
    Bytes terminal;  // everything the terminal showed
};

// POSIX: runs the program in `folder` on a pseudo-terminal that is its controlling terminal
// and standard input (and output and error, unless they go to files). Output processing is
// off, so the terminal shows the bytes the program writes to it unchanged, and the terminal's
// echo of what is typed. Once the terminal or the output file shows "? ", `answer` is typed.
TerminalRunResult run_titleimport_in_terminal(const std::string& folder, const std::string& answer,
                                              const TerminalOptions& options = {});

// True when this process can run a child as an unprivileged user, or is one already.
bool permissions_apply_to_children();

}  // namespace titleimport::testing
