// titlekit against programs no one here wrote: bitmaps that ImageMagick, netpbm and Pillow
// write go through `titlekit fix`, and another of them decodes each bitmap as the oracle every
// pixel is held to. Pictures that netpbm writes as standard ILBMs go through `titlekit export`
// with netpbm's own ILBM reader as the oracle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "colour/ega_colours.h"
#include "colour_test_support.h"
#include "support/bitmap_fixture.h"
#include "support/ilbm_writer.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::ScratchFolder;

// The name goes into the shell command unquoted, so it must be a plain program name.
bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The real programs: stand-ins of those names elsewhere on the path are not enough.
bool have_imagemagick() {
    return ::access("/usr/bin/convert", X_OK) == 0;
}
// One answer serves both suites, so the bitmap cases are skipped too when only the ILBM tools are
// absent.
bool have_netpbm() {
    return on_path("ppmtobmp") && on_path("bmptopnm") && on_path("ppmtoppm") &&
           on_path("ppmtoilbm") && on_path("ilbmtoppm");
}
// Asks the same interpreter that the commands below run, since another python3 on the path may
// have other modules.
bool have_pillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// Runs a command that has to succeed. The ASSERT returns from this function only, not from the
// test that called it, which goes on to its own checks of the files made.
void shell(const std::string& command) {
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << command;
}

struct Ppm {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
};

// A binary PPM (P6) of maxval 255, as the oracles are made to write it.
Ppm read_ppm(const Bytes& file) {
    Ppm ppm;
    // Only the first 64 bytes are read as text; the short header fits in them, and the pixels
    // after it are binary.
    const std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxval = 0;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    // A single whitespace byte parts maxval from the pixels. For "P6 67 23 255" the read stops at
    // offset 12, and the pixels start at 13.
    std::size_t at = static_cast<std::size_t>(in.tellg()) + 1;
    // Stops before an incomplete pixel, so a file cut short gives fewer pixels than width *
    // height, which the bitmap test checks for.
    for (int i = 0; i < ppm.width * ppm.height && at + 2 < file.size(); ++i, at += 3) {
        ppm.pixels.push_back({file[at], file[at + 1], file[at + 2]});
    }
    return ppm;
}

// Writes the same form read_ppm takes: a text header ending in one newline, then three bytes a
// pixel, top row first.
void write_ppm(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    for (const Rgb& p : pixels) file.insert(file.end(), {p.red, p.green, p.blue});
    testing::write_file(path, file);
}

// The source steers what a writer can make: two colours fit one bit, few_colours fits a palette of
// 256, and many_colours, with a random colour for nearly every one of 1541 pixels, needs 24 bits.
enum class Source { few_colours, many_colours, two_colours };

// It also gives the writers' uncompressed rows padding at each depth used: 201 bytes become 204 at
// 24 bits, 67 become 68 at 8 bits, and 9 become 12 at one bit.
constexpr int source_width = 67;  // not a multiple of 8: fix pads it
constexpr int source_height = 23;

