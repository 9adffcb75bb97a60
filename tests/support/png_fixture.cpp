/*
 * Writes a PNG into memory through libpng, in the colour type, depth, interlacing and transparency
 * that the fixture asks for. write_fixture fills the rows with repeatable noise, sets header,
 * palette and tRNS on the info struct, and hands over row pointers; libpng then passes the encoded
 * bytes to png_fixture_append, which collects them in the result. The same fixture gives the same
 * pixels in each run.
 */
#include "support/png_fixture.h"

#include <png.h>

#include <algorithm>
#include <vector>

namespace titleimport::testing {

namespace {

// Samples a pixel; greyscale and palette pictures fall to the default, with one grey value or
// index.
int channels(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

// The I/O pointer is the Bytes object given to png_set_write_fn, which has to outlive the writing.
extern "C" void png_fixture_append(png_structp png, png_bytep bytes, size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}
// Memory needs no flushing, but libpng's default flush would take the I/O pointer for a FILE*, so
// an empty one is passed.
extern "C" void png_fixture_flush(png_structp) {}

}  // namespace

// libpng's own writer makes the fixture; it has no error to meet with these settings.
Bytes write_fixture(const PngFixture& fixture) {
    const PngCase& c = fixture.variant;
    // Rounded up to whole bytes: 37 pixels of 1 bit take (37 + 7) / 8 = 5, and 37 of 8-bit RGB
    // take 111.
    const std::size_t row_bytes =
        (std::size_t{fixture.width} * static_cast<std::size_t>(channels(c.colour_type) * c.depth) +
         7) /
        8;
    std::vector<std::uint8_t> pixels(row_bytes * fixture.height);
    // Seeded from colour type and depth, so each pairing gets its own noise while interlaced and
    // plain variants share theirs.
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(c.colour_type * 100 + c.depth);
    for (auto& byte : pixels) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so a higher byte is taken.
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    // Below 8 bits the palette covers each index the depth can hold, 16 at depth 4. At depth 8 it
    // has only 200, so the noise is reduced to valid indices.
    const int entries = c.depth < 8 ? 1 << c.depth : 200;
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE && c.depth == 8) {
        for (auto& byte : pixels) byte = static_cast<std::uint8_t>(byte % entries);
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_fixture_append, png_fixture_flush);
    png_set_IHDR(png, info, fixture.width, fixture.height, c.depth, c.colour_type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < entries; ++i) {
            palette.push_back({static_cast<png_byte>(i * 7 + 3), static_cast<png_byte>(255 - i),
                               static_cast<png_byte>(i * 13)});
            // Entry 0 is transparent and entry 1 opaque; the others vary and wrap at 256, so entry
            // 7 gets 259 - 256 = 3.
            alphas.push_back(static_cast<png_byte>(i == 0 ? 0 : i == 1 ? 255 : i * 37));
        }
        png_set_PLTE(png, info, palette.data(), entries);
    }
    if (c.transparency) {
        if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        } else {
            // The key is the first pixel's value, so some pixels are transparent.
            png_color_16 key{};
            const int bytes = c.depth == 16 ? 2 : 1;
            auto sample = [&](int index) {
                // The leftmost pixel sits in the high bits: at depth 2 a first byte of 0xB4 gives
                // 2.
                if (c.depth < 8) return static_cast<png_uint_16>(pixels[0] >> (8 - c.depth));
                // PNG stores 16-bit samples with the high byte first.
                return static_cast<png_uint_16>(
                    bytes == 2 ? pixels[2 * index] << 8 | pixels[2 * index + 1] : pixels[index]);
            };
            key.gray = sample(0);
            if (c.colour_type == PNG_COLOR_TYPE_RGB) {
                key.red = sample(0), key.green = sample(1), key.blue = sample(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &key);
            // Every fifth row starts with the key.
            for (std::uint32_t y = 5; y < fixture.height; y += 5) {
                // Copies the first pixel's bytes; below 8 bits that is one whole byte, which holds
                // several pixels.
                std::copy_n(pixels.begin(), std::max(1, channels(c.colour_type) * bytes),
                            pixels.begin() + static_cast<std::ptrdiff_t>(y * row_bytes));
            }
        }
    }
    std::vector<png_bytep> rows(fixture.height);
    // libpng keeps these pointers and reads through them in png_write_png, so pixels and rows must
    // stay in place until then.
    for (std::uint32_t y = 0; y < fixture.height; ++y) rows[y] = pixels.data() + y * row_bytes;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace titleimport::testing
