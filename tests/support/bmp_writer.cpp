/*
 * Turns a BmpPlan into the bytes of a BMP file, covering palette, 24-bit, masked 16- and 32-bit
 * and run-length encoded pixels. make_bmp first produces the pixel data, through
 * uncompressed_rows, rle_encode or the plan's own rle_data, then works out where palette and
 * pixels start from the header size and compression. Only then does it fill in the header fields,
 * append the pixels and trailing bytes, and write the file size last. Plan heights are positive;
 * top_down carries the row direction.
 */
#include "support/bmp_writer.h"

namespace titleimport::testing {

namespace {

// Little-endian, keeping the low `bytes` bytes of value. out must already be long enough, since
// indexing is unchecked.
void put(Bytes& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Counts the zero bits below the mask's lowest set bit: 0x07E0 gives 5. An empty mask gives 0
// instead of looping on.
int shift_of(std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask >> shift & 1) == 0) ++shift;
    return shift;
}

// Rows as stored, padded to 4 bytes, in file order.
Bytes uncompressed_rows(const BmpPlan& plan) {
    const std::size_t width = static_cast<std::size_t>(plan.width);
    const std::size_t rows = static_cast<std::size_t>(plan.height);
    // Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits give 103 / 32 * 4 = 12
    // bytes for 9 bytes of colour.
    const std::size_t row_bytes = (width * static_cast<std::size_t>(plan.bits) + 31) / 32 * 4;
    Bytes data(row_bytes * rows, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::size_t stored = plan.top_down ? y : rows - 1 - y;
        std::uint8_t* row = data.data() + stored * row_bytes;
        for (std::size_t x = 0; x < width; ++x) {
            // Plan pixels run top row first whatever the stored order; at() throws if there are
            // too few.
            const auto& pixel = plan.pixels.at(y * width + x);
            switch (plan.bits) {
                case 1:
                case 4:
                case 8: {
                    const std::size_t bit = x * static_cast<std::size_t>(plan.bits);
                    // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit
                    // 12, so it goes in byte 1 with shift 0. pixel[0] is the colour number and
                    // must fit in plan.bits, or it would overlap its left neighbour.
                    const int shift = 8 - plan.bits - static_cast<int>(bit % 8);
                    row[bit / 8] |= static_cast<std::uint8_t>(pixel[0] << shift);
                    break;
                }
                case 24:
                    // Blue comes first in the file, while the plan holds red, green, blue.
                    row[3 * x] = static_cast<std::uint8_t>(pixel[2]);
                    row[3 * x + 1] = static_cast<std::uint8_t>(pixel[1]);
                    row[3 * x + 2] = static_cast<std::uint8_t>(pixel[0]);
                    break;
                default: {
                    std::uint64_t value = 0;
                    for (int c = 0; c < 3; ++c) {
                        // Channel values are shifted but not scaled, so they must already fit
                        // their mask: 31 under 0xF800 becomes 0xF800. The masks are used here
                        // whatever the compression, so 16- and 32-bit plans need them set.
                        value |= std::uint64_t{pixel[static_cast<std::size_t>(c)]}
                                 << shift_of(plan.masks[static_cast<std::size_t>(c)]);
                    }
                    // Bits outside the masks, as an alpha channel would fill them.
                    const std::uint64_t all = plan.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
                    // With masks 0x7C00, 0x03E0 and 0x001F this sets 0x8000 in each pixel, so a
                    // reader that skips masking gets wrong values.
                    value |= all & ~std::uint64_t{plan.masks[0] | plan.masks[1] | plan.masks[2]};
                    put(data, stored * row_bytes + x * static_cast<std::size_t>(plan.bits / 8),
                        value, plan.bits / 8);
                }
            }
        }
    }
    return data;
}

}  // namespace

// Encodes each row on its own as runs and literal stretches, so neither crosses a row end. In RLE8
// the row 1 2 3 4 4 4 becomes 00 03 01 02 03 00, then 03 04, then 00 00.
Bytes rle_encode(const std::vector<std::uint8_t>& numbers, std::int32_t width, std::int32_t height,
                 bool four_bits, bool top_down) {
    Bytes out;
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::int32_t stored = 0; stored < height; ++stored) {
        const std::size_t y = static_cast<std::size_t>(top_down ? stored : height - 1 - stored);
        const std::uint8_t* row = numbers.data() + y * w;
        std::size_t x = 0;
        while (x < w) {
            std::size_t same = 1;
            // RLE4 runs repeat a pair of numbers; these rows use runs of a single one.
            while (x + same < w && same < 255 && row[x + same] == row[x]) ++same;
            // A literal stretch needs at least 3 pixels, because counts 0 to 2 after a zero byte
            // are escape codes. One or two leftover pixels are therefore written as runs of length
            // 1.
            if (same >= 3 || w - x < 3) {
                const std::size_t run = same >= 3 ? same : 1;
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(four_bits ? static_cast<std::uint8_t>(row[x] << 4 | row[x]) : row[x]);
                x += run;
                continue;
            }
            std::size_t count = 3;
            // The stretch stops where three equal numbers begin, leaving them to the next run, or
            // at 255, the most a count byte holds.
            while (x + count < w && count < 255 &&
                   !(x + count + 2 < w && row[x + count] == row[x + count + 1] &&
                     row[x + count] == row[x + count + 2])) {
                ++count;
            }
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(count));
            Bytes bytes;
            for (std::size_t i = 0; i < count; ++i) {
                if (!four_bits) {
                    bytes.push_back(row[x + i]);
                } else if (i % 2 == 0) {
                    bytes.push_back(static_cast<std::uint8_t>(row[x + i] << 4));
                } else {
                    bytes.back() |= row[x + i];
                }
            }
            // Literal data is padded to an even length, while count still gives pixels: five RLE4
            // pixels take 3 bytes plus one zero.
            if (bytes.size() % 2 == 1) bytes.push_back(0);
            out.insert(out.end(), bytes.begin(), bytes.end());
            x += count;
        }
        out.insert(out.end(), {0, 0});
    }
    // End of bitmap, written after the last row's own end-of-line code.
    out.insert(out.end(), {0, 1});
    return out;
}

