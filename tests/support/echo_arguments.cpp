// A helper for the tests: writes each argument it gets, as program_arguments() gives them, on a
// line of its own, so a test can see how arguments outside ASCII arrive.
#include <cstdio>

#include "util/arguments.h"
#include "util/process.h"

int main(int argc, char** argv) {
    titleimport::prepare_process();
    for (const std::string& argument : titleimport::program_arguments(argc, argv)) {
        std::fwrite(argument.data(), 1, argument.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
