// libFuzzer target: any picture through the format sniffer and every decoder, and the PNG writer
// on whatever they read.
#include <cstdio>
#include <cstdlib>

#include "picture_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = titleimport::check_picture_reader(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
