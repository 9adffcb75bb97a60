#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace titleimport::testing {

// A picture as a second decoder reads it (netpbm's pngtopam for PNG, Pillow for JPEG), through
// titlekit's colour rule (support/picture_oracle.py).
struct OraclePicture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, top row first
};

// Whether pngtopam and Pillow are installed.
bool picture_oracle_available();
// `kind` is "png" or "jpeg"; nullopt when the second decoder does not read the file.
std::optional<OraclePicture> oracle_decode(const std::string& kind, const std::string& path);
// "" when every pixel is the same, else the first difference: "at (3, 7): ours 0x..., theirs
// 0x...".
std::string first_mismatch(const Picture& ours, const OraclePicture& theirs);

}  // namespace titleimport::testing
