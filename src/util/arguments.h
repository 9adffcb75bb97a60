#pragma once

#include <string>
#include <vector>

namespace titleimport {

// The words the program was started with, after its own name, in UTF-8 (on Windows from the
// wide command line, so that any file name survives).
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace titleimport
