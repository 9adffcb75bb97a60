// Our GIF, PCX and LBM decoders against programs no one here wrote: ImageMagick, netpbm and
// Pillow write each format, another of them (never the writer itself) decodes the file as the
// oracle, and every pixel of ours must be the oracle's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/gif_decoder.h"
#include "picture/lbm_decoder.h"
#include "picture/pcx_decoder.h"
#include "support/ilbm_writer.h"
#include "support/pcx_writer.h"
#include "support/picture_rows.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::ScratchFolder;

// The shell's command -v exits with 0 when it finds the tool, and std::system then returns 0. The
// name is pasted into the command line unquoted, so it has to be a plain word such as pamtogif,
// without spaces or shell signs.
bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
// The real ImageMagick: a stand-in of that name elsewhere on the path is not enough.
bool have_imagemagick() {
    // The commands in the cases call ImageMagick by this same absolute path, so what is checked
    // here is what runs later. Change one and the other must follow.
    return ::access("/usr/bin/convert", X_OK) == 0;
}
bool have_pillow() {
    // Importing PIL in the very interpreter the commands name tests two things at once: a missing
    // python3 and a python3 without Pillow both give a nonzero status and so a skip.
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

// A decoded oracle picture: one 0x00RRGGBB number a pixel, row after row from the top left, so (x,
// y) is at y * width + x. The comparisons need our decoders' colours in this same packing.
struct Ppm {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// A binary PPM (P6) of maxval 255, as the oracles are made to write it.
Ppm read_ppm(const Bytes& file) {
    // Nothing here stops on bad input. An empty file leaves the magic empty and the sizes and
    // maxval 0, so both expectations fail and the result has no pixels; callers find a lack of
    // pixels by their own checks.
    Ppm ppm;
    // The header's text sits at the very start, so 64 bytes are enough to parse it without copying
    // the whole picture. The min keeps the end iterator inside a file shorter than that.
    const std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxval = 0;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
    // cannot be used in a function that returns a Ppm. The test is marked failed and reading goes
    // on.
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    // After the maxval the stream stands just behind its last digit, and one whitespace byte
    // separates it from the pixels. For "P6", "67 23" and "255" on three lines tellg gives 12, so
    // the pixels start at byte 13. Skipping all whitespace instead would swallow pixels whose
    // bytes happen to look like blanks.
    std::size_t at = static_cast<std::size_t>(in.tellg()) + 1;
    // Both limits are needed: the pixel count keeps out bytes after the picture, and the size
    // check ends the loop when the file is cut short. In that case there are fewer pixels than
    // width * height.
    for (int i = 0; i < ppm.width * ppm.height && at + 2 < file.size(); ++i, at += 3) {
        // Each byte is widened before the shift, so the bytes 0x12, 0xAB, 0x34 become 0x12AB34 and
        // the top eight bits stay 0.
        ppm.pixels.push_back(std::uint32_t{file[at]} << 16 | std::uint32_t{file[at + 1]} << 8 |
                             file[at + 2]);
    }
    return ppm;
}

// The number of colours steers which layout a writer picks when no option forces one: two colours
// fit one bit a pixel, twelve or sixteen need four, and many_colours is beyond what a palette of
// 256 can hold.
enum class Source { twelve_colours, sixteen_colours, two_colours, many_colours };

// At one bit a pixel a row takes 9 bytes, the last with 5 unused bits; at four bits it takes 34,
// the last half used. A decoder that mistakes padding for pixels is found out by this.
constexpr int source_width = 67;  // odd: odd bytes a row in several layouts
constexpr int source_height = 23;

// Writes the picture as a binary PPM, the one input format all the writers here are given. The
// generator has a fixed seed and std::mt19937's sequence is laid down by the standard, so every
// run starts from the same bytes and a mismatch can be repeated.
void write_source(const std::string& path, Source source) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> palette;
    // The palette is drawn for every source, even those that do not use it, so the pixels of
    // many_colours begin with the seventeenth number of the sequence.
    for (int i = 0; i < 16; ++i) palette.push_back(random() & 0xFFFFFF);
    std::string file =
        "P6\n" + std::to_string(source_width) + " " + std::to_string(source_height) + "\n255\n";
    for (int y = 0; y < source_height; ++y) {
        for (int x = 0; x < source_width; ++x) {
            std::uint32_t colour = 0;
            switch (source) {
                case Source::twelve_colours:
                    // Runs of three equal pixels, moved on by 7 colours a row so that neighbouring
                    // rows differ. At (10, 2) the index is (3 + 14) % 12 = 5. x / 3 goes up to 22,
                    // so each row holds all twelve colours.
                    colour = palette[static_cast<std::size_t>((x / 3 + 7 * y) % 12)];
                    break;
                case Source::sixteen_colours:
                    // Runs of two pixels here, with a step of 5 a row: at (9, 3) the index is (4 +
                    // 15) % 16 = 3. x / 2 reaches 33, so all sixteen colours occur in each row and
                    // the writers cannot get by with fewer than four bits a pixel.
                    colour = palette[static_cast<std::size_t>((x / 2 + 5 * y) % 16)];
                    break;
                case Source::two_colours:
                    // The sum equals x * (y + 1), so a pixel is black where x or y + 1 is a
                    // multiple of 3: column 0 is black throughout, as is row 2, while (5, 1) gives
                    // 10 % 3 = 1 and is white. Pure black and white also suit the conversion to
                    // one bit, as neither needs dithering.
                    colour = (x * y + x) % 3 == 0 ? 0 : 0xFFFFFF;
                    break;
                case Source::many_colours:
                    // A fresh number for each of the 1541 pixels leaves hardly any runs, so
                    // run-length coders must store literals, and a writer with a palette has to
                    // reduce the colours first. The oracle then decodes the reduced picture, so
                    // that loss does not count against our decoder.
                    colour = random() & 0xFFFFFF;
                    break;
            }
            // The cast keeps the low eight bits, so the three lines write red, green and blue in
            // that order, as P6 wants them: 0x12AB34 goes out as 0x12, 0xAB, 0x34.
            file += static_cast<char>(colour >> 16);
            file += static_cast<char>(colour >> 8);
            file += static_cast<char>(colour);
        }
    }
    // The string serves as a byte buffer and may hold zero bytes, so it is copied by its iterators
    // and not as a C string.
    testing::write_file(path, Bytes(file.begin(), file.end()));
}

// Pillow's reading, transparent pixels over black.
const char* const pillow_oracle =
    "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('writer.out').convert('RGBA'); "
    "black = Image.new('RGBA', im.size, (0, 0, 0, 255)); "
    "Image.alpha_composite(black, im).convert('RGB').save('oracle.ppm')\"";

// The programs a case needs, so that it can be skipped when one is not installed. A tool used in a
// command but left out of the case's list would show up as a failure instead.
enum class Tool { imagemagick, netpbm, pillow };

// One row of the table below. The text fields are bare pointers and copies of a case share them,
// so what they point to has to live as long as the tests run; string literals do.
struct WriterCase {
    // More than a label: it becomes part of the test's name, so it must be unique and hold just
    // letters, digits or underscores. The words Transparent and Interlaced in it also switch on
    // extra checks in the test, so renaming a case can drop a check.
    const char* title;
    std::function<Read<Picture>(const ByteString&)> decode;
    Source source;
    std::vector<Tool> tools;  // the writer's and the oracle's
    const char* writer;       // makes writer.out from source.ppm, in the scratch folder
    const char* oracle;       // makes oracle.ppm (P6) from writer.out
    std::size_t check_at;     // a byte of writer.out that shows the case is what it says
    std::uint8_t check_value;
    // googletest finds this function through the argument's type and uses it to show the
    // parameter. Without it the report would print the raw bytes of the struct.
    friend void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.title; }
};

