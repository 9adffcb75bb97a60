#pragma once

#include <string>
#include <string_view>

#include "driver/work_area.h"
#include "util/byte_string.h"

namespace titleimport {

// The largest file the loader takes: every length and offset inside it then fits a signed 32-bit
// count.
inline constexpr std::uint64_t largest_loadable_file = 2'147'483'647;

// Reads the named file (relative to the work area's folder) whole into `file_buffer`. The file
// is only read: it is never created, changed or removed. A file that is missing, empty, not
// readable or too large ends the run through the error screen.
void load_whole_file(WorkArea& work, const ByteString& name);

// The file a fixed name means in the work area's folder, as DOS and Windows would find it: the
// name itself, or its one spelling in other case (noted in the run's notices). Two or more
// spellings and no exact one end the run through the error screen, naming them.
std::string name_as_the_folder_spells_it(WorkArea& work, std::string_view name);

}  // namespace titleimport
