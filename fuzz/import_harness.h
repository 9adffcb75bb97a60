#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace titleimport {

// Runs the whole import in memory on `data` as the contents of TITLESCR.BMP: no file is read
// or written and the run's end is caught. Returns an empty string when everything holds, or
// what went wrong: an accepted bitmap whose archive breaks the game's length relations or does
// not hold exactly the pixels the bitmap stores, taken through the palette match, or a
// rejection with an unknown code or with an archive left behind.
std::string check_import(const std::uint8_t* data, std::size_t size);

}  // namespace titleimport