// A wrapper with one argument, since decode_gif can also be given DecodeOptions and its bare name
// would not convert to the type of WriterCase::decode. The two after it give the other formats the
// same shape.
Read<Picture> gif(const ByteString& file) {
    return decode_gif(file);
}
Read<Picture> pcx(const ByteString& file) {
    return decode_pcx(file);
}
Read<Picture> lbm(const ByteString& file) {
    return decode_lbm(file);
}

class OwnDecodersInteroperability : public ::testing::TestWithParam<WriterCase> {};

// The case's writer turns source.ppm into writer.out, the oracle turns that into oracle.ppm, and
// our decoder gets the same bytes of writer.out from memory. Each ASSERT protects the steps after
// it: there is no use in running the oracle on a layout the case is not about, or in comparing
// pixels of pictures that differ in size.
TEST_P(OwnDecodersInteroperability, DecodeEveryPixelAsTheOracleDoes) {
    const WriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    // These checks stand in the test body and not in a helper, because GTEST_SKIP returns from the
    // function it is written in; from a helper the test would simply carry on.
    for (Tool tool : c.tools) {
        if (tool == Tool::imagemagick && !have_imagemagick()) {
            GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
        }
        // One program stands for the whole netpbm package here, also for the cases that run
        // ppmtopcx or ilbmtoppm.
        if (tool == Tool::netpbm && !on_path("pamtogif")) GTEST_SKIP() << "netpbm is not installed";
        if (tool == Tool::pillow && !have_pillow()) {
            GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
        }
    }
    ScratchFolder folder;
    // The commands name their files without a folder, so each is run after a cd into the scratch
    // folder; the && keeps it from running anywhere else if the cd fails. The single quotes allow
    // for spaces in the path.
    const std::string in = "cd '" + folder.path() + "' && ";
    write_source(folder / "source.ppm", c.source);
    // For a pipeline the shell reports the status of the last program, so with pnmquant feeding
    // ppmtoilbm it is ppmtoilbm's status that is tested here.
    ASSERT_EQ(std::system((in + c.writer + " 2>/dev/null").c_str()), 0) << c.writer;
    const Bytes written = testing::read_file(folder / "writer.out");
    // The size must exceed the offset before the byte is read: check_at 65 needs a file of at
    // least 66 bytes.
    ASSERT_GT(written.size(), c.check_at);
    // Without this a writer that changed its defaults would leave the test passing on a layout
    // some other case already covers. NetpbmPcxEgaFourPlanes, for one, demands a 4 at byte 65. For
    // the GIF cases the byte is just the first letter of the signature, and the titles below do
    // the rest.
    ASSERT_EQ(written[c.check_at], c.check_value)
        << "the writer did not make the layout this case is for";
    ASSERT_EQ(std::system((in + c.oracle + " 2>/dev/null").c_str()), 0) << c.oracle;
    const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));

    const Read<Picture> read = c.decode(ByteString(std::span<const std::uint8_t>(written)));
    ASSERT_TRUE(read) << describe(read.refusal());
    // The GIF cases named for a variant have it.
    const std::string title = c.title;
    // A writer that found no pixel of the given colour would still make a valid GIF, and the
    // pixels would agree. Asking for the words in our description of the picture makes sure the
    // transparent path has really been taken.
    if (title.find("Transparent") != std::string::npos) {
        ASSERT_NE(describe_picture(read->facts).find("with a transparent colour"),
                  std::string::npos)
            << describe_picture(read->facts);
    }
    // PillowGifInterlaced passes no option for interlacing and relies on what Pillow does by
    // itself, so this check is what shows that the file is interlaced.
    if (title.find("Interlaced") != std::string::npos) {
        ASSERT_NE(describe_picture(read->facts).find("interlaced"), std::string::npos)
            << describe_picture(read->facts);
    }
    // The sizes come first, because the index into the oracle's pixels below is worked out from
    // the oracle's width while the loops run over ours.
    ASSERT_EQ(read->width(), oracle.width);
    ASSERT_EQ(read->height(), oracle.height);
    // read_ppm returns fewer pixels when the file is cut short, and the loop below indexes without
    // a bounds check. For the usual source this asks for 67 * 23 = 1541 pixels.
    ASSERT_EQ(oracle.pixels.size(), static_cast<std::size_t>(oracle.width * oracle.height));
    // One row's buffer, overwritten for each y. It needs a place for every column, as read_colours
    // is given just a pointer and no length.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
    for (std::int64_t y = 0; y < read->height(); ++y) {
        read->read_colours(y, row.data());
        for (std::int64_t x = 0; x < read->width(); ++x) {
            const std::uint32_t want =
                oracle.pixels[static_cast<std::size_t>(y * oracle.width + x)];
            // An ASSERT ends the test at the first wrong pixel. One decoding error tends to spoil
            // everything after it, so an EXPECT could report over a thousand lines for a single
            // cause.
            ASSERT_EQ(row[static_cast<std::size_t>(x)], want)
                << "first mismatch at (" << x << ", " << y << ") in "
                << describe_picture(read->facts);
        }
    }
}

