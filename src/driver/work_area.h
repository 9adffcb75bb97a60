#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "util/byte_string.h"
#include "util/console.h"

namespace titleimport {

// The program-wide working state. Each stage reads the fields earlier stages filled and fills its
// own; the driver owns it for the life of the run.
struct WorkArea {
    ByteString input_name;   // the bitmap to read
    ByteString file_buffer;  // the whole contents of the last file loaded
    // A bitmap refused keeps its bytes in `file_buffer` (the kit's checks, which go on to read
    // it their own way); the import frees them before its error screen.
    bool keep_file_when_refused = false;

    std::int32_t image_width = 0;
    std::int32_t image_height = 0;  // rows in the picture, whichever way the bitmap stores them
    float colour_count = 0;

    ByteString pixel_rows;  // 4-bit pixels, left pixel in the high nibble, top row first

    std::int32_t plane_size = 0;       // bytes each plane must reach: height * width / 8
    std::array<ByteString, 4> planes;  // plane k holds colour bit k, leftmost pixel in bit 7

    ByteString header_scratch;  // the chunk header under assembly
    ByteString field_scratch;   // one little-endian field waiting to be appended reversed

    ByteString directory;  // the archive's directory under construction
    ByteString data_area;  // the archive's data area under construction

    // The archive's name as the folder spells it (zoridaz.cmp, say); empty for ZORIDAZ.CMP.
    std::string archive_file;
    // Lines for the error stream that wait until the progress line is complete (or the error
    // screen is shown), so that they never land inside it on a terminal.
    std::string notices;

    // Where the run's files and console are; tests point these at a scratch folder and pipes.
    std::string folder;  // UTF-8; empty for the current folder
    // Tests throw from here, once the picture is built, to prove that nothing escapes the run.
    void (*fault_for_tests)() = nullptr;
    Console console;
};

}  // namespace titleimport
