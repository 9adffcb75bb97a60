#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "picture/picture_facts.h"

namespace titleimport {

// The orientation a camera recorded in a picture's EXIF block: the tag 0x0112 of its first
// directory (IFD0), which says how the stored rows are to be turned to be seen upright, 1 to 8.
// The block is a TIFF structure, as a JPEG's APP1 marker holds it after "Exif\0\0" and a PNG's
// or WebP's EXIF chunk holds it (with or without that prefix, as writers differ). Every offset
// is checked against the block before it is followed, and nothing in it is taken for a size.
struct ExifOrientation {
    int orientation = 1;  // 1 when none is recorded, or the block is malformed
    // A malformed block: why its orientation is not used.
    std::optional<PictureWarning> fault;
};

ExifOrientation read_exif_orientation(std::span<const std::uint8_t> block);

}  // namespace titleimport