// The last two values of each case are check_at and check_value. For ILBM the plane count can be
// worked out: direct colour 555 has 5 + 5 + 5 = 15 planes, and -hambits 3 gives 5, as HAM adds two
// control bits to the colour bits. The transparent cases use Pillow's oracle, which puts such
// pixels over black, and take the colour of pixel (0, 0), which is sure to be in the picture.
INSTANTIATE_TEST_SUITE_P(
    Writers, OwnDecodersInteroperability,
    ::testing::Values(
        // GIF: the interlace flag is byte 10 of the image descriptor after the global table.
        WriterCase{"ImageMagickGif",
                   gif,
                   Source::twelve_colours,
                   {Tool::imagemagick, Tool::netpbm},
                   "/usr/bin/convert source.ppm GIF:writer.out",
                   "giftopnm writer.out > oracle.ppm",
                   0,
                   'G'},
        WriterCase{"ImageMagickGifInterlaced",
                   gif,
                   Source::twelve_colours,
                   {Tool::imagemagick, Tool::netpbm},
                   "/usr/bin/convert source.ppm -interlace GIF GIF:writer.out",
                   "giftopnm writer.out > oracle.ppm",
                   0,
                   'G'},
        WriterCase{"ImageMagickGifManyColours",
                   gif,
                   Source::many_colours,
                   {Tool::imagemagick, Tool::netpbm},
                   "/usr/bin/convert source.ppm GIF:writer.out",
                   "giftopnm writer.out > oracle.ppm",
                   0,
                   'G'},
        WriterCase{"ImageMagickGifTransparent",
                   gif,
                   Source::twelve_colours,
                   {Tool::imagemagick, Tool::pillow},
                   "/usr/bin/convert source.ppm -transparent \"#$(/usr/bin/convert source.ppm "
                   "-format '%[hex:p{0,0}]' info:)\" GIF:writer.out",
                   pillow_oracle,
                   0,
                   'G'},
        WriterCase{"NetpbmGif",
                   gif,
                   Source::twelve_colours,
                   {Tool::netpbm, Tool::pillow},
                   "pamtogif source.ppm > writer.out",
                   pillow_oracle,
                   0,
                   'G'},
        WriterCase{"NetpbmGifInterlaced",
                   gif,
                   Source::sixteen_colours,
                   {Tool::netpbm, Tool::pillow},
                   "pamtogif -interlace source.ppm > writer.out",
                   pillow_oracle,
                   0,
                   'G'},
        WriterCase{"NetpbmGifTwoColours",
                   gif,
                   Source::two_colours,
                   {Tool::netpbm, Tool::pillow},
                   "pamtogif source.ppm > writer.out",
                   pillow_oracle,
                   0,
                   'G'},
        WriterCase{"NetpbmGifTransparent",
                   gif,
                   Source::twelve_colours,
                   {Tool::netpbm, Tool::pillow},
                   "pamtogif -transparent=\"$(/usr/bin/python3 -c \"from PIL import Image; "
                   "print('#%02x%02x%02x' % Image.open('source.ppm').getpixel((0, 0)))\")\" "
                   "source.ppm > writer.out",
                   pillow_oracle,
                   0,
                   'G'},
        WriterCase{"PillowGifInterlaced",
                   gif,
                   Source::many_colours,
                   {Tool::pillow, Tool::netpbm},
                   "/usr/bin/python3 -c \"from PIL import Image; Image.open('source.ppm')"
                   ".convert('P', palette=Image.ADAPTIVE).save('writer.out', 'GIF')\"",
                   "giftopnm writer.out > oracle.ppm",
                   0,
                   'G'},
        // PCX: byte 3 holds the bits a plane, byte 65 the planes. ImageMagick writes only 8 bits a
        // plane.
        WriterCase{"ImageMagickPcx24BitThreePlanes",
                   pcx,
                   Source::many_colours,
                   {Tool::imagemagick, Tool::netpbm},
                   "/usr/bin/convert source.ppm PCX:writer.out",
                   "pcxtoppm writer.out > oracle.ppm",
                   65,
                   3},
        WriterCase{"ImageMagickPcx8Bit",
                   pcx,
                   Source::twelve_colours,
                   {Tool::imagemagick, Tool::netpbm},
                   "/usr/bin/convert source.ppm -type Palette PCX:writer.out",
                   "pcxtoppm writer.out > oracle.ppm",
                   3,
                   8},
        WriterCase{"NetpbmPcxEgaFourPlanes",
                   pcx,
                   Source::sixteen_colours,
                   {Tool::netpbm, Tool::pillow},
                   "ppmtopcx source.ppm > writer.out",
                   pillow_oracle,
                   65,
                   4},
        WriterCase{"NetpbmPcxPacked4Bits",
                   pcx,
                   Source::sixteen_colours,
                   {Tool::netpbm, Tool::imagemagick},
                   "ppmtopcx -packed source.ppm > writer.out",
                   "/usr/bin/convert PCX:writer.out -depth 8 PPM:oracle.ppm",
                   3,
                   4},
        WriterCase{"NetpbmPcx8Bit",
                   pcx,
                   Source::twelve_colours,
                   {Tool::netpbm, Tool::pillow},
                   "ppmtopcx -8bit source.ppm > writer.out",
                   pillow_oracle,
                   3,
                   8},
        WriterCase{"NetpbmPcx24Bit",
                   pcx,
                   Source::many_colours,
                   {Tool::netpbm, Tool::pillow},
                   "ppmtopcx -24bit source.ppm > writer.out",
                   pillow_oracle,
                   65,
                   3},
        WriterCase{"NetpbmPcxTwoColours",
                   pcx,
                   Source::two_colours,
                   {Tool::netpbm, Tool::pillow},
                   "ppmtopcx source.ppm > writer.out",
                   pillow_oracle,
                   3,
                   1},
        WriterCase{"PillowPcx8Bit",
                   pcx,
                   Source::many_colours,
                   {Tool::pillow, Tool::netpbm},
                   "/usr/bin/python3 -c \"from PIL import Image; Image.open('source.ppm')"
                   ".convert('P', palette=Image.ADAPTIVE).save('writer.out', 'PCX')\"",
                   "pcxtoppm writer.out > oracle.ppm",
                   3,
                   8},
        WriterCase{"PillowPcx24Bit",
                   pcx,
                   Source::many_colours,
                   {Tool::pillow, Tool::netpbm},
                   "/usr/bin/python3 -c \"from PIL import Image; Image.open('source.ppm')"
                   ".save('writer.out', 'PCX')\"",
                   "pcxtoppm writer.out > oracle.ppm",
                   65,
                   3},
        WriterCase{"PillowPcx1Bit",
                   pcx,
                   Source::two_colours,
                   {Tool::pillow, Tool::netpbm},
                   "/usr/bin/python3 -c \"from PIL import Image; Image.open('source.ppm')"
                   ".convert('1').save('writer.out', 'PCX')\"",
                   "pcxtoppm writer.out > oracle.ppm",
                   3,
                   1},
        // ILBM: byte 28 holds the BMHD's plane count, 30 its compression. netpbm's reader is
        // the only other one here.
        WriterCase{"NetpbmIlbmFourPlanes",
                   lbm,
                   Source::twelve_colours,
                   {Tool::netpbm},
                   "ppmtoilbm source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   4},
        WriterCase{"NetpbmIlbmUncompressed",
                   lbm,
                   Source::sixteen_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -nocompress source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   30,
                   0},
        WriterCase{"NetpbmIlbmOnePlane",
                   lbm,
                   Source::two_colours,
                   {Tool::netpbm},
                   "ppmtoilbm source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   1},
        WriterCase{"NetpbmIlbmFivePlanes",
                   lbm,
                   Source::twelve_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -fixplanes 5 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   5},
        WriterCase{"NetpbmIlbmEightPlanes",
                   lbm,
                   Source::sixteen_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -fixplanes 8 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   8},
        // ppmtoilbm's other modes: a picture of more colours than -maxplanes holds is written
        // as 24 planes by default. (Its -hamif stops on netpbm 11.01 with "Unable to allocate
        // space for a 4294967295-column pixel row"; -hamforce writes the same HAM.)
        WriterCase{"NetpbmIlbmTwentyFourPlanesByDefault",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   24},
        WriterCase{"NetpbmIlbmTwentyFourPlanesForcedUncompressed",
                   lbm,
                   Source::twelve_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -24force -nocompress source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   24},
        WriterCase{"NetpbmIlbmHam6",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -ham6 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   6},
        WriterCase{"NetpbmIlbmHam8Uncompressed",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -ham8 -nocompress source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   8},
        WriterCase{"NetpbmIlbmHamOfFivePlanes",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -hamforce -hambits 3 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   5},
        WriterCase{"NetpbmIlbmAgaEightPlanes",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "pnmquant 200 source.ppm 2>/dev/null | ppmtoilbm -aga > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   8},
        WriterCase{"NetpbmIlbmMaxPlanesThree",
                   lbm,
                   Source::two_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -maxplanes 3 -fixplanes 3 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   3},
        // Direct colour: ilbmtoppm writes a maxval of 31 for 5 bits, pamdepth scales it once.
        WriterCase{"NetpbmIlbmDirectColour555",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -dcforce source.ppm > writer.out",
                   "ilbmtoppm writer.out | pamdepth 255 > oracle.ppm",
                   28,
                   15},
        WriterCase{"NetpbmIlbmDirectColour888",
                   lbm,
                   Source::many_colours,
                   {Tool::netpbm},
                   "ppmtoilbm -dcforce -dcplanes 8 8 8 source.ppm > writer.out",
                   "ilbmtoppm writer.out > oracle.ppm",
                   28,
                   24}),
    [](const auto& info) { return std::string(info.param.title); });

// ILBM kinds ppmtoilbm does not write, made by our writer, as ilbmtoppm reads them. (Its HAM
// starts each row from black, ours from colour 0 as the Amiga does: the two agree here, where
// colour 0 is black.)
TEST(NetpbmIlbm, OurWritersKindsReadAsIlbmtoppmReadsThem) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    // ilbmtoppm is the one outside program this test runs, so no other tool is asked for.
    if (!on_path("ilbmtoppm")) GTEST_SKIP() << "netpbm is not installed";
    // The header values and chunks that set one kind apart from the others. By the ILBM format
    // masking 1 means an extra mask plane and 2 a transparent colour number; compression 1 means
    // packed rows and 0 plain ones.
    struct Kind {
        const char* title;
        int planes;
        int masking;
        int compression;
        std::uint32_t camg;  // 0: none
        // The number of CMAP entries; 0 leaves the chunk out, as for 24 planes, where the pixels
        // carry their colour themselves.
        std::size_t colours;
    };
    // The plain kinds have a colour for each number the planes can hold, 16 for four planes and 32
    // for five. HAM spends two planes on control, which leaves 16 colours for six planes and 64
    // for eight. ExtraHalfBrite stores 32 of its 64, the upper half being the lower at half
    // brightness.
    const Kind kinds[] = {
        {"ExtraHalfBrite", 6, 0, 1, 0x80, 32}, {"Ham6", 6, 0, 0, 0x800, 16},
        {"Ham8", 8, 0, 1, 0x804, 64},          {"FourPlanesAndAMask", 4, 1, 1, 0, 16},
        {"TransparentColour", 5, 2, 0, 0, 32}, {"TwentyFourPlanesAndAMask", 24, 1, 1, 0, 0},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        // The seed depends on the kind alone, so adding or moving rows does not change the others'
        // pixels. ExtraHalfBrite and Ham6 both get 6 * 7 + 0 = 42 and therefore the same pixel
        // numbers, read in two different ways.
        std::mt19937 random(static_cast<std::uint32_t>(kind.planes * 7 + kind.masking));
        testing::IlbmPlan plan;
        // Not a multiple of 8 or 16: ILBM pads each plane row to whole 16-bit words, so 37 pixels
        // take 6 bytes where 5 would hold them. The mismatch messages below divide by a literal
        // 37, so change them along with this.
        plan.width = 37;
        plan.height = 9;
        plan.planes = kind.planes;
        plan.masking = kind.masking;
        // Set for every kind, though by the format the number has a meaning just where masking is
        // 2. It is below 32, so some of the random pixels of TransparentColour can hit it.
        plan.transparent_colour = 3;
        plan.compression = kind.compression;
        plan.even_rows = true;
        plan.game_form_length = false;
        for (int i = 0; i < plan.width * plan.height; ++i) {
            // Above eight planes a pixel is a whole 24-bit colour and goes into values; up to
            // eight it is a palette number or a HAM code and goes into numbers. A plan gets one of
            // the two, never both.
            if (kind.planes > 8) {
                plan.values.push_back(random() & 0xFFFFFF);
            } else {
                // The remainder keeps the number within the planes: six planes allow 0 to 63.
                // Eight give a limit of 256, the largest that still fits the byte it is cast to.
                plan.numbers.push_back(static_cast<std::uint8_t>(random() % (1u << kind.planes)));
            }
        }
        // The mode word is four bytes with the highest first, so 0x804 is stored as 00 00 08 04.
        // It goes in front of the body, since a reader must know the mode before it can turn the
        // pixels into colours.
        if (kind.camg != 0) {
            Bytes camg;
            testing::append_be(camg, kind.camg, 4);
            plan.before_body.emplace_back("CAMG", camg);
        }
        if (kind.colours != 0) {
            // Parentheses, not braces: this makes three zero bytes, while braces would make the
            // two bytes 3 and 0. The loop then starts at 3, so 32 colours come to 96 bytes, 93 of
            // them random.
            Bytes cmap(3, 0);  // colour 0 black
            for (std::size_t i = 3; i < 3 * kind.colours; ++i) {
                cmap.push_back(static_cast<std::uint8_t>(random()));
            }
            plan.before_body.emplace_back("CMAP", cmap);
        }
        ScratchFolder folder;
        // The oracle gets these bytes through a file and our decoder gets them from memory, so
        // both read exactly the same picture.
        const Bytes file = testing::make_ilbm(plan);
        testing::write_file(folder / "writer.out", file);
        ASSERT_EQ(std::system(("cd '" + folder.path() +
                               "' && ilbmtoppm writer.out > oracle.ppm 2>/dev/null")
                                  .c_str()),
                  0);
        const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));
        const Read<Picture> read = decode_lbm(ByteString(std::span<const std::uint8_t>(file)));
        ASSERT_TRUE(read) << describe(read.refusal());
        ASSERT_EQ(read->width(), oracle.width);
        ASSERT_EQ(read->height(), oracle.height);
        const std::vector<std::uint32_t> ours = testing::colours_of(*read);
        // The loop is bounded by our own pixels. If the oracle's file was cut short, at() throws
        // and the test fails, where plain indexing would read past the end.
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i], oracle.pixels.at(i))
                << "first mismatch at (" << i % 37 << ", " << i / 37 << ") in "
                << describe_picture(read->facts);
        }
    }
}