// Blocks of 40 colours (EGA ones, their 6-bit VGA values, others), random colours, or black and
// white.
std::vector<Rgb> source_pixels(Source source) {
    // A fixed seed, and a generator whose sequence the C++ standard lays down, give the same
    // picture on every run and platform.
    std::mt19937 random(99);
    std::vector<Rgb> palette;
    for (int i = 0; i < 40; ++i) {
        const Rgb ega = ega_colours[static_cast<std::size_t>(i % 16)];
        if (i < 16) {
            palette.push_back(ega);
        } else if (i < 24) {
            // Entries 16 to 23 are EGA colours 0 to 7 without their two low bits: AA becomes A8
            // and 55 becomes 54. They are near an EGA colour without being equal to it, except for
            // black, which stays 0.
            palette.push_back({static_cast<std::uint8_t>(ega.red & 0xFC),
                               static_cast<std::uint8_t>(ega.green & 0xFC),
                               static_cast<std::uint8_t>(ega.blue & 0xFC)});
        } else {
            // Values inside braces are evaluated from left to right, so red, green and blue are
            // drawn in that order with any compiler. As function arguments they could come in any
            // order.
            palette.push_back({static_cast<std::uint8_t>(random()),
                               static_cast<std::uint8_t>(random()),
                               static_cast<std::uint8_t>(random())});
        }
    }
    std::vector<Rgb> pixels;
    for (int y = 0; y < source_height; ++y) {
        for (int x = 0; x < source_width; ++x) {
            switch (source) {
                case Source::few_colours:
                    // Blocks three pixels wide, which gives run-length writers runs to pack. Every
                    // row starts 7 entries further on: row 0 begins with entry 0, row 1 with 7,
                    // and row 6 with 42 % 40 = 2.
                    pixels.push_back(palette[static_cast<std::size_t>((x / 3 + 7 * y) % 40)]);
                    break;
                case Source::many_colours:
                    pixels.push_back({static_cast<std::uint8_t>(random()),
                                      static_cast<std::uint8_t>(random()),
                                      static_cast<std::uint8_t>(random())});
                    break;
                case Source::two_colours:
                    // The sum is x * (y + 1), so it is black where x or y + 1 divides by 3: whole
                    // columns 0, 3, 6 and whole rows 2, 5, 8, with white between them.
                    pixels.push_back((x * y + x) % 3 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
                    break;
            }
        }
    }
    return pixels;
}

// The colour numbers of a bitmap titlekit wrote, top row first.
std::vector<std::uint8_t> numbers_of(const Bytes& bitmap, int& width, int& height) {
    // Takes the 40-byte information header that titlekit writes, with the width at 18 and the
    // height at 22. It does not fit the 12-byte headers some of the writers make.
    width = static_cast<int>(testing::le32_at(bitmap, 18));
    height = static_cast<int>(testing::le32_at(bitmap, 22));
    // Right without rounding only because fix and export make widths that are multiples of 8: 72
    // pixels are 36 bytes, already a multiple of four, so no padding follows.
    const std::size_t row_bytes = static_cast<std::size_t>(width) / 2;
    std::vector<std::uint8_t> numbers;
    for (int y = 0; y < height; ++y) {
        // The pixels start after the 118 bytes of headers and colours, bottom row first. At 72 x
        // 23 the top row is the last one stored, at 118 + 22 * 36 = 910.
        const std::size_t row = 118 + static_cast<std::size_t>(height - 1 - y) * row_bytes;
        for (int x = 0; x < width; ++x) {
            // at() throws if the file is shorter than its header says, which fails the test
            // instead of reading past the end.
            const std::uint8_t byte = bitmap.at(row + static_cast<std::size_t>(x / 2));
            // The left pixel of each pair is in the high four bits.
            numbers.push_back(x % 2 == 0 ? byte >> 4 : byte & 15);
        }
    }
    return numbers;
}

// Tells the test which program must be installed and oracle_for which decoder would be the
// writer's own.
enum class Writer { imagemagick, netpbm, pillow };

// One bitmap to be made by another program. The last three fields are compared with the file it
// made, so that a new release of the program with other defaults fails the case clearly instead of
// testing something else.
struct WriterCase {
    const char* title;
    Writer writer;
    Source source;
    const char* command;  // makes writer.bmp from source.ppm, in the scratch folder
    int header_size;      // what the writer must have made, so the case tests what it says
    int bits;
    int compression;
    // gtest finds this by the argument's type and prints the title, where it would otherwise dump
    // the bytes of the struct.
    friend void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.title; }
};

// Another program's decoder, never the writer's own: bitmap to a P6 of maxval 255.
std::string oracle_for(const WriterCase& c) {
    // In a bitmap header 1 means 8-bit run lengths and 2 means 4-bit ones.
    const bool run_lengths = c.compression == 1 || c.compression == 2;
    // netpbm does not read run-length bitmaps; Pillow does.
    if (c.writer == Writer::netpbm || run_lengths) {
        // Converting to RGB first makes Pillow save a P6, also from a palette or one-bit picture.
        return "/usr/bin/python3 -c \"from PIL import Image; "
               "Image.open('writer.bmp').convert('RGB').save('oracle.ppm')\"";
    }
    // bmptopnm picks its output format by the picture and may write a PBM or PGM; ppmtoppm turns
    // whichever it is into the P6 that read_ppm wants. This branch also serves Pillow's bitmaps,
    // which holds while none of its cases uses run lengths.
    return "bmptopnm writer.bmp | ppmtoppm > oracle.ppm";
}

class TitlekitInteroperability : public ::testing::TestWithParam<WriterCase> {};

