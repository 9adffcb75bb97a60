// The tool's pictures against decoders no one here wrote: bitmaps that netpbm, ImageMagick,
// GraphicsMagick and GIMP make of a picture painted in the EGA colours go through the real
// program, and every pixel netpbm's ILBM reader sees, taken as the EGA colour of its number,
// must be the colour the bitmap shows there. Each writer lists the colours in its own order.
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

enum class Writer { netpbm, imagemagick, graphicsmagick, gimp };

// Empty when the writer can run here, else why not.
std::string missing(Writer writer) {
    switch (writer) {
        case Writer::netpbm:
            return on_path("pnmquant") ? "" : "netpbm's pnmquant is not installed";
        case Writer::imagemagick:
            return have_imagemagick() ? "" : "ImageMagick (/usr/bin/convert) is not installed";
        case Writer::graphicsmagick:
            return on_path("gm") ? "" : "GraphicsMagick (gm) is not installed";
        case Writer::gimp:
            return on_path("gimp") ? "" : "GIMP is not installed";
    }
    return "";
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

// The colour the game shows for each colour number.
std::vector<Rgb> game_colours() {
    const Bytes entries = testing::ega_palette(16);
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < 16; ++i) {
        colours.push_back({entries[4 * i + 2], entries[4 * i + 1], entries[4 * i]});
    }
    return colours;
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
    Writer writer;
    int width, height;
    friend void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.title; }
};

class Interoperability : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Interoperability, EveryPixelSurvivesTheRoundTrip) {
    const WriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (!have_netpbm()) GTEST_SKIP() << "netpbm (ppmtobmp, bmptopnm, ilbmtoppm) is not installed";
    if (const std::string reason = missing(c.writer); !reason.empty()) GTEST_SKIP() << reason;
    ScratchFolder folder;
    // GIMP keeps its settings in the home folder: give it the scratch folder.
    const std::string in = "cd '" + folder.path() + "' && HOME='" + folder.path() + "' ";
    write_source_ppm(folder / "source.ppm", c.width, c.height);
    shell(in + "sh -c '" + c.command + "' >/dev/null 2>&1");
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
    Pnm source = read_ppm(testing::read_file(folder / "source.ppm"));
    ASSERT_EQ(expected.pixels, source.pixels) << "the writer changed the picture's colours";
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.maxval, 15) << "without a palette the colour numbers come out as greys";
    ASSERT_EQ(expected.width, c.width);
    ASSERT_EQ(expected.height, c.height);
    ASSERT_EQ(picture.pixels.size(), expected.pixels.size());
    ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width * c.height));

    const std::vector<Rgb> game = game_colours();
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgb grey = picture.pixels[i];
        ASSERT_TRUE(grey.red == grey.green && grey.green == grey.blue && grey.red < 16)
            << "pixel " << i % c.width << ", " << i / c.width;
        ASSERT_EQ(game[grey.red], expected.pixels[i])
            << "first mismatch at x " << i % c.width << ", y " << i / c.width;
    }
}

// GIMP in batch mode: reduce to 16 colours and save as a BMP, which it writes as 4 bits.
constexpr const char* gimp_to_16_colours =
    R"gimp(gimp -i -d -f -b "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"source.ppm\" \"source.ppm\"))) (layer (car (gimp-image-get-active-layer image)))) (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 16 FALSE FALSE \"\") (file-bmp-save RUN-NONINTERACTIVE image layer \"TITLESCR.BMP\" \"TITLESCR.BMP\"))" -b "(gimp-quit 0)")gimp";

INSTANTIATE_TEST_SUITE_P(
    Writers, Interoperability,
    ::testing::Values(
        WriterCase{"Ppmtobmp320x200", "ppmtobmp -bpp 4 source.ppm > TITLESCR.BMP", Writer::netpbm,
                   320, 200},
        WriterCase{"Ppmtobmp640x350", "ppmtobmp -bpp 4 source.ppm > TITLESCR.BMP", Writer::netpbm,
                   640, 350},
        WriterCase{"PnmquantThenPpmtobmp320x200",
                   "pnmquant 16 source.ppm | ppmtobmp -bpp 4 > TITLESCR.BMP", Writer::netpbm, 320,
                   200},
        WriterCase{"ImageMagickColours16_320x200",
                   "/usr/bin/convert source.ppm -colors 16 BMP3:TITLESCR.BMP", Writer::imagemagick,
                   320, 200},
        WriterCase{"ImageMagickBmp3_48x10",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP3:TITLESCR.BMP",
                   Writer::imagemagick, 48, 10},
        WriterCase{"ImageMagickBmpWithLargeHeader320x200",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP:TITLESCR.BMP",
                   Writer::imagemagick, 320, 200},
        WriterCase{"ImageMagickBmpWithLargeHeader640x350",
                   "/usr/bin/convert source.ppm -colors 16 -type Palette BMP:TITLESCR.BMP",
                   Writer::imagemagick, 640, 350},
        WriterCase{"GraphicsMagickColours16_320x200",
                   "gm convert source.ppm -colors 16 BMP3:TITLESCR.BMP", Writer::graphicsmagick,
                   320, 200},
        WriterCase{"GimpIndexed16_320x200", gimp_to_16_colours, Writer::gimp, 320, 200}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
