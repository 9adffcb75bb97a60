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
#include "support/exif_fixture.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/webp_writer.h"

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

// The photo as a JPEG whose EXIF says the camera was held a quarter turn round.
Bytes turned_jpeg(std::uint32_t width, std::uint32_t height) {
    testing::JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    const Bytes exif = testing::exif_block(6);
    fixture.app1 = {'E', 'x', 'i', 'f', 0, 0};
    fixture.app1.insert(fixture.app1.end(), exif.begin(), exif.end());
    std::vector<std::uint8_t> samples;
    for (const std::uint32_t c : photo(width, height, 5)) {
        samples.insert(samples.end(),
                       {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c)});
    }
    return testing::write_jpeg_samples(fixture, samples);
}

// The photo through libwebp's encoder; with alpha, every alpha from clear to opaque across it.
testing::WebpFrame webp_frame(std::uint32_t width, std::uint32_t height, bool lossless, bool alpha,
                              std::uint32_t seed) {
    testing::WebpFrame frame;
    frame.width = width;
    frame.height = height;
    frame.lossless = lossless;
    std::uint32_t x = 0;
    for (const std::uint32_t c : photo(width, height, seed)) {
        frame.rgba.insert(frame.rgba.end(),
                          {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c),
                           static_cast<std::uint8_t>(alpha ? x * 255 / (width - 1) : 255)});
        x = (x + 1) % width;
    }
    return frame;
}

