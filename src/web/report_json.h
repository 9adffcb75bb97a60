#pragma once

#include <string>

#include "kit/kit.h"

namespace titleimport {

// What the page is handed: the command's report as JSON, facts with codes and values and no
// sentence, so that the page writes its own. Null when titlekit ran no command (the help, a
// command line it did not understand).
std::string report_json(const TitlekitRun& run);

// titlekit's defaults as JSON, for the page's controls and words: {"dither": "auto", "strength":
// 80, ..., "search_pixel_limit": 1048576}.
std::string defaults_json();

}  // namespace titleimport
