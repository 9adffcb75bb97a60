/*
 * Checks the two halves of one naming scheme: temporary_name() adds process id, attempt and ".tmp"
 * to the target, and temporary_owner() reads the id back, giving 0 for a name that is not a
 * temporary of that target.
 */
#include "util/temporary_names.h"

#include <gtest/gtest.h>

namespace titleimport {
namespace {

TEST(TemporaryNames, AreTheTargetThenTheProcessAndTheAttempt) {
    EXPECT_EQ(temporary_name("ZORIDAZ.CMP", 4711, 0), "ZORIDAZ.CMP.4711.0.tmp");
    // The folder stays in front, so the temporary file lies beside its target.
    EXPECT_EQ(temporary_name("/games/mod/ZORIDAZ.CMP", 12, 99), "/games/mod/ZORIDAZ.CMP.12.99.tmp");
}

TEST(TemporaryNames, OnlyOurOwnNamesHaveAnOwner) {
    // The rows sit on the limits: attempt 999 has an owner and 1000 has none; id 4294967295 is
    // taken and 4294967296 is not.
    const struct {
        const char* name;
        std::uint64_t owner;
    } cases[] = {
        {"ZORIDAZ.CMP.4711.0.tmp", 4711},
        {"ZORIDAZ.CMP.1.999.tmp", 1},
        {"ZORIDAZ.CMP.4294967295.3.tmp", 4294967295},
        {"ZORIDAZ.CMP.4294967296.3.tmp", 0},  // no process id is that large
        {"ZORIDAZ.CMP.12.1000.tmp", 0},       // no run makes that many attempts
        {"ZORIDAZ.CMP", 0},
        {"ZORIDAZ.CMP.tmp", 0},
        {"ZORIDAZ.CMP..0.tmp", 0},
        {"ZORIDAZ.CMP.12..tmp", 0},
        {"ZORIDAZ.CMP.12.0.tmp.old", 0},
        {"ZORIDAZ.CMP.12.0.TMP", 0},
        {"ZORIDAZ.CMP.x12.0.tmp", 0},
        {"ZORIDAZ.CMP.-12.0.tmp", 0},
        {"ZORIDAZ.CMP.12.0", 0},
        {"OTHER.CMP.12.0.tmp", 0},
        {"XZORIDAZ.CMP.12.0.tmp", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temporary_owner(c.name, "ZORIDAZ.CMP"), c.owner) << c.name;
}

}  // namespace
}  // namespace titleimport