// PCX kinds the writers above do not make, made by our writer, as each oracle that reads them
// reads them: version 3 files, whose header palette Pillow and pcxtoppm read alike in the cases
// here, and stored (encoding 0) files, which only Pillow reads (it takes their bytes as runs, so
// they hold no byte of 0xC0 or more here).
TEST(PcxOracles, OurWritersKindsReadAsTheOraclesReadThem) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (!on_path("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
    if (!have_pillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
    // The header fields that make up a layout. A pixel has bits * planes bits, so 1 by 4 and 4 by
    // 1 both hold sixteen colours but lay them out differently.
    struct Kind {
        const char* title;
        std::uint8_t version, encoding, bits, planes;
        // Leaves all sixteen header colours at zero, so a reader has no usable palette in the file
        // to go by.
        bool blank_palette;
        bool pillow, netpbm;  // which read it
    };
    // Each row names at least one oracle, so no kind passes unread. The first three go to both and
    // the other five to one each, which makes eleven comparisons. A new row has to be set true
    // just for the programs that really read it.
    const Kind kinds[] = {
        {"VersionThreeFourPlanes", 3, 1, 1, 4, false, true, true},
        {"VersionThreeTwoPlanes", 3, 1, 1, 2, false, true, true},
        {"VersionThreeOneBitBlank", 3, 1, 1, 1, true, true, true},
        {"VersionThreeFourBitsPacked", 3, 1, 4, 1, false, false, true},
        {"VersionThreeTwoBitsPacked", 3, 1, 2, 1, false, false, true},
        {"VersionThreeThreePlanes", 3, 1, 1, 3, false, false, true},
        {"StoredEightBits", 5, 0, 8, 1, false, true, false},
        {"StoredTwentyFourBits", 5, 0, 8, 3, false, true, false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.title);
        // bits * 31 + planes differs for every row here, from 32 for one bit in one plane to 251
        // for the 24-bit kind, so each has its own pixels.
        std::mt19937 random(kind.bits * 31u + kind.planes);
        testing::PcxPlan plan;
        plan.version = kind.version;
        plan.encoding = kind.encoding;
        plan.bits = kind.bits;
        plan.planes = kind.planes;
        // Again a width that leaves part of the last byte unused at one, two and four bits a
        // pixel. The mismatch messages below count on 37 too.
        plan.width = 37;
        plan.height = 9;
        plan.padding = 0;
        plan.runs_across_rows = false;  // Pillow ends each run with its plane row
        // For encoded kinds this is the number of values a pixel can take: four planes of one bit
        // give 16, two bits in one plane give 4. Stored kinds stop at 192, which is 0xC0, so that
        // their largest byte is 0xBF.
        const unsigned range = kind.encoding == 0 ? 192 : 1u << (kind.bits * kind.planes);
        const std::size_t pixels = std::size_t{plan.width} * plan.height;
        // The 24-bit kind needs a separate sample for red, green and blue, so its 37 * 9 = 333
        // pixels take 999 values; any other kind takes one palette number a pixel. The same
        // condition picks the list they go into.
        for (std::size_t i = 0; i < pixels * (kind.planes == 3 && kind.bits == 8 ? 3 : 1); ++i) {
            (kind.bits == 8 && kind.planes == 3 ? plan.samples : plan.numbers)
                .push_back(static_cast<std::uint8_t>(random() % range));
        }
        // The initialisers in braces are evaluated from left to right, so the random bytes fall to
        // the same fields with every compiler. As arguments of a function call their order would
        // be open.
        for (int i = 0; i < 16; ++i) {
            plan.header_palette.push_back(kind.blank_palette
                                              ? Rgb{}
                                              : Rgb{static_cast<std::uint8_t>(random()),
                                                    static_cast<std::uint8_t>(random()),
                                                    static_cast<std::uint8_t>(random())});
        }
        // Eight bits in a single plane can name 256 colours, more than the sixteen of the header
        // hold, so this kind has a second palette of its own.
        if (kind.bits == 8 && kind.planes == 1) {
            plan.extended_palette.emplace();
            for (int i = 0; i < 256; ++i) {
                // With the entry's own number as its second value no two entries are equal. A
                // wrong palette number therefore always gives a wrong colour and cannot slip by on
                // a chance match.
                plan.extended_palette->push_back({static_cast<std::uint8_t>(random()),
                                                  static_cast<std::uint8_t>(i),
                                                  static_cast<std::uint8_t>(random())});
            }
        }
        const Bytes file = testing::make_pcx(plan);
        // Decoded once, ahead of the oracles: the result does not depend on them, and a refusal
        // ends the test before any program is run.
        const Read<Picture> read = decode_pcx(ByteString(std::span<const std::uint8_t>(file)));
        ASSERT_TRUE(read) << describe(read.refusal());
        const std::vector<std::uint32_t> ours = testing::colours_of(*read);
        std::vector<std::string> oracles;
        if (kind.pillow) oracles.push_back(pillow_oracle);
        if (kind.netpbm) oracles.push_back("pcxtoppm writer.out > oracle.ppm");
        for (const std::string& oracle_command : oracles) {
            SCOPED_TRACE(oracle_command);
            // A new folder for each oracle, so an oracle.ppm left by the one before can never be
            // taken for this one's answer.
            ScratchFolder folder;
            testing::write_file(folder / "writer.out", file);
            ASSERT_EQ(
                std::system(
                    ("cd '" + folder.path() + "' && " + oracle_command + " 2>/dev/null").c_str()),
                0);
            const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));
            ASSERT_EQ(read->width(), oracle.width);
            ASSERT_EQ(read->height(), oracle.height);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                ASSERT_EQ(ours[i], oracle.pixels.at(i))
                    << "first mismatch at (" << i % 37 << ", " << i / 37 << ") in "
                    << describe_picture(read->facts);
            }
        }
    }
}

