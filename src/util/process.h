#pragma once

#include <string>
#include <vector>

namespace titleimport {

// Readies the process for a run before anything is opened: standard streams that pass bytes
// unchanged and cannot be mistaken for files the run opens later, and a console whose going
// away does not kill the run halfway (its writes just fail).
void prepare_process();

// The words the program was started with, after its own name, in UTF-8 (on Windows from the
// wide command line, so that any file name survives).
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace titleimport
