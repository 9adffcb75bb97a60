// The command fuzz target's seeds and every input it ever broke titlekit with, replayed by the
// normal tests through the same checks the target makes.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_harness.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

TEST(CommandFuzzCorpus, EverySeedAndRegressionKeepsTheCommandsInvariants) {
    auto inputs = testing::command_seed_corpus();
    ASSERT_GT(inputs.size(), 100u) << "the seed corpus went missing";
    for (const auto& entry :
         std::filesystem::directory_iterator(testing::native_path(COMMAND_FUZZ_REGRESSIONS))) {
        if (entry.path().extension() == ".md") continue;
        const std::string path = testing::utf8_path(entry.path());
        inputs.emplace_back(path, testing::read_file(path));
    }
    for (const auto& [name, bytes] : inputs) {
        EXPECT_EQ(check_kit_commands(bytes.data(), bytes.size()), "") << name;
    }
}

}  // namespace
}  // namespace titleimport
