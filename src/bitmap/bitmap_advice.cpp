#include "bitmap/bitmap_advice.h"

#include <cstdio>

#include "bitmap/bmp_layout.h"
#include "bitmap/picture_side.h"
#include "util/little_endian.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

constexpr std::string_view needs =
    "The game needs 16 colours saved as 4 bits per pixel, uncompressed: reduce the picture "
    "to 16 colours and save it as a 4-bit BMP.\n";
constexpr std::string_view save_again = "The file is damaged or cut short: save it again.\n";

std::string line(std::string_view name, const std::string& text) {
    return std::string(name) + " " + text + "\n";
}

std::string hex_colour(Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

bool is_os2_header(std::uint32_t header_size) {
    return header_size == bmp_layout::os2_info_header_size;
}

std::string os2_advice(std::string_view name) {
    return line(name, "is an OS/2 bitmap (its header is 12 bytes), which the game cannot read.") +
           std::string(needs);
}

}  // namespace

std::string colour_count_advice(std::string_view name, const ByteString& file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
        return line(name, "is not a Windows bitmap: it does not begin with \"BM\".") +
               std::string(needs);
    }
    const std::uint32_t header_size = read_u32le_or_zero(file, bmp_layout::info_header_size_at);
    if (is_os2_header(header_size)) return os2_advice(name);
    if (file.size() <= bmp_layout::bits_per_pixel_at) {
        return line(name, "is too short to be a bitmap (" + number(file.size()) + " bytes).") +
               std::string(save_again);
    }
    const int bits = file[bmp_layout::bits_per_pixel_at];
    std::string found = "has " + number(bits) + (bits == 1 ? " bit" : " bits") + " per pixel";
    if (bits == 1) found += " (2 colours)";
    if (bits == 2) found += " (4 colours)";
    if (bits == 8) found += " (256 colours)";
    if (bits >= 16 && bits <= 32) found += " (true colour)";
    return line(name, found + ".") + std::string(needs);
}

std::string compression_advice(std::string_view name, std::int32_t compression) {
    std::string method;
    switch (compression) {
        case 1:
            method = "RLE8, run-length encoding";
            break;
        case 2:
            method = "RLE4, run-length encoding";
            break;
        case 3:
        case 6:
            method = "bit fields";
            break;
        case 4:
            method = "JPEG";
            break;
        case 5:
            method = "PNG";
            break;
        default:
            method = "method " + number(compression);
    }
    return line(name, "is compressed (" + method + ").") +
           "Save it uncompressed, with 16 colours as 4 bits per pixel.\n";
}

std::string width_advice(std::string_view name, std::int64_t width) {
    if (width <= 0)
        return line(name, "says it is " + number(width) + " pixels wide.") +
               std::string(save_again);
    if (width > largest_picture_side) {
        return line(name, "is " + number(width) + " pixels wide, more than the " +
                              number(largest_picture_side) + " the game can hold.");
    }
    const std::int64_t below = width / 8 * 8;
    const std::int64_t above = below + 8;
    std::string nearest = below == 0                     ? number(above)
                          : above > largest_picture_side ? number(below)
                                                         : number(below) + " or " + number(above);
    return line(name, "is " + number(width) +
                          " pixels wide; the game needs a width that is a multiple of 8, "
                          "such as " +
                          nearest + ".");
}

std::string height_advice(std::string_view name, std::int64_t height) {
    if (height == 0) return line(name, "says it is 0 pixels high.") + std::string(save_again);
    return line(name, "is " + number(height) + " pixels high, more than the " +
                          number(largest_picture_side) + " the game can hold.");
}

std::string size_advice(std::string_view name, std::string_view side, std::int64_t found,
                        std::int64_t expected) {
    return line(name, "is " + number(found) + " pixels " + std::string(side) + "; " +
                          number(expected) + " are needed.");
}

std::string header_size_advice(std::string_view name, std::uint32_t header_size) {
    if (is_os2_header(header_size)) return os2_advice(name);
    return line(name, "has an info header of " + number(header_size) +
                          " bytes; a Windows bitmap's has at least 40.") +
           std::string(save_again);
}

std::string pixels_in_header_advice(std::string_view name, std::uint64_t pixel_data_offset,
                                    std::uint32_t header_size) {
    return line(name, "says its pixels start at byte " +
                          number(static_cast<std::int64_t>(pixel_data_offset)) + ", inside its " +
                          number(14 + std::int64_t{header_size}) + " bytes of headers.") +
           std::string(save_again);
}

std::string cut_short_advice(std::string_view name, std::uint64_t file_size,
                             std::uint64_t pixel_data_offset, std::uint64_t pixel_data_bytes) {
    return line(name, "is " + number(static_cast<std::int64_t>(file_size)) +
                          " bytes long, but its pixels need " +
                          number(static_cast<std::int64_t>(pixel_data_bytes)) +
                          " bytes from byte " +
                          number(static_cast<std::int64_t>(pixel_data_offset)) + ".") +
           std::string(save_again);
}

std::string palette_advice(std::string_view name, const PaletteMatch& match) {
    if (match.matched) {
        if (!match.renumbers()) return "";
        return std::string(name) +
               ": the palette lists the EGA colours in another order; the colour numbers were "
               "changed so the game shows the colours as painted.\n";
    }
    const std::uint16_t differing = match.shown_differently();
    int count = 0;
    for (int n = 0; n < 16; ++n) count += differing >> n & 1;
    // A few lines at most: the first colours, then how many more.
    constexpr int most_lines = 4;
    const int detailed = count <= most_lines ? count : most_lines - 1;
    std::string text;
    int shown = 0;
    for (int n = 0; n < 16 && shown < detailed; ++n) {
        if ((differing >> n & 1) == 0) continue;
        ++shown;
        const std::size_t at = static_cast<std::size_t>(n);
        const std::string game =
            "the game shows colour " + number(n) + " as " + hex_colour(ega_colours[at]);
        const bool listed = (match.listed >> n & 1) != 0;
        text += std::string(name) + ": colour " + number(n) +
                (listed ? " is " + hex_colour(match.colours[at]) + " here, but " + game
                        : " has no palette entry here; " + game) +
                "\n";
    }
    if (shown < count) {
        text += std::string(name) + ": " + number(count - shown) +
                " more colours show differently in the game.\n";
    }
    return text;
}

}  // namespace titleimport