Bytes animated_webp(std::uint32_t width, std::uint32_t height) {
    std::vector<testing::WebpFrame> frames = {webp_frame(width, height, false, false, 6),
                                              webp_frame(width / 2, height / 2, true, true, 7)};
    frames[1].left = width / 4 & ~1u;
    frames[1].top = height / 4 & ~1u;
    return testing::write_animated_webp(width, height, frames);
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
        // A phone's portrait, stored on its side; and one the decoder reduces to half for the
        // screen.
        {"JpegPhotoTurned640x480", false, [] { return turned_jpeg(640, 480); }},
        {"JpegPhotoReduced1600x1200", false, [] { return jpeg(photo(1600, 1200, 8), 1600, 1200); }},
        {"WebpLossyPhoto640x480", false,
         [] { return testing::write_webp(webp_frame(640, 480, false, false, 1)); }},
        {"WebpLosslessAlpha300x180", false,
         [] { return testing::write_webp(webp_frame(300, 180, true, true, 2)); }},
        {"WebpLossyReduced1280x960", false,
         [] { return testing::write_webp(webp_frame(1280, 960, false, false, 3)); }},
        {"WebpAnimated200x120", false, [] { return animated_webp(200, 120); }},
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
        {"dither search", {"--dither", "search"}, false},
        {"dither search strength 100 keep-size",
         {"--dither", "search", "--strength", "100", "--keep-size"},
         false},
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
    {"Bmp4Bit320x200", "fix fit", 0, 0x951d0e769984f71a, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix fill", 0, 0x2a0ba5ea7e01a535, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix stretch", 0, 0x26c53c85f53e9db4, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-size", 0, 0x2d1c31f0fd1e4abf, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers", 0, 0x0928b3f876d22021, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers keep-size", 0, 0x5791a77dbb6c0046, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither none", 0, 0xc528fd77ab2caba1, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion", 0, 0xebf78e5d84b1e278, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion strength 35", 0, 0x226c138b9bbfdbe8,
     0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion keep-size", 0, 0xe25c9ffbdc4f8d63, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern", 0, 0xe229a156f611753a, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern stretch", 0, 0x82e338a5ca7155d5, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither search", 0, 0x5030865b31e0dee0, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither search strength 100 keep-size", 0, 0x897783d2e12a465b,
     0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix adjusted", 0, 0xda959fede86d6a44, 0xcbf29ce484222325,
     0xc2196c306ef295d0},
    {"Bmp4Bit320x200", "preview", 0, 0x29de0ba781eb89c3, 0xcbf29ce484222325, 0xdd347f476c67754d},
    {"Bmp8BitRle320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x423043c24d9b9bf5},
    {"Bmp8BitRle320x200", "check", 1, 0x91d87808d6eaef25, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp8BitRle320x200", "fix fit", 0, 0x5f1bfc1147b4d189, 0xcbf29ce484222325, 0x90adc4c749213a2e},
    {"Bmp8BitRle320x200", "fix fill", 0, 0xa150ec72bdca6e6e, 0xcbf29ce484222325,
     0x90adc4c749213a2e},
    {"Bmp8BitRle320x200", "fix stretch", 0, 0x15e30e4c9a2eb9fb, 0xcbf29ce484222325,
     0x90adc4c749213a2e},
    {"Bmp8BitRle320x200", "fix keep-size", 0, 0x9dcaa6964335d180, 0xcbf29ce484222325,
     0x90adc4c749213a2e},
    {"Bmp8BitRle320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix dither none", 0, 0x16920d92cd36d355, 0xcbf29ce484222325,
     0x7e8fdc6e5d48140a},
    {"Bmp8BitRle320x200", "fix dither diffusion", 0, 0x6886bf25e21503d6, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither diffusion strength 35", 0, 0x75ddec782e4d5aea,
     0xcbf29ce484222325, 0xb07c925b1f92916d},
    {"Bmp8BitRle320x200", "fix dither diffusion keep-size", 0, 0x7e3772890a576485,
     0xcbf29ce484222325, 0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither pattern", 0, 0x8683f7cb79d38f4d, 0xcbf29ce484222325,
     0x1d3067b7d32dc8eb},
    {"Bmp8BitRle320x200", "fix dither pattern stretch", 0, 0xb79a01e9558dc252, 0xcbf29ce484222325,
     0x1d3067b7d32dc8eb},
    {"Bmp8BitRle320x200", "fix dither search", 0, 0xc3df332bf9496326, 0xcbf29ce484222325,
     0x90adc4c749213a2e},
    {"Bmp8BitRle320x200", "fix dither search strength 100 keep-size", 0, 0xcf6cd351668c1d01,
     0xcbf29ce484222325, 0xf303022d20b3575e},
    {"Bmp8BitRle320x200", "fix adjusted", 0, 0x221e74be0e3c250a, 0xcbf29ce484222325,
     0x152704956446ea47},
    {"Bmp8BitRle320x200", "preview", 0, 0xc3bbe8f2520e92ba, 0xcbf29ce484222325, 0x254a2552c14dc24d},
    {"Bmp24BitPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x68bebc1f21a52e73},
    {"Bmp24BitPhoto640x480", "check", 1, 0x87db4dc7841c02c4, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp24BitPhoto640x480", "fix fit", 0, 0x898534457781d273, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix fill", 0, 0x682d1f5d010664f8, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix stretch", 0, 0xa3961a4e723ad044, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix keep-size", 0, 0x4383830e3d647f89, 0xcbf29ce484222325,
     0xc05bf5f54b45dcc6},
    {"Bmp24BitPhoto640x480", "fix dither none", 0, 0xc7a7da579c247844, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"Bmp24BitPhoto640x480", "fix dither diffusion", 0, 0xb876b06541507c21, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix dither diffusion strength 35", 0, 0x787a6cefb3a89430,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"Bmp24BitPhoto640x480", "fix dither diffusion keep-size", 0, 0xdcbc8cc34f70f755,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"Bmp24BitPhoto640x480", "fix dither pattern", 0, 0x50f5c33f77acbbf0, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"Bmp24BitPhoto640x480", "fix dither pattern stretch", 0, 0x738c1a387b74a4b0,
     0xcbf29ce484222325, 0x1fa7cfca9436411c},
    {"Bmp24BitPhoto640x480", "fix dither search", 0, 0x130804abefe4cfd1, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix dither search strength 100 keep-size", 0, 0xc478195332d31d80,
     0xcbf29ce484222325, 0xa6df225ef4b26556},
    {"Bmp24BitPhoto640x480", "fix adjusted", 0, 0x3be60f76a2c016ed, 0xcbf29ce484222325,
     0xcb3ea29e54d40e0f},
    {"Bmp24BitPhoto640x480", "preview", 0, 0x7bf1721c72a9e47c, 0xcbf29ce484222325,
     0x7fceeda1b9283f50},
    {"Bmp16BitBitFields300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf194695ff17dcea8},
    {"Bmp16BitBitFields300x180", "check", 1, 0x95b0007ee5565889, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp16BitBitFields300x180", "fix fit", 0, 0x6a59e09b719f5342, 0xcbf29ce484222325,
     0x1d77f5b9eb71eeef},
    {"Bmp16BitBitFields300x180", "fix fill", 0, 0x8af0421d5e46fab1, 0xcbf29ce484222325,
     0xbc6ef4e3feb6ad66},
    {"Bmp16BitBitFields300x180", "fix stretch", 0, 0x3bfcc708eecfcb39, 0xcbf29ce484222325,
     0xb841d613f7b2ac14},
    {"Bmp16BitBitFields300x180", "fix keep-size", 0, 0xa22cce181f233b66, 0xcbf29ce484222325,
     0x67be6111fda4e372},
    {"Bmp16BitBitFields300x180", "fix dither none", 0, 0xf39e098431eedb20, 0xcbf29ce484222325,
     0x1f6c423faea84a56},
    {"Bmp16BitBitFields300x180", "fix dither diffusion", 0, 0x761d8c714cac94a5, 0xcbf29ce484222325,
     0x856224b1f91658e4},
    {"Bmp16BitBitFields300x180", "fix dither diffusion strength 35", 0, 0x9e1f11f0dacc0c0c,
     0xcbf29ce484222325, 0xba586aa00d804c3c},
    {"Bmp16BitBitFields300x180", "fix dither diffusion keep-size", 0, 0x41499b7e967b0530,
     0xcbf29ce484222325, 0xef2e0275330fa961},
    {"Bmp16BitBitFields300x180", "fix dither pattern", 0, 0x486d569b3db4aff4, 0xcbf29ce484222325,
     0xe9586398e3565428},
    {"Bmp16BitBitFields300x180", "fix dither pattern stretch", 0, 0xb5762f5bc8aca97f,
     0xcbf29ce484222325, 0xfa83cdd74a2c56dc},
    {"Bmp16BitBitFields300x180", "fix dither search", 0, 0x3cbadb4591f533e5, 0xcbf29ce484222325,
     0x1d77f5b9eb71eeef},
    {"Bmp16BitBitFields300x180", "fix dither search strength 100 keep-size", 0, 0x9d0680ab2a186d59,
     0xcbf29ce484222325, 0xdfeef3052f2404de},
    {"Bmp16BitBitFields300x180", "fix adjusted", 0, 0xdbbeca973fda934a, 0xcbf29ce484222325,
     0xc41f1ca448ca9671},
    {"Bmp16BitBitFields300x180", "preview", 0, 0x4084c8a6be014f41, 0xcbf29ce484222325,
     0xe4ea088ee4684736},
    {"Png16BitRgbaInterlaced300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x21c5ff2b74a69063},
    {"Png16BitRgbaInterlaced300x180", "check", 1, 0x4361e13b9397f3b0, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitRgbaInterlaced300x180", "fix fit", 0, 0xa11dccd8356405d8, 0xcbf29ce484222325,
     0xdb539853f9279924},
    {"Png16BitRgbaInterlaced300x180", "fix fill", 0, 0xd0e6f9e9a4e367bc, 0xcbf29ce484222325,
     0x44bb3cf75d683a23},
    {"Png16BitRgbaInterlaced300x180", "fix stretch", 0, 0x4ff5e60ee405247d, 0xcbf29ce484222325,
     0xf134ce7b6d2db136},
    {"Png16BitRgbaInterlaced300x180", "fix keep-size", 0, 0x9d561eba5e2d0565, 0xcbf29ce484222325,
     0x641c1ef46cdd789a},
    {"Png16BitRgbaInterlaced300x180", "fix dither none", 0, 0xd7838510eeb0b9ee, 0xcbf29ce484222325,
     0x6c46a98fe8d7cf30},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion", 0, 0x2c5a8604c350ac13,
     0xcbf29ce484222325, 0xa098e69a6b86b205},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion strength 35", 0, 0xc6d58a9385847dfe,
     0xcbf29ce484222325, 0x2c512d3dbf244700},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion keep-size", 0, 0xf43e1ed3834be55c,
     0xcbf29ce484222325, 0x9c00afd07867f802},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern", 0, 0xdd3bd1ba556fd73e,
     0xcbf29ce484222325, 0x753dc813dfef274d},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern stretch", 0, 0x2c31676b07f21b8b,
     0xcbf29ce484222325, 0x5720bd0d81354146},
    {"Png16BitRgbaInterlaced300x180", "fix dither search", 0, 0x32dff206d691500b,
     0xcbf29ce484222325, 0xdb539853f9279924},
    {"Png16BitRgbaInterlaced300x180", "fix dither search strength 100 keep-size", 0,
     0x5b7339ab290adf1d, 0xcbf29ce484222325, 0x73bef3fdfaf6cf34},
    {"Png16BitRgbaInterlaced300x180", "fix adjusted", 0, 0x808fe34bed6df78b, 0xcbf29ce484222325,
     0x984f11ecb21f2845},
    {"Png16BitRgbaInterlaced300x180", "preview", 0, 0xf4c84215f8539827, 0xcbf29ce484222325,
     0x37e5e89ad6f70a33},
    {"Png16BitGreyTransparent64x48", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe55b888fb3713a3d},
    {"Png16BitGreyTransparent64x48", "check", 1, 0x5fdde046bec96c84, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitGreyTransparent64x48", "fix fit", 0, 0x8da2e6671bd329ff, 0xcbf29ce484222325,
     0x6afb1d0ff4cbc9a7},
    {"Png16BitGreyTransparent64x48", "fix fill", 0, 0xdef0b664ff8abff4, 0xcbf29ce484222325,
     0x6afb1d0ff4cbc9a7},
    {"Png16BitGreyTransparent64x48", "fix stretch", 0, 0xee46c76fa0bfd916, 0xcbf29ce484222325,
     0x6afb1d0ff4cbc9a7},
    {"Png16BitGreyTransparent64x48", "fix keep-size", 0, 0x2dace08fd26546b9, 0xcbf29ce484222325,
     0xd2c2baad80ef667c},
    {"Png16BitGreyTransparent64x48", "fix dither none", 0, 0x34abaeb35fd2c848, 0xcbf29ce484222325,
     0xfdb1b2a80b6d8d83},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion", 0, 0x8ced65ffd98f894d,
     0xcbf29ce484222325, 0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion strength 35", 0, 0x31b4b5b6ccc94c24,
     0xcbf29ce484222325, 0xd15ce03f85d69123},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion keep-size", 0, 0x1f498255be112d53,
     0xcbf29ce484222325, 0xd23a8d9acb3ea999},
    {"Png16BitGreyTransparent64x48", "fix dither pattern", 0, 0x518d8b058c65da7c,
     0xcbf29ce484222325, 0x08bf82c4558fdd37},
    {"Png16BitGreyTransparent64x48", "fix dither pattern stretch", 0, 0x485e7e2fad3c5334,
     0xcbf29ce484222325, 0x08bf82c4558fdd37},
    {"Png16BitGreyTransparent64x48", "fix dither search", 0, 0xb9a344333bb72fed, 0xcbf29ce484222325,
     0x6afb1d0ff4cbc9a7},
    {"Png16BitGreyTransparent64x48", "fix dither search strength 100 keep-size", 0,
     0x2013262f2635e48e, 0xcbf29ce484222325, 0xa66d35c2a3aa41d0},
    {"Png16BitGreyTransparent64x48", "fix adjusted", 0, 0x3a87ceb4cdad8bc1, 0xcbf29ce484222325,
     0xe93ee7ed9761c030},
    {"Png16BitGreyTransparent64x48", "preview", 0, 0xddafa300e26bdc0e, 0xcbf29ce484222325,
     0xa3f4ba0e71fe4eed},
    {"PngPalette320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0xf30ce0fa1cb1faa5},
    {"PngPalette320x200", "check", 1, 0xcf75b9eb03cc6086, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngPalette320x200", "fix fit", 0, 0x57b821fd406c3134, 0xcbf29ce484222325, 0xaca23368797bef9f},
    {"PngPalette320x200", "fix fill", 0, 0x5e0f1768484bde3f, 0xcbf29ce484222325,
     0xaca23368797bef9f},
    {"PngPalette320x200", "fix stretch", 0, 0xc60ff3ede4b28a9a, 0xcbf29ce484222325,
     0xaca23368797bef9f},
    {"PngPalette320x200", "fix keep-size", 0, 0x5afe8b61c92f38b5, 0xcbf29ce484222325,
     0xaca23368797bef9f},
    {"PngPalette320x200", "fix keep-numbers", 0, 0x885b1add98f49637, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix keep-numbers keep-size", 0, 0x7de26e091ba355ec, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix dither none", 0, 0xd394a54c0c781d09, 0xcbf29ce484222325,
     0x92e4d6b4816627c6},
    {"PngPalette320x200", "fix dither diffusion", 0, 0xdaf36b64e48be26e, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither diffusion strength 35", 0, 0xe4fc7e1fcacfc5e2,
     0xcbf29ce484222325, 0x8f8a31e6218d0001},
    {"PngPalette320x200", "fix dither diffusion keep-size", 0, 0xef182fcd31f23f1d,
     0xcbf29ce484222325, 0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither pattern", 0, 0x15cf1546becf5975, 0xcbf29ce484222325,
     0xbf561cfe609c0400},
    {"PngPalette320x200", "fix dither pattern stretch", 0, 0x5791692fbeac165a, 0xcbf29ce484222325,
     0xbf561cfe609c0400},
    {"PngPalette320x200", "fix dither search", 0, 0xe530a0e66b3be502, 0xcbf29ce484222325,
     0xaca23368797bef9f},
    {"PngPalette320x200", "fix dither search strength 100 keep-size", 0, 0x2038d05346cfedbd,
     0xcbf29ce484222325, 0x5120513b6b182daa},
    {"PngPalette320x200", "fix adjusted", 0, 0x445a527e9b6ef877, 0xcbf29ce484222325,
     0x7a2b156a94b7e8fd},
    {"PngPalette320x200", "preview", 0, 0x87ff79c90984ec29, 0xcbf29ce484222325, 0xe790ba54205cac3b},
    {"PngRgbPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x129e612dddae60b9},
    {"PngRgbPhoto640x480", "check", 1, 0x51488ca181e2b3e1, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngRgbPhoto640x480", "fix fit", 0, 0x227769f99d5f362a, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix fill", 0, 0x604bb45d77198fc5, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix stretch", 0, 0x49ad1db5dd6d11ed, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix keep-size", 0, 0x1be96499d5f1cb66, 0xcbf29ce484222325,
     0xc05bf5f54b45dcc6},
    {"PngRgbPhoto640x480", "fix dither none", 0, 0x20902ceba28fcab3, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"PngRgbPhoto640x480", "fix dither diffusion", 0, 0x2aeb6d3ef0ce0b20, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix dither diffusion strength 35", 0, 0x4ae4b2765f876991,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"PngRgbPhoto640x480", "fix dither diffusion keep-size", 0, 0xe721420a7159baca,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"PngRgbPhoto640x480", "fix dither pattern", 0, 0xef1575f823254dab, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"PngRgbPhoto640x480", "fix dither pattern stretch", 0, 0xd9d95be358e2f6e7, 0xcbf29ce484222325,
     0x1fa7cfca9436411c},
    {"PngRgbPhoto640x480", "fix dither search", 0, 0x9f5e5a8abe5db5f0, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x5c49ca78e860d927,
     0xcbf29ce484222325, 0xa6df225ef4b26556},
    {"PngRgbPhoto640x480", "fix adjusted", 0, 0x6aec11695ffa1468, 0xcbf29ce484222325,
     0xcb3ea29e54d40e0f},
    {"PngRgbPhoto640x480", "preview", 0, 0xd02d738ab8b0d23b, 0xcbf29ce484222325,
     0x7fceeda1b9283f50},
    {"PngRgb3xEnlargement960x600", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe3eb55882124c673},
    {"PngRgb3xEnlargement960x600", "check", 1, 0x497ac688b20c812e, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgb3xEnlargement960x600", "fix fit", 0, 0x656b00627b49e913, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix fill", 0, 0x8b97f3af63180b18, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix stretch", 0, 0x2dc2951e18d32401, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix keep-size", 0, 0x36cf904973986ebb, 0xcbf29ce484222325,
     0x4c2e54b3f4ebccf4},
    {"PngRgb3xEnlargement960x600", "fix dither none", 0, 0x9b7fd83686a90813, 0xcbf29ce484222325,
     0x38bb31175035db6d},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion", 0, 0x70b46d5d7cb4f034,
     0xcbf29ce484222325, 0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion strength 35", 0, 0xcac4c207fb960a9d,
     0xcbf29ce484222325, 0x86b0214e00f69e05},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion keep-size", 0, 0xcb55894a83c841fd,
     0xcbf29ce484222325, 0xa5c9d97426b036ac},
    {"PngRgb3xEnlargement960x600", "fix dither pattern", 0, 0x059338a74c2a3057, 0xcbf29ce484222325,
     0x376f270e9d387b0a},
    {"PngRgb3xEnlargement960x600", "fix dither pattern stretch", 0, 0x42570eb4ade51f0c,
     0xcbf29ce484222325, 0x376f270e9d387b0a},
    {"PngRgb3xEnlargement960x600", "fix dither search", 0, 0x6272e1adaa3dccf4, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix dither search strength 100 keep-size", 0,
     0x0dac9b6fc35b9d32, 0xcbf29ce484222325, 0x4c2e54b3f4ebccf4},
    {"PngRgb3xEnlargement960x600", "fix adjusted", 0, 0xf418d931b7e08f51, 0xcbf29ce484222325,
     0x6395d27350117251},
    {"PngRgb3xEnlargement960x600", "preview", 0, 0xbdbce551dbcc3fda, 0xcbf29ce484222325,
     0xb7939f103b497a10},
    {"PngRgbPortrait200x320", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe08e7fec2c402c75},
    {"PngRgbPortrait200x320", "check", 1, 0xed6b7babb4ebf37d, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgbPortrait200x320", "fix fit", 0, 0x41f620057b908ac7, 0xcbf29ce484222325,
     0x86e032d93629a077},
    {"PngRgbPortrait200x320", "fix fill", 0, 0xca20ab9edb7a720d, 0xcbf29ce484222325,
     0x202c4ec9f90789c8},
    {"PngRgbPortrait200x320", "fix stretch", 0, 0xf2b31776db3bd173, 0xcbf29ce484222325,
     0x824d78d6d6adf242},
    {"PngRgbPortrait200x320", "fix keep-size", 0, 0x82c79978479b0949, 0xcbf29ce484222325,
     0xca3edc1d9e7dd923},
    {"PngRgbPortrait200x320", "fix dither none", 0, 0xb4d6843609950046, 0xcbf29ce484222325,
     0x0844fab55004e35c},
    {"PngRgbPortrait200x320", "fix dither diffusion", 0, 0x18fdd9ae57076e73, 0xcbf29ce484222325,
     0xdd578047185e3cbe},
    {"PngRgbPortrait200x320", "fix dither diffusion strength 35", 0, 0xb65d5a1b9c5d0cde,
     0xcbf29ce484222325, 0x834ece63121cbc48},
    {"PngRgbPortrait200x320", "fix dither diffusion keep-size", 0, 0xab19f2ad1f5bc63f,
     0xcbf29ce484222325, 0x230690e474730c27},
    {"PngRgbPortrait200x320", "fix dither pattern", 0, 0x40c83444d8495916, 0xcbf29ce484222325,
     0x10e37e1d5926a0f5},
    {"PngRgbPortrait200x320", "fix dither pattern stretch", 0, 0xed2efccbbd618d3b,
     0xcbf29ce484222325, 0x71a51becb0f4f9ef},
    {"PngRgbPortrait200x320", "fix dither search", 0, 0xc7e3a819cd5636e7, 0xcbf29ce484222325,
     0x86e032d93629a077},
    {"PngRgbPortrait200x320", "fix dither search strength 100 keep-size", 0, 0xfea1c999dc0cc456,
     0xcbf29ce484222325, 0xca36fedfd9166dfb},
    {"PngRgbPortrait200x320", "fix adjusted", 0, 0x464207ce743f3e40, 0xcbf29ce484222325,
     0x8358283b6cdffbc2},
    {"PngRgbPortrait200x320", "preview", 0, 0xbfdef29871e87650, 0xcbf29ce484222325,
     0x06102450ce21617e},
    {"JpegPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x95cf594f1d6110dc},
    {"JpegPhoto640x480", "check", 1, 0x4107353db8be9125, 0xcbf29ce484222325, 0x0000000000000000},
    {"JpegPhoto640x480", "fix fit", 0, 0xa40f654c1a980825, 0xcbf29ce484222325, 0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix fill", 0, 0xbbc47a3f74743f8a, 0xcbf29ce484222325, 0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix stretch", 0, 0xf37b5a61bff97850, 0xcbf29ce484222325,
     0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix keep-size", 0, 0x658ad9cce72310ba, 0xcbf29ce484222325,
     0x93cd3bcdc48b8f96},
    {"JpegPhoto640x480", "fix dither none", 0, 0xe6e79a48f0750e53, 0xcbf29ce484222325,
     0x07603a075f6ff451},
    {"JpegPhoto640x480", "fix dither diffusion", 0, 0xa4c21395661f26a8, 0xcbf29ce484222325,
     0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix dither diffusion strength 35", 0, 0x095ee9655108eb69,
     0xcbf29ce484222325, 0x1ca06208265097de},
    {"JpegPhoto640x480", "fix dither diffusion keep-size", 0, 0x3a4065ff37b12297,
     0xcbf29ce484222325, 0x34404daad1eb28bb},
    {"JpegPhoto640x480", "fix dither pattern", 0, 0x3d3474a743680193, 0xcbf29ce484222325,
     0xc0767b194fdf7ce3},
    {"JpegPhoto640x480", "fix dither pattern stretch", 0, 0x2cfceafb90e71569, 0xcbf29ce484222325,
     0xc0767b194fdf7ce3},
    {"JpegPhoto640x480", "fix dither search", 0, 0x55f434b3f1a5bc28, 0xcbf29ce484222325,
     0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x2ae327034daba72a,
     0xcbf29ce484222325, 0x439eaf8061e438d6},
    {"JpegPhoto640x480", "fix adjusted", 0, 0x467a723c426ee3d2, 0xcbf29ce484222325,
     0x48f59215c01d148c},
    {"JpegPhoto640x480", "preview", 0, 0x05354f085f203274, 0xcbf29ce484222325, 0x65be09d53087c644},
    {"JpegGreyProgressive333x250", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x659b2bac3cb2dceb},
    {"JpegGreyProgressive333x250", "check", 1, 0x3c4dd82422e826e0, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegGreyProgressive333x250", "fix fit", 0, 0xca94a3b7f2d2bb2c, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix fill", 0, 0x6368067ab2ee8e77, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix stretch", 0, 0x941705604ac39d55, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix keep-size", 0, 0x852ebdcba574f944, 0xcbf29ce484222325,
     0x0b8fe6676f7fb064},
    {"JpegGreyProgressive333x250", "fix dither none", 0, 0xb928fda9490ccf5f, 0xcbf29ce484222325,
     0xded0a71cd0187c1e},
    {"JpegGreyProgressive333x250", "fix dither diffusion", 0, 0x74a4bff28bd2384c,
     0xcbf29ce484222325, 0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix dither diffusion strength 35", 0, 0x5b49c7632ea3a6e5,
     0xcbf29ce484222325, 0x0d8387db986a41d4},
    {"JpegGreyProgressive333x250", "fix dither diffusion keep-size", 0, 0x17637c06e93a6ff7,
     0xcbf29ce484222325, 0x3e8703dc31e58124},
    {"JpegGreyProgressive333x250", "fix dither pattern", 0, 0x4b4e37b23c2a5197, 0xcbf29ce484222325,
     0x62f04890e7929ec9},
    {"JpegGreyProgressive333x250", "fix dither pattern stretch", 0, 0xb93005b844ef304f,
     0xcbf29ce484222325, 0x62f04890e7929ec9},
    {"JpegGreyProgressive333x250", "fix dither search", 0, 0x34d5969ef13d6afc, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix dither search strength 100 keep-size", 0,
     0xda63d56bb1c6c98e, 0xcbf29ce484222325, 0x73aaf9ce9be06d19},
    {"JpegGreyProgressive333x250", "fix adjusted", 0, 0xc098f10bcd24bec8, 0xcbf29ce484222325,
     0x39fa94d8c3e4db0b},
    {"JpegGreyProgressive333x250", "preview", 0, 0xc3f47d727b3f4a53, 0xcbf29ce484222325,
     0x1002959cb8ea69f3},
    {"JpegPhotoTurned640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x4cdde80d18a88c80},
    {"JpegPhotoTurned640x480", "check", 1, 0x2a0722954362dc6c, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegPhotoTurned640x480", "fix fit", 0, 0x2daacb76f414e1da, 0xcbf29ce484222325,
     0x1328c11b8f326bb7},
    {"JpegPhotoTurned640x480", "fix fill", 0, 0x459edbc9e3297207, 0xcbf29ce484222325,
     0x25296b852ca52517},
    {"JpegPhotoTurned640x480", "fix stretch", 0, 0xbdb693338296396f, 0xcbf29ce484222325,
     0x8169219b0b92b77f},
    {"JpegPhotoTurned640x480", "fix keep-size", 0, 0xb8f83f5ca9527c8f, 0xcbf29ce484222325,
     0xb71f0ab4b47656db},
    {"JpegPhotoTurned640x480", "fix dither none", 0, 0x591e8a4339a30a0a, 0xcbf29ce484222325,
     0x0548c18c6f739850},
    {"JpegPhotoTurned640x480", "fix dither diffusion", 0, 0x31a78d3c3c33df93, 0xcbf29ce484222325,
     0xe44865345e9bc3cb},
    {"JpegPhotoTurned640x480", "fix dither diffusion strength 35", 0, 0xcc2291cafe67b17e,
     0xcbf29ce484222325, 0x56fb007c99168206},
    {"JpegPhotoTurned640x480", "fix dither diffusion keep-size", 0, 0x65cc73c8b74bb91e,
     0xcbf29ce484222325, 0x19068c3453002ffc},
    {"JpegPhotoTurned640x480", "fix dither pattern", 0, 0xac1b10c2c562df3e, 0xcbf29ce484222325,
     0xb352da537028dc1f},
    {"JpegPhotoTurned640x480", "fix dither pattern stretch", 0, 0xfc98be5d6b97e04e,
     0xcbf29ce484222325, 0x7fc7c39cfe12a3c6},
    {"JpegPhotoTurned640x480", "fix dither search", 0, 0x32571c798a439bbf, 0xcbf29ce484222325,
     0x1328c11b8f326bb7},
    {"JpegPhotoTurned640x480", "fix dither search strength 100 keep-size", 0, 0x1e0b047750b7a09f,
     0xcbf29ce484222325, 0x09325514d713e8f6},
    {"JpegPhotoTurned640x480", "fix adjusted", 0, 0xfc927d7139c9c3d5, 0xcbf29ce484222325,
     0x1a0e38e5ad89db4e},
    {"JpegPhotoTurned640x480", "preview", 0, 0x7d3d4505bb085da1, 0xcbf29ce484222325,
     0x23ace6570776dc27},
    {"JpegPhotoReduced1600x1200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x9da7f790a9766ef8},
    {"JpegPhotoReduced1600x1200", "check", 1, 0xc2d80bdf915494eb, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegPhotoReduced1600x1200", "fix fit", 0, 0x5bd1b0b58a4129b8, 0xcbf29ce484222325,
     0x2cb379a088b821cc},
    {"JpegPhotoReduced1600x1200", "fix fill", 0, 0xe17cbd03d00f8733, 0xcbf29ce484222325,
     0x2cb379a088b821cc},
    {"JpegPhotoReduced1600x1200", "fix stretch", 0, 0x7a094b19c2091347, 0xcbf29ce484222325,
     0x2cb379a088b821cc},
    {"JpegPhotoReduced1600x1200", "fix keep-size", 0, 0x5b815d1f729a6f48, 0xcbf29ce484222325,
     0x494a2b22d908ae71},
    {"JpegPhotoReduced1600x1200", "fix dither none", 0, 0xae53c5982e79037e, 0xcbf29ce484222325,
     0xd9a6e23e3f7a592b},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion", 0, 0xd31ad2494d498583, 0xcbf29ce484222325,
     0x6c78e5a29add0380},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion strength 35", 0, 0x608b36bd3b36092e,
     0xcbf29ce484222325, 0xea89e239516d1869},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion keep-size", 0, 0xf943521aef7169a3,
     0xcbf29ce484222325, 0x494a2b22d908ae71},
    {"JpegPhotoReduced1600x1200", "fix dither pattern", 0, 0x6707c0b5c983114e, 0xcbf29ce484222325,
     0xab422556cffcd59f},
    {"JpegPhotoReduced1600x1200", "fix dither pattern stretch", 0, 0xc31183ce193751aa,
     0xcbf29ce484222325, 0xab422556cffcd59f},
    {"JpegPhotoReduced1600x1200", "fix dither search", 0, 0x45325428ee2e1d9b, 0xcbf29ce484222325,
     0x2cb379a088b821cc},
    {"JpegPhotoReduced1600x1200", "fix dither search strength 100 keep-size", 0, 0xd28fb9529344b48a,
     0xcbf29ce484222325, 0xf1f373c9b2fb4bab},
    {"JpegPhotoReduced1600x1200", "fix adjusted", 0, 0x182660ea66d4c92e, 0xcbf29ce484222325,
     0x394d3c68773f4313},
    {"JpegPhotoReduced1600x1200", "preview", 0, 0xff6401098fb2b281, 0xcbf29ce484222325,
     0x2a3d69cc3e8d5949},
    {"WebpLossyPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x9d291295d3dbfd78},
    {"WebpLossyPhoto640x480", "check", 1, 0x9846b72609686682, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLossyPhoto640x480", "fix fit", 0, 0x6c9068a5baf481fe, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix fill", 0, 0xe172e12d1a535359, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix stretch", 0, 0xfa70e70fb89ac623, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix keep-size", 0, 0x123ab560a8698810, 0xcbf29ce484222325,
     0xe7c288a70f2473e0},
    {"WebpLossyPhoto640x480", "fix dither none", 0, 0xe9929eeb3213fba4, 0xcbf29ce484222325,
     0x154511b5ca41a188},
    {"WebpLossyPhoto640x480", "fix dither diffusion", 0, 0x043f25d07abc7285, 0xcbf29ce484222325,
     0x46e7031149c2677d},
    {"WebpLossyPhoto640x480", "fix dither diffusion strength 35", 0, 0x1615110dc42f1cec,
     0xcbf29ce484222325, 0x4c529ede147e6383},
    {"WebpLossyPhoto640x480", "fix dither diffusion keep-size", 0, 0xca1aa047369120c8,
     0xcbf29ce484222325, 0xfc505d7e032a9a86},
    {"WebpLossyPhoto640x480", "fix dither pattern", 0, 0x1dfc7edd09ad57dc, 0xcbf29ce484222325,
     0xae828e69b11136c8},
    {"WebpLossyPhoto640x480", "fix dither pattern stretch", 0, 0xcd7e3dde4bb2bda2,
     0xcbf29ce484222325, 0xae828e69b11136c8},
    {"WebpLossyPhoto640x480", "fix dither search", 0, 0xb7608a61f1df41f9, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x9705a18315577261,
     0xcbf29ce484222325, 0x52b989e64ff244ae},
    {"WebpLossyPhoto640x480", "fix adjusted", 0, 0xad80e0bb774e63d3, 0xcbf29ce484222325,
     0x4e8e3eedeac539e3},
    {"WebpLossyPhoto640x480", "preview", 0, 0xc337cb1d64208ed9, 0xcbf29ce484222325,
     0x4e8058c1b78cfbd9},
    {"WebpLosslessAlpha300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x27e91dcfd670aef3},
    {"WebpLosslessAlpha300x180", "check", 1, 0x294b6084b68cf090, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLosslessAlpha300x180", "fix fit", 0, 0x82512d5583470af0, 0xcbf29ce484222325,
     0xbb07bb17bf2f1fc3},
    {"WebpLosslessAlpha300x180", "fix fill", 0, 0x5b3a37160ff180a8, 0xcbf29ce484222325,
     0x4e5f03bf7fdd78cc},
    {"WebpLosslessAlpha300x180", "fix stretch", 0, 0x0291e42b7f0d5b51, 0xcbf29ce484222325,
     0xafa3a8124448efca},
    {"WebpLosslessAlpha300x180", "fix keep-size", 0, 0xd606653450505a5d, 0xcbf29ce484222325,
     0x779159df183eb054},
    {"WebpLosslessAlpha300x180", "fix dither none", 0, 0xf736c2e77959f895, 0xcbf29ce484222325,
     0x948688854b52157c},
    {"WebpLosslessAlpha300x180", "fix dither diffusion", 0, 0x63e3f214b1203542, 0xcbf29ce484222325,
     0xc4f372ce8b134c2c},
    {"WebpLosslessAlpha300x180", "fix dither diffusion strength 35", 0, 0xedb48a1143789c1f,
     0xcbf29ce484222325, 0xad2f284e1e4fe055},
    {"WebpLosslessAlpha300x180", "fix dither diffusion keep-size", 0, 0x18da8806a24e3f26,
     0xcbf29ce484222325, 0x27c6da1eb5c67e8a},
    {"WebpLosslessAlpha300x180", "fix dither pattern", 0, 0x91a9c8f0920d1659, 0xcbf29ce484222325,
     0x2fd6ef6b7c80878a},
    {"WebpLosslessAlpha300x180", "fix dither pattern stretch", 0, 0x7d01c80130f36e3f,
     0xcbf29ce484222325, 0x7f7bf9456a7613a3},
    {"WebpLosslessAlpha300x180", "fix dither search", 0, 0xfa70eb8f591243de, 0xcbf29ce484222325,
     0xbb07bb17bf2f1fc3},
    {"WebpLosslessAlpha300x180", "fix dither search strength 100 keep-size", 0, 0xb7bbed60eb67be83,
     0xcbf29ce484222325, 0x6856378de1f1e0b0},
    {"WebpLosslessAlpha300x180", "fix adjusted", 0, 0xe0ca5c6c7d9a035e, 0xcbf29ce484222325,
     0xab19b71c0f0fa38a},
    {"WebpLosslessAlpha300x180", "preview", 0, 0x5769bb39b5458093, 0xcbf29ce484222325,
     0x191833aba91b72b5},
    {"WebpLossyReduced1280x960", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe844c57f021ba1c9},
    {"WebpLossyReduced1280x960", "check", 1, 0x0baacf2fbf5d3313, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLossyReduced1280x960", "fix fit", 0, 0xaa5cb83a2e412780, 0xcbf29ce484222325,
     0x42330b84b806aae7},
    {"WebpLossyReduced1280x960", "fix fill", 0, 0x22751ff0853a0ffb, 0xcbf29ce484222325,
     0x42330b84b806aae7},
    {"WebpLossyReduced1280x960", "fix stretch", 0, 0xe50f258959ca8d13, 0xcbf29ce484222325,
     0x42330b84b806aae7},
    {"WebpLossyReduced1280x960", "fix keep-size", 0, 0x7f6c562f59d1f047, 0xcbf29ce484222325,
     0x19dd5b93f2f5feb5},
    {"WebpLossyReduced1280x960", "fix dither none", 0, 0x70ca09f15c52598f, 0xcbf29ce484222325,
     0xa6c81a19d8f5ae14},
    {"WebpLossyReduced1280x960", "fix dither diffusion", 0, 0xf72d7c884cdf5b50, 0xcbf29ce484222325,
     0x5837a1d9719c08dc},
    {"WebpLossyReduced1280x960", "fix dither diffusion strength 35", 0, 0xf91460f5922b76c1,
     0xcbf29ce484222325, 0xe1009af8e8e34855},
    {"WebpLossyReduced1280x960", "fix dither diffusion keep-size", 0, 0x919657628df038d5,
     0xcbf29ce484222325, 0x19dd5b93f2f5feb5},
    {"WebpLossyReduced1280x960", "fix dither pattern", 0, 0xf8fed5cec1fc536b, 0xcbf29ce484222325,
     0x29fe5397e8ff3c57},
    {"WebpLossyReduced1280x960", "fix dither pattern stretch", 0, 0x51e5a3ed00d277f7,
     0xcbf29ce484222325, 0x29fe5397e8ff3c57},
    {"WebpLossyReduced1280x960", "fix dither search", 0, 0x286502d43be5f41c, 0xcbf29ce484222325,
     0x42330b84b806aae7},
    {"WebpLossyReduced1280x960", "fix dither search strength 100 keep-size", 0, 0xe65697b5a1c8c66b,
     0xcbf29ce484222325, 0xd623f2c73a6b738a},
    {"WebpLossyReduced1280x960", "fix adjusted", 0, 0x6dcc4329cb4ba272, 0xcbf29ce484222325,
     0x5579bfe555652695},
    {"WebpLossyReduced1280x960", "preview", 0, 0x0bac1b339c0300ef, 0xcbf29ce484222325,
     0x3e0e2e89bb0100c4},
    {"WebpAnimated200x120", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x06a70b8c3226e845},
    {"WebpAnimated200x120", "check", 1, 0xf617322d5f84fbfd, 0xcbf29ce484222325, 0x0000000000000000},
    {"WebpAnimated200x120", "fix fit", 0, 0xa001f86ba50c89d6, 0xcbf29ce484222325,
     0x2aa46fb8cf00b6c1},
    {"WebpAnimated200x120", "fix fill", 0, 0xee6b8e374459dd1f, 0xcbf29ce484222325,
     0x2a05d484f885d8ad},
    {"WebpAnimated200x120", "fix stretch", 0, 0x628f8c05a97002d9, 0xcbf29ce484222325,
     0x5d929e4bbb3a892b},
    {"WebpAnimated200x120", "fix keep-size", 0, 0x424b37942561db6a, 0xcbf29ce484222325,
     0x3e5393e3f7c10a18},
    {"WebpAnimated200x120", "fix dither none", 0, 0xed258f83caca18a1, 0xcbf29ce484222325,
     0x6309094c9ff0bf48},
    {"WebpAnimated200x120", "fix dither diffusion", 0, 0x2e9415c15773ccbe, 0xcbf29ce484222325,
     0x0e3f525838f9b670},
    {"WebpAnimated200x120", "fix dither diffusion strength 35", 0, 0xf0c5fafcad4302d3,
     0xcbf29ce484222325, 0xe76df9f20b945325},
    {"WebpAnimated200x120", "fix dither diffusion keep-size", 0, 0xcf5587956f7635c1,
     0xcbf29ce484222325, 0x57c8f4ad68edba47},
    {"WebpAnimated200x120", "fix dither pattern", 0, 0x9e8dee397787a42d, 0xcbf29ce484222325,
     0x3a681b01c1a4ac40},
    {"WebpAnimated200x120", "fix dither pattern stretch", 0, 0xb4d15545db9c7be9, 0xcbf29ce484222325,
     0x6ca3b4617d8211b2},
    {"WebpAnimated200x120", "fix dither search", 0, 0x96dcd2b109366fc6, 0xcbf29ce484222325,
     0x2aa46fb8cf00b6c1},
    {"WebpAnimated200x120", "fix dither search strength 100 keep-size", 0, 0x7b5337dbb60fa1a4,
     0xcbf29ce484222325, 0xa3f46ded9cb22d90},
    {"WebpAnimated200x120", "fix adjusted", 0, 0x5abbb56fff443bdd, 0xcbf29ce484222325,
     0xa9788d4fb98f1b67},
    {"WebpAnimated200x120", "preview", 0, 0x13fc040f350a4e99, 0xcbf29ce484222325,
     0xed7c2bb6cf3ce17a},
    {"GifEga320x200Interlaced", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x210db3571090455f},
    {"GifEga320x200Interlaced", "check", 1, 0xe0dd61d5e8d12d8b, 0xcbf29ce484222325,
     0x0000000000000000},
    {"GifEga320x200Interlaced", "fix fit", 0, 0xbeefb469a8024ba3, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix fill", 0, 0x5e82adb45bfe3128, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix stretch", 0, 0x83d24a9a242fb9d1, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-size", 0, 0x36b54a158ecca2f6, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers", 0, 0x56a0b6b0c4fc463e, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers keep-size", 0, 0x874deda3e8ac2299,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither none", 0, 0xfb19309f75035372, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion", 0, 0xc3b3fd325475f43b, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion strength 35", 0, 0x05cd0116e1533a05,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion keep-size", 0, 0xfd737b060549306a,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern", 0, 0x87e475226e131123, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern stretch", 0, 0x27776e6d220ef6a8,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither search", 0, 0xc1942701b1fedff1, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither search strength 100 keep-size", 0, 0x0f885ee68fe61c96,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix adjusted", 0, 0xeca35c52203b16f5, 0xcbf29ce484222325,
     0xf52cc06800c0e02c},
    {"GifEga320x200Interlaced", "preview", 0, 0x1ea9a5f019f66104, 0xcbf29ce484222325,
     0x6c7b60c7584658ce},
    {"Gif256Colours150x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf31e84cb49d45c70},
    {"Gif256Colours150x100", "check", 1, 0x9cf62771d4c14400, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix fit", 0, 0x80f76b9b3a5b2894, 0xcbf29ce484222325,
     0x1fd3573b6ec0d4ee},
    {"Gif256Colours150x100", "fix fill", 0, 0xf6af195b8209ead9, 0xcbf29ce484222325,
     0x5519463b5b57fc09},
    {"Gif256Colours150x100", "fix stretch", 0, 0x292e458da9923d57, 0xcbf29ce484222325,
     0xe54e306f68061f7e},
    {"Gif256Colours150x100", "fix keep-size", 0, 0xdf143aa567f521ee, 0xcbf29ce484222325,
     0xfcb64d5fb291ee7d},
    {"Gif256Colours150x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6029783e8780555b,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325,
     0x833629c5469eb86b, 0x0000000000000000},
    {"Gif256Colours150x100", "fix dither none", 0, 0x11ea3b56b27c0d82, 0xcbf29ce484222325,
     0x225f82a16c2a2aa9},
    {"Gif256Colours150x100", "fix dither diffusion", 0, 0xc7e4eeeb507df713, 0xcbf29ce484222325,
     0xfdba4d0cd1b3e133},
    {"Gif256Colours150x100", "fix dither diffusion strength 35", 0, 0xcf83fc847113ee1d,
     0xcbf29ce484222325, 0x86a2f57cc2395323},
    {"Gif256Colours150x100", "fix dither diffusion keep-size", 0, 0x0c57e58d2886d248,
     0xcbf29ce484222325, 0x62b76a652acad34f},
    {"Gif256Colours150x100", "fix dither pattern", 0, 0xf789c1d933dd12ca, 0xcbf29ce484222325,
     0xf14cd709e884d0a9},
    {"Gif256Colours150x100", "fix dither pattern stretch", 0, 0x35e6304f36ee3fc4,
     0xcbf29ce484222325, 0x85089f45380836cd},
    {"Gif256Colours150x100", "fix dither search", 0, 0xb75eb3a37ce930a7, 0xcbf29ce484222325,
     0x1fd3573b6ec0d4ee},
    {"Gif256Colours150x100", "fix dither search strength 100 keep-size", 0, 0x1588a60ffeb85bf0,
     0xcbf29ce484222325, 0x39cc40473e62705d},
    {"Gif256Colours150x100", "fix adjusted", 0, 0xa1c90cd177a0410c, 0xcbf29ce484222325,
     0x9479c0c9833c02c3},
    {"Gif256Colours150x100", "preview", 0, 0xbdc3d588475320f3, 0xcbf29ce484222325,
     0x110509c988c455e6},
    {"Pcx8Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x86efd15fec0b016e},
    {"Pcx8Bit320x200", "check", 1, 0x8ef71320dc2e6576, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx8Bit320x200", "fix fit", 0, 0x3fb79f7514be8066, 0xcbf29ce484222325, 0xe06512aef0109936},
    {"Pcx8Bit320x200", "fix fill", 0, 0xc439f1545551cc41, 0xcbf29ce484222325, 0xe06512aef0109936},
    {"Pcx8Bit320x200", "fix stretch", 0, 0xa0371827f18a2a58, 0xcbf29ce484222325,
     0xe06512aef0109936},
    {"Pcx8Bit320x200", "fix keep-size", 0, 0xf9cc5b469e8a5d53, 0xcbf29ce484222325,
     0xe06512aef0109936},
    {"Pcx8Bit320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix dither none", 0, 0xdacfb0fbff41094b, 0xcbf29ce484222325,
     0xd59b919739c72751},
    {"Pcx8Bit320x200", "fix dither diffusion", 0, 0x691a3a5cd20c9a54, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither diffusion strength 35", 0, 0xa9d0aa1dfa74788c,
     0xcbf29ce484222325, 0xd5ccb8aebe1c6550},
    {"Pcx8Bit320x200", "fix dither diffusion keep-size", 0, 0x6d0cd41098b989d7, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither pattern", 0, 0xc7f015d86861e0bf, 0xcbf29ce484222325,
     0x846a619e546c5215},
    {"Pcx8Bit320x200", "fix dither pattern stretch", 0, 0xc199206d608233b4, 0xcbf29ce484222325,
     0x846a619e546c5215},
    {"Pcx8Bit320x200", "fix dither search", 0, 0x244a573458b9240c, 0xcbf29ce484222325,
     0xe06512aef0109936},
    {"Pcx8Bit320x200", "fix dither search strength 100 keep-size", 0, 0xe7868126f6fe3557,
     0xcbf29ce484222325, 0x650ea6a1fe2f675a},
    {"Pcx8Bit320x200", "fix adjusted", 0, 0x8923e782e7bd9b56, 0xcbf29ce484222325,
     0x78817f3d90cf94d0},
    {"Pcx8Bit320x200", "preview", 0, 0xdc6d360f4d8f0e6f, 0xcbf29ce484222325, 0x008304ccd687d605},
    {"Pcx24Bit400x300", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x1d9c38267253d5e7},
    {"Pcx24Bit400x300", "check", 1, 0x2a5617f8daa6496b, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx24Bit400x300", "fix fit", 0, 0xaeb3a710549298c1, 0xcbf29ce484222325, 0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix fill", 0, 0x2a31553113ff4ce6, 0xcbf29ce484222325, 0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix stretch", 0, 0xffebdf160be9eaa0, 0xcbf29ce484222325,
     0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix keep-size", 0, 0x312c78f3d28d4123, 0xcbf29ce484222325,
     0xc91f25b370fa557b},
    {"Pcx24Bit400x300", "fix dither none", 0, 0x1221ba4507be97ff, 0xcbf29ce484222325,
     0xfa1881be92c71c91},
    {"Pcx24Bit400x300", "fix dither diffusion", 0, 0x1d0bb14385e49d00, 0xcbf29ce484222325,
     0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix dither diffusion strength 35", 0, 0x2e49003f4719d871,
     0xcbf29ce484222325, 0x2897a3abdbf87bc1},
    {"Pcx24Bit400x300", "fix dither diffusion keep-size", 0, 0x982083488c308fd9, 0xcbf29ce484222325,
     0xc130cc50cab28f30},
    {"Pcx24Bit400x300", "fix dither pattern", 0, 0x5cab1e053ad8c223, 0xcbf29ce484222325,
     0x3f4961fd1737a6c1},
    {"Pcx24Bit400x300", "fix dither pattern stretch", 0, 0x51e574cd4d06b03d, 0xcbf29ce484222325,
     0x3f4961fd1737a6c1},
    {"Pcx24Bit400x300", "fix dither search", 0, 0x0b17db081bbd1820, 0xcbf29ce484222325,
     0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix dither search strength 100 keep-size", 0, 0x7518903e15629ce8,
     0xcbf29ce484222325, 0x37ec47a9c8d84c31},
    {"Pcx24Bit400x300", "fix adjusted", 0, 0x39255bc9e89b6d9e, 0xcbf29ce484222325,
     0xd9b30e153db6031e},
    {"Pcx24Bit400x300", "preview", 0, 0xb0f72a15c1ece682, 0xcbf29ce484222325, 0x26940b111c77fc50},
    {"Ilbm4Planes320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xa9325d9db4b9394d},
    {"Ilbm4Planes320x200", "check", 1, 0xba96533e05385899, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm4Planes320x200", "fix fit", 0, 0xf131dba97df533ac, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix fill", 0, 0x8a053e6c3e1106f7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix stretch", 0, 0x854a8733d9531932, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-size", 0, 0xaa04d2e8735f79ad, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers", 0, 0xa1e395ef9bd37dd7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers keep-size", 0, 0xdea76bfcfd8e6c8c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither none", 0, 0x6e903ceb5ad564df, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion", 0, 0xcfd683f08e04799e, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion strength 35", 0, 0xee13cd447023b912,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion keep-size", 0, 0xa4ed15753736120d,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern", 0, 0x618ce76f53e3e758, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern stretch", 0, 0xbb222a8e00e41a53, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither search", 0, 0x46bdcb64e8cf297a, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither search strength 100 keep-size", 0, 0x618641fdbff7d715,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix adjusted", 0, 0xf17b5f683e4e069a, 0xcbf29ce484222325,
     0x39934d9c2e50ac7b},
    {"Ilbm4Planes320x200", "preview", 0, 0xd4e87df103ce32ad, 0xcbf29ce484222325,
     0x2761c02c40ec97b3},
    {"Ilbm8Planes160x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x33a7a64def63e7e2},
    {"Ilbm8Planes160x100", "check", 1, 0xe6b0f996d5c66951, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm8Planes160x100", "fix fit", 0, 0x95166524ff65690e, 0xcbf29ce484222325,
     0xc61b7442574ab33a},
    {"Ilbm8Planes160x100", "fix fill", 0, 0x9ec41a01d7df9d68, 0xcbf29ce484222325,
     0xec0e3d01b74c8908},
    {"Ilbm8Planes160x100", "fix stretch", 0, 0xaf8a5cef5e7b0328, 0xcbf29ce484222325,
     0x634af075f010eb12},
    {"Ilbm8Planes160x100", "fix keep-size", 0, 0xc30d216ee1daab9d, 0xcbf29ce484222325,
     0x5c6422c0d2aefd4f},
    {"Ilbm8Planes160x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x0bf79e33062cbf7c,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix dither none", 0, 0x962224baf80db9f1, 0xcbf29ce484222325,
     0xe29aad106c0460a8},
    {"Ilbm8Planes160x100", "fix dither diffusion", 0, 0xcb0a024faf85cda6, 0xcbf29ce484222325,
     0xc9e76d235781b584},
    {"Ilbm8Planes160x100", "fix dither diffusion strength 35", 0, 0x9648d8e9bf2caeba,
     0xcbf29ce484222325, 0x4d13a21a25b83248},
    {"Ilbm8Planes160x100", "fix dither diffusion keep-size", 0, 0x1e7526a115bb944a,
     0xcbf29ce484222325, 0xf08e481f38b8b679},
    {"Ilbm8Planes160x100", "fix dither pattern", 0, 0x1016f28cfcb06105, 0xcbf29ce484222325,
     0x56cd4609ea6ec850},
    {"Ilbm8Planes160x100", "fix dither pattern stretch", 0, 0xc0e4d46875c228f5, 0xcbf29ce484222325,
     0xaa188967cb14233d},
    {"Ilbm8Planes160x100", "fix dither search", 0, 0xec432a7191a05266, 0xcbf29ce484222325,
     0xc61b7442574ab33a},
    {"Ilbm8Planes160x100", "fix dither search strength 100 keep-size", 0, 0x5f44d9e631fde4ba,
     0xcbf29ce484222325, 0x69fe26e952f6ae36},
    {"Ilbm8Planes160x100", "fix adjusted", 0, 0xa0866d5f6a645a7f, 0xcbf29ce484222325,
     0xeaf0376bf895a3c6},
    {"Ilbm8Planes160x100", "preview", 0, 0x402d6d9ac8efb28b, 0xcbf29ce484222325,
     0x35834f7582920d53},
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
    {"DamagedPngCut", "fix dither search", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x44f456c2e16d7a29, 0x0000000000000000},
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
    {"DamagedJpegCut", "fix dither search", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x86eefb0cd37f6701, 0x0000000000000000},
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
    {"DamagedGifCut", "fix dither search", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x6a21d6c388f13375, 0x0000000000000000},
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

// check says which mode fix would use and why; fix, by default, says which it used. They must be
// the same words: one routine chooses for both, on the same picture.
TEST(SameBytesStory, CheckStatesTheModeAndReasonFixUses) {
    const auto said_after = [](const Bytes& output, const std::string& start) {
        const std::string text(output.begin(), output.end());
        const std::size_t at = text.find("\n" + start);
        if (at == std::string::npos) return std::string();
        const std::size_t from = at + 1 + start.size();
        return text.substr(from, text.find('\n', from) - from);
    };
    std::size_t stated = 0;
    for (const PictureCase& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        testing::ScratchFolder folder;
        folder.put("IN", picture.make());
        testing::RunOptions options;
        options.arguments = {"check", "IN"};
        const testing::RunResult check = testing::run_titlekit(folder.path(), options);
        options.arguments = {"fix", "IN", "OUT.BMP"};
        const testing::RunResult fix = testing::run_titlekit(folder.path(), options);
        const std::string would = said_after(check.output, "By default it would use ");
        const std::string used = said_after(fix.output, "Dithering: used ");
        if (would.empty()) {
            // Nothing to choose: every pixel keeps its colour, the game shows it as painted, or
            // neither program reads it.
            const std::string text(check.output.begin(), check.output.end());
            EXPECT_TRUE(text.find("pixels kept their colour exactly.") != std::string::npos ||
                        text.find("The game shows it as painted.") != std::string::npos ||
                        fix.exit_status != 0)
                << text;
            continue;
        }
        ++stated;
        EXPECT_EQ(would, used);
    }
    EXPECT_GE(stated, 12u) << "check states the mode for the photos and most drawn pictures";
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
    {"search", DitherMode::search, 0},           {"search 100", DitherMode::search, 100},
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
    {"Photo320x200", "auto", 4, 22, 0xca7abfc531e3a753},
    {"Photo320x200", "none", 1, 22, 0x390a936f57938a31},
    {"Photo320x200", "diffusion", 2, 22, 0x503691d4ca8611f8},
    {"Photo320x200", "diffusion 100", 2, 22, 0x04c425168382c9f9},
    {"Photo320x200", "diffusion 35", 2, 22, 0xf28b15b29a54dc51},
    {"Photo320x200", "pattern", 3, 22, 0x860eeb1a95f811aa},
    {"Photo320x200", "search", 4, 22, 0xca7abfc531e3a753},
    {"Photo320x200", "search 100", 4, 22, 0x7a2b2868a4b1d656},
    {"Photo3xEnlargement960x600", "auto", 3, 198, 0x0cccde83b36bc0ce},
    {"Photo3xEnlargement960x600", "none", 1, 198, 0x2b003423e9d52359},
    {"Photo3xEnlargement960x600", "diffusion", 2, 198, 0x098803d84357ce16},
    {"Photo3xEnlargement960x600", "diffusion 100", 2, 198, 0x19c0d18a410db1df},
    {"Photo3xEnlargement960x600", "diffusion 35", 2, 198, 0xda0fcfb3d10075d0},
    {"Photo3xEnlargement960x600", "pattern", 3, 198, 0x0cccde83b36bc0ce},
    {"Photo3xEnlargement960x600", "search", 4, 198, 0x0cccde83b36bc0ce},
    {"Photo3xEnlargement960x600", "search 100", 4, 198, 0x0cccde83b36bc0ce},
    {"Ramps256x128", "auto", 4, 95, 0x09cc0dc9d319131e},
    {"Ramps256x128", "none", 1, 95, 0x4cc145e2a8fb7db4},
    {"Ramps256x128", "diffusion", 2, 95, 0x2e93665b20409618},
    {"Ramps256x128", "diffusion 100", 2, 95, 0x35325d79e0bab3de},
    {"Ramps256x128", "diffusion 35", 2, 95, 0x648abe67e17edf8c},
    {"Ramps256x128", "pattern", 3, 95, 0x36639f667bb282dc},
    {"Ramps256x128", "search", 4, 95, 0x09cc0dc9d319131e},
    {"Ramps256x128", "search 100", 4, 95, 0x4c8520d3e4347e58},
    {"Drawn256Colours320x200", "auto", 4, 13111, 0x00a578310b4a19db},
    {"Drawn256Colours320x200", "none", 1, 13111, 0xdb36d09af872e19b},
    {"Drawn256Colours320x200", "diffusion", 2, 13111, 0x2242f7e0b00e701e},
    {"Drawn256Colours320x200", "diffusion 100", 2, 13111, 0xd922f47aafbf66db},
    {"Drawn256Colours320x200", "diffusion 35", 2, 13111, 0xb68fddb0e0f54590},
    {"Drawn256Colours320x200", "pattern", 3, 13111, 0xb455cbf63ef9030b},
    {"Drawn256Colours320x200", "search", 4, 13111, 0x00a578310b4a19db},
    {"Drawn256Colours320x200", "search 100", 4, 13111, 0xfba66b60dc2d626e},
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
