// libFuzzer target: titlekit's commands (check, fix in every shape, preview, export) on the
// input as a file, as the command line runs them.
#include <cstdio>
#include <cstdlib>

#include "command_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = titleimport::check_kit_commands(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
