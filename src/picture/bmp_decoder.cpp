#include "picture/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "bitmap/bmp_layout.h"
#include "util/little_endian.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

using namespace bmp_layout;

// The OS/2 1.x header: 16-bit width, height, planes and bits.
constexpr std::uint64_t core_width_at = 18;
constexpr std::uint64_t core_height_at = 20;
constexpr std::uint64_t core_planes_at = 22;
constexpr std::uint64_t core_bits_at = 24;
// Red, green and blue masks: inside the header from 52 bytes on, right after a 40-byte one.
constexpr std::uint64_t masks_at = 54;
constexpr std::uint64_t mask_bytes = 12;

constexpr std::uint32_t core_header = os2_info_header_size;
constexpr std::uint32_t info_header = windows_info_header_size;

// Compression values of the Windows headers.
constexpr std::uint32_t bi_rgb = 0;
constexpr std::uint32_t bi_rle8 = 1;
constexpr std::uint32_t bi_rle4 = 2;
constexpr std::uint32_t bi_bitfields = 3;

bool starts_with(const ByteString& file, std::string_view text, std::size_t at = 0) {
    return file.size() >= at + text.size() &&
           std::memcmp(file.data() + at, text.data(), text.size()) == 0;
}

// What a file that is not a bitmap is, by the signatures common picture files start with.
Refusal not_a_bitmap(const ByteString& file) {
    struct Signature {
        std::string_view bytes;
        RefusalCode code;
        std::string_view what;
    };
    static constexpr Signature signatures[] = {
        {"BA", RefusalCode::bmp_os2_bitmap_array, ""},
        {"CI", RefusalCode::bmp_icon_or_pointer, "an OS/2 colour icon"},
        {"CP", RefusalCode::bmp_icon_or_pointer, "an OS/2 colour pointer"},
        {"IC", RefusalCode::bmp_icon_or_pointer, "an OS/2 icon"},
        {"PT", RefusalCode::bmp_icon_or_pointer, "an OS/2 pointer"},
        {"\x89PNG\r\n\x1a\n", RefusalCode::bmp_other_image, "a PNG image"},
        {"GIF87a", RefusalCode::bmp_other_image, "a GIF image"},
        {"GIF89a", RefusalCode::bmp_other_image, "a GIF image"},
        {"\xFF\xD8\xFF", RefusalCode::bmp_other_image, "a JPEG image"},
        {"II*", RefusalCode::bmp_other_image, "a TIFF image"},
        {"MM\0*", RefusalCode::bmp_other_image, "a TIFF image"},
        {"SLIB", RefusalCode::bmp_game_archive, ""},
        {"8BPS", RefusalCode::bmp_other_image, "a Photoshop image"},
        {"qoif", RefusalCode::bmp_other_image, "a QOI image"},
        {std::string_view("\0\0\1\0", 4), RefusalCode::bmp_icon_or_pointer, "a Windows icon"},
        {std::string_view("\0\0\2\0", 4), RefusalCode::bmp_icon_or_pointer, "a Windows cursor"},
    };
    for (const Signature& signature : signatures) {
        if (starts_with(file, signature.bytes)) {
            if (signature.what.empty()) return {signature.code};
            return {signature.code, {std::string(signature.what)}};
        }
    }
    if (starts_with(file, "FORM") && starts_with(file, "ILBM", 8)) {
        return {RefusalCode::bmp_other_image, {"an IFF ILBM picture"}};
    }
    if (starts_with(file, "RIFF") && starts_with(file, "WEBP", 8)) {
        return {RefusalCode::bmp_other_image, {"a WebP image"}};
    }
    if (file.size() >= 3 && file[0] == 'P' && file[1] >= '1' && file[1] <= '7' &&
        (file[2] == '\n' || file[2] == ' ' || file[2] == '\r' || file[2] == '\t')) {
        return {RefusalCode::bmp_other_image, {"a netpbm image"}};
    }
    std::string start;
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < std::min<std::size_t>(file.size(), 2); ++i) {
        if (i > 0) start += ' ';
        start += digits[file[i] >> 4];
        start += digits[file[i] & 15];
    }
    return {RefusalCode::bmp_unknown_start, {start}};
}

Refusal compression_refusal(std::uint32_t compression) {
    switch (compression) {
        case 4:
            return {RefusalCode::bmp_jpeg_inside};
        case 5:
            return {RefusalCode::bmp_png_inside};
        case 6:
            return {RefusalCode::bmp_alpha_bit_fields};
        case 11:
        case 12:
        case 13:
            return {RefusalCode::bmp_cmyk, {number(compression)}};
        default:
            return {RefusalCode::bmp_unknown_compression, {number(compression)}};
    }
}

