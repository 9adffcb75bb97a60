#pragma once

#include <string>
#include <vector>

#include "bitmap/title_bitmap_name.h"
#include "driver/work_area.h"

namespace titleimport {

// One whole import: TITLESCR.BMP in, ZORIDAZ.CMP out. A run that gets to the end returns its exit
// status: 0 when the archive was written and the console took every line, 1 otherwise. A failure
// ends the run on the error screen instead (RunEnded, status 1).
int run_import(WorkArea& work);

// `titleimport --help` or `--version` as the only argument: writes the help or the version and
// returns true; the run then touches no file. Any other arguments are ignored, as they always
// were, and this returns false.
bool answer_information_request(const Console& console, const std::vector<std::string>& arguments);

// The archive entry's name: `input_name` less its last 3 bytes, then "LBM", padded with 0 bytes
// to the directory's 16-byte name field.
ByteString derive_entry_name(const ByteString& input_name);

// Turns the bitmap into the entry's CUNK chunk in `data_area` and finishes its directory entry.
void build_title_entry(WorkArea& work, float entry_offset);

}  // namespace titleimport
