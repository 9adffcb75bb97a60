/*
 * Builds 4-bit Windows bitmaps in memory for tests, with small helpers that pack, print, append
 * and read bytes. make_bitmap turns a BitmapFixture into headers, palette, gap, pixel rows and
 * trailing bytes, in that order, and takes header fields from the fixture even where they
 * contradict the bytes that follow. bits_per_pixel and compression change only their header
 * fields: rows are stored uncompressed at four bits a pixel.
 */
#include "support/bitmap_fixture.h"

#include <cstdio>
#include <random>

namespace titleimport::testing {

namespace {

// Stores the low 16 bits, low byte first, and drops the rest. Indexing is unchecked, so out must
// already reach at + 1.
void put16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& out, std::size_t at, std::uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

}  // namespace

Bytes ega_palette(int entries) {
    // The 16 EGA colours in their usual order, as red, green, blue.
    static const std::uint8_t rgb[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    Bytes palette;
    for (int i = 0; i < entries; ++i) {
        // Entries past the sixteenth start again from black; a count of zero or less gives an
        // empty palette.
        palette.insert(palette.end(), {rgb[i % 16][2], rgb[i % 16][1], rgb[i % 16][0], 0});
    }
    return palette;
}

Bytes ega_palette_in_order(const std::vector<int>& numbers) {
    const Bytes all = ega_palette(16);
    Bytes palette;
    for (int number : numbers) {
        // An entry takes 4 bytes, so number 2 starts at byte 8. Numbers must lie in 0..15, as the
        // iterator is not checked.
        const auto at = all.begin() + 4 * number;
        palette.insert(palette.end(), at, at + 4);
    }
    return palette;
}

Bytes palette_entry(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {blue, green, red, 0};
}

Bytes make_bitmap(const BitmapFixture& fixture) {
    const std::int64_t width = fixture.width;
    // Widened before negating, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const std::int64_t rows = fixture.height < 0 ? -std::int64_t{fixture.height} : fixture.height;
    // Rows round up to 4 bytes: width 8 gives 63 / 32 * 4 = 4, width 9 gives 67 / 32 * 4 = 8.
    const std::size_t stored_row_bytes = static_cast<std::size_t>((width * 4 + 31) / 32 * 4);
    Bytes pixel_data;
    // Without pixels nothing is allocated from width and height, so a header can claim huge
    // dimensions cheaply.
    if (!fixture.pixels.empty()) {
        pixel_data.assign(stored_row_bytes * static_cast<std::size_t>(rows), 0);
        for (std::int64_t y = 0; y < rows; ++y) {
            // A positive height stores the bottom row first.
            std::int64_t stored = fixture.height > 0 ? rows - 1 - y : y;
            for (std::int64_t x = 0; x < width; ++x) {
                std::uint8_t colour = fixture.pixels[static_cast<std::size_t>(y * width + x)] & 15;
                std::size_t at = static_cast<std::size_t>(stored) * stored_row_bytes +
                                 static_cast<std::size_t>(x / 2);
                // The left pixel of a pair takes the high half: colours 1 and 2 give 0x12.
                pixel_data[at] |= x % 2 == 0 ? colour << 4 : colour;
            }
        }
    }

    const Bytes palette = fixture.palette.value_or(ega_palette(fixture.palette_entries));
    const std::size_t header = 14 + fixture.info_header_size;
    // The defaults give 14 + 40 + 64 + 0 = 118. The field writes below reach byte 49, so this must
    // be at least 50.
    const std::size_t real_offset = header + palette.size() + fixture.gap;
    Bytes out(real_offset, 0);
    out[0] = 'B';
    out[1] = 'M';
    // An override changes only this field; the pixel data still starts at real_offset.
    put32(out, 10, fixture.pixel_data_offset.value_or(static_cast<std::uint32_t>(real_offset)));
    put32(out, 14, fixture.info_header_size);
    put32(out, 18, static_cast<std::uint32_t>(fixture.width));
    put32(out, 22, static_cast<std::uint32_t>(fixture.height));
    put16(out, 26, 1);
    put16(out, 28, fixture.bits_per_pixel);
    put32(out, 30, static_cast<std::uint32_t>(fixture.compression));
    put32(out, 34,
          static_cast<std::uint32_t>(
              fixture.image_size.value_or(static_cast<std::int32_t>(pixel_data.size()))));
    put32(out, 38, 2835);  // 72 dpi
    put32(out, 42, 2835);
    put32(out, 46,
          fixture.colours_used.value_or(static_cast<std::uint32_t>(fixture.palette_entries)));
    std::copy(palette.begin(), palette.end(), out.begin() + static_cast<std::ptrdiff_t>(header));
    for (std::size_t i = 0; i < fixture.gap; ++i) out[header + palette.size() + i] = 0xA5;
    out.insert(out.end(), pixel_data.begin(), pixel_data.end());
    for (std::size_t i = 0; i < fixture.trailing; ++i) out.push_back(static_cast<std::uint8_t>(i));
    // Written before the resize below, so a cut or padded file still states its full built length.
    put32(out, 2, static_cast<std::uint32_t>(out.size()));
    if (fixture.file_size) out.resize(*fixture.file_size, 0);
    return out;
}

std::vector<std::uint8_t> random_pixels(std::int64_t width, std::int64_t height,
                                        std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // Taking the low four bits directly, without a library distribution, keeps a seed's pixels the
    // same on every standard library.
    for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random() & 15);
    return pixels;
}

Bytes pack_pixels(const std::vector<std::uint8_t>& pixels) {
    Bytes packed((pixels.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Values must be 0..15, since a larger right pixel would spill into the left one. {1, 2,
        // 3} packs to 12 30.
        packed[i / 2] |= i % 2 == 0 ? pixels[i] << 4 : pixels[i];
    }
    return packed;
}

BitmapFixture random_bitmap(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    BitmapFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.pixels = random_pixels(width, height < 0 ? -std::int64_t{height} : height, seed);
    return fixture;
}

std::string hex(const Bytes& bytes) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The buffer just fits a space, two digits and the terminator.
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += buffer;
    }
    return text;
}

Bytes bytes_of(const ByteString& bytes) {
    return Bytes(bytes.data(), bytes.data() + bytes.size());
}

void append_tag(Bytes& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// bytes must be at most 4, to keep the shift below 32. 0x1234 in 2 bytes appends 12 34.
void append_be(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void append_le(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t le32_at(const Bytes& bytes, std::size_t at) {
    // at() throws if the field runs past the end. The top byte is widened first so that its shift
    // by 24 stays unsigned.
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
           std::uint32_t{bytes.at(at + 3)} << 24;
}

}  // namespace titleimport::testing
