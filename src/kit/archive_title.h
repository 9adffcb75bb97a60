#pragma once

#include "formats/ilbm_decoder.h"
#include "kit/command_report.h"
#include "util/byte_string.h"

namespace titleimport {

// The game's archive `file` read as far as it goes, into `report.archive`: its directory, the
// title's entry and the title's picture, which is returned. What stops it is returned and put in
// the report too: the archive's refusal (decoding), its lack of a title (no_title) or its title
// entry's (title_entry).
Read<IlbmPicture> read_archive_title(const ByteString& file, CommandReport& report);

// The facts of an ILBM picture's layout.
IlbmFacts ilbm_facts(const IlbmPicture& picture);

}  // namespace titleimport