Refusal bits_refusal(std::uint32_t bits, bool os2) {
    if (os2) return {RefusalCode::bmp_os2_bits, {number(bits)}};
    switch (bits) {
        case 2:
            return {RefusalCode::bmp_windows_ce_bits};
        case 64:
            return {RefusalCode::bmp_64_bits};
        default:
            return {RefusalCode::bmp_unknown_bits, {number(bits)}};
    }
}

bool contiguous(std::uint32_t mask) {
    if (mask == 0) return true;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

}  // namespace

std::uint8_t BmpPicture::Channel::scale(std::uint32_t pixel) const {
    const std::uint32_t value = (pixel & mask) >> shift;
    if (!scaled.empty()) return scaled[value];
    if (bits == 0) return 0;
    const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((value * std::uint64_t{255} + largest / 2) / largest);
}

// The steps of decoding, with the picture being built; each returns false with a refusal, and
// decode_bmp runs them in order.
struct BmpDecoding {
    const BmpLimits& limits;
    BmpPicture& picture;
    BmpFormat& format;
    const ByteString& file;
    Refusal refusal{};
    // What the headers say that only the later steps need.
    std::uint32_t compression = bi_rgb;
    std::uint32_t colours_used = 0;
    std::uint64_t headers_end = 0;

    bool fail(Refusal why) {
        refusal = std::move(why);
        return false;
    }

    bool read_headers();
    bool read_palette();
    bool read_masks();
    bool check_pixel_data_size();
    void decode_run_lengths();
};

// The file header and the info header: what the pixels are, the picture's size, and where its
// pixel data starts.
bool BmpDecoding::read_headers() {
    if (!starts_with(file, "BM")) return fail(not_a_bitmap(file));
    if (file.size() < file_header_size + 4) {
        return fail({RefusalCode::bmp_headers_cut_short, {number(file.size())}});
    }
    const std::uint32_t header_size = read_u32le_or_zero(file, info_header_size_at);
    switch (header_size) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 108:
        case 124:
            break;
        default:
            if (header_size >= 16 && header_size <= 64) {
                return fail({RefusalCode::bmp_os2_2_header, {number(header_size)}});
            }
            return fail({RefusalCode::bmp_unknown_header, {number(header_size)}});
    }
    format.info_header_size = header_size;
    const std::uint64_t header_end = file_header_size + header_size;
    if (file.size() < header_end) {
        return fail({RefusalCode::bmp_header_cut_short, {number(header_size)}});
    }

    const bool os2 = header_size == core_header;
    std::uint32_t planes = 0, bits = 0;
    std::int64_t height_field = 0;
    if (os2) {
        format.width = read_u16le_or_zero(file, core_width_at);
        height_field = read_u16le_or_zero(file, core_height_at);
        planes = read_u16le_or_zero(file, core_planes_at);
        bits = read_u16le_or_zero(file, core_bits_at);
    } else {
        format.width = read_i32le_or_zero(file, width_at);
        height_field = read_i32le_or_zero(file, height_at);
        planes = read_u16le_or_zero(file, planes_at);
        bits = read_u16le_or_zero(file, bits_per_pixel_at);
        compression = read_u32le_or_zero(file, compression_at);
        colours_used = read_u32le_or_zero(file, colours_used_at);
    }

    if (planes != 1) return fail({RefusalCode::bmp_planes, {number(planes)}});
    if (compression > bi_bitfields) return fail(compression_refusal(compression));
    const bool known_bits =
        os2 ? bits == 1 || bits == 4 || bits == 8 || bits == 24
            : bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!known_bits) return fail(bits_refusal(bits, os2));
    format.bits_per_pixel = static_cast<int>(bits);
    static constexpr std::string_view compression_names[] = {"", "RLE8", "RLE4", "bit field"};
    if ((compression == bi_rle8 && bits != 8) || (compression == bi_rle4 && bits != 4) ||
        (compression == bi_bitfields && bits != 16 && bits != 32)) {
        return fail({RefusalCode::bmp_compression_and_bits,
                     {std::string(compression_names[compression]), number(bits)}});
    }
    format.compression = compression == bi_rle8        ? BmpCompression::rle8
                         : compression == bi_rle4      ? BmpCompression::rle4
                         : compression == bi_bitfields ? BmpCompression::bit_fields
                                                       : BmpCompression::none;

    // A negative height marks rows stored top row first; 64 bits hold the magnitude of any.
    format.top_down = height_field < 0;
    format.height = height_field < 0 ? -height_field : height_field;
    if (format.width <= 0 || format.height == 0) {
        return fail(
            {RefusalCode::bmp_empty, {std::to_string(format.width), std::to_string(height_field)}});
    }
    if (format.width > limits.largest_side || format.height > limits.largest_side) {
        return fail({RefusalCode::bmp_side_too_large,
                     {number(format.width), number(format.height), number(limits.largest_side)}});
    }
    // Both sides are bounded, so the product fits.
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(format.width) * static_cast<std::uint64_t>(format.height);
    if (pixels > limits.largest_pixel_count) {
        return fail({RefusalCode::bmp_too_many_pixels,
                     {number(format.width), number(format.height), number(pixels),
                      number(limits.largest_pixel_count)}});
    }

    headers_end = header_end;
    // A 40-byte header is followed by the three masks; the larger headers hold them.
    if (compression == bi_bitfields && header_size == info_header) headers_end += mask_bytes;
    if (file.size() < headers_end) return fail({RefusalCode::bmp_masks_cut_short});
    format.pixel_data_offset = read_u32le_or_zero(file, pixel_data_offset_at);
    if (format.pixel_data_offset < headers_end) {
        return fail({RefusalCode::bmp_pixels_inside_headers,
                     {number(format.pixel_data_offset), number(headers_end)}});
    }
    if (format.pixel_data_offset > file.size()) {
        return fail({RefusalCode::bmp_pixels_past_end,
                     {number(format.pixel_data_offset), number(file.size())}});
    }
    return true;
}

