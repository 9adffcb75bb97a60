// The fuzzer's seeds and every input it ever broke the import with, replayed by the normal
// tests through the same checks the fuzz target makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "import_harness.h"
#include "seed_corpus.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

TEST(FuzzSeeds, EverySeedKeepsTheArchivesInvariants) {
    for (const auto& [name, bytes] : testing::seed_corpus()) {
        EXPECT_EQ(check_import(bytes.data(), bytes.size()), "") << name;
    }
}

TEST(FuzzRegressions, EveryInputTheFuzzerBrokeNowHolds) {
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSIONS_FOLDER)) {
        if (entry.path().extension() == ".md") continue;
        testing::Bytes bytes = testing::read_file(entry.path());
        EXPECT_EQ(check_import(bytes.data(), bytes.size()), "") << entry.path();
    }
}

}  // namespace
}  // namespace titleimport
