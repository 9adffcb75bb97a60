#pragma once

#include <cstdint>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// A PNG in any colour type, depth and interlacing, written by libpng itself.
struct PngCase {
    const char* name;
    int colour_type;  // PNG_COLOR_TYPE_...
    int depth;
    bool interlaced;
    bool transparency;  // tRNS: the palette's alphas (0, 255, 74, ...), or the first pixel's value
};

// Rows of pseudo-random samples, so every bit of every sample is exercised.
struct PngFixture {
    PngCase variant;
    std::uint32_t width = 37;
    std::uint32_t height = 23;
};

Bytes write_fixture(const PngFixture& fixture);

}  // namespace titleimport::testing
