// libFuzzer target: the whole import on the input as TITLESCR.BMP, in memory.
#include <cstdio>
#include <cstdlib>

#include "import_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string failure = titleimport::check_import(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
