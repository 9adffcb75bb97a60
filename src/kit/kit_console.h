#pragma once

#include <string>
#include <string_view>

#include "kit/kit.h"

namespace titleimport {

// A line of the report, on standard output.
void report(const Kit& kit, std::string_view line);
// An error, on standard error, after the program's name.
void complain(const Kit& kit, std::string_view text);

// The system's words inside a sentence of ours: without the full stop some systems end them with.
std::string sentence_part(std::string words);

}  // namespace titleimport
