/*
 * Turns what a check found in a bitmap into text for the user: a sentence that says what is wrong,
 * mostly followed by a remedy. The functions keep no state and print nothing; each builds a string
 * from the values it is given, and only the colour count goes back to the file's bytes. The remedy
 * is a titlekit command where a conversion can help, or a request to save the file again where its
 * headers or length make no sense. A side that is too large, or not the size expected, gets the
 * bare fact. Callers choose the function by the check that failed, since most of them don't test
 * again whether the fault is there.
 */
#include "bitmap/bitmap_advice.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "bitmap/bmp_layout.h"
#include "bitmap/picture_side.h"
#include "bitmap/title_bitmap_name.h"
#include "util/little_endian.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

constexpr std::string_view save_again = "The file is damaged or cut short: save it again.\n";

// The text follows the name after one space, so it has to begin with a verb, as in "is 300 pixels
// wide".
std::string line(std::string_view name, const std::string& text) {
    return std::string(name) + " " + text + "\n";
}

// Whether the file is the one the import reads: its name, in any case, in whatever folder.
bool is_the_title_bitmap(std::string_view name) {
    // Both separators count, so a Windows path and a Unix one each give their last part. A name
    // without a folder is compared whole.
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // Equal lengths keep the index into title_bitmap_name within range in the loop below.
    if (file.size() != title_bitmap_name.size()) return false;
    for (std::size_t i = 0; i < file.size(); ++i) {
        // Only the letters a to z of the file's name are raised, whatever the locale.
        // title_bitmap_name is compared as it stands, so a small letter in it would never match.
        const char c =
            file[i] >= 'a' && file[i] <= 'z' ? static_cast<char>(file[i] - 'a' + 'A') : file[i];
        if (c != title_bitmap_name[i]) return false;
    }
    return true;
}

// The command that mends what titlekit can mend, and how to use what it writes: in the place of
// the file the import reads, or, for another file (titlekit check photo.bmp), as that file.
std::string fix_line(std::string_view name, std::string_view what_fix_does) {
    const std::string where = is_the_title_bitmap(name)
                                  ? "in its place as " + std::string(name)
                                  : "in the game's folder as " + std::string(title_bitmap_name);
    // what_fix_does is joined directly to NEW.BMP, so it is either empty or begins with its own
    // space.
    return "To mend it: titlekit fix " + std::string(name) + " NEW.BMP" +
           std::string(what_fix_does) + ", then put NEW.BMP " + where +
           " (keep the old one under another name) and run titleimport again.\n";
}

// No real count can reach this value: palette numbers give at most 256 and direct colours stop at
// 17.
constexpr std::size_t colours_unknown = SIZE_MAX;