// Animated GIFs: every frame as the oracle composes it, never the writer itself. The frames are
// the source's colours with a rectangle moving over them; Pillow writes its later frames as the
// part that changed (disposals 0, 1 and 3) or whole (2), ImageMagick optimises them with
// transparency and disposals of its own choosing.
struct AnimationCase {
    const char* title;
    const char* writer;  // makes writer.out from frame0.ppm ... frame3.ppm
    const char* oracle;  // makes oracle-0.ppm ... oracle-3.ppm (P6) from writer.out
    friend void PrintTo(const AnimationCase& c, std::ostream* out) { *out << c.title; }
};

// The rectangle includes both corners, so it is 16 by 10 pixels. It moves 9 right and 2 down a
// frame, from columns 5 to 20 up to columns 32 to 47, still inside the picture. Frames 0 and 1
// share columns 14 to 20, so each step both covers new pixels and uncovers old ones. At most 24
// colours and the rectangle's own fit a GIF palette without loss.
const char* const animation_frames =
    "/usr/bin/python3 -c \"from PIL import Image, ImageDraw\n"
    "source = Image.open('source.ppm').convert('P', palette=Image.ADAPTIVE, colors=24)"
    ".convert('RGB')\n"
    "for k in range(4):\n"
    "    frame = source.copy()\n"
    "    ImageDraw.Draw(frame).rectangle([5 + 9 * k, 3 + 2 * k, 20 + 9 * k, 12 + 2 * k], "
    "fill=(255, 40 * k, 0))\n"
    "    frame.save('frame%d.ppm' % k)\"";

