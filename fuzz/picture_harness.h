#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace titleimport {

// Reads `data` as any picture, as titlekit does, within the kit fuzz targets' picture limit.
// Returns an empty string when everything holds, or what went wrong: a refusal without words,
// a picture outside its limits or of the wrong number of pixels, a colour past 0xFFFFFF, no
// description, or a picture that the PNG writer and decoder do not give back as it was.
std::string check_picture_reader(const std::uint8_t* data, std::size_t size);

}  // namespace titleimport
