#pragma once

#include <string_view>

namespace titleimport {

// The bitmap every run of titleimport reads, in the game's folder.
inline constexpr std::string_view title_bitmap_name = "TITLESCR.BMP";

}  // namespace titleimport