// A template and not yet a command: DISPOSAL stands where the number goes, and pillow_writer puts
// it in. Run as it is, Python would stop at the unknown name.
const char* const pillow_animation_writer =
    "/usr/bin/python3 -c \"from PIL import Image\n"
    "frames = [Image.open('frame%d.ppm' % k) for k in range(4)]\n"
    "frames[0].save('writer.out', 'GIF', save_all=True, append_images=frames[1:], "
    "disposal=DISPOSAL, loop=0)\"";

// A GIF frame may hold just the part that changed, so -coalesce first builds each one up to the
// full picture. Transparent pixels then go over black, as in Pillow's oracles. -depth 8 gives the
// maxval of 255 that read_ppm expects, and +adjoin with %d writes a file for each frame, counted
// from 0.
const char* const imagemagick_frames_oracle =
    "/usr/bin/convert writer.out -coalesce -background black -alpha remove -depth 8 +adjoin "
    "PPM:oracle-%d.ppm";

// Seeking goes through the frames in order, since a frame is drawn on what the ones before it left
// behind. The files get the same names as ImageMagick's, so the test need not know which oracle
// ran.
const char* const pillow_frames_oracle =
    "/usr/bin/python3 -c \"from PIL import Image\n"
    "im = Image.open('writer.out')\n"
    "for k in range(im.n_frames):\n"
    "    im.seek(k)\n"
    "    rgba = im.convert('RGBA')\n"
    "    black = Image.new('RGBA', rgba.size, (0, 0, 0, 255))\n"
    "    Image.alpha_composite(black, rgba).convert('RGB').save('oracle-%d.ppm' % k)\"";