// source.ppm becomes writer.bmp by the case's program. From there two ways part, one through the
// other program's decoder to oracle.ppm and one through titlekit to FIXED.BMP, and they meet in
// the pixel comparison at the end.
TEST_P(TitlekitInteroperability, FixGivesEveryPixelTheOraclesColoursEgaNumber) {
    const WriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (c.writer == Writer::imagemagick && !have_imagemagick()) {
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    }
    if (!have_netpbm()) GTEST_SKIP() << "netpbm is not installed";
    if (!have_pillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";

    ScratchFolder folder;
    // Each command gets a shell of its own, so each has to change to the scratch folder again.
    const std::string in = "cd '" + folder.path() + "' && ";
    write_ppm(folder / "source.ppm", source_width, source_height, source_pixels(c.source));
    shell(in + c.command + " 2>/dev/null");
    const Bytes written = testing::read_file(folder / "writer.bmp");
    // The header fields read below end at offset 34, so this keeps those reads inside the file.
    ASSERT_GT(written.size(), 54u);
    ASSERT_EQ(testing::le32_at(written, 14), static_cast<std::uint32_t>(c.header_size))
        << "the writer did not make the header this case is for";
    // The 12-byte OS/2 header has 16-bit sizes, which puts the bit depth at 24, and has no
    // compression field. In the longer headers the depth is at 28 and the compression at 30.
    if (c.header_size == 12) {
        ASSERT_EQ(written[24], c.bits);
    } else {
        ASSERT_EQ(written[28], c.bits) << "the writer did not make the depth this case is for";
        ASSERT_EQ(testing::le32_at(written, 30), static_cast<std::uint32_t>(c.compression));
    }

    shell(in + oracle_for(c) + " 2>/dev/null");
    const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));
    // The source's size is known, so a decoder that failed or misread the file is caught here and
    // not blamed on titlekit.
    ASSERT_EQ(oracle.width, source_width);
    ASSERT_EQ(oracle.height, source_height);
    ASSERT_EQ(oracle.pixels.size(), static_cast<std::size_t>(source_width * source_height));

    testing::RunOptions options;
    // --keep-size keeps pixels one to one with the oracle's. Without dithering a pixel's number
    // depends on its own colour alone, so the expected number can be worked out pixel by pixel.
    options.arguments = {"fix", "--keep-size", "--dither", "none", "writer.bmp", "FIXED.BMP"};
    const testing::RunResult run = testing::run_titlekit(folder.path(), options);
    ASSERT_EQ(run.exit_status, 0) << std::string(run.errors.begin(), run.errors.end());

    int width = 0, height = 0;
    const std::vector<std::uint8_t> numbers =
        numbers_of(testing::read_file(folder / "FIXED.BMP"), width, height);
    // Rounded up to a multiple of 8: (67 + 7) / 8 * 8 = 72.
    ASSERT_EQ(width, (source_width + 7) / 8 * 8);
    ASSERT_EQ(height, source_height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Columns 67 to 71 are padding and must be 0, black. The oracle has no such columns,
            // so its rows are 67 pixels apart while those in numbers are 72 apart.
            const int expected =
                x < source_width
                    ? colour_test::reference_none_colour(
                          oracle.pixels[static_cast<std::size_t>(y * source_width + x)])
                    : 0;
            // ASSERT stops at the first wrong pixel, where EXPECT could print up to 72 * 23 = 1656
            // failures.
            ASSERT_EQ(numbers[static_cast<std::size_t>(y * width + x)], expected)
                << "first mismatch at x " << x << ", y " << y;
        }
    }
}

