#include "picture/bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "bitmap/bmp_layout.h"
#include "colour/pixel_packing.h"
#include "util/byte_text.h"
#include "util/little_endian.h"
#include "util/number_text.h"
#include "util/picture_size.h"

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

bool starts_with(const ByteString& file, std::string_view text, std::uint64_t at = 0) {
    return bytes_are(file, at, text);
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

namespace {

// A channel of a 16- or 32-bit pixel: where its bits are, and its values scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    std::vector<std::uint8_t> scaled;  // the 8-bit value of each field value, up to 16 bits

    std::uint8_t scale(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask) >> shift;
        if (!scaled.empty()) return scaled[value];
        if (bits == 0) return 0;
        const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
        return static_cast<std::uint8_t>((value * std::uint64_t{255} + largest / 2) / largest);
    }
};

// A bitmap's rows, read where the file holds them (or, run-length encoded, where they were
// decoded to), in any order.
class BmpRows final : public PictureRows {
  public:
    BmpRows(const ByteString& file, const BmpFacts& facts, std::int64_t width, std::int64_t height)
        : file_(&file), facts_(facts), width_(width), height_(height) {}

    // The rows keep the file themselves: for a picture that outlives its caller's bytes.
    void keep(ByteString file) {
        owned_ = std::move(file);
        file_ = &owned_;
    }
    // The file is not needed once the runs are decoded.
    void let_go_of_file() {
        owned_.release();
        file_ = nullptr;
    }

    void read_numbers(std::int64_t y, std::uint8_t* out) const override;
    void read_colours(std::int64_t y, std::uint32_t* out) const override;

    const ByteString* file_;
    ByteString owned_;
    BmpFacts facts_;
    std::int64_t width_;
    std::int64_t height_;
    std::uint64_t stored_row_bytes_ = 0;
    ByteString run_length_numbers_;            // run-length pictures, top row first
    std::array<std::uint32_t, 256> lookup_{};  // indexed: the colour of every number
    std::array<Channel, 3> channels_;

  private:
    const std::uint8_t* stored_row(std::int64_t y) const {
        const std::int64_t stored = facts_.top_down ? y : height_ - 1 - y;
        return file_->data() + facts_.pixel_data_offset +
               static_cast<std::uint64_t>(stored) * stored_row_bytes_;
    }
};

// The steps of decoding, with the rows being made; each returns false with a refusal, and they
// run in the order the file is read.
struct BmpDecoding {
    BmpDecoding(const PictureLimits& decode_limits, const ByteString& bytes)
        : limits(decode_limits), file(bytes) {}

    const PictureLimits& limits;
    const ByteString& file;
    PictureFacts facts;
    BmpFacts layout;
    Refusal refusal{};
    // What the headers say that only the later steps need.
    std::uint32_t compression = bi_rgb;
    std::uint32_t colours_used = 0;
    std::uint64_t headers_end = 0;
    std::array<std::uint32_t, 256> lookup{};
    std::array<Channel, 3> channels;
    std::uint64_t stored_row_bytes = 0;

    bool fail(Refusal why) {
        refusal = std::move(why);
        return false;
    }

    bool read_headers();
    bool read_palette();
    bool read_masks();
    bool check_pixel_data_size();
    // Every step up to the pixels.
    bool read_all_but_pixels();
    void decode_run_lengths(ByteString& numbers) const;
    // The rows reader the steps describe.
    std::shared_ptr<BmpRows> rows() const;
    PictureShape shape() const;
    PictureFacts done_facts() const;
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
    layout.info_header_size = header_size;
    const std::uint64_t header_end = file_header_size + header_size;
    if (file.size() < header_end) {
        return fail({RefusalCode::bmp_header_cut_short, {number(header_size)}});
    }

