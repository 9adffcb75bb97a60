#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// The fuzzer's seeds: bitmaps as real writers lay them out, and every header value that has
// broken bitmap readers before. Named for what each one is.
std::vector<std::pair<std::string, Bytes>> seed_corpus();

}  // namespace titleimport::testing
