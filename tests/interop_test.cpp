// The tool's pictures against decoders no one here wrote: bitmaps made by netpbm and
// ImageMagick go through the real program, and netpbm's ILBM reader must see every pixel the
// bitmap holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/bitmap_fixture.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::ScratchFolder;

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct Pnm {
    int width = 0, height = 0, maxval = 0;
    std::vector<Rgb> pixels;
};

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool have_netpbm() {
    return on_path("ppmtobmp") && on_path("bmptopnm") && on_path("ilbmtoppm");
}
// The real ImageMagick; a stand-in of that name elsewhere on the path is not enough.
bool have_imagemagick() {
    return ::access("/usr/bin/convert", X_OK) == 0;
}

void shell(const std::string& command) {
    int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << command;
}

// A binary PPM (P6), as netpbm writes it.
Pnm read_ppm(const Bytes& file) {
    Pnm pnm;
    std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    in >> magic >> pnm.width >> pnm.height >> pnm.maxval;
    EXPECT_EQ(magic, "P6");
    EXPECT_LE(pnm.maxval, 255);
    std::size_t at = static_cast<std::size_t>(in.tellg()) + 1;
    for (int i = 0; i < pnm.width * pnm.height && at + 2 < file.size(); ++i, at += 3) {
        pnm.pixels.push_back({file[at], file[at + 1], file[at + 2]});
    }
    return pnm;
}

// The bitmap's own palette, as its header places it.
std::vector<Rgb> bitmap_palette(const Bytes& bmp) {
    auto u32 = [&](std::size_t at) {
        return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | std::uint32_t{bmp[at + 3]} << 24;
    };
    std::size_t start = 14 + u32(14);
    std::size_t entries = std::min<std::size_t>(16, (u32(10) - start) / 4);
    std::vector<Rgb> palette;
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t at = start + 4 * i;
        palette.push_back({bmp[at + 2], bmp[at + 1], bmp[at]});
    }
    return palette;
}

// A picture in the 16 EGA colours: random blocks, so every colour appears in every plane row.
void write_source_ppm(const std::string& path, int width, int height) {
    Bytes palette = testing::ega_palette(16);
    std::vector<std::uint8_t> colours = testing::random_pixels(width, height, 1234);
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    for (std::uint8_t colour : colours) {
        file.insert(file.end(),
                    {palette[4 * colour + 2], palette[4 * colour + 1], palette[4 * colour]});
    }
    testing::write_file(path, file);
}

struct WriterCase {
    const char* title;
    const char* command;  // makes TITLESCR.BMP from source.ppm
    bool needs_imagemagick;
    int width, height;
    friend void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.title; }
};

class Interoperability : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Interoperability, EveryPixelSurvivesTheRoundTrip) {
    const WriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (!have_netpbm()) GTEST_SKIP() << "netpbm (ppmtobmp, bmptopnm, ilbmtoppm) is not installed";
    if (c.needs_imagemagick && !have_imagemagick()) {
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    }
    ScratchFolder folder;
    const std::string in = "cd '" + folder.path() + "' && ";
    write_source_ppm(folder / "source.ppm", c.width, c.height);
    shell(in + c.command + " 2>/dev/null");
    Bytes bitmap = testing::read_file(folder / "TITLESCR.BMP");
    ASSERT_EQ(bitmap[28], 4) << "the writer did not make a 4-bit bitmap";

    testing::RunResult run = testing::run_titleimport(folder.path());
    ASSERT_EQ(run.exit_status, 0);

    // The FORM chunk starts at archive offset 48. IFF readers want the FORM length to leave out
    // its own 8-byte header, where the game's counts it: patch the copy, not the product.
    Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
    Bytes form(archive.begin() + 48, archive.end());
    const std::uint32_t iff_length = static_cast<std::uint32_t>(form.size() - 8);
    for (int i = 0; i < 4; ++i) form[4 + i] = static_cast<std::uint8_t>(iff_length >> (24 - 8 * i));
    testing::write_file(folder / "picture.ilbm", form);
    shell(in + "ilbmtoppm picture.ilbm > picture.ppm 2>/dev/null");
    shell(in + "bmptopnm TITLESCR.BMP > expected.ppm 2>/dev/null");

    Pnm picture = read_ppm(testing::read_file(folder / "picture.ppm"));
    Pnm expected = read_ppm(testing::read_file(folder / "expected.ppm"));
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.maxval, 15) << "without a palette the colour numbers come out as greys";
    ASSERT_EQ(expected.width, c.width);
    ASSERT_EQ(expected.height, c.height);
    ASSERT_EQ(picture.pixels.size(), expected.pixels.size());
    ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width * c.height));

    const std::vector<Rgb> palette = bitmap_palette(bitmap);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgb grey = picture.pixels[i];
        ASSERT_TRUE(grey.red == grey.green && grey.green == grey.blue && grey.red < palette.size())
            << "pixel " << i % c.width << ", " << i / c.width;
        ASSERT_EQ(palette[grey.red], expected.pixels[i])
            << "first mismatch at x " << i % c.width << ", y " << i / c.width;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, Interoperability,
    ::testing::Values(
        WriterCase{"Ppmtobmp320x200", "ppmtobmp -bpp 4 source.ppm > TITLESCR.BMP", false, 320, 200},
        WriterCase{"Ppmtobmp640x350", "ppmtobmp -bpp 4 source.ppm > TITLESCR.BMP", false, 640, 350},
        WriterCase{"ImageMagickBmp3_320x200",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP3:TITLESCR.BMP", true,
                   320, 200},
        WriterCase{"ImageMagickBmp3_48x10",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP3:TITLESCR.BMP", true,
                   48, 10},
        WriterCase{"ImageMagickBmpWithLargeHeader320x200",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP:TITLESCR.BMP", true,
                   320, 200},
        WriterCase{"ImageMagickBmpWithLargeHeader640x350",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP:TITLESCR.BMP", true,
                   640, 350}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
