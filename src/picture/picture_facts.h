#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "colour/ega_colours.h"

namespace titleimport {

// What a picture file says of itself, as facts for the report: the format, its size and how its
// pixels are stored, and what its decoder put up with. The kit puts them into words; nothing
// here is a sentence.

enum class PictureFormat { bmp, png, jpeg, webp, gif, pcx, ilbm, pbm, archive, other };

enum class BmpCompression { none, rle8, rle4, bit_fields };

// What a bitmap's headers say about its pixels, once checked.
struct BmpFacts {
    std::uint32_t info_header_size = 0;  // 12 (OS/2), 40, 52, 56, 108 or 124
    bool top_down = false;               // the file stores the top row first
    int bits_per_pixel = 0;
    BmpCompression compression = BmpCompression::none;
    std::uint64_t pixel_data_offset = 0;
    // Pictures of 1, 4 and 8 bits: the palette entries the file holds, at most 2 ^ bits.
    std::vector<Rgb> palette;
    // Pictures of 16 and 32 bits: the bits of a pixel that hold red, green and blue.
    std::array<std::uint32_t, 3> masks{};

    bool indexed() const { return bits_per_pixel <= 8; }
    bool operator==(const BmpFacts&) const = default;
};

enum class PngColourType { grey, grey_alpha, rgb, rgb_alpha, palette };

struct PngFacts {
    int depth = 0;  // bits a sample
    PngColourType colour_type = PngColourType::rgb;
    std::uint32_t palette_entries = 0;
    bool transparency = false;  // a tRNS chunk
    bool interlaced = false;
    bool operator==(const PngFacts&) const = default;
};

enum class JpegColourSpace { grey, ycbcr, rgb, cmyk, ycck };

struct JpegFacts {
    JpegColourSpace colour_space = JpegColourSpace::ycbcr;
    bool inverted = false;  // CMYK stored as 255 - ink, as an Adobe marker says
    bool progressive = false;
    bool arithmetic = false;
    bool operator==(const JpegFacts&) const = default;
};

struct WebpFacts {
    bool lossless = false;  // the decoded frame's bitstream: VP8L, or VP8 (lossy)
    bool alpha = false;
    bool animated = false;
    bool operator==(const WebpFacts&) const = default;
};

struct GifFacts {
    std::string version;  // "87a" or "89a"
    // The frame's colour table: its own (local) or the file's, or none (read as greys).
    std::uint32_t table_entries = 0;
    bool local_table = false;
    bool no_table = false;
    bool interlaced = false;
    bool transparency = false;
    // A frame that does not cover the whole screen: where it is.
    bool frame_covers_screen = true;
    std::int64_t frame_width = 0;
    std::int64_t frame_height = 0;
    std::int64_t frame_left = 0;
    std::int64_t frame_top = 0;
    bool operator==(const GifFacts&) const = default;
};

enum class PcxLayout { packed, planar, chunky, rgb };

// Where a PCX picture's colours came from.
enum class PcxPalette {
    header,           // the 16 entries in the header
    standard_ega,     // a version 3 file without one: the standard EGA colours
    black_and_white,  // a 1-bit picture whose two header entries are the same
    extended,         // the 256 entries after the pixel data
    greys,            // 8 bits without the 256 entries: read as greys
    none,             // true colour
};

struct PcxFacts {
    int version = 0;
    PcxLayout layout = PcxLayout::packed;
    int bits = 0;  // a plane's bits a pixel
    int planes = 0;
    PcxPalette palette = PcxPalette::header;
    bool run_length_encoded = true;
    bool operator==(const PcxFacts&) const = default;
};

// How an ILBM's planes make colours.
enum class LbmColours {
    numbers,           // colour numbers into the CMAP
    extra_half_brite,  // 6 planes: numbers 32 to 63 are 0 to 31 at half brightness
    hold_and_modify,  // HAM: each pixel a colour of the CMAP, or the last one with one part changed
    true_colour,      // 24 planes: 8 each of red, green and blue
    true_colour_alpha,  // 32 planes: and 8 of alpha, over black
    direct_colour,      // a DCOL chunk's bits of red, green and blue
};

// An IFF ILBM or PBM, as paint programs save it.
struct LbmFacts {
    bool chunky = false;  // FORM PBM: a byte a pixel
    int planes = 0;
    bool mask = false;  // a mask plane after each row's planes
    bool byte_run_1 = false;
    bool colour_map = true;  // without one the numbers are read as greys
    LbmColours colours = LbmColours::numbers;
    // HAM or Extra Half-Brite without a CAMG chunk to say so: by six planes over a colour map of
    // 16 (HAM) or 32 (EHB) colours.
    bool mode_guessed = false;
    std::array<int, 3> direct_bits{};  // direct colour: the bits of red, green and blue
    bool operator==(const LbmFacts&) const = default;
};

using FormatFacts = std::variant<std::monostate, BmpFacts, PngFacts, JpegFacts, WebpFacts, GifFacts,
                                 PcxFacts, LbmFacts>;

// What a decoder put up with, and read the picture all the same.
enum class PictureWarningCode : std::uint16_t {
    library_said,      // {1}: the library ("libpng", "libjpeg"), {2}: its words
    png_no_end,        // the PNG ends without its IEND chunk
    png_after_pixels,  // {1}: libpng's words about what follows the pixels
    gif_numbers_past_table,
    gif_frame_past_screen,  // {1} x {2}: the screen
    gif_data_cut_short,
    pcx_no_palette,  // 8 bits without the 256-colour palette
    // A malformed EXIF block, whose orientation is not used.
    exif_not_tiff,             // {1}: its first bytes in hexadecimal
    exif_directory_outside,    // {1}: the first directory's offset, {2}: the block's size
    exif_directory_cut_short,  // {1}: the entries it claims, {2}: the bytes left for them
    exif_orientation_type,     // {1}: the entry's type, {2}: its count
    exif_orientation_value,    // {1}: the value, none of 1 to 8

    count  // not a warning: how many codes there are
};

struct PictureWarning {
    PictureWarningCode code = PictureWarningCode::library_said;
    std::vector<std::string> values;

    bool operator==(const PictureWarning&) const = default;
};

struct PictureFacts {
    PictureFormat format = PictureFormat::other;
    std::int64_t width = 0;
    std::int64_t height = 0;
    // How many pictures (frames) the file holds, and which one was decoded (0 is the first).
    int frames = 1;
    int frame = 0;
    // How the camera held it, as its EXIF block records it: 1 to 8 (1: upright as stored, or
    // nothing recorded), and whether the rows were turned upright by it.
    int orientation = 1;
    bool turned = false;
    // The scale the pixels were decoded at, 1 / decoded_scale (1, 2, 4 or 8), for a picture
    // decoded smaller than it is because the caller needed no more.
    int decoded_scale = 1;
    FormatFacts layout;
    std::vector<PictureWarning> warnings;

    // The picture's size as it is seen: turned upright when it was, at full scale.
    std::int64_t seen_width() const { return turned && orientation >= 5 ? height : width; }
    std::int64_t seen_height() const { return turned && orientation >= 5 ? width : height; }
    // The size of the rows as they were handed over: as seen, each side 1 / decoded_scale of it,
    // rounded up.
    std::int64_t decoded_width() const {
        return (seen_width() + decoded_scale - 1) / decoded_scale;
    }
    std::int64_t decoded_height() const {
        return (seen_height() + decoded_scale - 1) / decoded_scale;
    }

    // The format's own facts; the caller knows which format it read.
    template <typename Facts>
    const Facts& as() const {
        return std::get<Facts>(layout);
    }
};

}  // namespace titleimport
