#pragma once

#include <string>
#include <string_view>

#include "util/refusal.h"

namespace titleimport {

// The refusal in words, the values put in: "a GIF cut short inside its colour table". One table
// holds every code's words; the floors below hand up codes and values only.
std::string describe(const Refusal& refusal);

// The code's own name, "gif_no_frame", for facts handed on (the page's report).
std::string_view refusal_code_name(RefusalCode code);

}  // namespace titleimport