// A command and the three numbers after it belong together: header size, bits and compression as
// that command makes them. The titles become part of the test names, so they have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Writers, TitlekitInteroperability,
    ::testing::Values(
        WriterCase{"ImageMagickOs2Indexed", Writer::imagemagick, Source::few_colours,
                   "/usr/bin/convert source.ppm -type Palette BMP2:writer.bmp", 12, 8, 0},
        WriterCase{"ImageMagickOs2TrueColour", Writer::imagemagick, Source::many_colours,
                   "/usr/bin/convert source.ppm BMP2:writer.bmp", 12, 24, 0},
        WriterCase{"ImageMagickBmp3EightBits", Writer::imagemagick, Source::few_colours,
                   "/usr/bin/convert source.ppm -type Palette -compress None BMP3:writer.bmp", 40,
                   8, 0},
        WriterCase{"ImageMagickRle8", Writer::imagemagick, Source::few_colours,
                   "/usr/bin/convert source.ppm -type Palette -compress RLE BMP3:writer.bmp", 40, 8,
                   1},
        WriterCase{"ImageMagickTrueColour", Writer::imagemagick, Source::many_colours,
                   "/usr/bin/convert source.ppm -type TrueColor BMP3:writer.bmp", 40, 24, 0},
        WriterCase{"ImageMagickTrueColourV5Header", Writer::imagemagick, Source::many_colours,
                   "/usr/bin/convert source.ppm BMP:writer.bmp", 124, 24, 0},
        WriterCase{"ImageMagickOneBit", Writer::imagemagick, Source::two_colours,
                   "/usr/bin/convert source.ppm -type Bilevel BMP3:writer.bmp", 40, 1, 0},
        WriterCase{"NetpbmOneBit", Writer::netpbm, Source::two_colours,
                   "ppmtobmp -bpp 1 source.ppm > writer.bmp", 40, 1, 0},
        WriterCase{"NetpbmEightBits", Writer::netpbm, Source::few_colours,
                   "ppmtobmp -bpp 8 source.ppm > writer.bmp", 40, 8, 0},
        WriterCase{"NetpbmTrueColour", Writer::netpbm, Source::many_colours,
                   "ppmtobmp -bpp 24 source.ppm > writer.bmp", 40, 24, 0},
        WriterCase{"NetpbmOs2", Writer::netpbm, Source::few_colours,
                   "ppmtobmp -os2 source.ppm > writer.bmp", 12, 8, 0},
        WriterCase{"NetpbmOs2TrueColour", Writer::netpbm, Source::many_colours,
                   "ppmtobmp -os2 -bpp 24 source.ppm > writer.bmp", 12, 24, 0},
        WriterCase{"PillowEightBits", Writer::pillow, Source::few_colours,
                   "/usr/bin/python3 -c \"from PIL import Image; "
                   "Image.open('source.ppm').convert('P').save('writer.bmp')\"",
                   40, 8, 0},
        WriterCase{"PillowOneBit", Writer::pillow, Source::two_colours,
                   "/usr/bin/python3 -c \"from PIL import Image; "
                   "Image.open('source.ppm').convert('1').save('writer.bmp')\"",
                   40, 1, 0}),
    [](const auto& info) { return std::string(info.param.title); });

// The CMAP of an ILBM file: its colours by number.
std::vector<Rgb> cmap_of(const Bytes& ilbm) {
    // The chunks start after "FORM", its length and "ILBM", four bytes each.
    std::size_t at = 12;
    // Goes on only while a whole chunk head, four bytes of tag and four of length, is left.
    while (at + 8 <= ilbm.size()) {
        const std::string tag(ilbm.begin() + static_cast<std::ptrdiff_t>(at),
                              ilbm.begin() + static_cast<std::ptrdiff_t>(at + 4));
        // IFF lengths are big-endian, unlike the numbers in a bitmap.
        const std::size_t length = std::size_t{ilbm[at + 4]} << 24 |
                                   std::size_t{ilbm[at + 5]} << 16 |
                                   std::size_t{ilbm[at + 6]} << 8 | ilbm[at + 7];
        if (tag == "CMAP") {
            std::vector<Rgb> colours;
            // Takes whole triples only; one or two bytes left over at the end are ignored.
            for (std::size_t i = 0; i + 2 < length; i += 3) {
                colours.push_back({ilbm[at + 8 + i], ilbm[at + 9 + i], ilbm[at + 10 + i]});
            }
            return colours;
        }
        // A chunk of odd length has a pad byte that its length does not count: 15 bytes of data
        // take 8 + 15 + 1 = 24 in the file.
        at += 8 + length + length % 2;
    }
    // With no CMAP the table is empty, and the range check on the first pixel's number fails the
    // test.
    return {};
}

// One ILBM to be made by ppmtoilbm. Planes and compression are checked in the file it made, as for
// the bitmaps above.
struct IlbmWriterCase {
    const char* title;
    int colours;          // in the picture: ppmtoilbm takes as few planes as they need
    const char* options;  // ppmtoilbm's
    int planes;
    int compression;
    friend void PrintTo(const IlbmWriterCase& c, std::ostream* out) { *out << c.title; }
};

class TitlekitIlbmInteroperability : public ::testing::TestWithParam<IlbmWriterCase> {};

