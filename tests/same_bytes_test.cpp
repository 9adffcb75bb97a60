// titlekit writes the same bytes on every system: the real program's fix and check over a table
// of pictures (every format, indexed and true colour, several sizes, damaged files) and options,
// each output compared through a digest with the digest recorded in this file.
//
// The digests were recorded on Linux x86-64 (g++ 12, glibc, Debian's libpng, libjpeg-turbo and
// zlib). They are the expectation on every system, Windows under Wine and any other: the
// program's output depends only on its input and options, never on the C library, the width of
// long, text-mode streams or the processor path, so a digest that differs anywhere is a fault
// of the program, not of the table. The fixtures' own digests are recorded too, so a difference
// in how a fixture was made (libpng's or libjpeg's writer) shows as that and not as the
// program's.
//
// To record them again (after a deliberate change of the program's output), run
//   TITLEKIT_RECORD_DIGESTS=1 build/tests/titleimport_tests --gtest_filter='*SameBytes*'
// and replace `recorded` and `recorded_dithers` below with the rows it prints (in that order):
// it checks nothing then. Under Wine the same command prints the Windows program's rows, to
// compare with these line by line.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colour/dither.h"
#include "picture/picture.h"
#include "picture/png_writer.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;

// 64-bit FNV-1a: enough to tell outputs apart, and ours, so nothing outside the test decides it.
std::uint64_t digest(const Bytes& bytes) {
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211u;
    }
    return hash;
}

// --- The pictures, made by integer arithmetic only, so they are the same everywhere. ---

std::uint32_t next(std::uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
}

std::uint8_t clamp_byte(std::int64_t value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A photo-like picture, 0xRRGGBB a pixel: a sky gradient, a sun with a soft edge, a hill with a
// textured slope, and grain on everything.
std::vector<std::uint32_t> photo(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(width * height));
    const std::int64_t sun_x = width * 3 / 4, sun_y = height / 4, sun_r = height / 7 + 1;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            std::int64_t r = 40 + x * 150 / width, g = 80 + y * 120 / height,
                         b = 230 - y * 90 / height;
            const std::int64_t d2 = (x - sun_x) * (x - sun_x) + (y - sun_y) * (y - sun_y);
            if (d2 < sun_r * sun_r * 2) {
                const std::int64_t t = d2 < sun_r * sun_r ? 256 : 512 - d2 * 256 / (sun_r * sun_r);
                r += (250 - r) * t / 256;
                g += (215 - g) * t / 256;
                b += (110 - b) * t / 256;
            }
            const std::int64_t ridge =
                height * 3 / 5 + (x * x / (width + 1)) % (height / 6 + 1) / 2;
            if (y > ridge) {
                const std::int64_t stripe = ((x + y) / 5) % 3;
                r = 60 + stripe * 18 + (y - ridge) * 40 / height;
                g = 110 - stripe * 10;
                b = 40 + (x * 30 / width);
            }
            const std::int64_t grain = static_cast<std::int64_t>(next(seed) % 13) - 6;
            out.push_back(std::uint32_t{clamp_byte(r + grain)} << 16 |
                          std::uint32_t{clamp_byte(g + grain)} << 8 | clamp_byte(b + grain));
        }
    }
    return out;
}

// A picture of every pixel `factor` x `factor` times.
std::vector<std::uint32_t> enlarged(const std::vector<std::uint32_t>& colours, std::int64_t width,
                                    std::int64_t height, std::int64_t factor) {
    std::vector<std::uint32_t> out;
    for (std::int64_t y = 0; y < height * factor; ++y)
        for (std::int64_t x = 0; x < width * factor; ++x)
            out.push_back(colours[static_cast<std::size_t>(y / factor * width + x / factor)]);
    return out;
}

// Colour numbers below `count` in bands, blocks and noise, so runs and literal stretches alike.
std::vector<std::uint8_t> numbers(std::int64_t width, std::int64_t height, unsigned count,
                                  std::uint32_t seed) {
    std::vector<std::uint8_t> out;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t band = (x / 16 + y / 10) % 3;
            const std::uint32_t n = band == 0   ? static_cast<std::uint32_t>(y * count / height)
                                    : band == 1 ? static_cast<std::uint32_t>((x + y) % count)
                                                : next(seed) % count;
            out.push_back(static_cast<std::uint8_t>(n));
        }
    }
    return out;
}

// A palette of `count` colours, none of them an EGA colour, a few within 8 of one.
std::vector<Rgb> palette(unsigned count) {
    std::vector<Rgb> out;
    for (unsigned i = 0; i < count; ++i) {
        if (i % 5 == 0) {
            const Rgb ega = ega_colours[i % 16];
            out.push_back(
                {clamp_byte(ega.red + 5), clamp_byte(ega.green - 3), clamp_byte(ega.blue + 7)});
        } else {
            out.push_back({static_cast<std::uint8_t>(i * 37 % 256),
                           static_cast<std::uint8_t>(i * 91 % 256),
                           static_cast<std::uint8_t>(255 - i * 13 % 256)});
        }
    }
    return out;
}

std::vector<Rgb> ega_table() {
    return {std::begin(ega_colours), std::end(ega_colours)};
}

Bytes png(const Picture& picture) {
    const Read<ByteString> written = write_png(picture);
    EXPECT_TRUE(written);
    return written ? testing::bytes_of(*written) : Bytes{};
}

Bytes true_colour_png(std::vector<std::uint32_t> colours, std::int64_t width, std::int64_t height) {
    return png(Picture::of_colours(width, height, std::move(colours)));
}

Bytes indexed_png(const std::vector<std::uint8_t>& numbers, const std::vector<Rgb>& table,
                  std::int64_t width, std::int64_t height) {
    return png(Picture::of_numbers({width, height, true, table},
                                   ByteString(std::span<const std::uint8_t>(numbers))));
}

Bytes true_colour_bmp(const std::vector<std::uint32_t>& colours, std::int32_t width,
                      std::int32_t height) {
    testing::BmpPlan plan;
    plan.bits = 24;
    plan.width = width;
    plan.height = height;
    for (const std::uint32_t c : colours) plan.pixels.push_back({c >> 16, c >> 8 & 0xFF, c & 0xFF});
    return testing::make_bmp(plan);
}

// Five, six and five bits of the photo's red, green and blue.
Bytes bit_fields_bmp(std::int32_t width, std::int32_t height) {
    testing::BmpPlan plan;
    plan.bits = 16;
    plan.compression = testing::BmpPlan::Compression::bit_fields;
    plan.masks = {0xF800, 0x07E0, 0x001F};
    plan.width = width;
    plan.height = height;
    for (const std::uint32_t c : photo(width, height, 13))
        plan.pixels.push_back({c >> 19, c >> 10 & 0x3F, c >> 3 & 0x1F});
    return testing::make_bmp(plan);
}

// libpng's own writer, of pseudo-random samples: 16-bit channels, alpha, interlacing.
Bytes libpng_fixture(const char* name, int colour_type, int depth, bool interlaced,
                     bool transparency, std::uint32_t width, std::uint32_t height) {
    testing::PngFixture fixture;
    fixture.variant = {name, colour_type, depth, interlaced, transparency};
    fixture.width = width;
    fixture.height = height;
    return testing::write_fixture(fixture);
}