    const bool os2 = header_size == core_header;
    std::uint32_t planes = 0, bits = 0;
    std::int64_t height_field = 0;
    if (os2) {
        facts.width = read_u16le_or_zero(file, core_width_at);
        height_field = read_u16le_or_zero(file, core_height_at);
        planes = read_u16le_or_zero(file, core_planes_at);
        bits = read_u16le_or_zero(file, core_bits_at);
    } else {
        facts.width = read_i32le_or_zero(file, width_at);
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
    layout.bits_per_pixel = static_cast<int>(bits);
    static constexpr std::string_view compression_names[] = {"", "RLE8", "RLE4", "bit field"};
    if ((compression == bi_rle8 && bits != 8) || (compression == bi_rle4 && bits != 4) ||
        (compression == bi_bitfields && bits != 16 && bits != 32)) {
        return fail({RefusalCode::bmp_compression_and_bits,
                     {std::string(compression_names[compression]), number(bits)}});
    }
    layout.compression = compression == bi_rle8        ? BmpCompression::rle8
                         : compression == bi_rle4      ? BmpCompression::rle4
                         : compression == bi_bitfields ? BmpCompression::bit_fields
                                                       : BmpCompression::none;

    // A negative height marks rows stored top row first; 64 bits hold the magnitude of any.
    layout.top_down = height_field < 0;
    facts.height = height_field < 0 ? -height_field : height_field;
    if (facts.width <= 0 || facts.height == 0) {
        // The header's own height field, whose sign says the row order.
        return fail({RefusalCode::picture_empty,
                     {"bitmap", std::to_string(facts.width), std::to_string(height_field)}});
    }
    if (Read<Done> size = check_picture_size(facts.width, facts.height, limits, "bitmap"); !size) {
        return fail(size.refusal());
    }

    headers_end = header_end;
    // A 40-byte header is followed by the three masks; the larger headers hold them.
    if (compression == bi_bitfields && header_size == info_header) headers_end += mask_bytes;
    if (file.size() < headers_end) return fail({RefusalCode::bmp_masks_cut_short});
    layout.pixel_data_offset = read_u32le_or_zero(file, pixel_data_offset_at);
    if (layout.pixel_data_offset < headers_end) {
        return fail({RefusalCode::bmp_pixels_inside_headers,
                     {number(layout.pixel_data_offset), number(headers_end)}});
    }
    if (layout.pixel_data_offset > file.size()) {
        return fail({RefusalCode::bmp_pixels_past_end,
                     {number(layout.pixel_data_offset), number(file.size())}});
    }
    return true;
}

// Pictures of 1, 4 and 8 bits: the palette, between the headers and the pixel data.
bool BmpDecoding::read_palette() {
    const std::uint64_t entry_bytes = layout.info_header_size == core_header ? 3 : 4;
    const std::uint64_t most = std::uint64_t{1} << layout.bits_per_pixel;
    // A count of 0 means all of them; a count above what the bits can number is cut to it.
    const std::uint64_t wanted =
        colours_used == 0 ? most : std::min<std::uint64_t>(colours_used, most);
    // Only entries wholly before the pixel data are the palette's.
    const std::uint64_t room = (layout.pixel_data_offset - headers_end) / entry_bytes;
    const std::uint64_t entries = std::min(wanted, room);
    if (entries == 0) return fail({RefusalCode::bmp_no_palette, {number(layout.bits_per_pixel)}});
    layout.palette.reserve(entries);
    lookup.fill(0);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = headers_end + i * entry_bytes;
        const Rgb colour{read_u8_or_zero(file, at + 2), read_u8_or_zero(file, at + 1),
                         read_u8_or_zero(file, at)};
        layout.palette.push_back(colour);
        lookup[i] = packed_rgb(colour);
    }
    return true;
}