class AnimatedGifs : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AnimatedGifs, EveryFrameIsComposedAsTheOracleComposesIt) {
    const AnimationCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    // Both tools are needed whatever the case: Pillow draws the frames for all of them, and each
    // case has one of the two as its writer and the other as its oracle.
    if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    if (!have_pillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
    ScratchFolder folder;
    const std::string in = "cd '" + folder.path() + "' && ";
    // Starts from the random picture, which the frame script then brings down to 24 colours, so
    // the background has few even areas that could hide a wrongly restored pixel.
    write_source(folder / "source.ppm", Source::many_colours);
    ASSERT_EQ(std::system((in + animation_frames + " 2>/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((in + c.writer + " 2>/dev/null").c_str()), 0) << c.writer;
    ASSERT_EQ(std::system((in + c.oracle + " 2>/dev/null").c_str()), 0) << c.oracle;
    const Bytes file = testing::read_file(folder / "writer.out");
    const ByteString bytes{std::span<const std::uint8_t>(file)};
    const Read<PictureFacts> facts = describe_gif(bytes);
    ASSERT_TRUE(facts) << describe(facts.refusal());
    // The rectangle moves and changes its colour, so no two frames are equal and a writer has no
    // reason to merge any. The number also has to be right for the loop below, which asks for
    // exactly four.
    ASSERT_EQ(facts->frames, 4);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        DecodeOptions options;
        // Frames are counted from 0 in the options and in the oracle's file names, while the trace
        // counts from 1. Each is asked for by a call of its own, so the decoder must compose a
        // later frame without the caller having decoded the earlier ones.
        options.frame = frame;
        const Read<Picture> read = decode_gif(bytes, options);
        ASSERT_TRUE(read) << describe(read.refusal());
        const Ppm oracle =
            read_ppm(testing::read_file(folder / ("oracle-" + std::to_string(frame) + ".ppm")));
        ASSERT_EQ(read->width(), oracle.width);
        ASSERT_EQ(read->height(), oracle.height);
        const std::vector<std::uint32_t> ours = testing::colours_of(*read);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i], oracle.pixels.at(i))
                << "first mismatch at (" << i % static_cast<std::size_t>(oracle.width) << ", "
                << i / static_cast<std::size_t>(oracle.width) << ") in "
                << describe_picture(read->facts);
        }
    }
}

// Puts the number in the template's place: for 2 the script says disposal=2. The search tells
// capitals from small letters, so it passes over the argument's name just in front, and 8 is the
// length of the word replaced.
std::string pillow_writer(int disposal) {
    std::string writer = pillow_animation_writer;
    writer.replace(writer.find("DISPOSAL"), 8, std::to_string(disposal));
    return writer;
}