Bytes rle8_bmp(std::int32_t width, std::int32_t height) {
    testing::BmpPlan plan;
    plan.bits = 8;
    plan.compression = testing::BmpPlan::Compression::rle8;
    plan.width = width;
    plan.height = height;
    for (const Rgb& c : palette(256)) plan.palette.push_back({c.red, c.green, c.blue});
    for (const std::uint8_t n : numbers(width, height, 256, 3)) plan.pixels.push_back({n, 0, 0});
    return testing::make_bmp(plan);
}

Bytes jpeg(const std::vector<std::uint32_t>& colours, std::uint32_t width, std::uint32_t height) {
    testing::JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    std::vector<std::uint8_t> samples;
    for (const std::uint32_t c : colours) {
        samples.push_back(static_cast<std::uint8_t>(c >> 16));
        samples.push_back(static_cast<std::uint8_t>(c >> 8));
        samples.push_back(static_cast<std::uint8_t>(c));
    }
    return testing::write_jpeg_samples(fixture, samples);
}

Bytes gif(std::uint16_t width, std::uint16_t height, const std::vector<Rgb>& table, bool interlaced,
          unsigned clear_every) {
    testing::GifPlan plan;
    plan.screen_width = plan.frame_width = width;
    plan.screen_height = plan.frame_height = height;
    plan.global_table = table;
    plan.numbers = numbers(width, height, static_cast<unsigned>(table.size()), 11);
    plan.lzw.min_code_size = table.size() > 16 ? 8 : 4;
    plan.lzw.clear_every = clear_every;
    plan.interlaced = interlaced;
    return testing::make_gif(plan);
}

Bytes indexed_pcx(std::uint16_t width, std::uint16_t height) {
    testing::PcxPlan plan;
    plan.width = width;
    plan.height = height;
    plan.extended_palette = palette(256);
    plan.numbers = numbers(width, height, 256, 5);
    return testing::make_pcx(plan);
}

