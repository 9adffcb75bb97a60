/*
 * Builds the fuzzer's seeds as pairs of a name and a bitmap's bytes. Most start as a good random
 * bitmap, have one or a few header fields, the palette or the pixels changed, and are then written
 * out by make_bitmap. The file-of seeds are instead cut from the front of one plain bitmap.
 */
#include "seed_corpus.h"

#include <climits>
#include <functional>

namespace titleimport::testing {

std::vector<std::pair<std::string, Bytes>> seed_corpus() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](std::string name, std::function<void(BitmapFixture&)> change,
                   std::int32_t width = 32, std::int32_t height = 4) {
        // The number of seeds so far picks the random pixels, so adding or moving a seed changes
        // the pixels of those made after it.
        BitmapFixture fixture =
            random_bitmap(width, height, static_cast<std::uint32_t>(seeds.size()));
        change(fixture);
        seeds.emplace_back(std::move(name), make_bitmap(fixture));
    };
    // Drops the pixels after the change, so a header can claim enormous sides while the seed stays
    // small.
    auto header_only = [](std::function<void(BitmapFixture&)> change) {
        return [change](BitmapFixture& fixture) {
            change(fixture);
            fixture.pixels.clear();
        };
    };

    add(
        "title-320x200", [](auto&) {}, 320, 200);
    add(
        "title-320x200-image-size-0", [](auto& f) { f.image_size = 0; }, 320, 200);
    add("header-108", [](auto& f) { f.info_header_size = 108; });
    add("header-124", [](auto& f) { f.info_header_size = 124; });
    for (int entries : {2, 5, 16}) {
        add("palette-" + std::to_string(entries), [=](auto& f) { f.palette_entries = entries; });
    }
    add("top-down", [](auto& f) {
        // A negative height means that the first row stored is the top one; there are still 4 rows
        // of 32 pixels.
        f.height = -4;
        f.pixels = random_pixels(32, 4, 99);
    });
    add("trailing-bytes", [](auto& f) { f.trailing = 300; });
    add("gap-before-pixels", [](auto& f) { f.gap = 17; });
    // 260 is 0x104, whose low byte alone reads as 4, and 65535 fills the 16-bit field.
    for (int bits : {0, 1, 8, 24, 32, 260, 65535}) {
        add("bits-" + std::to_string(bits),
            [=](auto& f) { f.bits_per_pixel = static_cast<std::uint16_t>(bits); });
    }
    for (int compression : {1, 2, 3, -1}) {
        add("compression-" + std::to_string(compression),
            [=](auto& f) { f.compression = compression; });
    }
    for (std::int32_t width : {0, -8, 321, 65536, INT_MAX}) {
        add("width-" + std::to_string(width), header_only([=](auto& f) { f.width = width; }));
    }
    // INT_MIN has no positive counterpart in 32 bits, so a reader must widen it before negating.
    for (std::int32_t height : {0, -200, INT_MIN, INT_MAX}) {
        add("height-" + std::to_string(height), header_only([=](auto& f) { f.height = height; }));
    }
    add("size-overflowing-32-bits", header_only([](auto& f) {
            // The product is 2 to the 36th, whose low 32 bits are all 0.
            f.width = 0x40000;
            f.height = 0x40000;
        }));
    add("size-product-above-int-max", header_only([](auto& f) {
            // The product, 4294377480, fits 32 bits only unsigned; at half a byte per pixel it is
            // 2147188740 bytes, just below INT_MAX.
            f.width = 65528;
            f.height = 65535;
        }));
    add("offset-0", [](auto& f) { f.pixel_data_offset = 0; });
    add("offset-in-header", [](auto& f) { f.pixel_data_offset = 30; });
    // Headers and palette take 14 + 40 + 16 x 4 = 118 bytes and the pixels 32 x 4 / 2 = 64, so no
    // byte is left at this offset.
    add("offset-at-end", [](auto& f) { f.pixel_data_offset = 118 + 64; });
    add("offset-int-max", [](auto& f) { f.pixel_data_offset = 0x7FFFFFFF; });
    const Bytes plain = make_bitmap(random_bitmap(32, 4, 5));
    // The cuts fall at the edges of fields: 13 is one short of the file header, 28 and 29 lie on
    // either side of the first bits-per-pixel byte, 54 ends the headers and 117 lacks the
    // palette's last byte.
    for (std::size_t length : {0, 13, 28, 29, 54, 117}) {
        seeds.emplace_back(
            "file-of-" + std::to_string(length),
            Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(length)));
    }
    add("palette-reordered", [](auto& f) {
        f.palette = ega_palette_in_order({0, 8, 4, 6, 12, 2, 10, 14, 1, 9, 5, 13, 3, 11, 7, 15});
    });
    add("palette-vga-values", [](auto& f) {
        Bytes palette =
            ega_palette_in_order({0, 1, 4, 5, 8, 9, 6, 2, 12, 3, 13, 7, 10, 11, 14, 15});
        // Clears the two low bits, as 6-bit VGA levels do: 0x55 becomes 0x54, 0xAA becomes 0xA8
        // and 0xFF becomes 0xFC.
        for (auto& byte : palette) byte = static_cast<std::uint8_t>(byte / 4 * 4);
        f.palette = palette;
    });
    add("palette-with-a-colour-no-ega-one", [](auto& f) {
        Bytes palette = ega_palette(16);
        palette[12] = 0x40;
        f.palette = palette;
    });
    add("palette-of-8-with-16-used", [](auto& f) {
        f.palette_entries = 8;
        f.colours_used = 16;
    });
    for (std::uint32_t header : {12u, 39u, 56u}) {
        add("info-header-" + std::to_string(header), [=](auto& f) { f.info_header_size = header; });
    }
    add("offset-inside-large-header", [](auto& f) {
        f.info_header_size = 124;
        // Byte 60 is past a 40-byte info header, which ends at 54, but inside this one, which ends
        // at 138.
        f.pixel_data_offset = 60;
    });
    add("huge-size-in-100-bytes", header_only([](auto& f) {
            f.width = 65528;
            f.height = 65535;
            f.file_size = 100;
        }));
    return seeds;
}

}  // namespace titleimport::testing
