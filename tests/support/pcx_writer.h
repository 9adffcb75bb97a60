#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "colour/ega_colours.h"
#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// PCX files of every layout the decoder takes, written field by field for the tests.
struct PcxPlan {
    std::uint8_t version = 5;
    std::uint8_t encoding = 1;  // 1: run-length encoded
    std::uint8_t bits = 8;      // a plane's bits a pixel
    std::uint8_t planes = 1;
    std::uint16_t x_min = 0, y_min = 0;
    std::uint16_t width = 8, height = 4;
    std::uint16_t plane_row_bytes = 0;                 // 0: as few as the width takes
    std::uint8_t padding = 0x5A;                       // what fills a plane row past the width
    std::vector<Rgb> header_palette;                   // up to 16 entries
    std::optional<std::vector<Rgb>> extended_palette;  // 256 entries after a 0x0C
    bool runs_across_rows = true;                      // else each plane row is encoded on its own
    std::vector<std::uint8_t> numbers;                 // indexed layouts, top row first
    std::vector<std::uint8_t> samples;     // planes of 8 bits: each pixel's plane values in order
    std::optional<std::size_t> file_size;  // cut the finished file to this
};

// The plane rows of a picture, as the decoder unpacks them.
Bytes pcx_scanlines(const PcxPlan& plan);
// Run-length encoding: runs of 2 to 63, and bytes of the top two bits set as runs of 1.
Bytes pcx_runs(const Bytes& bytes);
Bytes make_pcx(const PcxPlan& plan);

}  // namespace titleimport::testing