// Pictures of 1, 4 and 8 bits: the palette, between the headers and the pixel data.
bool BmpDecoding::read_palette() {
    const std::uint64_t entry_bytes = format.info_header_size == core_header ? 3 : 4;
    const std::uint64_t most = std::uint64_t{1} << format.bits_per_pixel;
    // A count of 0 means all of them; a count above what the bits can number is cut to it.
    const std::uint64_t wanted =
        colours_used == 0 ? most : std::min<std::uint64_t>(colours_used, most);
    // Only entries wholly before the pixel data are the palette's.
    const std::uint64_t room = (format.pixel_data_offset - headers_end) / entry_bytes;
    const std::uint64_t entries = std::min(wanted, room);
    if (entries == 0) return fail({RefusalCode::bmp_no_palette, {number(format.bits_per_pixel)}});
    format.palette.reserve(entries);
    picture.lookup_.fill(0);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = headers_end + i * entry_bytes;
        const Rgb colour{read_u8_or_zero(file, at + 2), read_u8_or_zero(file, at + 1),
                         read_u8_or_zero(file, at)};
        format.palette.push_back(colour);
        picture.lookup_[i] =
            std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
    }
    return true;
}

// Pictures of 16, 24 and 32 bits: the bits of a pixel that hold each colour, and the table that
// scales each to 8 bits.
bool BmpDecoding::read_masks() {
    if (compression == bi_bitfields) {
        for (std::size_t i = 0; i < 3; ++i)
            format.masks[i] = read_u32le_or_zero(file, masks_at + 4 * i);
    } else if (format.bits_per_pixel == 16) {
        format.masks = {0x7C00, 0x03E0, 0x001F};  // 5-5-5
    } else {
        format.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    const std::uint64_t pixel_bits_mask = (std::uint64_t{1} << format.bits_per_pixel) - 1;
    const auto [red, green, blue] = format.masks;
    if ((red | green | blue) == 0) return fail({RefusalCode::bmp_masks_empty});
    if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0) {
        return fail({RefusalCode::bmp_masks_overlap});
    }
    for (std::uint32_t mask : format.masks) {
        if (!contiguous(mask)) return fail({RefusalCode::bmp_masks_not_contiguous});
        if ((mask & ~pixel_bits_mask) != 0) {
            return fail({RefusalCode::bmp_masks_outside_pixel, {number(format.bits_per_pixel)}});
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        BmpPicture::Channel& channel = picture.channels_[i];
        channel.mask = format.masks[i];
        channel.shift = channel.mask == 0 ? 0 : std::countr_zero(channel.mask);
        channel.bits = std::popcount(channel.mask);
        if (channel.bits > 0 && channel.bits <= 16) {
            const std::uint32_t largest = (std::uint32_t{1} << channel.bits) - 1;
            channel.scaled.resize(std::size_t{largest} + 1);
            for (std::uint32_t value = 0; value <= largest; ++value) {
                channel.scaled[value] =
                    static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
            }
        }
    }
    return true;
}

// Uncompressed pictures: the rows' size, and the file holding them all. Their pixels are read
// from the file as they are asked for.
bool BmpDecoding::check_pixel_data_size() {
    const std::uint64_t available = file.size() - format.pixel_data_offset;
    // Rows are padded to whole 32-bit words. Sides are bounded, so nothing here overflows.
    const std::uint64_t row_bits = static_cast<std::uint64_t>(format.width) *
                                   static_cast<std::uint64_t>(format.bits_per_pixel);
    picture.stored_row_bytes_ = (row_bits + 31) / 32 * 4;
    // The last row's padding is not needed: some writers leave it out.
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(format.height) - 1) * picture.stored_row_bytes_ +
        (row_bits + 7) / 8;
    if (available < needed) {
        return fail({RefusalCode::bmp_pixels_cut_short,
                     {number(needed), number(format.pixel_data_offset), number(available)}});
    }
    return true;
}

