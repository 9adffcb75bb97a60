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
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.colours = std::move(colours);
    return png(picture);
}

Bytes indexed_png(const std::vector<std::uint8_t>& numbers, const std::vector<Rgb>& table,
                  std::int64_t width, std::int64_t height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.indexed = true;
    picture.palette = table;
    for (const std::uint8_t n : numbers) picture.numbers.append_byte(n);
    return png(picture);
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

// The options `fix` is run with. Dithering: once `fix --dither` exists, add its modes here
// ({"dither-none", {"--dither", "none"}, false}, auto, diffusion, pattern, a --strength), run
// with TITLEKIT_RECORD_DIGESTS=1 and add the rows.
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
    {"Bmp4Bit320x200", "fix fit", 0, 0xc7a47f54b7d2d196, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix fill", 0, 0x79b0476fd9eb94f1, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix stretch", 0, 0x178c5739e8637d48, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-size", 0, 0xf4220a39fa2ba7c3, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers", 0, 0x0928b3f876d22021, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers keep-size", 0, 0x5791a77dbb6c0046, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp8BitRle320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x423043c24d9b9bf5},
    {"Bmp8BitRle320x200", "check", 1, 0xd9f5b57414ee7cc9, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp8BitRle320x200", "fix fit", 0, 0x0d8c9e4a6bb4f74c, 0xcbf29ce484222325, 0x818f13253b1aa70b},
    {"Bmp8BitRle320x200", "fix fill", 0, 0x338c7213c6ee4a97, 0xcbf29ce484222325,
     0x818f13253b1aa70b},
    {"Bmp8BitRle320x200", "fix stretch", 0, 0xf8d18878bdfbbc52, 0xcbf29ce484222325,
     0x818f13253b1aa70b},
    {"Bmp8BitRle320x200", "fix keep-size", 0, 0xc7bb7e5ae241894d, 0xcbf29ce484222325,
     0x818f13253b1aa70b},
    {"Bmp8BitRle320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp24BitPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x68bebc1f21a52e73},
    {"Bmp24BitPhoto640x480", "check", 1, 0xd0cfdbcbda166845, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp24BitPhoto640x480", "fix fit", 0, 0xe19c7bc37847cb1b, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"Bmp24BitPhoto640x480", "fix fill", 0, 0x56dc58db2cf9b8a0, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"Bmp24BitPhoto640x480", "fix stretch", 0, 0xa800c4ec72785dae, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"Bmp24BitPhoto640x480", "fix keep-size", 0, 0xa3c360cc4db27690, 0xcbf29ce484222325,
     0x69b6fe540d363e02},
    {"Bmp16BitBitFields300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf194695ff17dcea8},
    {"Bmp16BitBitFields300x180", "check", 1, 0x6b5cfc92720c107e, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp16BitBitFields300x180", "fix fit", 0, 0xe08d1a6c4f3f1bc7, 0xcbf29ce484222325,
     0x1f26b991fd98e53a},
    {"Bmp16BitBitFields300x180", "fix fill", 0, 0x2a141b2aef992648, 0xcbf29ce484222325,
     0xc83525465ff09807},
    {"Bmp16BitBitFields300x180", "fix stretch", 0, 0x040adf23f272fc15, 0xcbf29ce484222325,
     0x639b58d4b37b9fd9},
    {"Bmp16BitBitFields300x180", "fix keep-size", 0, 0x77da1291e0f6d21f, 0xcbf29ce484222325,
     0xbb311b2189a88512},
    {"Png16BitRgbaInterlaced300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x21c5ff2b74a69063},
    {"Png16BitRgbaInterlaced300x180", "check", 1, 0x9f75eb450415c8e4, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitRgbaInterlaced300x180", "fix fit", 0, 0x8ff437251ae69ab1, 0xcbf29ce484222325,
     0x92f2817112254961},
    {"Png16BitRgbaInterlaced300x180", "fix fill", 0, 0x457d72aa7c539b3f, 0xcbf29ce484222325,
     0xe2fa2b2eb8326f2f},
    {"Png16BitRgbaInterlaced300x180", "fix stretch", 0, 0x50d14fb319c7f9c1, 0xcbf29ce484222325,
     0x6ff712c8bb0fdda9},
    {"Png16BitRgbaInterlaced300x180", "fix keep-size", 0, 0x8be207df5673ccab, 0xcbf29ce484222325,
     0x63693011ff557d13},
    {"Png16BitGreyTransparent64x48", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe55b888fb3713a3d},
    {"Png16BitGreyTransparent64x48", "check", 1, 0x0b841178aca9bde2, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitGreyTransparent64x48", "fix fit", 0, 0x21be480e0c4e7ab7, 0xcbf29ce484222325,
     0xa8bc5198b98e1a14},
    {"Png16BitGreyTransparent64x48", "fix fill", 0, 0x17459b398efd3a6c, 0xcbf29ce484222325,
     0xa8bc5198b98e1a14},
    {"Png16BitGreyTransparent64x48", "fix stretch", 0, 0xb1ee3461ddc88172, 0xcbf29ce484222325,
     0xa8bc5198b98e1a14},
    {"Png16BitGreyTransparent64x48", "fix keep-size", 0, 0x610aa69200e3e50e, 0xcbf29ce484222325,
     0x5966b6f7ce507872},
    {"PngPalette320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x274ace8a90ffc9a5},
    {"PngPalette320x200", "check", 1, 0xf7e9f255531e239b, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngPalette320x200", "fix fit", 0, 0xe5b76f1265062e80, 0xcbf29ce484222325, 0xae3850e3a60ca956},
    {"PngPalette320x200", "fix fill", 0, 0x5dcfd6c8bbff16fb, 0xcbf29ce484222325,
     0xae3850e3a60ca956},
    {"PngPalette320x200", "fix stretch", 0, 0xe93db4eedf9acb6e, 0xcbf29ce484222325,
     0xae3850e3a60ca956},
    {"PngPalette320x200", "fix keep-size", 0, 0xa708c48d69852e89, 0xcbf29ce484222325,
     0xae3850e3a60ca956},
    {"PngPalette320x200", "fix keep-numbers", 0, 0x885b1add98f49637, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix keep-numbers keep-size", 0, 0x7de26e091ba355ec, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngRgbPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x72fbfca49b07953b},
    {"PngRgbPhoto640x480", "check", 1, 0x14a7567c5ea008a7, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngRgbPhoto640x480", "fix fit", 0, 0x6167adec2b515180, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"PngRgbPhoto640x480", "fix fill", 0, 0xd98015a2824a39fb, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"PngRgbPhoto640x480", "fix stretch", 0, 0x3f3fd650a8f19745, 0xcbf29ce484222325,
     0x2ecccd2f303fca6a},
    {"PngRgbPhoto640x480", "fix keep-size", 0, 0x22dd668e7b75564d, 0xcbf29ce484222325,
     0x69b6fe540d363e02},
    {"PngRgb3xEnlargement960x600", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x44cfe47c043e59ba},
    {"PngRgb3xEnlargement960x600", "check", 1, 0x68ae101c9b43772d, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgb3xEnlargement960x600", "fix fit", 0, 0xead7674dd3962896, 0xcbf29ce484222325,
     0x8ae35250a5b3f2f8},
    {"PngRgb3xEnlargement960x600", "fix fill", 0, 0x9ce32f68f5aeebf1, 0xcbf29ce484222325,
     0x8ae35250a5b3f2f8},
    {"PngRgb3xEnlargement960x600", "fix stretch", 0, 0x3abf3f330426d448, 0xcbf29ce484222325,
     0x8ae35250a5b3f2f8},
    {"PngRgb3xEnlargement960x600", "fix keep-size", 0, 0x91f634c3f5122220, 0xcbf29ce484222325,
     0x904b8e06cdeb0d7b},
    {"PngRgbPortrait200x320", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x63d78c4193b841d8},
    {"PngRgbPortrait200x320", "check", 1, 0x25039a0775705fa4, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgbPortrait200x320", "fix fit", 0, 0xcf260e12ce90f2d1, 0xcbf29ce484222325,
     0x6739934b146f97ce},
    {"PngRgbPortrait200x320", "fix fill", 0, 0x9a6cc11a11b8604c, 0xcbf29ce484222325,
     0xd231afb6b635f4ef},
    {"PngRgbPortrait200x320", "fix stretch", 0, 0xced4f4322392c8d7, 0xcbf29ce484222325,
     0x409ac819fc9b0596},
    {"PngRgbPortrait200x320", "fix keep-size", 0, 0x8ab7f26e983d30b6, 0xcbf29ce484222325,
     0x0cec12ec692c0098},
    {"JpegPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x95cf594f1d6110dc},
    {"JpegPhoto640x480", "check", 1, 0x9236af319936535c, 0xcbf29ce484222325, 0x0000000000000000},
    {"JpegPhoto640x480", "fix fit", 0, 0x4bdd1dd2d8d3de42, 0xcbf29ce484222325, 0x25bbca73b953424f},
    {"JpegPhoto640x480", "fix fill", 0, 0x16dc54e40c739ffd, 0xcbf29ce484222325, 0x25bbca73b953424f},
    {"JpegPhoto640x480", "fix stretch", 0, 0x0e82cb322b4c51d5, 0xcbf29ce484222325,
     0x25bbca73b953424f},
    {"JpegPhoto640x480", "fix keep-size", 0, 0x873600de1fefb780, 0xcbf29ce484222325,
     0x2318a0a50a55436d},
    {"JpegGreyProgressive333x250", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x659b2bac3cb2dceb},
    {"JpegGreyProgressive333x250", "check", 1, 0x036b1ccbd12231ee, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegGreyProgressive333x250", "fix fit", 0, 0xd3603b3aeb31b664, 0xcbf29ce484222325,
     0x54c081353bb6f8c2},
    {"JpegGreyProgressive333x250", "fix fill", 0, 0x4df60296b2aa3f6f, 0xcbf29ce484222325,
     0x54c081353bb6f8c2},
    {"JpegGreyProgressive333x250", "fix stretch", 0, 0xdeea3884a8286705, 0xcbf29ce484222325,
     0x54c081353bb6f8c2},
    {"JpegGreyProgressive333x250", "fix keep-size", 0, 0x92f4dc0ce236cc56, 0xcbf29ce484222325,
     0x3416779c3ea187a0},
    {"GifEga320x200Interlaced", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x210db3571090455f},
    {"GifEga320x200Interlaced", "check", 1, 0xe0dd61d5e8d12d8b, 0xcbf29ce484222325,
     0x0000000000000000},
    {"GifEga320x200Interlaced", "fix fit", 0, 0x319263e4d66cac91, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix fill", 0, 0xd39ed72786a3c5b6, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix stretch", 0, 0xf9049984795bff63, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-size", 0, 0x39140d1438cc4de8, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers", 0, 0x56a0b6b0c4fc463e, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers keep-size", 0, 0x874deda3e8ac2299,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"Gif256Colours150x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf31e84cb49d45c70},
    {"Gif256Colours150x100", "check", 1, 0x0ae9f080c984856b, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix fit", 0, 0x28d655a17865ef21, 0xcbf29ce484222325,
     0x9d3746e4604c856e},
    {"Gif256Colours150x100", "fix fill", 0, 0x016da008a1fa3746, 0xcbf29ce484222325,
     0xb805629b44bbfc11},
    {"Gif256Colours150x100", "fix stretch", 0, 0x1cd951edaf07e5f0, 0xcbf29ce484222325,
     0xe593aff52e72e7a7},
    {"Gif256Colours150x100", "fix keep-size", 0, 0xad21cfc940d916ba, 0xcbf29ce484222325,
     0xce0e52c66fb3444d},
    {"Gif256Colours150x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6029783e8780555b,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325,
     0x833629c5469eb86b, 0x0000000000000000},
    {"Pcx8Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x86efd15fec0b016e},
    {"Pcx8Bit320x200", "check", 1, 0xbf31e242442b2aad, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx8Bit320x200", "fix fit", 0, 0xa0162ead521ebb0a, 0xcbf29ce484222325, 0x216a786db4e69852},
    {"Pcx8Bit320x200", "fix fill", 0, 0x886119b9f84283a5, 0xcbf29ce484222325, 0x216a786db4e69852},
    {"Pcx8Bit320x200", "fix stretch", 0, 0x1c50c217cb860de4, 0xcbf29ce484222325,
     0x216a786db4e69852},
    {"Pcx8Bit320x200", "fix keep-size", 0, 0x96e6897392fe96ef, 0xcbf29ce484222325,
     0x216a786db4e69852},
    {"Pcx8Bit320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx24Bit400x300", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x1d9c38267253d5e7},
    {"Pcx24Bit400x300", "check", 1, 0x2119d482fe36a07d, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx24Bit400x300", "fix fit", 0, 0x4be0904db478a77c, 0xcbf29ce484222325, 0xa510eab57d766e64},
    {"Pcx24Bit400x300", "fix fill", 0, 0x3619c02b94a7dd47, 0xcbf29ce484222325, 0xa510eab57d766e64},
    {"Pcx24Bit400x300", "fix stretch", 0, 0x15fc531061e55a9f, 0xcbf29ce484222325,
     0xa510eab57d766e64},
    {"Pcx24Bit400x300", "fix keep-size", 0, 0x6b49cef8f64df07c, 0xcbf29ce484222325,
     0x0a4781211151694e},
    {"Ilbm4Planes320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xa9325d9db4b9394d},
    {"Ilbm4Planes320x200", "check", 1, 0xc151bd3b170d63cd, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm4Planes320x200", "fix fit", 0, 0xd5c950cf27c6f97c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix fill", 0, 0xc00280ad07f62f47, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix stretch", 0, 0xa2f3a00d9a8e2302, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-size", 0, 0xddfbcf7a76222bbd, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers", 0, 0xa1e395ef9bd37dd7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers keep-size", 0, 0xdea76bfcfd8e6c8c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm8Planes160x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x33a7a64def63e7e2},
    {"Ilbm8Planes160x100", "check", 1, 0xc7d12a587b3a6a53, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm8Planes160x100", "fix fit", 0, 0x68b8e7ed8756ffc8, 0xcbf29ce484222325,
     0x8425a7df1e5e62b3},
    {"Ilbm8Planes160x100", "fix fill", 0, 0xb2cd48b5baa6e254, 0xcbf29ce484222325,
     0x5792ecc279d498fd},
    {"Ilbm8Planes160x100", "fix stretch", 0, 0x5cbb992a2a53bd4d, 0xcbf29ce484222325,
     0x90b0b150a439f8f7},
    {"Ilbm8Planes160x100", "fix keep-size", 0, 0x9e5699f88f53f35c, 0xcbf29ce484222325,
     0x8dfb4f3fcad9a8a8},
    {"Ilbm8Planes160x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x0bf79e33062cbf7c,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"DamagedPngCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x45023b4fd6509a6c},
    {"DamagedPngCut", "check", 1, 0xf1e2ed2965512d79, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedPngCut", "fix fit", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix fill", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix stretch", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedJpegCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x0d5af4ff4d030906},
    {"DamagedJpegCut", "check", 1, 0x41fb9ae4e489b689, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedJpegCut", "fix fit", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix fill", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix stretch", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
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
    {"Photo320x200", "auto", 2, 22, 0xa78293a2b6e89dcb},
    {"Photo320x200", "none", 1, 22, 0x390a936f57938a31},
    {"Photo320x200", "diffusion", 2, 22, 0xa78293a2b6e89dcb},
    {"Photo320x200", "diffusion 100", 2, 22, 0x77ac16a28359e5aa},
    {"Photo320x200", "diffusion 35", 2, 22, 0x064ef041477f959b},
    {"Photo320x200", "pattern", 3, 22, 0x860eeb1a95f811aa},
    {"Photo3xEnlargement960x600", "auto", 2, 198, 0x23040df978f20640},
    {"Photo3xEnlargement960x600", "none", 1, 198, 0x2b003423e9d52359},
    {"Photo3xEnlargement960x600", "diffusion", 2, 198, 0x23040df978f20640},
    {"Photo3xEnlargement960x600", "diffusion 100", 2, 198, 0x5a19560154c0096e},
    {"Photo3xEnlargement960x600", "diffusion 35", 2, 198, 0x4cbd13eba6123ba8},
    {"Photo3xEnlargement960x600", "pattern", 3, 198, 0x0cccde83b36bc0ce},
    {"Ramps256x128", "auto", 2, 95, 0x61143c088a2faefc},
    {"Ramps256x128", "none", 1, 95, 0x4cc145e2a8fb7db4},
    {"Ramps256x128", "diffusion", 2, 95, 0x61143c088a2faefc},
    {"Ramps256x128", "diffusion 100", 2, 95, 0xa2f6db017b6fd717},
    {"Ramps256x128", "diffusion 35", 2, 95, 0x250089391b1baa3b},
    {"Ramps256x128", "pattern", 3, 95, 0x36639f667bb282dc},
    {"Drawn256Colours320x200", "auto", 1, 13111, 0x5cfb30cbc15559bf},
    {"Drawn256Colours320x200", "none", 1, 13111, 0x5cfb30cbc15559bf},
    {"Drawn256Colours320x200", "diffusion", 2, 13111, 0x25574e73640e5892},
    {"Drawn256Colours320x200", "diffusion 100", 2, 13111, 0x08aeb872f9568e9b},
    {"Drawn256Colours320x200", "diffusion 35", 2, 13111, 0xa289b6cb5e35e7fc},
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
