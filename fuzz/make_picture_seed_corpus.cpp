// Writes the picture fuzz target's seeds: `make_picture_seed_corpus FOLDER`.
#include <cstdio>
#include <string>

#include "picture_seed_corpus.h"
#include "support/scratch.h"

int main(int argc, char** argv) {
    // The program's own name counts too, so one folder makes argc 2; any other count returns
    // before the corpus is built.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_seed_corpus FOLDER\n");
        return 2;
    }
    for (const auto& [name, bytes] : titleimport::testing::picture_seed_corpus()) {
        titleimport::testing::write_file(std::string(argv[1]) + "/" + name, bytes);
    }
    return 0;
}
