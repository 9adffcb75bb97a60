// Writes the command fuzz target's seeds: `make_command_seed_corpus FOLDER`.
#include <cstdio>
#include <string>

#include "command_harness.h"
#include "support/scratch.h"

// Any argument count but one ends with status 2. Each seed becomes a file in the given folder,
// under the seed's own name.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_command_seed_corpus FOLDER\n");
        return 2;
    }
    for (const auto& [name, bytes] : titleimport::testing::command_seed_corpus()) {
        titleimport::testing::write_file(std::string(argv[1]) + "/" + name, bytes);
    }
    return 0;
}
