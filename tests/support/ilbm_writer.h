#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// ILBM pictures and archives of every layout the readers take, written field by field for the
// tests, independently of the product's code.
struct IlbmPlan {
    std::int32_t width = 16;
    std::int32_t height = 2;
    int planes = 4;
    int masking = 0;                       // 1 writes a mask plane after each row's planes
    std::uint16_t transparent_colour = 0;  // the BMHD's, for masking 2 and 3
    int compression = 0;                   // 1: ByteRun1, each plane row packed on its own
    bool even_rows = false;                // plane rows padded to even lengths, as IFF writers do
    bool game_form_length = true;          // FORM length B + 48 (the whole chunk), else IFF's
    bool chunky = false;                   // FORM PBM: rows of a byte a pixel, padded to even
    std::vector<std::pair<std::string, Bytes>> before_bmhd, before_body, after_body;
    std::vector<std::uint8_t> numbers;  // colour numbers, top row first
    // Over 8 planes: each pixel's bits, plane 0 the lowest, top row first (instead of numbers).
    std::vector<std::uint32_t> values;
};

// The FORM chunk, with every odd chunk padded to an even length.
Bytes make_ilbm(const IlbmPlan& plan);

// The ByteRun1 form of `bytes`: repeats of 3 or more as runs, the rest as literals.
Bytes byte_run_1(const Bytes& bytes);

struct ArchiveEntryPlan {
    std::string name = "TITLESCR.LBM";
    Bytes content;               // what the CUNK chunk holds after its header
    bool game_directory = true;  // directory lengths less 2, else the chunk's size
    bool game_cunk = true;       // CUNK length less 2, else IFF's (what follows it)
};

// A SLIB archive, version 2, with the entries' chunks in order in the data area.
Bytes make_archive(const std::vector<ArchiveEntryPlan>& entries, std::size_t trailing = 0);

}  // namespace titleimport::testing