// How many colours the pixels of a bitmap that is not 4 bits per pixel really use, counted up
// to 17 (more than the game has); colours_unknown when the pixels are not all there or are
// stored in a way not counted here. Palette numbers for 1, 2 and 8 bits, colours above that.
std::size_t colours_used(const ByteString& file, int bits, std::int32_t compression) {
    using namespace bmp_layout;
    const std::int64_t width = read_i32le_or_zero(file, width_at);
    const std::int64_t height_field = read_i32le_or_zero(file, height_at);
    // The height was widened to 64 bits first, so negating even the lowest 32-bit value cannot
    // overflow. A negative height means rows stored from the top down, which makes no difference
    // to a count.
    const std::uint64_t height =
        static_cast<std::uint64_t>(height_field < 0 ? -height_field : height_field);
    const std::uint64_t offset = read_u32le_or_zero(file, pixel_data_offset_at);
    // The limits on the sides bound the work and the products below; an offset inside the file
    // leaves at least one byte to read.
    if (width <= 0 || width > 65535 || height == 0 || height > 65535 || offset >= file.size()) {
        return colours_unknown;
    }
    const std::uint8_t* data = file.data() + offset;
    const std::uint64_t left = file.size() - offset;
    bool used[256] = {};
    std::uint32_t seen[17];
    std::size_t seen_count = 0;
    // Stores each new colour once and ignores further ones after the 17th, which already proves
    // there are more than 16.
    auto count_colour = [&](std::uint32_t colour) {
        for (std::size_t i = 0; i < seen_count; ++i) {
            if (seen[i] == colour) return;
        }
        if (seen_count < 17) seen[seen_count++] = colour;
    };
    if (compression == 1 && bits == 8) {
        // RLE8: the value of every run and every byte of every absolute run, to the end mark.
        // Pixels no run draws (a row or the picture ended early, a delta) are colour 0, as
        // every decoder reads them.
        const std::uint64_t row_width = static_cast<std::uint64_t>(width);
        // x counts the pixels drawn in the current row and y the rows ended so far. They serve
        // only to tell whether some pixel was left undrawn and so is colour 0.
        std::uint64_t x = 0, y = 0;
        for (std::uint64_t at = 0; at + 1 < left;) {
            const std::uint8_t count = data[at], value = data[at + 1];
            at += 2;
            if (count > 0) {
                used[value] = true;
                x += count;
            } else if (value == 0) {
                // Example, 4 pixels wide and 1 high: the bytes 3 5, 0 0, 0 1 draw three pixels of
                // colour 5, then end the row at x = 3, so colour 0 counts too and the result is 2.
                if (x < row_width) used[0] = true;
                x = 0;
                ++y;
            } else if (value == 1) {
                // Either whole rows are missing or the last row stopped early. When every row had
                // its own end code, y equals the height and neither test holds.
                if (y + 1 < height || (y + 1 == height && x < row_width)) used[0] = true;
                return static_cast<std::size_t>(std::count(std::begin(used), std::end(used), true));
            } else if (value == 2) {
                // x and y need not follow the jump: colour 0 is now marked, and marking it is all
                // they are used for.
                used[0] = true;
                at += 2;
            } else {
                // The pair just read lay within the data, so at is no more than left and the
                // subtraction cannot wrap.
                if (left - at < value) break;
                for (std::uint64_t i = 0; i < value; ++i) used[data[at + i]] = true;
                x += value;
                // Absolute runs are padded to an even length: 3 pixels take up 4 bytes.
                at += value + (value & 1);
            }
        }
        // The data ended without an end mark, so the numbers gathered may be incomplete and are
        // not reported.
        return colours_unknown;
    }
    if (compression != 0 || (bits != 1 && bits != 2 && bits != 8 && bits != 24 && bits != 32)) {
        return colours_unknown;
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (left / stride < height) return colours_unknown;
    // The early stop concerns 24 and 32 bits only; for palette pixels seen_count stays 0 and every
    // row is read.
    for (std::uint64_t y = 0; y < height && seen_count < 17; ++y) {
        const std::uint8_t* row = data + y * stride;
        for (std::uint64_t x = 0; x < static_cast<std::uint64_t>(width); ++x) {
            if (bits <= 8) {
                const std::uint64_t bit = x * bits;
                // The leftmost pixel sits in the highest bits. At 2 bits per pixel, pixel 5 starts
                // at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
                used[row[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1)] = true;
            } else {
                const std::uint8_t* pixel = row + x * (bits / 8);
                // The fourth byte of a 32-bit pixel is left out, so pixels that differ only there
                // count as one colour.
                count_colour(std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 |
                             std::uint32_t{pixel[2]} << 16);
            }
        }
    }
    // For palette pixels the result counts numbers in use, so two entries of the same colour count
    // as two.
    if (bits > 8) return seen_count;
    return static_cast<std::size_t>(std::count(std::begin(used), std::end(used), true));
}

std::string hex_colour(Rgb colour) {
    // Room for "#", six digits and the closing zero, given channels of at most 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

bool is_os2_header(std::uint32_t header_size) {
    return header_size == bmp_layout::os2_info_header_size;
}

// Shared by colour_count_advice and header_size_advice, so such a file gets the same words
// whichever check stops it.
std::string os2_advice(std::string_view name) {
    return line(name, "is an OS/2 bitmap (its header is 12 bytes), which the game cannot read.") +
           fix_line(name, "");
}

}  // namespace

// The order of the tests matters: the OS/2 header keeps its bits per pixel at another offset, so
// it must be recognised before the Windows field is read, and the length test guards that read.
std::string colour_count_advice(std::string_view name, const ByteString& file) {
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
        return line(name, "is not a Windows bitmap: it does not begin with \"BM\".") +
               fix_line(name, "");
    }
    const std::uint32_t header_size = read_u32le_or_zero(file, bmp_layout::info_header_size_at);
    if (is_os2_header(header_size)) return os2_advice(name);
    if (file.size() <= bmp_layout::bits_per_pixel_at) {
        return line(name, "is too short to be a bitmap (" + number(file.size()) + " bytes).") +
               std::string(save_again);
    }
    const int bits = file[bmp_layout::bits_per_pixel_at];
    const std::int32_t compression = read_i32le_or_zero(file, bmp_layout::compression_at);
    const std::string stored = "as " + number(bits) + (bits == 1 ? " bit" : " bits") + " per pixel";
    const std::string compressed = compression == 1 && bits == 8 ? ", and it is compressed (RLE8)"
                                   : compression > 0             ? ", and it is compressed"
                                                                 : "";
    const std::size_t used = colours_used(file, bits, compression);
    std::string found;
    if (used == colours_unknown) {
        found = "stores its pixels " + stored + compressed;
    } else if (used <= 16) {
        found = "already uses only " + number(static_cast<std::int64_t>(used)) +
                (used == 1 ? " colour, but stores it " : " colours, but stores them ") + stored +
                compressed;
    } else {
        found = "uses more than 16 colours, stored " + stored + compressed;
    }
    return line(name, found + "; the game needs 16 colours as 4 bits per pixel, uncompressed.") +
           fix_line(name, "");
}

