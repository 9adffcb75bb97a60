#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/command_report.h"
#include "util/console.h"

namespace titleimport {

inline constexpr int kit_success = 0;
inline constexpr int kit_failure = 1;
inline constexpr int kit_usage_error = 2;

// Where titlekit works and talks; tests point these at a scratch folder and memory files.
struct Kit {
    std::string folder;  // UTF-8; empty for the current folder
    Console console;     // reports go to its output, errors to its error stream
    // The most pixels the search takes and auto compares (see DitherSettings): lowered only by
    // the fuzz harness.
    std::uint64_t search_limit = search_pixel_limit;
};

// Runs titlekit on the words that follow the program's name and returns its exit status:
// kit_success, kit_failure, or kit_usage_error for words it does not understand.
int run_titlekit(const Kit& kit, const std::vector<std::string>& arguments);

// The same, with the report of the command it ran, for a caller that puts the facts into its own
// words (the page); none for the help, the version or words it does not understand.
struct TitlekitRun {
    int status = kit_success;
    std::optional<CommandReport> report;
};
TitlekitRun run_titlekit_reporting(const Kit& kit, const std::vector<std::string>& arguments);

// titlekit as the program runs it: run_titlekit, except when it is alone in a window that closes
// as it ends (double-clicked on Windows). It then shows its help when given nothing, fixes the
// first of pictures dropped on it into TITLESCR.BMP beside it (asking before replacing one), and
// waits for Enter before it ends.
int run_titlekit_program(const Kit& kit, const std::vector<std::string>& arguments);

}  // namespace titleimport
