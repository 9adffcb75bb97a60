/*
 * Helpers for picture decoders: two put file bytes into words for refusal messages, one holds a
 * header's width and height against the caller's limits, and one builds grey ramps. They keep no
 * state and can be called in any order.
 */
#include "picture/own_decoder_support.h"

#include <algorithm>

namespace titleimport {

std::string hex_byte(std::uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    text += digits[value >> 4];
    text += digits[value & 15];
    return text;
}

std::string first_bytes(const ByteString& file, std::uint64_t count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const std::uint64_t shown = std::min<std::uint64_t>(count, file.size());
    if (shown == 0) return "nothing (the file is empty)";
    std::string hex, text;
    // Bytes outside 0x20 to 0x7E become '?' in the quoted text, so control bytes never reach a
    // message; the hex still shows them.
    for (std::uint64_t i = 0; i < shown; ++i) {
        if (i > 0) hex += ' ';
        hex += digits[file[i] >> 4];
        hex += digits[file[i] & 15];
        text += file[i] >= 0x20 && file[i] < 0x7F ? static_cast<char>(file[i]) : '?';
    }
    return hex + " (\"" + text + "\")";
}

std::optional<Refusal> check_picture_size(std::int64_t width, std::int64_t height,
                                          const PictureLimits& limits) {
    if (width <= 0 || height <= 0) {
        return Refusal(RefusalCode::picture_empty, {std::to_string(width), std::to_string(height)});
    }
    if (width > limits.largest_side || height > limits.largest_side) {
        return Refusal(
            RefusalCode::picture_side_too_large,
            {std::to_string(width), std::to_string(height), std::to_string(limits.largest_side)});
    }
    // Compared by division, so no limit a caller sets can make the product wrap.
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    // h is at least 1 here. With a limit of 100 and h = 30 the quotient is 3, so w = 3 passes (90
    // pixels) and w = 4 is refused (120).
    if (w > limits.largest_pixel_count / h) {
        // Two factors below 2^32 cannot overflow 64 bits; otherwise the message reports the
        // largest 64-bit number.
        const std::uint64_t pixels = w < (std::uint64_t{1} << 32) && h < (std::uint64_t{1} << 32)
                                         ? w * h
                                         : ~std::uint64_t{0};
        return Refusal(RefusalCode::picture_too_many_pixels,
                       {std::to_string(width), std::to_string(height), number(pixels),
                        number(limits.largest_pixel_count)});
    }
    return std::nullopt;
}

std::vector<Rgb> grey_palette(unsigned count) {
    std::vector<Rgb> palette;
    for (unsigned i = 0; i < count; ++i) {
        // A count of 4 gives 0, 85, 170, 255; a count of 1 would divide by zero, hence the test.
        const auto grey = static_cast<std::uint8_t>(count < 2 ? 0 : i * 255 / (count - 1));
        palette.push_back({grey, grey, grey});
    }
    return palette;
}

}  // namespace titleimport