// The exported bitmap gives colour numbers and the oracle gives colours, so the file's own CMAP is
// used to join the two.
TEST_P(TitlekitIlbmInteroperability, ExportReadsStandardIlbmPicturesInTheArchive) {
    const IlbmWriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (!have_netpbm()) GTEST_SKIP() << "netpbm is not installed";
    ScratchFolder folder;
    const std::string in = "cd '" + folder.path() + "' && ";
    // Seeded by the number of colours: the two 16-colour cases get the same picture and differ
    // only in how ppmtoilbm packs it.
    std::mt19937 random(static_cast<std::uint32_t>(c.colours));
    std::vector<Rgb> palette;
    for (int i = 0; i < c.colours; ++i) {
        palette.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random())});
    }
    std::vector<Rgb> pixels;
    for (int i = 0; i < source_width * source_height; ++i) {
        // With 1541 draws from at most 16 colours, practically all of them turn up, and the file
        // gets the planes the case expects.
        pixels.push_back(palette[random() % static_cast<unsigned>(c.colours)]);
    }
    write_ppm(folder / "source.ppm", source_width, source_height, pixels);
    shell(in + "ppmtoilbm " + c.options + " source.ppm > picture.ilbm 2>/dev/null");
    shell(in + "ilbmtoppm picture.ilbm 2>/dev/null | ppmtoppm > oracle.ppm 2>/dev/null");
    const Bytes ilbm = testing::read_file(folder / "picture.ilbm");
    // BMHD's data starts at 20, after the 12 bytes of FORM and 8 of chunk head. The plane count is
    // its byte 8 and the compression its byte 10, hence 28 and 30.
    ASSERT_EQ(ilbm[28], c.planes) << "ppmtoilbm did not make the planes this case is for";
    ASSERT_EQ(ilbm[30], c.compression);

    // In an archive as the game writes one, and in one with plain lengths throughout.
    for (bool game_lengths : {true, false}) {
        SCOPED_TRACE(game_lengths ? "the game's lengths" : "plain lengths");
        // Both passes use the same folder: the second replaces the archive and exports with the
        // first pass's TITLESCR.BMP still there.
        testing::write_file(
            folder / "ZORIDAZ.CMP",
            testing::make_archive({{"TITLESCR.LBM", ilbm, game_lengths, game_lengths}}));
        testing::RunOptions options;
        options.arguments = {"export", "--force"};
        const testing::RunResult run = testing::run_titlekit(folder.path(), options);
        ASSERT_EQ(run.exit_status, 0) << std::string(run.errors.begin(), run.errors.end());

        int width = 0, height = 0;
        const std::vector<std::uint8_t> numbers =
            numbers_of(testing::read_file(folder / "TITLESCR.BMP"), width, height);
        const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));
        const std::vector<Rgb> cmap = cmap_of(ilbm);
        ASSERT_EQ(oracle.width, source_width);
        ASSERT_EQ(width, (source_width + 7) / 8 * 8);
        ASSERT_EQ(height, source_height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < source_width; ++x) {
                const std::uint8_t number = numbers[static_cast<std::size_t>(y * width + x)];
                // Comes before the lookup, as cmap[number] has no range check of its own.
                ASSERT_LT(number, cmap.size());
                // Colours are compared, not numbers: ppmtoilbm chooses the order of its CMAP, so
                // the numbers mean nothing without it.
                ASSERT_EQ(cmap[number],
                          oracle.pixels[static_cast<std::size_t>(y * source_width + x)])
                    << "first mismatch at x " << x << ", y " << y;
            }
            // The oracle ends at column 66, so the five padding columns are checked by number.
            for (int x = source_width; x < width; ++x) {
                ASSERT_EQ(numbers[static_cast<std::size_t>(y * width + x)], 0) << "padding";
            }
        }
    }
}

// The colours set the planes: 16 need four, 5 need three because two hold only 4, and 2 need one.
// Packed and plain bodies are both covered.
INSTANTIATE_TEST_SUITE_P(
    Writers, TitlekitIlbmInteroperability,
    ::testing::Values(IlbmWriterCase{"NetpbmFourPlanesByteRun1", 16, "", 4, 1},
                      IlbmWriterCase{"NetpbmFourPlanesUncompressed", 16, "-nocompress", 4, 0},
                      IlbmWriterCase{"NetpbmThreePlanes", 5, "", 3, 1},
                      IlbmWriterCase{"NetpbmTwoPlanesUncompressed", 4, "-nocompress", 2, 0},
                      IlbmWriterCase{"NetpbmOnePlane", 2, "", 1, 1}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
