#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// Seeds for the picture fuzz target, named for what each one is: PNGs of every colour type and
// depth, interlaced or not, with tRNS; JPEGs baseline, progressive, arithmetic-coded, grey and
// CMYK; BMPs; PNGs written by our own writer; and the first bytes of the other formats.
std::vector<std::pair<std::string, Bytes>> picture_seed_corpus();

}  // namespace titleimport::testing