// Numbers without a name here are shown as they are, such as "method 9". Zero is no exception, so
// call this only for a compressed file.
std::string compression_advice(std::string_view name, std::int32_t compression) {
    std::string method;
    switch (compression) {
        case 1:
            method = "RLE8";
            break;
        case 2:
            method = "RLE4";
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
    return line(name, "is compressed (" + method + "); the game needs it uncompressed.") +
           fix_line(name, "");
}

// Expects a width that failed its check; a multiple of 8 within the limit would be offered itself
// as the nearest.
std::string width_advice(std::string_view name, std::int64_t width) {
    if (width <= 0)
        return line(name, "says it is " + number(width) + " pixels wide.") +
               std::string(save_again);
    if (width > largest_picture_side) {
        return line(name, "is " + number(width) + " pixels wide, more than the " +
                              number(largest_picture_side) + " the game can hold.");
    }
    // A width of 317 gives 312 and 320. Below 8 the lower one would be 0, so only 8 is named; an
    // upper one beyond the limit is left out in the same way.
    const std::int64_t below = width / 8 * 8;
    const std::int64_t above = below + 8;
    std::string nearest = below == 0                     ? number(above)
                          : above > largest_picture_side ? number(below)
                                                         : number(below) + " or " + number(above);
    return line(name, "is " + number(width) +
                          " pixels wide; the game needs a width that is a multiple of 8, "
                          "such as " +
                          nearest + ".") +
           fix_line(name,
                    " (it fits the picture to the game's 320 x 200 screen; with --keep-size it "
                    "keeps its size and pads the width with colour 0 on the right)");
}

// Every height but 0 is reported as too large, so the caller must have found it beyond the limit.
std::string height_advice(std::string_view name, std::int64_t height) {
    if (height == 0) return line(name, "says it is 0 pixels high.") + std::string(save_again);
    return line(name, "is " + number(height) + " pixels high, more than the " +
                          number(largest_picture_side) + " the game can hold.");
}

// side is the word that follows "pixels" in the sentence, such as "wide".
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
    // The headers are the 14-byte file header plus the info header, 54 bytes for an info header of
    // 40. The sum is made in 64 bits, so a huge header size from the file cannot wrap.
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

// An empty result means there is nothing to say: the palette matched and no number had to change.
std::string palette_advice(std::string_view name, const PaletteMatch& match,
                           std::uint32_t info_header_size) {
    if (match.matched) {
        if (!match.renumbers()) return "";
        return std::string(name) +
               ": the palette lists the EGA colours in another order; the colour numbers were "
               "changed so the game shows the colours as painted.\n";
    }
    // Bit n stands for colour n, here and in match.listed.
    const std::uint16_t differing = match.shown_differently();
    int count = 0;
    for (int n = 0; n < 16; ++n) count += differing >> n & 1;
    // A few lines at most: the first colours, then how many more.
    constexpr int most_lines = 4;
    // Four colours or fewer each get a line. Five get three lines and "2 more", so the list never
    // passes four lines and the remainder is always at least 2, which suits the plural below.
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
    // No command is offered in this case, because fix would leave the colour numbers as they are
    // and the picture would look no different in the game.
    if (!bmp_layout::is_windows_info_header(info_header_size)) {
        return text + line(name, "has an info header of " + number(info_header_size) +
                                     " bytes, a size no Windows bitmap has, so its palette may "
                                     "be any bytes; titlekit fix keeps the colour numbers as "
                                     "the game shows them.");
    }
    return text + fix_line(name, " (it gives each pixel its nearest EGA colour)");
}

}  // namespace titleimport