// Pictures of 16, 24 and 32 bits: the bits of a pixel that hold each colour, and the table that
// scales each to 8 bits.
bool BmpDecoding::read_masks() {
    if (compression == bi_bitfields) {
        for (std::size_t i = 0; i < 3; ++i)
            layout.masks[i] = read_u32le_or_zero(file, masks_at + 4 * i);
    } else if (layout.bits_per_pixel == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};  // 5-5-5
    } else {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    const std::uint64_t pixel_bits_mask = (std::uint64_t{1} << layout.bits_per_pixel) - 1;
    const auto [red, green, blue] = layout.masks;
    if ((red | green | blue) == 0) return fail({RefusalCode::bmp_masks_empty});
    if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0) {
        return fail({RefusalCode::bmp_masks_overlap});
    }
    for (std::uint32_t mask : layout.masks) {
        if (!contiguous(mask)) return fail({RefusalCode::bmp_masks_not_contiguous});
        if ((mask & ~pixel_bits_mask) != 0) {
            return fail({RefusalCode::bmp_masks_outside_pixel, {number(layout.bits_per_pixel)}});
        }
    }
    for (std::size_t i = 0; i < 3; ++i) {
        Channel& channel = channels[i];
        channel.mask = layout.masks[i];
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
    const std::uint64_t available = file.size() - layout.pixel_data_offset;
    // Rows are padded to whole 32-bit words. Sides are bounded, so nothing here overflows.
    const std::uint64_t row_bits =
        static_cast<std::uint64_t>(facts.width) * static_cast<std::uint64_t>(layout.bits_per_pixel);
    stored_row_bytes = (row_bits + 31) / 32 * 4;
    // The last row's padding is not needed: some writers leave it out.
    const std::uint64_t needed =
        (static_cast<std::uint64_t>(facts.height) - 1) * stored_row_bytes + (row_bits + 7) / 8;
    if (available < needed) {
        return fail({RefusalCode::bmp_pixels_cut_short,
                     {number(needed), number(layout.pixel_data_offset), number(available)}});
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
void BmpDecoding::decode_run_lengths(ByteString& numbers) const {
    const std::uint64_t width = static_cast<std::uint64_t>(facts.width);
    const std::uint64_t height = static_cast<std::uint64_t>(facts.height);
    const bool four_bits = layout.compression == BmpCompression::rle4;
    numbers.release();
    numbers.append_zeros(width * height);

    const std::uint8_t* data = file.data() + layout.pixel_data_offset;
    const std::uint64_t size = file.size() - layout.pixel_data_offset;
    std::uint64_t at = 0;
    // The position in stored order: x from the left, row counted from the first one stored.
    // Each code moves them by at most 255, so they stay far from overflowing.
    std::uint64_t x = 0, stored = 0;
    auto row = [&] {
        const std::uint64_t y = layout.top_down ? stored : height - 1 - stored;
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

void BmpRows::read_numbers(std::int64_t y, std::uint8_t* numbers) const {
    const std::size_t width = static_cast<std::size_t>(width_);
    if (!run_length_numbers_.empty()) {
        std::memcpy(numbers, run_length_numbers_.data() + static_cast<std::size_t>(y) * width,
                    width);
        return;
    }
    unpack_numbers(stored_row(y), facts_.bits_per_pixel, width, numbers);
}

void BmpRows::read_colours(std::int64_t y, std::uint32_t* colours) const {
    const std::size_t width = static_cast<std::size_t>(width_);
    if (facts_.indexed()) {
        // A piece at a time, so the numbers stay in a small buffer; pieces start on whole bytes.
        constexpr std::size_t piece = 1024;
        std::uint8_t numbers[piece];
        for (std::size_t start = 0; start < width; start += piece) {
            const std::size_t count = std::min(piece, width - start);
            if (!run_length_numbers_.empty()) {
                std::memcpy(
                    numbers,
                    run_length_numbers_.data() + static_cast<std::size_t>(y) * width + start,
                    count);
            } else {
                unpack_numbers(
                    stored_row(y) + start * static_cast<std::size_t>(facts_.bits_per_pixel) / 8,
                    facts_.bits_per_pixel, count, numbers);
            }
            for (std::size_t x = 0; x < count; ++x) colours[start + x] = lookup_[numbers[x]];
        }
        return;
    }
    const std::uint8_t* row = stored_row(y);
    if (facts_.bits_per_pixel == 24) {
        unpack_bgr_row(row, width, colours);
        return;
    }
    const auto& [red, green, blue] = channels_;
    if (facts_.bits_per_pixel == 32) {
        if (red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF) {
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint8_t* p = row + 4 * x;
                colours[x] = packed_rgb(p[2], p[1], p[0]);
            }
            return;
        }
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            const std::uint32_t pixel = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
            colours[x] = packed_rgb(red.scale(pixel), green.scale(pixel), blue.scale(pixel));
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = std::uint32_t{row[2 * x]} | std::uint32_t{row[2 * x + 1]} << 8;
        colours[x] = packed_rgb(red.scale(pixel), green.scale(pixel), blue.scale(pixel));
    }
}

bool BmpDecoding::read_all_but_pixels() {
    if (!read_headers()) return false;
    if (!(layout.indexed() ? read_palette() : read_masks())) return false;
    const bool run_lengths =
        layout.compression == BmpCompression::rle8 || layout.compression == BmpCompression::rle4;
    // Run-length data can end anywhere: there is no size to check.
    return run_lengths || check_pixel_data_size();
}

PictureShape BmpDecoding::shape() const {
    return {facts.width, facts.height, layout.indexed(), layout.palette};
}

PictureFacts BmpDecoding::done_facts() const {
    PictureFacts done = facts;
    done.format = PictureFormat::bmp;
    done.layout = layout;
    return done;
}

std::shared_ptr<BmpRows> BmpDecoding::rows() const {
    auto rows = std::make_shared<BmpRows>(file, layout, facts.width, facts.height);
    rows->stored_row_bytes_ = stored_row_bytes;
    rows->lookup_ = lookup;
    rows->channels_ = channels;
    if (layout.compression == BmpCompression::rle8 || layout.compression == BmpCompression::rle4) {
        decode_run_lengths(rows->run_length_numbers_);
    }
    return rows;
}

}  // namespace

bool sniff_bmp(const ByteString& file) {
    return starts_with(file, "BM");
}

Read<PictureFacts> describe_bmp(const ByteString& file, const DecodeOptions& options) {
    BmpDecoding decoding(options.limits, file);
    if (!decoding.read_all_but_pixels()) return decoding.refusal;
    return decoding.done_facts();
}

Read<Picture> decode_bmp(ByteString file, const DecodeOptions& options) {
    BmpDecoding decoding(options.limits, file);
    if (!decoding.read_all_but_pixels()) return decoding.refusal;
    std::shared_ptr<BmpRows> rows = decoding.rows();
    if (rows->run_length_numbers_.empty()) {
        rows->keep(std::move(file));
    } else {
        rows->let_go_of_file();
    }
    Picture picture = Picture::where_they_lie(decoding.shape(), std::move(rows));
    picture.facts = decoding.done_facts();
    return picture;
}

Read<PictureFacts> decode_bmp(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    BmpDecoding decoding(options.limits, file);
    if (!decoding.read_all_but_pixels()) return decoding.refusal;
    const Picture picture = Picture::where_they_lie(decoding.shape(), decoding.rows());
    if (Read<Done> sent = send_rows(picture, sink); !sent) return sent.refusal();
    return decoding.done_facts();
}

}  // namespace titleimport