// RLE8 and RLE4: pairs of a count and a value, or a 0 and an escape. Every write is clipped
// to the picture, every read counts what is left, and data that ends without the end code
// ends the picture there. Pixels no code reaches keep colour number 0.
// The state is the position (x, and the row counted in stored order); each pair moves it:
//   n > 0, v   a run of n pixels of v (RLE4: v's two nibbles in turn)
//   0, 0       end of line: x to 0, the next row
//   0, 1       end of picture
//   0, 2       delta: the next two bytes move x right and the row on
//   0, n >= 3  an absolute run: n pixels' bytes as they are, padded to a 16-bit boundary
void BmpDecoding::decode_run_lengths() {
    const std::uint64_t width = static_cast<std::uint64_t>(format.width);
    const std::uint64_t height = static_cast<std::uint64_t>(format.height);
    const bool four_bits = format.compression == BmpCompression::rle4;
    ByteString& numbers = picture.rle_numbers_;
    numbers.release();
    numbers.append_zeros(width * height);

    const std::uint8_t* data = file.data() + format.pixel_data_offset;
    const std::uint64_t size = file.size() - format.pixel_data_offset;
    std::uint64_t at = 0;
    // The position in stored order: x from the left, row counted from the first one stored.
    // Each code moves them by at most 255, so they stay far from overflowing.
    std::uint64_t x = 0, stored = 0;
    auto row = [&] {
        const std::uint64_t y = format.top_down ? stored : height - 1 - stored;
        return numbers.data() + y * width;
    };
    while (stored < height && size - at >= 2) {
        const unsigned count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A run of `count` pixels; in RLE4 the value's two nibbles take turns.
            std::uint8_t* out = row();
            const std::uint64_t end = std::min<std::uint64_t>(x + count, width);
            for (std::uint64_t i = 0; x + i < end; ++i) {
                out[x + i] = static_cast<std::uint8_t>(!four_bits   ? value
                                                       : i % 2 == 0 ? value >> 4
                                                                    : value & 15);
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++stored;
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // delta: right and up (in stored order)
            if (size - at < 2) return;
            x += data[at];
            stored += data[at + 1];
            at += 2;
        } else {
            // An absolute run of `value` pixels, its bytes padded to a 16-bit boundary.
            const std::uint64_t bytes = four_bits ? (value + 1) / 2 : value;
            const std::uint64_t held = std::min(bytes, size - at);
            std::uint8_t* out = row();
            for (std::uint64_t i = 0; i < value; ++i) {
                const std::uint64_t source = four_bits ? i / 2 : i;
                if (source >= held) break;
                if (x + i >= width) break;
                const unsigned byte = data[at + source];
                out[x + i] = static_cast<std::uint8_t>(!four_bits   ? byte
                                                       : i % 2 == 0 ? byte >> 4
                                                                    : byte & 15);
            }
            if (held < bytes) return;  // cut short inside the run
            x += value;
            at += std::min(bytes + bytes % 2, size - at);
        }
    }
}

Read<BmpPicture> decode_bmp(ByteString file, const BmpLimits& limits) {
    BmpPicture picture;
    picture.file_ = std::move(file);
    BmpDecoding decoding{limits, picture, picture.format_, picture.file_};
    if (!decoding.read_headers()) return decoding.refusal;
    if (!(picture.format_.indexed() ? decoding.read_palette() : decoding.read_masks()))
        return decoding.refusal;
    const bool run_lengths = picture.format_.compression == BmpCompression::rle8 ||
                             picture.format_.compression == BmpCompression::rle4;
    if (run_lengths) {
        // Run-length data can end anywhere: it is decoded whole, and the file is not needed after.
        decoding.decode_run_lengths();
        picture.file_.release();
    } else if (!decoding.check_pixel_data_size()) {
        return decoding.refusal;
    }
    return picture;
}

