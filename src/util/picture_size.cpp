/*
 * Refuses dimensions that are empty, too long on a side or too many in total, in that order,
 * because the later checks rely on the earlier ones.
 */
#include "util/picture_size.h"

#include <string>

#include "util/number_text.h"

namespace titleimport {

Read<Done> check_picture_size(std::int64_t width, std::int64_t height, const PictureLimits& limits,
                              std::string_view kind) {
    const std::string name(kind);
    if (width <= 0 || height <= 0) {
        return Refusal(RefusalCode::picture_empty,
                       {name, std::to_string(width), std::to_string(height)});
    }
    if (width > limits.largest_side || height > limits.largest_side) {
        return Refusal(RefusalCode::picture_side_too_large,
                       {name, std::to_string(width), std::to_string(height),
                        std::to_string(limits.largest_side)});
    }
    // Both sides are above 0 here, so the conversion keeps their values and h can divide.
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    // With the default limits and h = 65535 the quotient is 4096: w = 4096 passes, 4097 is
    // refused.
    if (w > limits.largest_pixel_count / h) {
        // Only the message needs the product. A side of 2^32 or more could wrap it, so the largest
        // 64-bit value stands in.
        const std::uint64_t pixels = w < (std::uint64_t{1} << 32) && h < (std::uint64_t{1} << 32)
                                         ? w * h
                                         : ~std::uint64_t{0};
        return Refusal(RefusalCode::picture_too_many_pixels,
                       {name, std::to_string(width), std::to_string(height), number(pixels),
                        number(limits.largest_pixel_count)});
    }
    return Done{};
}

}  // namespace titleimport
