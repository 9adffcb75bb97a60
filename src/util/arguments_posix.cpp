/*
 * Copies the words after the program name into strings of their own.
 */
#include "util/arguments.h"

namespace titleimport {

std::vector<std::string> program_arguments(int argc, char** argv) {
    // With argc 0, argv + 1 would lie beyond the end of the range.
    if (argc < 1 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace titleimport
