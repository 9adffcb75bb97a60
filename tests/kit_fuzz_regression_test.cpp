// The kit's fuzz targets' seeds and every input they ever broke titlekit with, replayed by the
// normal tests through the same checks the targets make.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit_harness.h"
#include "kit_seed_corpus.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using Inputs = std::vector<std::pair<std::string, testing::Bytes>>;

// Takes the seeds by value and appends the files of the folder, each named by its path so that a
// failing input can be found again. A folder that does not exist makes directory_iterator throw,
// which fails the test instead of letting it pass on the seeds alone.
Inputs with_regressions(Inputs inputs, const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(testing::native_path(folder))) {
        // Markdown files in the folder are not inputs; every other entry is read.
        if (entry.path().extension() == ".md") continue;
        const std::string path = testing::utf8_path(entry.path());
        inputs.emplace_back(path, testing::read_file(path));
    }
    return inputs;
}

TEST(KitFuzzCorpus, EveryBitmapSeedAndRegressionKeepsTheDecodersInvariants) {
    // KIT_FUZZ_REGRESSIONS has to be a string literal, because "_bmp" is joined to it at compile
    // time.
    const Inputs inputs = with_regressions(testing::bmp_seed_corpus(), KIT_FUZZ_REGRESSIONS "_bmp");
    ASSERT_GT(inputs.size(), 50u) << "the seed corpus went missing";
    for (const auto& [name, bytes] : inputs) {
        // EXPECT carries on after a failure, so one run names each input that breaks.
        EXPECT_EQ(check_bmp_decoder(bytes.data(), bytes.size()), "") << name;
    }
}

TEST(KitFuzzCorpus, EveryArchiveSeedAndRegressionKeepsTheReadersInvariants) {
    const Inputs inputs =
        with_regressions(testing::archive_seed_corpus(), KIT_FUZZ_REGRESSIONS "_archive");
    ASSERT_GT(inputs.size(), 20u) << "the seed corpus went missing";
    for (const auto& [name, bytes] : inputs) {
        EXPECT_EQ(check_archive_reader(bytes.data(), bytes.size()), "") << name;
    }
}

}  // namespace
}  // namespace titleimport
