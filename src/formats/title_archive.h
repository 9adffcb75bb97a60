#pragma once

#include <cstddef>
#include <string_view>

#include "driver/work_area.h"
#include "formats/title_format.h"
#include "util/byte_string.h"

namespace titleimport {

// Appends the entry's 16-byte name and its offset in the data area to `directory`.
void start_directory_entry(WorkArea& work, const ByteString& entry_name, float entry_offset);

// Puts the CUNK header in front of the finished FORM chunk in `data_area`.
void wrap_in_cunk(WorkArea& work);

// Appends the entry's end, length and reserved field to `directory`.
void finish_directory_entry(WorkArea& work, float entry_offset);

// The archive's header, as write_archive puts it in front of the directory: its tag, its version
// and the count of the directory's entries.
ByteString archive_header(const WorkArea& work);

// Replaces ZORIDAZ.CMP with the archive: a temporary file in the same folder, flushed to disk,
// renamed over the old one. Any failure leaves an old archive byte for byte and ends the run
// through the error screen.
void write_archive(WorkArea& work);

}  // namespace titleimport
