// The fuzzer's seeds and every input it ever broke the import with, replayed by the normal
// tests through the same checks the fuzz target makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "import_harness.h"
#include "seed_corpus.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

TEST(FuzzCorpus, EverySeedAndEveryInputTheFuzzerBrokeKeepTheArchivesInvariants) {
    auto inputs = testing::seed_corpus();
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_REGRESSIONS_FOLDER)) {
        if (entry.path().extension() == ".md") continue;
        inputs.emplace_back(entry.path().string(),
                            testing::read_file(testing::utf8_path(entry.path())));
    }
    ASSERT_GT(inputs.size(), 40u) << "the seed corpus went missing";
    for (const auto& [name, bytes] : inputs) {
        EXPECT_EQ(check_import(bytes.data(), bytes.size()), "") << name;
    }
}

}  // namespace
}  // namespace titleimport
