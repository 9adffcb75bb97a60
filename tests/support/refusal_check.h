#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "kit/refusal_words.h"
#include "util/refusal.h"

namespace titleimport {

// A refusal in a test's failure message: its code's number, its values and its words.
inline void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << "code " << static_cast<int>(refusal.code) << " {";
    for (std::size_t i = 0; i < refusal.values.size(); ++i)
        *out << (i > 0 ? ", \"" : "\"") << refusal.values[i] << '"';
    *out << "}: \"" << describe(refusal) << '"';
}

namespace testing {

// Readers' tests check a refusal's code and values; the words are refusal_test's.
inline ::testing::AssertionResult is_refusal(const Refusal& actual, const Refusal& expected) {
    if (actual.code == expected.code && actual.values == expected.values)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the refusal is " << ::testing::PrintToString(actual)
                                         << ", not " << ::testing::PrintToString(expected);
}

}  // namespace testing

}  // namespace titleimport