// The cases below keep only the c_str() pointers, so the strings need an owner that lasts through
// the whole run. Temporaries made inside the list would be gone before the first test used them.
// The index is the disposal number.
const std::string pillow_writers[] = {pillow_writer(0), pillow_writer(1), pillow_writer(2),
                                      pillow_writer(3)};

// With Pillow the disposal is set by number, one case for each of 0 to 3. ImageMagick's cases go
// the other way, with Pillow as the oracle, and cover frames cut down by its own optimiser. Titles
// become test names and follow the same rules as in the table above.
INSTANTIATE_TEST_SUITE_P(
    Writers, AnimatedGifs,
    ::testing::Values(
        AnimationCase{"PillowDisposalNone", pillow_writers[0].c_str(), imagemagick_frames_oracle},
        AnimationCase{"PillowDisposalKeep", pillow_writers[1].c_str(), imagemagick_frames_oracle},
        AnimationCase{"PillowDisposalBackground", pillow_writers[2].c_str(),
                      imagemagick_frames_oracle},
        AnimationCase{"PillowDisposalPrevious", pillow_writers[3].c_str(),
                      imagemagick_frames_oracle},
        AnimationCase{"ImageMagickOptimized",
                      "/usr/bin/convert -delay 10 frame0.ppm frame1.ppm frame2.ppm frame3.ppm "
                      "-layers Optimize GIF:writer.out",
                      pillow_frames_oracle},
        AnimationCase{"ImageMagickDisposePrevious",
                      "/usr/bin/convert -delay 10 -dispose Previous frame0.ppm frame1.ppm "
                      "frame2.ppm frame3.ppm -layers OptimizeFrame GIF:writer.out",
                      pillow_frames_oracle}),
    [](const auto& info) { return std::string(info.param.title); });

// giflib's own test pictures (the pic/ folder of Debian's giflib source package), each decoded
// as Pillow decodes its first frame, and every frame of the animated ones as ImageMagick
// composes it. The package's folder is the CMake cache variable TITLEKIT_GIFLIB_SOURCE.
TEST(GiflibPictures, DecodeAsPillowAndImageMagickDo) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    const std::string folder = TITLEIMPORT_GIFLIB_PICTURES;
    if (!testing::is_folder(folder)) {
        GTEST_SKIP() << "giflib's sources are not unpacked: set TITLEKIT_GIFLIB_SOURCE to the "
                        "folder `cmake/debian_sources.sh giflib DIR` prints";
    }
    if (!have_pillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
    if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    // Counted so that the end of the test can tell a real run from one that found nothing to do.
    int pictures = 0, frames = 0;
    for (const std::string& name : testing::folder_entries(folder)) {
        // The length is tested first, because for a name shorter than four letters size() - 4
        // would wrap around and substr would throw. Other files in the folder are passed over, as
        // are names ending in .GIF.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".gif") continue;
        SCOPED_TRACE(name);
        ++pictures;
        // Made anew for each picture: left-over oracle files of a longer animation could otherwise
        // stand in for frames the next picture's oracle did not write.
        ScratchFolder scratch;
        const Bytes file = testing::read_file(folder + "/" + name);
        // Copied under the name writer.out, since both oracle commands open that name.
        testing::write_file(scratch / "writer.out", file);
        const std::string in = "cd '" + scratch.path() + "' && ";
        // Unlike in the tests above the tools' error output is not thrown away, so what they say
        // about a picture appears in the log.
        ASSERT_EQ(std::system((in + pillow_oracle).c_str()), 0);
        ASSERT_EQ(std::system((in + imagemagick_frames_oracle).c_str()), 0);
        const ByteString bytes{std::span<const std::uint8_t>(file)};
        const Read<PictureFacts> facts = describe_gif(bytes);
        ASSERT_TRUE(facts) << describe(facts.refusal());
        for (int frame = 0; frame < facts->frames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 1));
            DecodeOptions options;
            options.frame = frame;
            const Read<Picture> read = decode_gif(bytes, options);
            ASSERT_TRUE(read) << describe(read.refusal());
            // The first frame is held against Pillow's oracle.ppm and the later ones against
            // ImageMagick's files. For an animation of three frames that means oracle.ppm,
            // oracle-1.ppm and oracle-2.ppm; oracle-0.ppm is written but not compared.
            const Ppm oracle = read_ppm(testing::read_file(
                frame == 0 ? scratch / "oracle.ppm"
                           : scratch / ("oracle-" + std::to_string(frame) + ".ppm")));
            ASSERT_EQ(read->width(), oracle.width);
            ASSERT_EQ(read->height(), oracle.height);
            const std::vector<std::uint32_t> ours = testing::colours_of(*read);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                ASSERT_EQ(ours[i], oracle.pixels.at(i))
                    << "first mismatch at (" << i % static_cast<std::size_t>(oracle.width) << ", "
                    << i / static_cast<std::size_t>(oracle.width) << ") in "
                    << describe_picture(read->facts);
            }
            // Reached only after all of the frame's pixels agreed, since a failed ASSERT leaves
            // the whole test, not just this picture.
            ++frames;
        }
    }
    // A folder without a GIF would skip the loop and pass without having tested anything.
    EXPECT_GT(pictures, 0) << "no GIF in " << folder;
    // Five pictures of one frame each give 5 frames and fail here; a single second frame among
    // them makes it 6. Without this the comparison with ImageMagick's later frames could go unused
    // unnoticed.
    EXPECT_GT(frames, pictures) << "no animation in " << folder;
}

}  // namespace
}  // namespace titleimport
