#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport {

// Runs titlekit's commands, as the command line runs them, on `data` as a file in a scratch
// folder: check; fix with each shape (fit, fill, stretch, keep-size), the dither modes taken in
// turn from the input's bytes; preview with one of those fixes' options; and export. Pictures
// larger than the kit fuzz targets' limit are passed over. Returns an empty string when
// everything holds, or what went wrong: an exit status other than 0 or 1, a file written by a
// command that failed or by check, an input changed, a fixed bitmap the import refuses or of
// another size than its shape gives, a preview that is not the fixed picture, or an export of
// something that is no archive.
std::string check_kit_commands(const std::uint8_t* data, std::size_t size);

namespace testing {

// Seeds for the command fuzz target, one or more in every format titlekit reads: BMP, PNG,
// JPEG, GIF, PCX, ILBM, PBM and the game's archive. Named for what each one is.
std::vector<std::pair<std::string, Bytes>> command_seed_corpus();

}  // namespace testing

}  // namespace titleimport