const std::uint8_t* BmpPicture::stored_row(std::int64_t y) const {
    const std::int64_t stored = format_.top_down ? y : format_.height - 1 - y;
    return file_.data() + format_.pixel_data_offset +
           static_cast<std::uint64_t>(stored) * stored_row_bytes_;
}

namespace {

// Colour numbers of `count` pixels packed `bits` to a byte, leftmost pixel in the high bits.
void unpack_numbers(const std::uint8_t* row, int bits, std::size_t count, std::uint8_t* numbers) {
    switch (bits) {
        case 8:
            std::memcpy(numbers, row, count);
            return;
        case 4:
            for (std::size_t x = 0; x < count; ++x) {
                numbers[x] =
                    static_cast<std::uint8_t>(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
            }
            return;
        default:
            for (std::size_t x = 0; x < count; ++x) {
                numbers[x] = static_cast<std::uint8_t>(row[x / 8] >> (7 - x % 8) & 1);
            }
            return;
    }
}

}  // namespace

void BmpPicture::read_numbers(std::int64_t y, std::uint8_t* numbers) const {
    const std::size_t width = static_cast<std::size_t>(format_.width);
    if (!rle_numbers_.empty()) {
        std::memcpy(numbers, rle_numbers_.data() + static_cast<std::size_t>(y) * width, width);
        return;
    }
    unpack_numbers(stored_row(y), format_.bits_per_pixel, width, numbers);
}

void BmpPicture::read_colours(std::int64_t y, std::uint32_t* colours) const {
    const std::size_t width = static_cast<std::size_t>(format_.width);
    if (format_.indexed()) {
        // A piece at a time, so the numbers stay in a small buffer; pieces start on whole bytes.
        constexpr std::size_t piece = 1024;
        std::uint8_t numbers[piece];
        for (std::size_t start = 0; start < width; start += piece) {
            const std::size_t count = std::min(piece, width - start);
            if (!rle_numbers_.empty()) {
                std::memcpy(numbers,
                            rle_numbers_.data() + static_cast<std::size_t>(y) * width + start,
                            count);
            } else {
                unpack_numbers(
                    stored_row(y) + start * static_cast<std::size_t>(format_.bits_per_pixel) / 8,
                    format_.bits_per_pixel, count, numbers);
            }
            for (std::size_t x = 0; x < count; ++x) colours[start + x] = lookup_[numbers[x]];
        }
        return;
    }
    const std::uint8_t* row = stored_row(y);
    if (format_.bits_per_pixel == 24) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 3 * x;
            colours[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
        return;
    }
    const auto& [red, green, blue] = channels_;
    if (format_.bits_per_pixel == 32) {
        if (red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + 4 * x;
                colours[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
            }
            return;
        }
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            const std::uint32_t pixel = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            colours[x] = std::uint32_t{red.scale(pixel)} << 16 |
                         std::uint32_t{green.scale(pixel)} << 8 | blue.scale(pixel);
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = std::uint32_t{row[2 * x]} | std::uint32_t{row[2 * x + 1]} << 8;
        colours[x] = std::uint32_t{red.scale(pixel)} << 16 |
                     std::uint32_t{green.scale(pixel)} << 8 | blue.scale(pixel);
    }
}

std::string describe_bmp_format(const BmpFormat& format) {
    // Appended piece by piece: GCC 12 warns falsely on "text" + std::string temporaries.
    std::string text = number(format.bits_per_pixel);
    text += format.bits_per_pixel == 1 ? " bit per pixel" : " bits per pixel";
    if (format.indexed()) {
        text += " (";
        text += number(format.palette.size());
        text += format.palette.size() == 1 ? " palette entry)" : " palette entries)";
    }
    static constexpr std::string_view compressions[] = {", uncompressed", ", RLE8 compressed",
                                                        ", RLE4 compressed", ", bit fields"};
    text += compressions[static_cast<int>(format.compression)];
    if (!format.indexed() && format.bits_per_pixel != 24) {
        text += ' ';
        text += number(std::popcount(format.masks[0]));
        text += '-';
        text += number(std::popcount(format.masks[1]));
        text += '-';
        text += number(std::popcount(format.masks[2]));
    }
    if (format.info_header_size == core_header) {
        text += ", OS/2 header (12 bytes)";
    } else {
        text += ", ";
        text += number(format.info_header_size);
        text += "-byte header";
    }
    text += format.top_down ? ", top row first" : ", bottom row first";
    return text;
}

}  // namespace titleimport
