#pragma once

#include <cstdint>
#include <string_view>

#include "util/refusal.h"

namespace titleimport {

// Bounds every decoder checks a header against before it allocates anything.
struct PictureLimits {
    // The game's picture holds each side in 16 bits.
    std::int64_t largest_side = 65535;
    // The most pixels a picture may have; a held picture takes up to four bytes each.
    std::uint64_t largest_pixel_count = std::uint64_t{1} << 28;
};

// The one size check of every reader: a picture of `width` x `height` that holds pixels, no side
// over the limit and no more pixels than it allows. The refusal calls it `kind` ("picture",
// "bitmap"). Compared by division, so no limit a caller sets can make the product wrap.
Read<Done> check_picture_size(std::int64_t width, std::int64_t height, const PictureLimits& limits,
                              std::string_view kind = "picture");

}  // namespace titleimport
