/*
 * Turns a file of unknown kind into a picture, or into a refusal that says why not. The leading
 * bytes pick a format, and the format picks the decoder, which gets the same limits whichever it
 * is. BMP takes a detour: its decoder has its own limits and picture types, so an adapter here
 * translates the limits going in and copies the rows coming out. An archive is recognised only so
 * that it gets a refusal of its own, and content that matches nothing is refused with its first
 * bytes quoted.
 */
#include "picture/picture_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "picture/bmp_decoder.h"
#include "picture/gif_decoder.h"
#include "picture/jpeg_decoder.h"
#include "picture/lbm_decoder.h"
#include "picture/pcx_decoder.h"
#include "picture/png_decoder.h"

namespace titleimport {

namespace {

bool starts_with(const ByteString& file, std::string_view prefix, std::size_t at = 0) {
    // The size test comes first, so memcmp stays inside a file shorter than the prefix; such a
    // file simply does not match.
    return file.size() >= at + prefix.size() &&
           std::memcmp(file.data() + at, prefix.data(), prefix.size()) == 0;
}

// ZSoft's header: manufacturer 10, a version they used, run-length encoding 1, and a bit
// count of a pixel in one plane their programs wrote.
bool looks_like_pcx(const ByteString& file) {
    // The size test guards the indexing here and below: a file shorter than a whole 128-byte
    // header is turned down before any byte is looked at.
    if (file.size() < 128 || file[0] != 0x0a || file[2] != 1) return false;
    const std::uint8_t version = file[1];
    const std::uint8_t bits = file[3];
    const bool known_version =
        version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
    return known_version && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// The first bytes, for a refusal: printable ASCII as it is, the rest in hex.
std::string first_bytes(const ByteString& file) {
    if (file.empty()) return "nothing (the file is empty)";
    std::string text;
    // At most 8 bytes are shown, and one unprintable byte among them turns the whole excerpt to
    // hex: "Hello world" gives "Hello wo" in quotes, while the bytes 00 41 give 00 41 and not a
    // mixture.
    const std::size_t count = std::min<std::size_t>(file.size(), 8);
    bool printable = true;
    for (std::size_t i = 0; i < count; ++i)
        printable = printable && file[i] >= 0x20 && file[i] < 0x7f;
    if (printable) {
        // Appended piece by piece: GCC 12 warns (-Wrestrict) wrongly on "\"" + text + "\"".
        text += '"';
        text.append(reinterpret_cast<const char*>(file.data()), count);
        text += '"';
        return text;
    }
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        // High half first: 0xA7 gives digit 10, 'A', then digit 7.
        text += digits[file[i] >> 4];
        text += digits[file[i] & 15];
    }
    return text;
}

Read<Picture> read_bmp(ByteString file, const PictureLimits& limits) {
    BmpLimits bmp_limits;
    bmp_limits.largest_side = limits.largest_side;
    bmp_limits.largest_pixel_count = limits.largest_pixel_count;
    // The file is moved into the decoder, so `file` must not be read after this line.
    const Read<BmpPicture> decoded = decode_bmp(std::move(file), bmp_limits);
    if (!decoded) return decoded.refusal();
    const BmpPicture& bitmap = *decoded;
    Picture picture;
    picture.width = bitmap.width();
    picture.height = bitmap.height();
    picture.indexed = bitmap.format().indexed();
    picture.description = "a BMP of " + std::to_string(bitmap.width()) + " x " +
                          std::to_string(bitmap.height()) + ", " +
                          describe_bmp_format(bitmap.format());
    const auto width = static_cast<std::size_t>(bitmap.width());
    const auto height = static_cast<std::size_t>(bitmap.height());
    if (picture.indexed) {
        picture.palette = bitmap.format().palette;
        // The rows are copied into the picture because `decoded` ends with this function. The new
        // bytes hold nothing meaningful until the loop has written all `height` rows, row `y` at
        // offset y * width.
        std::uint8_t* numbers = picture.numbers.append_uninitialised(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            bitmap.read_numbers(static_cast<std::int64_t>(y), numbers + y * width);
        }
    } else {
        picture.colours.resize(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            bitmap.read_colours(static_cast<std::int64_t>(y), picture.colours.data() + y * width);
        }
    }
    return picture;
}

}  // namespace

PictureFormat sniff_picture_format(const ByteString& file) {
    if (starts_with(file, "\x89PNG\r\n\x1a\n")) return PictureFormat::png;
    if (starts_with(file, "\xff\xd8\xff")) return PictureFormat::jpeg;
    if (starts_with(file, "GIF87a") || starts_with(file, "GIF89a")) return PictureFormat::gif;
    if (starts_with(file, "BM")) return PictureFormat::bmp;
    // An IFF file has "FORM", a four-byte length and then its type, hence the second comparison at
    // offset 8.
    if (starts_with(file, "FORM") && starts_with(file, "ILBM", 8)) return PictureFormat::ilbm;
    if (starts_with(file, "FORM") && starts_with(file, "PBM ", 8)) return PictureFormat::pbm;
    if (starts_with(file, "SLIB")) return PictureFormat::archive;
    if (looks_like_pcx(file)) return PictureFormat::pcx;
    return PictureFormat::other;
}

std::string_view picture_format_name(PictureFormat format) {
    switch (format) {
        case PictureFormat::bmp:
            return "BMP";
        case PictureFormat::png:
            return "PNG";
        case PictureFormat::jpeg:
            return "JPEG";
        case PictureFormat::gif:
            return "GIF";
        case PictureFormat::pcx:
            return "PCX";
        case PictureFormat::ilbm:
            return "IFF ILBM";
        case PictureFormat::pbm:
            return "IFF PBM";
        case PictureFormat::archive:
            return "the game's archive";
        // Leaves the switch for the fallback below. There is no default label, so a compiler that
        // checks switches over enums can point out a new format that has no name yet.
        case PictureFormat::other:
            break;
    }
    return "unknown format";
}

Read<Picture> read_picture(ByteString file, const PictureLimits& limits) {
    // The format has to be settled before the BMP case moves the file away.
    const PictureFormat format = sniff_picture_format(file);
    switch (format) {
        case PictureFormat::png:
            return decode_png(file, limits);
        case PictureFormat::jpeg:
            return decode_jpeg(file, limits);
        case PictureFormat::bmp:
            return read_bmp(std::move(file), limits);
        case PictureFormat::gif:
            return decode_gif(file, limits);
        case PictureFormat::pcx:
            return decode_pcx(file, limits);
        case PictureFormat::ilbm:
        case PictureFormat::pbm:
            return decode_lbm(file, limits);
        case PictureFormat::archive:
            return Refusal{RefusalCode::picture_is_archive};
        case PictureFormat::other:
            break;
    }
    // The file is still whole here, since the one case that moves it returns at once.
    return Refusal{RefusalCode::not_a_picture, {first_bytes(file)}};
}

}  // namespace titleimport
