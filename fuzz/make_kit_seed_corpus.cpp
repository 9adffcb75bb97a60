// Writes the kit's fuzz targets' seeds: `make_kit_seed_corpus BMP_FOLDER ARCHIVE_FOLDER`.
#include <cstdio>
#include <string>

#include "kit_seed_corpus.h"
#include "support/scratch.h"

int main(int argc, char** argv) {
    // The program's own name counts as an argument, so two folders make argc 3; with any other
    // count nothing is built or written and the exit code is 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_kit_seed_corpus BMP_FOLDER ARCHIVE_FOLDER\n");
        return 2;
    }
    // Each seed's corpus name becomes its file name.
    for (const auto& [name, bytes] : titleimport::testing::bmp_seed_corpus()) {
        titleimport::testing::write_file(std::string(argv[1]) + "/" + name, bytes);
    }
    for (const auto& [name, bytes] : titleimport::testing::archive_seed_corpus()) {
        titleimport::testing::write_file(std::string(argv[2]) + "/" + name, bytes);
    }
    return 0;
}