Bytes make_bmp(const BmpPlan& plan) {
    const bool os2 = plan.info_header_size == 12;
    const bool rle = plan.compression == BmpPlan::Compression::rle8 ||
                     plan.compression == BmpPlan::Compression::rle4;
    Bytes pixel_data;
    if (rle) {
        // Given data is used verbatim, which allows streams rle_encode does not produce;
        // plan.pixels is then not read.
        if (plan.rle_data) {
            pixel_data = *plan.rle_data;
        } else {
            std::vector<std::uint8_t> numbers;
            for (const auto& pixel : plan.pixels)
                numbers.push_back(static_cast<std::uint8_t>(pixel[0]));
            pixel_data = rle_encode(numbers, plan.width, plan.height,
                                    plan.compression == BmpPlan::Compression::rle4, plan.top_down);
        }
    } else {
        pixel_data = uncompressed_rows(plan);
    }

    const std::size_t header_end = 14 + plan.info_header_size;
    // A 40-byte header has no room for the masks, so they follow it as 12 extra bytes and push the
    // palette from 54 to 66.
    const bool masks_after =
        plan.compression == BmpPlan::Compression::bit_fields && plan.info_header_size == 40;
    const std::size_t palette_at = header_end + (masks_after ? 12 : 0);
    const std::size_t entry_bytes = os2 ? 3 : 4;
    const std::size_t real_offset = palette_at + plan.palette.size() * entry_bytes + plan.gap;
    Bytes out(real_offset, 0);
    out[0] = 'B';
    out[1] = 'M';
    put(out, 10, plan.pixel_data_offset.value_or(static_cast<std::uint32_t>(real_offset)), 4);
    put(out, 14, plan.info_header_size, 4);
    // The 12-byte header has 16-bit dimensions and ends after the bit count, so the later fields
    // are left out.
    if (os2) {
        put(out, 18, static_cast<std::uint32_t>(plan.width), 2);
        put(out, 20, static_cast<std::uint32_t>(plan.height), 2);
        put(out, 22, plan.planes, 2);
        put(out, 24, static_cast<std::uint32_t>(plan.bits), 2);
    } else {
        put(out, 18, static_cast<std::uint32_t>(plan.width), 4);
        const std::int32_t height = plan.top_down ? -plan.height : plan.height;
        put(out, 22, static_cast<std::uint32_t>(height), 4);
        put(out, 26, plan.planes, 2);
        put(out, 28, static_cast<std::uint32_t>(plan.bits), 2);
        put(out, 30, static_cast<std::uint32_t>(plan.compression), 4);
        put(out, 34, pixel_data.size(), 4);
        put(out, 38, 2835, 4);
        put(out, 42, 2835, 4);
        // Taken from the plan, not from palette.size(), so the two can differ.
        put(out, 46, plan.colours_used, 4);
        if (plan.info_header_size >= 52 || masks_after) {
            // Offset 54 suits both layouts: right after a 40-byte header, or inside a longer one.
            for (std::size_t c = 0; c < 3; ++c) put(out, 54 + 4 * c, plan.masks[c], 4);
        }
        if (plan.info_header_size >= 56) {
            const std::uint32_t all = plan.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
            // The alpha mask covers the same leftover bits that uncompressed_rows sets in 16- and
            // 32-bit pixels.
            put(out, 66, all & ~(plan.masks[0] | plan.masks[1] | plan.masks[2]), 4);
        }
        if (plan.info_header_size >= 108) put(out, 70, 0x73524742, 4);  // "sRGB"
    }
    for (std::size_t i = 0; i < plan.palette.size(); ++i) {
        const std::size_t at = palette_at + i * entry_bytes;
        // In 4-byte entries the last byte keeps the zero from the initial fill.
        out[at] = plan.palette[i][2];
        out[at + 1] = plan.palette[i][1];
        out[at + 2] = plan.palette[i][0];
    }
    for (std::size_t i = 0; i < plan.gap; ++i) out[real_offset - plan.gap + i] = 0xA5;
    out.insert(out.end(), pixel_data.begin(), pixel_data.end());
    for (std::size_t i = 0; i < plan.trailing; ++i)
        out.push_back(static_cast<std::uint8_t>(0x5A ^ i));
    // Has to come last, as the size includes pixel data and trailing bytes.
    put(out, 2, out.size(), 4);
    return out;
}

}  // namespace titleimport::testing
