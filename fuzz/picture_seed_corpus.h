#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// Seeds for the picture fuzz target, named for what each one is: PNGs of every colour type and
// depth, interlaced or not, with tRNS; JPEGs baseline, progressive, arithmetic-coded, grey and
// CMYK; BMPs; PNGs written by our own writer; GIFs still and animated (every disposal); PCX of
// every layout, stored and run-length encoded, version 3; ILBM of every kind (HAM, Extra
// Half-Brite, 24 and 32 planes, direct colour, masks); and the first bytes of the others.
std::vector<std::pair<std::string, Bytes>> picture_seed_corpus();

}  // namespace titleimport::testing
