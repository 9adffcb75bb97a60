// libFuzzer target: the archive reader and ILBM decoder, and export in memory, on the input as
// ZORIDAZ.CMP.
#include <cstdio>
#include <cstdlib>

#include "kit_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = titleimport::check_archive_reader(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
