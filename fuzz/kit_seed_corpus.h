#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// Seeds for the kit's fuzz targets, named for what each one is: bitmaps of every layout the
// decoder reads, with run-length streams that use every escape, and the headers that have
// broken BMP decoders before; archives as the import writes them and as IFF writers would,
// with standard ILBMs of 1 to 4 planes inside, and damaged ones.
std::vector<std::pair<std::string, Bytes>> bmp_seed_corpus();
std::vector<std::pair<std::string, Bytes>> archive_seed_corpus();

}  // namespace titleimport::testing
