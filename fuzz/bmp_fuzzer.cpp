// libFuzzer target: the general BMP decoder, and fix in memory, on the input as a bitmap.
#include <cstdio>
#include <cstdlib>

#include "kit_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = titleimport::check_bmp_decoder(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
