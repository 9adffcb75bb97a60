#pragma once

#include <cstdint>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// A small JPEG written by libjpeg itself, of edges and noise.
struct JpegFixture {
    int components = 3;  // 1 greyscale, 3 YCbCr, 4 CMYK (with Adobe's marker)
    bool progressive = false;
    bool arithmetic = false;
    int quality = 85;
    // Four components: stored as YCCK (libjpeg's choice) or as CMYK; with Adobe's marker (which
    // libjpeg writes for both) or without.
    bool ycck = true;
    bool adobe_marker = true;
    std::uint32_t width = 29;
    std::uint32_t height = 19;
    // An APP1 marker's contents after the JFIF marker (an EXIF block with its "Exif\0\0"), or
    // none.
    Bytes app1 = {};
};

Bytes write_jpeg_fixture(const JpegFixture& fixture);
// The same, of the given samples (width x height x components, top row first).
Bytes write_jpeg_samples(const JpegFixture& fixture, const std::vector<std::uint8_t>& samples);

}  // namespace titleimport::testing
