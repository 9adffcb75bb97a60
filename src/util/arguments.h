#pragma once

#include <string>
#include <vector>

namespace titleimport {

// The program's arguments after its name, in UTF-8 whatever the system: Windows hands `argv`
// over in the ANSI code page, which cannot hold every file name, so there they come from the
// wide command line.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace titleimport