Bytes true_colour_pcx(std::uint16_t width, std::uint16_t height) {
    testing::PcxPlan plan;
    plan.width = width;
    plan.height = height;
    plan.planes = 3;
    for (const std::uint32_t c : photo(width, height, 17)) {
        plan.samples.insert(plan.samples.end(),
                            {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
    }
    return testing::make_pcx(plan);
}

Bytes ilbm(std::int32_t width, std::int32_t height, int planes, const std::vector<Rgb>& table) {
    testing::IlbmPlan plan;
    plan.width = width;
    plan.height = height;
    plan.planes = planes;
    plan.compression = 1;
    plan.game_form_length = false;
    plan.even_rows = true;
    plan.numbers = numbers(width, height, static_cast<unsigned>(table.size()), 23);
    Bytes cmap;
    for (const Rgb& c : table) cmap.insert(cmap.end(), {c.red, c.green, c.blue});
    plan.before_body.emplace_back("CMAP", cmap);
    return testing::make_ilbm(plan);
}

Bytes cut(Bytes bytes, std::size_t keep_per_thousand) {
    bytes.resize(bytes.size() * keep_per_thousand / 1000);
    return bytes;
}

struct PictureCase {
    const char* name;  // letters, digits and underscores: it names the test
    bool indexed;      // --keep-numbers applies
    std::function<Bytes()> make;
};

const std::vector<PictureCase>& pictures() {
    static const std::vector<PictureCase> cases = {
        {"Bmp4Bit320x200", true,
         [] {
             testing::BitmapFixture fixture = testing::random_bitmap(320, 200, 7);
             return testing::make_bitmap(fixture);
         }},
        {"Bmp8BitRle320x200", true, [] { return rle8_bmp(320, 200); }},
        {"Bmp24BitPhoto640x480", false,
         [] { return true_colour_bmp(photo(640, 480, 1), 640, 480); }},
        {"Bmp16BitBitFields300x180", false, [] { return bit_fields_bmp(300, 180); }},
        {"Png16BitRgbaInterlaced300x180", false,
         [] {
             return libpng_fixture("rgba-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false,
                                   300, 180);
         }},
        {"Png16BitGreyTransparent64x48", false,
         [] {
             return libpng_fixture("grey-16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true, 64, 48);
         }},
        {"PngPalette320x200", true,
         [] { return indexed_png(numbers(320, 200, 16, 2), palette(16), 320, 200); }},
        {"PngRgbPhoto640x480", false, [] { return true_colour_png(photo(640, 480, 1), 640, 480); }},
        {"PngRgb3xEnlargement960x600", false,
         [] { return true_colour_png(enlarged(photo(320, 200, 4), 320, 200, 3), 960, 600); }},
        {"PngRgbPortrait200x320", false,
         [] { return true_colour_png(photo(200, 320, 9), 200, 320); }},
        {"JpegPhoto640x480", false, [] { return jpeg(photo(640, 480, 1), 640, 480); }},
        {"JpegGreyProgressive333x250", false,
         [] {
             testing::JpegFixture fixture;
             fixture.components = 1;
             fixture.progressive = true;
             fixture.width = 333;
             fixture.height = 250;
             return testing::write_jpeg_fixture(fixture);
         }},
        {"GifEga320x200Interlaced", true, [] { return gif(320, 200, ega_table(), true, 0); }},
        {"Gif256Colours150x100", true, [] { return gif(150, 100, palette(256), false, 3000); }},
        {"Pcx8Bit320x200", true, [] { return indexed_pcx(320, 200); }},
        {"Pcx24Bit400x300", false, [] { return true_colour_pcx(400, 300); }},
        {"Ilbm4Planes320x200", true, [] { return ilbm(320, 200, 4, ega_table()); }},
        {"Ilbm8Planes160x100", true, [] { return ilbm(160, 100, 8, palette(256)); }},
        // Damaged: a PNG cut inside its pixels is refused; a JPEG cut short is read with a warning.
        {"DamagedPngCut", false,
         [] { return cut(true_colour_png(photo(640, 480, 1), 640, 480), 600); }},
        {"DamagedJpegCut", false, [] { return cut(jpeg(photo(640, 480, 1), 640, 480), 700); }},
        {"DamagedGifCut", true, [] { return cut(gif(320, 200, ega_table(), true, 0), 500); }},
    };
    return cases;
}

// The options `fix` is run with (the default is --fit --dither auto --strength 80).
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    bool palette_only;  // only for pictures with a palette
};

const std::vector<OptionCase>& option_cases() {
    static const std::vector<OptionCase> cases = {
        {"fit", {"--fit"}, false},
        {"fill", {"--fill"}, false},
        {"stretch", {"--stretch"}, false},
        {"keep-size", {"--keep-size"}, false},
        {"keep-numbers", {"--keep-numbers"}, true},
        {"keep-numbers keep-size", {"--keep-numbers", "--keep-size"}, true},
        {"dither none", {"--dither", "none"}, false},
        {"dither diffusion", {"--dither", "diffusion"}, false},
        {"dither diffusion strength 35", {"--dither", "diffusion", "--strength", "35"}, false},
        {"dither diffusion keep-size", {"--dither", "diffusion", "--keep-size"}, false},
        {"dither pattern", {"--dither", "pattern"}, false},
        {"dither pattern stretch", {"--dither", "pattern", "--stretch"}, false},
        {"adjusted",
         {"--brightness", "12", "--contrast", "-30", "--saturation", "40", "--gamma", "1.8"},
         false},
    };
    return cases;
}

// What one run gave: its exit status and the digests of its standard output, its standard error
// and the file it wrote (0 when it wrote none).
struct Digests {
    const char* picture;
    const char* run;  // "picture": the fixture's own bytes; "check"; "fix OPTIONS"
    int status;
    std::uint64_t output, errors, file;
};

// Recorded on Linux x86-64; see the top of this file.
const std::vector<Digests> recorded = {
    {"Bmp4Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "check", 0, 0x51054d1d35867276, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp4Bit320x200", "fix fit", 0, 0x4d6d8e04334e5d80, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix fill", 0, 0xc585f5ba8a4745fb, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix stretch", 0, 0x50f3d3e0ade2fa6e, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-size", 0, 0x0ebee37f37cd5d89, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers", 0, 0x0928b3f876d22021, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers keep-size", 0, 0x5791a77dbb6c0046, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither none", 0, 0x24b5fc4f2fc46e29, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion", 0, 0x2f7958b287ebf4e0, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion strength 35", 0, 0x2d00e4c9f086aeb0,
     0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion keep-size", 0, 0xdc5c2ab30f65ea6b, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern", 0, 0xe1e815dfe0238352, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern stretch", 0, 0xb0d20bc20469504d, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix adjusted", 0, 0xe93770c03214d5ea, 0xcbf29ce484222325,
     0x79cab807814ccaa1},
    {"Bmp4Bit320x200", "preview", 0, 0x29de0ba781eb89c3, 0xcbf29ce484222325, 0xdd347f476c67754d},
    {"Bmp8BitRle320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x423043c24d9b9bf5},
    {"Bmp8BitRle320x200", "check", 1, 0x1950efe314c9489b, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp8BitRle320x200", "fix fit", 0, 0xea4e989e45c427c3, 0xcbf29ce484222325, 0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix fill", 0, 0x0db8e59e33fbfd48, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix stretch", 0, 0x6fdcd5d4258414f1, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix keep-size", 0, 0xbdd10db9036b5196, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix dither none", 0, 0x113faa40456433f5, 0xcbf29ce484222325,
     0x7e8fdc6e5d48140a},
    {"Bmp8BitRle320x200", "fix dither diffusion", 0, 0x93120b1b1c36643e, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither diffusion strength 35", 0, 0x02a81059587c34b2,
     0xcbf29ce484222325, 0xb07c925b1f92916d},
    {"Bmp8BitRle320x200", "fix dither diffusion keep-size", 0, 0x27625c0df288952d,
     0xcbf29ce484222325, 0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither pattern", 0, 0x213d68e779af6605, 0xcbf29ce484222325,
     0x1d3067b7d32dc8eb},
    {"Bmp8BitRle320x200", "fix dither pattern stretch", 0, 0x18e3e2d69da55c6a, 0xcbf29ce484222325,
     0x1d3067b7d32dc8eb},
    {"Bmp8BitRle320x200", "fix adjusted", 0, 0x6eddc84c398c6694, 0xcbf29ce484222325,
     0xa8e8c94a1fdc1273},
    {"Bmp8BitRle320x200", "preview", 0, 0x1b3a2ca6573d151c, 0xcbf29ce484222325, 0xb5c6f745edbbc7ac},
    {"Bmp24BitPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x68bebc1f21a52e73},
    {"Bmp24BitPhoto640x480", "check", 1, 0x3906f5b7de647e66, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp24BitPhoto640x480", "fix fit", 0, 0xb7ffa2b37b85cdc5, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix fill", 0, 0x7a2b584fa1cb742a, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix stretch", 0, 0x0b93a992376cfdc2, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix keep-size", 0, 0xc40d3be5d311bdaa, 0xcbf29ce484222325,
     0x019137016cedac89},
    {"Bmp24BitPhoto640x480", "fix dither none", 0, 0x0dd5bbb6ceb9bd22, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"Bmp24BitPhoto640x480", "fix dither diffusion", 0, 0x67325d55c9978343, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix dither diffusion strength 35", 0, 0xdf09916c62b6d1ee,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"Bmp24BitPhoto640x480", "fix dither diffusion keep-size", 0, 0x9640f8fec68e8255,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"Bmp24BitPhoto640x480", "fix dither pattern", 0, 0x56af222eb345ba2e, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"Bmp24BitPhoto640x480", "fix dither pattern stretch", 0, 0xc4d8948c6f3f2c50,
     0xcbf29ce484222325, 0x1fa7cfca9436411c},
    {"Bmp24BitPhoto640x480", "fix adjusted", 0, 0x6b44d1fe4460da50, 0xcbf29ce484222325,
     0x8e4148bb3d099cff},
    {"Bmp24BitPhoto640x480", "preview", 0, 0x52607c5deb6c026a, 0xcbf29ce484222325,
     0xb73cc546b147fadb},
    {"Bmp16BitBitFields300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf194695ff17dcea8},
    {"Bmp16BitBitFields300x180", "check", 1, 0x3a0b456c334ca40a, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp16BitBitFields300x180", "fix fit", 0, 0xcae20db1f8649ce9, 0xcbf29ce484222325,
     0x856224b1f91658e4},
    {"Bmp16BitBitFields300x180", "fix fill", 0, 0xf2f3a9d0f6e77c2a, 0xcbf29ce484222325,
     0x22f4607ffe4a94ac},
    {"Bmp16BitBitFields300x180", "fix stretch", 0, 0x067437d807a2d5eb, 0xcbf29ce484222325,
     0x901d9e0d63d19e47},
    {"Bmp16BitBitFields300x180", "fix keep-size", 0, 0xd4df008a34d5637f, 0xcbf29ce484222325,
     0xef2e0275330fa961},
    {"Bmp16BitBitFields300x180", "fix dither none", 0, 0xc72daac72bf3140e, 0xcbf29ce484222325,
     0x1f6c423faea84a56},
    {"Bmp16BitBitFields300x180", "fix dither diffusion", 0, 0xb399ca4406f211ff, 0xcbf29ce484222325,
     0x856224b1f91658e4},
    {"Bmp16BitBitFields300x180", "fix dither diffusion strength 35", 0, 0x382e26ea7282ef22,
     0xcbf29ce484222325, 0xba586aa00d804c3c},
    {"Bmp16BitBitFields300x180", "fix dither diffusion keep-size", 0, 0x51e7450d738ce7ee,
     0xcbf29ce484222325, 0xef2e0275330fa961},
    {"Bmp16BitBitFields300x180", "fix dither pattern", 0, 0xee49e4fbc68fdc1a, 0xcbf29ce484222325,
     0xe9586398e3565428},
    {"Bmp16BitBitFields300x180", "fix dither pattern stretch", 0, 0xb288af3ad9eee375,
     0xcbf29ce484222325, 0xfa83cdd74a2c56dc},
    {"Bmp16BitBitFields300x180", "fix adjusted", 0, 0xc1b79969dccc4be8, 0xcbf29ce484222325,
     0xa4cfd96f2b396b9d},
    {"Bmp16BitBitFields300x180", "preview", 0, 0x0e9db15b93cd3640, 0xcbf29ce484222325,
     0x5c4bf22dfc0e83d5},
    {"Png16BitRgbaInterlaced300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x21c5ff2b74a69063},
    {"Png16BitRgbaInterlaced300x180", "check", 1, 0x38e6abf079ee657f, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitRgbaInterlaced300x180", "fix fit", 0, 0x2eee927f9c34108f, 0xcbf29ce484222325,
     0xa098e69a6b86b205},
    {"Png16BitRgbaInterlaced300x180", "fix fill", 0, 0x3ffb4ca2e218b6a7, 0xcbf29ce484222325,
     0xd3f44284dd4f1b18},
    {"Png16BitRgbaInterlaced300x180", "fix stretch", 0, 0x5b3cd59539f6dc2f, 0xcbf29ce484222325,
     0x841ecedc54d96ec7},
    {"Png16BitRgbaInterlaced300x180", "fix keep-size", 0, 0xb590cd9fa43913db, 0xcbf29ce484222325,
     0x9c00afd07867f802},
    {"Png16BitRgbaInterlaced300x180", "fix dither none", 0, 0xc54169e97f19c910, 0xcbf29ce484222325,
     0x6c46a98fe8d7cf30},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion", 0, 0x1f5ac9638fb7f4c9,
     0xcbf29ce484222325, 0xa098e69a6b86b205},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion strength 35", 0, 0xef9681ce5c546688,
     0xcbf29ce484222325, 0x2c512d3dbf244700},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion keep-size", 0, 0x7fe0cdc20cb7a53a,
     0xcbf29ce484222325, 0x9c00afd07867f802},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern", 0, 0x5261fc8586f09978,
     0xcbf29ce484222325, 0x753dc813dfef274d},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern stretch", 0, 0x466d48b68fedc269,
     0xcbf29ce484222325, 0x5720bd0d81354146},
    {"Png16BitRgbaInterlaced300x180", "fix adjusted", 0, 0x573f7779a308d806, 0xcbf29ce484222325,
     0x87f4da3275918ad6},
    {"Png16BitRgbaInterlaced300x180", "preview", 0, 0xa7f31aa8614bd876, 0xcbf29ce484222325,
     0x78680c80966482ca},
    {"Png16BitGreyTransparent64x48", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe55b888fb3713a3d},
    {"Png16BitGreyTransparent64x48", "check", 1, 0x76b0db8f00d059ca, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitGreyTransparent64x48", "fix fit", 0, 0xa2512d82d9ccbb61, 0xcbf29ce484222325,
     0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix fill", 0, 0x56321ba87ea4f886, 0xcbf29ce484222325,
     0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix stretch", 0, 0x25b972f9415f0bb8, 0xcbf29ce484222325,
     0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix keep-size", 0, 0xb376febf18c17c7c, 0xcbf29ce484222325,
     0xd23a8d9acb3ea999},
    {"Png16BitGreyTransparent64x48", "fix dither none", 0, 0xeed01f3a2be03276, 0xcbf29ce484222325,
     0xfdb1b2a80b6d8d83},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion", 0, 0xb45e873f05bd9f6f,
     0xcbf29ce484222325, 0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion strength 35", 0, 0x5068dc0f4fe85192,
     0xcbf29ce484222325, 0xd15ce03f85d69123},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion keep-size", 0, 0xc65eda2011e6a20b,
     0xcbf29ce484222325, 0xd23a8d9acb3ea999},
    {"Png16BitGreyTransparent64x48", "fix dither pattern", 0, 0xb1100cc249cd70ea,
     0xcbf29ce484222325, 0x08bf82c4558fdd37},
    {"Png16BitGreyTransparent64x48", "fix dither pattern stretch", 0, 0x1a84a7be37f2048c,
     0xcbf29ce484222325, 0x08bf82c4558fdd37},
    {"Png16BitGreyTransparent64x48", "fix adjusted", 0, 0x9f116299dd3f3208, 0xcbf29ce484222325,
     0x7b3343f37a625980},
    {"Png16BitGreyTransparent64x48", "preview", 0, 0x8438f327b3e23130, 0xcbf29ce484222325,
     0x0152d2f722133153},
    {"PngPalette320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0xf30ce0fa1cb1faa5},
    {"PngPalette320x200", "check", 1, 0x7d5e449f6a666578, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngPalette320x200", "fix fit", 0, 0xa3ebd98b1f103268, 0xcbf29ce484222325, 0xc42a4b802da328a1},
    {"PngPalette320x200", "fix fill", 0, 0x63dc65fb5f9fe3e3, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix stretch", 0, 0x3e76a39e6ce7aa36, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix keep-size", 0, 0x9c6a305bbcb09111, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix keep-numbers", 0, 0x885b1add98f49637, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix keep-numbers keep-size", 0, 0x7de26e091ba355ec, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix dither none", 0, 0x72febb6f02bf4e9f, 0xcbf29ce484222325,
     0x92e4d6b4816627c6},
    {"PngPalette320x200", "fix dither diffusion", 0, 0x11d5d49ba20f3a88, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither diffusion strength 35", 0, 0x54e6de50d82f7bf8,
     0xcbf29ce484222325, 0x8f8a31e6218d0001},
    {"PngPalette320x200", "fix dither diffusion keep-size", 0, 0x763ef3394eaae973,
     0xcbf29ce484222325, 0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither pattern", 0, 0x0302d2d16cf0ecab, 0xcbf29ce484222325,
     0xbf561cfe609c0400},
    {"PngPalette320x200", "fix dither pattern stretch", 0, 0xdfd8d7dbd460ebf0, 0xcbf29ce484222325,
     0xbf561cfe609c0400},
    {"PngPalette320x200", "fix adjusted", 0, 0xb8aa8075608e3751, 0xcbf29ce484222325,
     0x46429d6ef9def7be},
    {"PngPalette320x200", "preview", 0, 0xfb397efe99ef77b5, 0xcbf29ce484222325, 0x39e75b06edf1c12f},
    {"PngRgbPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x129e612dddae60b9},
    {"PngRgbPhoto640x480", "check", 1, 0x90337dec6515be2d, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngRgbPhoto640x480", "fix fit", 0, 0x515eb41b581b137c, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix fill", 0, 0x3b97e3f9384a4947, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix stretch", 0, 0x82db8e763e00925b, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix keep-size", 0, 0x8104280c780367bd, 0xcbf29ce484222325,
     0x019137016cedac89},
    {"PngRgbPhoto640x480", "fix dither none", 0, 0x0a99afb784bad1c3, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"PngRgbPhoto640x480", "fix dither diffusion", 0, 0x4e28e9205af8a4b0, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix dither diffusion strength 35", 0, 0x8e252c95e8a08ca1,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"PngRgbPhoto640x480", "fix dither diffusion keep-size", 0, 0x828edc47f81ec8b4,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"PngRgbPhoto640x480", "fix dither pattern", 0, 0x46a8cd65c71d7dcb, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"PngRgbPhoto640x480", "fix dither pattern stretch", 0, 0x2e7b6fca3434087d, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"PngRgbPhoto640x480", "fix adjusted", 0, 0xa0d4322ba777832d, 0xcbf29ce484222325,
     0x8e4148bb3d099cff},
    {"PngRgbPhoto640x480", "preview", 0, 0x9cc382c61016b719, 0xcbf29ce484222325,
     0xb73cc546b147fadb},
    {"PngRgb3xEnlargement960x600", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe3eb55882124c673},
    {"PngRgb3xEnlargement960x600", "check", 1, 0x6336a1edf4f92bd9, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgb3xEnlargement960x600", "fix fit", 0, 0xc9232d7405584982, 0xcbf29ce484222325,
     0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix fill", 0, 0x042b5ce0e0ec523d, 0xcbf29ce484222325,
     0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix stretch", 0, 0xfbf8de3592911ffc, 0xcbf29ce484222325,
     0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix keep-size", 0, 0x7321af0aa253d088, 0xcbf29ce484222325,
     0xa5c9d97426b036ac},
    {"PngRgb3xEnlargement960x600", "fix dither none", 0, 0xe55572d11ea8b0f3, 0xcbf29ce484222325,
     0x38bb31175035db6d},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion", 0, 0xfb6cb8705067d86c,
     0xcbf29ce484222325, 0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion strength 35", 0, 0xe996cd3306f52e05,
     0xcbf29ce484222325, 0x86b0214e00f69e05},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion keep-size", 0, 0x5aca4e7dd07c7dd5,
     0xcbf29ce484222325, 0xa5c9d97426b036ac},
    {"PngRgb3xEnlargement960x600", "fix dither pattern", 0, 0x807f483db6b1896f, 0xcbf29ce484222325,
     0x376f270e9d387b0a},
    {"PngRgb3xEnlargement960x600", "fix dither pattern stretch", 0, 0x05e980e1ef390064,
     0xcbf29ce484222325, 0x376f270e9d387b0a},
    {"PngRgb3xEnlargement960x600", "fix adjusted", 0, 0x655b2d2bc321c11c, 0xcbf29ce484222325,
     0xde69a876d1afa12c},
    {"PngRgb3xEnlargement960x600", "preview", 0, 0xdbe001276a4c8689, 0xcbf29ce484222325,
     0xda8cd183cdbd8bf2},
    {"PngRgbPortrait200x320", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe08e7fec2c402c75},
    {"PngRgbPortrait200x320", "check", 1, 0x39e12e0c72510321, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgbPortrait200x320", "fix fit", 0, 0xda75121627537b5b, 0xcbf29ce484222325,
     0xdd578047185e3cbe},
    {"PngRgbPortrait200x320", "fix fill", 0, 0xefc3378bb02fef7a, 0xcbf29ce484222325,
     0x084ca2fd0d1eb71a},
    {"PngRgbPortrait200x320", "fix stretch", 0, 0x0ed12e38eb4733b9, 0xcbf29ce484222325,
     0x168cd05d01d5798f},
    {"PngRgbPortrait200x320", "fix keep-size", 0, 0x7a60cda28bc2086c, 0xcbf29ce484222325,
     0x230690e474730c27},
    {"PngRgbPortrait200x320", "fix dither none", 0, 0x8971d836b4782a0e, 0xcbf29ce484222325,
     0x0844fab55004e35c},
    {"PngRgbPortrait200x320", "fix dither diffusion", 0, 0x48df407d165f221b, 0xcbf29ce484222325,
     0xdd578047185e3cbe},
    {"PngRgbPortrait200x320", "fix dither diffusion strength 35", 0, 0x8024d60eea018736,
     0xcbf29ce484222325, 0x834ece63121cbc48},
    {"PngRgbPortrait200x320", "fix dither diffusion keep-size", 0, 0x3db51f1cdea8e15f,
     0xcbf29ce484222325, 0x230690e474730c27},
    {"PngRgbPortrait200x320", "fix dither pattern", 0, 0x77181f3de133aece, 0xcbf29ce484222325,
     0x10e37e1d5926a0f5},
    {"PngRgbPortrait200x320", "fix dither pattern stretch", 0, 0x562f2fc159eb45f5,
     0xcbf29ce484222325, 0x71a51becb0f4f9ef},
    {"PngRgbPortrait200x320", "fix adjusted", 0, 0xda8691a4415cb103, 0xcbf29ce484222325,
     0x71c935a78900111d},
    {"PngRgbPortrait200x320", "preview", 0, 0xf785d72965c96032, 0xcbf29ce484222325,
     0x533429dd2eefaf95},
    {"JpegPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x95cf594f1d6110dc},
    {"JpegPhoto640x480", "check", 1, 0xff31e78aa0db22e2, 0xcbf29ce484222325, 0x0000000000000000},
    {"JpegPhoto640x480", "fix fit", 0, 0x86ac9e12916d151a, 0xcbf29ce484222325, 0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix fill", 0, 0x1b9b358675e9c335, 0xcbf29ce484222325, 0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix stretch", 0, 0x147885d7cd48054b, 0xcbf29ce484222325,
     0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix keep-size", 0, 0xbad986ec24f46c8a, 0xcbf29ce484222325,
     0x34404daad1eb28bb},
    {"JpegPhoto640x480", "fix dither none", 0, 0x0ed711af356ac45b, 0xcbf29ce484222325,
     0x07603a075f6ff451},
    {"JpegPhoto640x480", "fix dither diffusion", 0, 0x32a0ed87caec2d90, 0xcbf29ce484222325,
     0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix dither diffusion strength 35", 0, 0x85ce19964bdcaf01,
     0xcbf29ce484222325, 0x1ca06208265097de},
    {"JpegPhoto640x480", "fix dither diffusion keep-size", 0, 0x62dbd2b26ac8c635,
     0xcbf29ce484222325, 0x34404daad1eb28bb},
    {"JpegPhoto640x480", "fix dither pattern", 0, 0xb5da2c024b297c0b, 0xcbf29ce484222325,
     0xc0767b194fdf7ce3},
    {"JpegPhoto640x480", "fix dither pattern stretch", 0, 0xeb84cb6b20a74edf, 0xcbf29ce484222325,
     0xc0767b194fdf7ce3},
    {"JpegPhoto640x480", "fix adjusted", 0, 0x5ce12da6478f44be, 0xcbf29ce484222325,
     0x8258fb096e5a440b},
    {"JpegPhoto640x480", "preview", 0, 0x80a73b45b4fc5789, 0xcbf29ce484222325, 0xcde3f458bf5491bc},
    {"JpegGreyProgressive333x250", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x659b2bac3cb2dceb},
    {"JpegGreyProgressive333x250", "check", 1, 0x3854d55045d69f1e, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegGreyProgressive333x250", "fix fit", 0, 0x26e153c42174601e, 0xcbf29ce484222325,
     0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix fill", 0, 0x1424369cf2fa7df9, 0xcbf29ce484222325,
     0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix stretch", 0, 0x9bb674b6b3e17a8b, 0xcbf29ce484222325,
     0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix keep-size", 0, 0x0cac82d6ea586b2a, 0xcbf29ce484222325,
     0x3e8703dc31e58124},
    {"JpegGreyProgressive333x250", "fix dither none", 0, 0x0b737c5a7974daa7, 0xcbf29ce484222325,
     0xded0a71cd0187c1e},
    {"JpegGreyProgressive333x250", "fix dither diffusion", 0, 0x91d7c17c035f9e14,
     0xcbf29ce484222325, 0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix dither diffusion strength 35", 0, 0x9b145eaeacdd02fd,
     0xcbf29ce484222325, 0x0d8387db986a41d4},
    {"JpegGreyProgressive333x250", "fix dither diffusion keep-size", 0, 0x912eed4eecb8ee2d,
     0xcbf29ce484222325, 0x3e8703dc31e58124},
    {"JpegGreyProgressive333x250", "fix dither pattern", 0, 0xa26387370fa90acf, 0xcbf29ce484222325,
     0x62f04890e7929ec9},
    {"JpegGreyProgressive333x250", "fix dither pattern stretch", 0, 0x4979c86487f6be2d,
     0xcbf29ce484222325, 0x62f04890e7929ec9},
    {"JpegGreyProgressive333x250", "fix adjusted", 0, 0xe5091df8219577ed, 0xcbf29ce484222325,
     0xcf92cf668ced1721},
    {"JpegGreyProgressive333x250", "preview", 0, 0x2c789c51ce6e93c1, 0xcbf29ce484222325,
     0x59f6711315f208ca},
    {"GifEga320x200Interlaced", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x210db3571090455f},
    {"GifEga320x200Interlaced", "check", 1, 0xe0dd61d5e8d12d8b, 0xcbf29ce484222325,
     0x0000000000000000},
    {"GifEga320x200Interlaced", "fix fit", 0, 0x07825309538cc923, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix fill", 0, 0xa7154c540788aea8, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix stretch", 0, 0xcc64e939cfba3751, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-size", 0, 0x7f47e8b53a572076, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers", 0, 0x56a0b6b0c4fc463e, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers keep-size", 0, 0x874deda3e8ac2299,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither none", 0, 0x308a684ead8a512c, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion", 0, 0x3f8f68c87a840e65, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion strength 35", 0, 0x42beb126abf89bd3,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion keep-size", 0, 0xe9296e07fef868d8,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern", 0, 0xbdefaf8dec6b5515, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern stretch", 0, 0xa32738f51542a77a,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix adjusted", 0, 0x5668765bf64f717a, 0xcbf29ce484222325,
     0xad5564c6601172cd},
    {"GifEga320x200Interlaced", "preview", 0, 0x354f4c8fc8ea338e, 0xcbf29ce484222325,
     0x6c7b60c7584658ce},
    {"Gif256Colours150x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf31e84cb49d45c70},
    {"Gif256Colours150x100", "check", 1, 0xa153aca878a7c28c, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix fit", 0, 0x0bb2f7db6c9473c6, 0xcbf29ce484222325,
     0xfdba4d0cd1b3e133},
    {"Gif256Colours150x100", "fix fill", 0, 0xf210e230adf1f671, 0xcbf29ce484222325,
     0xacdf2da9b8447384},
    {"Gif256Colours150x100", "fix stretch", 0, 0x63af8f40f0200161, 0xcbf29ce484222325,
     0x1f2b59245f26099f},
    {"Gif256Colours150x100", "fix keep-size", 0, 0xff9af60d13e540c3, 0xcbf29ce484222325,
     0x62b76a652acad34f},
    {"Gif256Colours150x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6029783e8780555b,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325,
     0x833629c5469eb86b, 0x0000000000000000},
    {"Gif256Colours150x100", "fix dither none", 0, 0x907aebb20ab2e8da, 0xcbf29ce484222325,
     0x225f82a16c2a2aa9},
    {"Gif256Colours150x100", "fix dither diffusion", 0, 0x54bab3f9c9beeb0b, 0xcbf29ce484222325,
     0xfdba4d0cd1b3e133},
    {"Gif256Colours150x100", "fix dither diffusion strength 35", 0, 0x03083f17fb0b3c15,
     0xcbf29ce484222325, 0x86a2f57cc2395323},
    {"Gif256Colours150x100", "fix dither diffusion keep-size", 0, 0x7b932cf1922f0350,
     0xcbf29ce484222325, 0x62b76a652acad34f},
    {"Gif256Colours150x100", "fix dither pattern", 0, 0x88d6bba88a84dc22, 0xcbf29ce484222325,
     0xf14cd709e884d0a9},
    {"Gif256Colours150x100", "fix dither pattern stretch", 0, 0x07cbc87b581e47ca,
     0xcbf29ce484222325, 0x85089f45380836cd},
    {"Gif256Colours150x100", "fix adjusted", 0, 0xe004f76c258a236c, 0xcbf29ce484222325,
     0xa2d61f72188de45c},
    {"Gif256Colours150x100", "preview", 0, 0xb845a8876962f089, 0xcbf29ce484222325,
     0xcac5906a3e4070be},
    {"Pcx8Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x86efd15fec0b016e},
    {"Pcx8Bit320x200", "check", 1, 0x6228861fd266b499, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx8Bit320x200", "fix fit", 0, 0x42519b64a7d236b5, 0xcbf29ce484222325, 0x365a22177c263308},
    {"Pcx8Bit320x200", "fix fill", 0, 0xad6303f0c355889a, 0xcbf29ce484222325, 0x365a22177c263308},
    {"Pcx8Bit320x200", "fix stretch", 0, 0x4562276b26eedc3f, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix keep-size", 0, 0x3f0b32001f0f2f34, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix dither none", 0, 0xc50c8c29445d4cdb, 0xcbf29ce484222325,
     0xd59b919739c72751},
    {"Pcx8Bit320x200", "fix dither diffusion", 0, 0xfdc70e6ca2cd835c, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither diffusion strength 35", 0, 0xe87a5cb111ad5b54,
     0xcbf29ce484222325, 0xd5ccb8aebe1c6550},
    {"Pcx8Bit320x200", "fix dither diffusion keep-size", 0, 0x2e74109efcf53a5f, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither pattern", 0, 0x83422363ceecd037, 0xcbf29ce484222325,
     0x846a619e546c5215},
    {"Pcx8Bit320x200", "fix dither pattern stretch", 0, 0x78c9768f519b8fec, 0xcbf29ce484222325,
     0x846a619e546c5215},
    {"Pcx8Bit320x200", "fix adjusted", 0, 0x9a1ad54bca4ee060, 0xcbf29ce484222325,
     0x421882c58944da2d},
    {"Pcx8Bit320x200", "preview", 0, 0xde0f7562803187ca, 0xcbf29ce484222325, 0xf5ed5f8678d0cc66},
    {"Pcx24Bit400x300", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x1d9c38267253d5e7},
    {"Pcx24Bit400x300", "check", 1, 0xe8d53caee3c13abc, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx24Bit400x300", "fix fit", 0, 0x4760cd90111a34cc, 0xcbf29ce484222325, 0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix fill", 0, 0x6d60a1596c538817, 0xcbf29ce484222325, 0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix stretch", 0, 0xc2d5cef70a33ec51, 0xcbf29ce484222325,
     0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix keep-size", 0, 0xa96395b715fe8044, 0xcbf29ce484222325,
     0xc130cc50cab28f30},
    {"Pcx24Bit400x300", "fix dither none", 0, 0xaff5d2a84278b45f, 0xcbf29ce484222325,
     0xfa1881be92c71c91},
    {"Pcx24Bit400x300", "fix dither diffusion", 0, 0x8a2892f5707a4f28, 0xcbf29ce484222325,
     0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix dither diffusion strength 35", 0, 0xeec568c55b6413e9,
     0xcbf29ce484222325, 0x2897a3abdbf87bc1},
    {"Pcx24Bit400x300", "fix dither diffusion keep-size", 0, 0x37a2dc514e86a001, 0xcbf29ce484222325,
     0xc130cc50cab28f30},
    {"Pcx24Bit400x300", "fix dither pattern", 0, 0x97c71120091a564b, 0xcbf29ce484222325,
     0x3f4961fd1737a6c1},
    {"Pcx24Bit400x300", "fix dither pattern stretch", 0, 0xbc5a87e0263998bf, 0xcbf29ce484222325,
     0x3f4961fd1737a6c1},
    {"Pcx24Bit400x300", "fix adjusted", 0, 0xaf812712c1160dfd, 0xcbf29ce484222325,
     0x5338c84e5382a622},
    {"Pcx24Bit400x300", "preview", 0, 0x78965d6984a65571, 0xcbf29ce484222325, 0xdedda714b566fe31},
    {"Ilbm4Planes320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xa9325d9db4b9394d},
    {"Ilbm4Planes320x200", "check", 1, 0xc151bd3b170d63cd, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm4Planes320x200", "fix fit", 0, 0xb2b1c493011565f2, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix fill", 0, 0x9af47f628e3fe46d, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix stretch", 0, 0xe2269f0bed7c0f6c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-size", 0, 0xec9f4be06acd4fb7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers", 0, 0xa1e395ef9bd37dd7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers keep-size", 0, 0xdea76bfcfd8e6c8c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither none", 0, 0xd317b74bec57588f, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion", 0, 0xd1982af929649d36, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion strength 35", 0, 0x10a64fa908680dca,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion keep-size", 0, 0xbc0d8ac970e80765,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern", 0, 0x8e3cbf0ea63f5690, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern stretch", 0, 0xd64adc6ce369b9cb, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix adjusted", 0, 0x7103311bb5f90a0a, 0xcbf29ce484222325,
     0x821897a3aeb957d0},
    {"Ilbm4Planes320x200", "preview", 0, 0x74f8909492603ead, 0xcbf29ce484222325,
     0x2761c02c40ec97b3},
    {"Ilbm8Planes160x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x33a7a64def63e7e2},
    {"Ilbm8Planes160x100", "check", 1, 0x7f08c281d99a9608, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm8Planes160x100", "fix fit", 0, 0x4dc8cbf5c6c37dbb, 0xcbf29ce484222325,
     0xc9e76d235781b584},
    {"Ilbm8Planes160x100", "fix fill", 0, 0xa20ba1d89bf96ebf, 0xcbf29ce484222325,
     0x047af1b0cad55bad},
    {"Ilbm8Planes160x100", "fix stretch", 0, 0xb4d43ec08e45be6a, 0xcbf29ce484222325,
     0xda094f582fc209bf},
    {"Ilbm8Planes160x100", "fix keep-size", 0, 0x91c34e8aaaf3cf83, 0xcbf29ce484222325,
     0xf08e481f38b8b679},
    {"Ilbm8Planes160x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x0bf79e33062cbf7c,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix dither none", 0, 0xbbec452813541e71, 0xcbf29ce484222325,
     0xe29aad106c0460a8},
    {"Ilbm8Planes160x100", "fix dither diffusion", 0, 0x03a7968aad77f786, 0xcbf29ce484222325,
     0xc9e76d235781b584},
    {"Ilbm8Planes160x100", "fix dither diffusion strength 35", 0, 0xb1a3a5cfd524b09a,
     0xcbf29ce484222325, 0x4d13a21a25b83248},
    {"Ilbm8Planes160x100", "fix dither diffusion keep-size", 0, 0xcc7a1e0eba640338,
     0xcbf29ce484222325, 0xf08e481f38b8b679},
    {"Ilbm8Planes160x100", "fix dither pattern", 0, 0x46270b32659dabd5, 0xcbf29ce484222325,
     0x56cd4609ea6ec850},
    {"Ilbm8Planes160x100", "fix dither pattern stretch", 0, 0x78bb8bbc5ff58223, 0xcbf29ce484222325,
     0xaa188967cb14233d},
    {"Ilbm8Planes160x100", "fix adjusted", 0, 0xfa30500bf723772a, 0xcbf29ce484222325,
     0x616b4e08018d0529},
    {"Ilbm8Planes160x100", "preview", 0, 0x7361be135c28df68, 0xcbf29ce484222325,
     0x8e24dc836c804765},
    {"DamagedPngCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x208122e244bff521},
    {"DamagedPngCut", "check", 1, 0xf1e2ed2965512d79, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedPngCut", "fix fit", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix fill", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix stretch", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither none", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "preview", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedJpegCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x0d5af4ff4d030906},
    {"DamagedJpegCut", "check", 1, 0x41fb9ae4e489b689, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedJpegCut", "fix fit", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix fill", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix stretch", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither none", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325,
     0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "preview", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedGifCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0xa3950985c70aeb27},
    {"DamagedGifCut", "check", 1, 0xc833e8f3b2cdfd55, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedGifCut", "fix fit", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix fill", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix stretch", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither none", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "preview", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
};

bool recording() {
    const char* value = std::getenv("TITLEKIT_RECORD_DIGESTS");
    return value != nullptr && *value != '\0';
}

std::string hex64(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (int shift = 60; shift >= 0; shift -= 4) out += digits[value >> shift & 0xF];
    return out;
}

class SameBytes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SameBytes, FixAndCheckWriteTheRecordedBytes) {
    const PictureCase& picture = pictures()[GetParam()];
    std::map<std::string, const Digests*> expected;
    for (const Digests& row : recorded)
        if (std::string(row.picture) == picture.name) expected[row.run] = &row;

    testing::ScratchFolder folder;
    const Bytes input = picture.make();
    folder.put("IN", input);
    struct Row {
        std::string run;
        int status;
        std::uint64_t output, errors, file;
    };
    std::vector<Row> got;
    got.push_back({"picture", 0, 0, 0, digest(input)});

    const auto run = [&](const std::string& name, const std::vector<std::string>& arguments,
                         const std::string& output_file) {
        testing::RunOptions options;
        options.arguments = arguments;
        const testing::RunResult result = testing::run_titlekit(folder.path(), options);
        const std::uint64_t file =
            output_file.empty() || !testing::file_exists(folder / output_file)
                ? 0
                : digest(folder.get(output_file));
        got.push_back(
            {name, result.exit_status, digest(result.output), digest(result.errors), file});
        if (!recording() && result.exit_status != 0 && result.exit_status != 1) {
            ADD_FAILURE() << name << ": exit status " << result.exit_status
                          << std::string(result.errors.begin(), result.errors.end());
        }
    };
    run("check", {"check", "IN"}, "");
    for (const OptionCase& option : option_cases()) {
        if (option.palette_only && !picture.indexed) continue;
        std::vector<std::string> arguments = {"fix"};
        arguments.insert(arguments.end(), option.arguments.begin(), option.arguments.end());
        const std::string output = std::string("OUT-") + std::to_string(got.size()) + ".BMP";
        arguments.insert(arguments.end(), {"IN", output});
        run(std::string("fix ") + option.name, arguments, output);
    }
    // The PNG writer's bytes too: the preview as the game's screen shows it.
    run("preview", {"preview", "IN", "OUT.PNG"}, "OUT.PNG");

    if (recording()) {
        for (const Row& row : got) {
            std::cout << "    {\"" << picture.name << "\", \"" << row.run << "\", " << row.status
                      << ", " << hex64(row.output) << ", " << hex64(row.errors) << ", "
                      << hex64(row.file) << "},\n";
        }
        return;
    }
    EXPECT_EQ(expected.size(), got.size()) << "rows recorded for " << picture.name;
    for (const Row& row : got) {
        SCOPED_TRACE(std::string(picture.name) + ", " + row.run);
        const auto found = expected.find(row.run);
        if (found == expected.end()) {
            ADD_FAILURE() << "no digest recorded";
            continue;
        }
        const Digests& want = *found->second;
        EXPECT_EQ(row.status, want.status);
        EXPECT_EQ(hex64(row.output), hex64(want.output)) << "standard output";
        EXPECT_EQ(hex64(row.errors), hex64(want.errors)) << "standard error";
        EXPECT_EQ(hex64(row.file), hex64(want.file))
            << (row.run == "picture" ? "the fixture itself" : "the file written");
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SameBytes, ::testing::Range<std::size_t>(0, pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(pictures()[info.param].name);
                         });

// Until `fix --dither` exists, the dithering itself over a table of pictures and modes, on
// every kernel path this processor has: the numbers it makes, recorded on Linux x86-64 as
// above, must be the same under Wine and from the portable and the AVX2 paths alike.
struct DitherPicture {
    const char* name;
    std::int64_t width, height;
    std::function<std::vector<std::uint32_t>()> make;
};

const std::vector<DitherPicture>& dither_pictures() {
    static const std::vector<DitherPicture> cases = {
        {"Photo320x200", 320, 200, [] { return photo(320, 200, 4); }},
        {"Photo3xEnlargement960x600", 960, 600,
         [] { return enlarged(photo(320, 200, 4), 320, 200, 3); }},
        // Every hue and lightness once, as smooth ramps: where diffusion's error runs longest.
        {"Ramps256x128", 256, 128,
         [] {
             std::vector<std::uint32_t> out;
             for (std::uint32_t y = 0; y < 128; ++y)
                 for (std::uint32_t x = 0; x < 256; ++x)
                     out.push_back((y < 64 ? x : 255 - x) << 16 | (y * 2) << 8 | (x + y * 3) % 256);
             return out;
         }},
        {"Drawn256Colours320x200", 320, 200,
         [] {
             const std::vector<Rgb> table = palette(256);
             std::vector<std::uint32_t> out;
             for (const std::uint8_t n : numbers(320, 200, 256, 31))
                 out.push_back(std::uint32_t{table[n].red} << 16 | table[n].green << 8 |
                               table[n].blue);
             return out;
         }},
    };
    return cases;
}

// The modes, and a strength for diffusion (0: the default). When `fix --dither` exists, the
// same modes go into option_cases above.
struct DitherCase {
    const char* name;
    DitherMode mode;
    int strength;
};

constexpr DitherCase dither_cases[] = {
    {"auto", DitherMode::automatic, 0},          {"none", DitherMode::none, 0},
    {"diffusion", DitherMode::diffusion, 0},     {"diffusion 100", DitherMode::diffusion, 100},
    {"diffusion 35", DitherMode::diffusion, 35}, {"pattern", DitherMode::pattern, 0},
};

struct DitherDigests {
    const char* picture;
    const char* mode;
    int chosen;             // the mode used (DitherMode's value)
    std::uint64_t exact;    // pixels that kept their EGA colour
    std::uint64_t numbers;  // the digest of the colour numbers
};

// Recorded on Linux x86-64 (both kernel paths gave them); see the top of this file.
const std::vector<DitherDigests> recorded_dithers = {
    {"Photo320x200", "auto", 2, 22, 0x503691d4ca8611f8},
    {"Photo320x200", "none", 1, 22, 0x390a936f57938a31},
    {"Photo320x200", "diffusion", 2, 22, 0x503691d4ca8611f8},
    {"Photo320x200", "diffusion 100", 2, 22, 0x04c425168382c9f9},
    {"Photo320x200", "diffusion 35", 2, 22, 0xf28b15b29a54dc51},
    {"Photo320x200", "pattern", 3, 22, 0x860eeb1a95f811aa},
    {"Photo3xEnlargement960x600", "auto", 2, 198, 0x098803d84357ce16},
    {"Photo3xEnlargement960x600", "none", 1, 198, 0x2b003423e9d52359},
    {"Photo3xEnlargement960x600", "diffusion", 2, 198, 0x098803d84357ce16},
    {"Photo3xEnlargement960x600", "diffusion 100", 2, 198, 0x19c0d18a410db1df},
    {"Photo3xEnlargement960x600", "diffusion 35", 2, 198, 0xda0fcfb3d10075d0},
    {"Photo3xEnlargement960x600", "pattern", 3, 198, 0x0cccde83b36bc0ce},
    {"Ramps256x128", "auto", 2, 95, 0x2e93665b20409618},
    {"Ramps256x128", "none", 1, 95, 0x4cc145e2a8fb7db4},
    {"Ramps256x128", "diffusion", 2, 95, 0x2e93665b20409618},
    {"Ramps256x128", "diffusion 100", 2, 95, 0x35325d79e0bab3de},
    {"Ramps256x128", "diffusion 35", 2, 95, 0x648abe67e17edf8c},
    {"Ramps256x128", "pattern", 3, 95, 0x36639f667bb282dc},
    {"Drawn256Colours320x200", "auto", 2, 13111, 0x2242f7e0b00e701e},
    {"Drawn256Colours320x200", "none", 1, 13111, 0xdb36d09af872e19b},
    {"Drawn256Colours320x200", "diffusion", 2, 13111, 0x2242f7e0b00e701e},
    {"Drawn256Colours320x200", "diffusion 100", 2, 13111, 0xd922f47aafbf66db},
    {"Drawn256Colours320x200", "diffusion 35", 2, 13111, 0xb68fddb0e0f54590},
    {"Drawn256Colours320x200", "pattern", 3, 13111, 0xb455cbf63ef9030b},
};

class SameBytesDither : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SameBytesDither, EveryModeOnEveryPathGivesTheRecordedNumbers) {
    const DitherPicture& picture = dither_pictures()[GetParam()];
    const std::vector<std::uint32_t> colours = picture.make();
    const ColourRows rows{picture.width, picture.height, [&](std::int64_t y, std::uint32_t* out) {
                              std::copy_n(colours.begin() + y * picture.width, picture.width, out);
                          }};
    std::vector<KernelPath> paths = {KernelPath::portable};
    if (kernel_path_available(KernelPath::avx2)) paths.push_back(KernelPath::avx2);
    std::size_t compared = 0;
    for (const DitherCase& c : dither_cases) {
        const DitherDigests* want = nullptr;
        for (const DitherDigests& row : recorded_dithers)
            if (std::string(row.picture) == picture.name && std::string(row.mode) == c.name)
                want = &row;
        for (const KernelPath path : paths) {
            SCOPED_TRACE(std::string(picture.name) + ", " + c.name +
                         (path == KernelPath::avx2 ? ", AVX2" : ", portable"));
            DitherSettings settings;
            settings.mode = c.mode;
            if (c.strength != 0) settings.strength = c.strength;
            settings.path = path;
            Bytes numbers(static_cast<std::size_t>(picture.width * picture.height));
            const DitherOutcome outcome = dither_picture(rows, settings, numbers.data());
            const int chosen = static_cast<int>(outcome.choice.mode);
            if (recording()) {
                if (path == KernelPath::portable) {
                    std::cout << "    {\"" << picture.name << "\", \"" << c.name << "\", " << chosen
                              << ", " << outcome.exact_pixels << ", " << hex64(digest(numbers))
                              << "},\n";
                }
                continue;
            }
            if (want == nullptr) {
                ADD_FAILURE() << "no digest recorded";
                continue;
            }
            ++compared;
            EXPECT_EQ(chosen, want->chosen) << "the mode used";
            EXPECT_EQ(outcome.exact_pixels, want->exact);
            EXPECT_EQ(hex64(digest(numbers)), hex64(want->numbers));
        }
    }
    if (!recording()) {
        EXPECT_EQ(compared, std::size(dither_cases) * paths.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SameBytesDither,
                         ::testing::Range<std::size_t>(0, dither_pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(dither_pictures()[info.param].name);
                         });

}  // namespace
}  // namespace titleimport
