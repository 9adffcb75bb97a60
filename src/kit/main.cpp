/*
 * Hands the command line to the titlekit program and returns its result as exit status.
 */
#include "kit/kit.h"
#include "util/arguments.h"
#include "util/process.h"

int main(int argc, char** argv) {
    titleimport::prepare_process();
    return titleimport::run_titlekit_program(titleimport::Kit{},
                                             titleimport::program_arguments(argc, argv));
}
