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
#include "picture/gif_decoder.h"
#include "picture/lbm_decoder.h"
#include "picture/pcx_decoder.h"
#include "support/picture_rows.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::ScratchFolder;

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
// The real ImageMagick: a stand-in of that name elsewhere on the path is not enough.
bool have_imagemagick() {
    return ::access("/usr/bin/convert", X_OK) == 0;
}
bool have_pillow() {
    return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
}

struct Ppm {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// A binary PPM (P6) of maxval 255, as the oracles are made to write it.
Ppm read_ppm(const Bytes& file) {
    Ppm ppm;
    const std::string header(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxval = 0;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    std::size_t at = static_cast<std::size_t>(in.tellg()) + 1;
    for (int i = 0; i < ppm.width * ppm.height && at + 2 < file.size(); ++i, at += 3) {
        ppm.pixels.push_back(std::uint32_t{file[at]} << 16 | std::uint32_t{file[at + 1]} << 8 |
                             file[at + 2]);
    }
    return ppm;
}

enum class Source { twelve_colours, sixteen_colours, two_colours, many_colours };

constexpr int source_width = 67;  // odd: odd bytes a row in several layouts
constexpr int source_height = 23;

void write_source(const std::string& path, Source source) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 16; ++i) palette.push_back(random() & 0xFFFFFF);
    std::string file =
        "P6\n" + std::to_string(source_width) + " " + std::to_string(source_height) + "\n255\n";
    for (int y = 0; y < source_height; ++y) {
        for (int x = 0; x < source_width; ++x) {
            std::uint32_t colour = 0;
            switch (source) {
                case Source::twelve_colours:
                    colour = palette[static_cast<std::size_t>((x / 3 + 7 * y) % 12)];
                    break;
                case Source::sixteen_colours:
                    colour = palette[static_cast<std::size_t>((x / 2 + 5 * y) % 16)];
                    break;
                case Source::two_colours:
                    colour = (x * y + x) % 3 == 0 ? 0 : 0xFFFFFF;
                    break;
                case Source::many_colours:
                    colour = random() & 0xFFFFFF;
                    break;
            }
            file += static_cast<char>(colour >> 16);
            file += static_cast<char>(colour >> 8);
            file += static_cast<char>(colour);
        }
    }
    testing::write_file(path, Bytes(file.begin(), file.end()));
}

// Pillow's reading, transparent pixels over black.
const char* const pillow_oracle =
    "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('writer.out').convert('RGBA'); "
    "black = Image.new('RGBA', im.size, (0, 0, 0, 255)); "
    "Image.alpha_composite(black, im).convert('RGB').save('oracle.ppm')\"";

enum class Tool { imagemagick, netpbm, pillow };

struct WriterCase {
    const char* title;
    std::function<Read<Picture>(const ByteString&)> decode;
    Source source;
    std::vector<Tool> tools;  // the writer's and the oracle's
    const char* writer;       // makes writer.out from source.ppm, in the scratch folder
    const char* oracle;       // makes oracle.ppm (P6) from writer.out
    std::size_t check_at;     // a byte of writer.out that shows the case is what it says
    std::uint8_t check_value;
    friend void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.title; }
};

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

TEST_P(OwnDecodersInteroperability, DecodeEveryPixelAsTheOracleDoes) {
    const WriterCase& c = GetParam();
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    for (Tool tool : c.tools) {
        if (tool == Tool::imagemagick && !have_imagemagick()) {
            GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
        }
        if (tool == Tool::netpbm && !on_path("pamtogif")) GTEST_SKIP() << "netpbm is not installed";
        if (tool == Tool::pillow && !have_pillow()) {
            GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
        }
    }
    ScratchFolder folder;
    const std::string in = "cd '" + folder.path() + "' && ";
    write_source(folder / "source.ppm", c.source);
    ASSERT_EQ(std::system((in + c.writer + " 2>/dev/null").c_str()), 0) << c.writer;
    const Bytes written = testing::read_file(folder / "writer.out");
    ASSERT_GT(written.size(), c.check_at);
    ASSERT_EQ(written[c.check_at], c.check_value)
        << "the writer did not make the layout this case is for";
    ASSERT_EQ(std::system((in + c.oracle + " 2>/dev/null").c_str()), 0) << c.oracle;
    const Ppm oracle = read_ppm(testing::read_file(folder / "oracle.ppm"));

    const Read<Picture> read = c.decode(ByteString(std::span<const std::uint8_t>(written)));
    ASSERT_TRUE(read) << describe(read.refusal());
    // The GIF cases named for a variant have it.
    const std::string title = c.title;
    if (title.find("Transparent") != std::string::npos) {
        ASSERT_NE(describe_picture(read->facts).find("with a transparent colour"),
                  std::string::npos)
            << describe_picture(read->facts);
    }
    if (title.find("Interlaced") != std::string::npos) {
        ASSERT_NE(describe_picture(read->facts).find("interlaced"), std::string::npos)
            << describe_picture(read->facts);
    }
    ASSERT_EQ(read->width(), oracle.width);
    ASSERT_EQ(read->height(), oracle.height);
    ASSERT_EQ(oracle.pixels.size(), static_cast<std::size_t>(oracle.width * oracle.height));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
    for (std::int64_t y = 0; y < read->height(); ++y) {
        read->read_colours(y, row.data());
        for (std::int64_t x = 0; x < read->width(); ++x) {
            const std::uint32_t want =
                oracle.pixels[static_cast<std::size_t>(y * oracle.width + x)];
            ASSERT_EQ(row[static_cast<std::size_t>(x)], want)
                << "first mismatch at (" << x << ", " << y << ") in "
                << describe_picture(read->facts);
        }
    }
}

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
                   8}),
    [](const auto& info) { return std::string(info.param.title); });

// A HAM picture netpbm writes is refused by name.
TEST(NetpbmIlbm, HoldAndModifyIsRefusedByName) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (!on_path("ppmtoilbm")) GTEST_SKIP() << "netpbm is not installed";
    ScratchFolder folder;
    write_source(folder / "source.ppm", Source::many_colours);
    ASSERT_EQ(std::system(("cd '" + folder.path() +
                           "' && ppmtoilbm -ham6 source.ppm > writer.out 2>/dev/null")
                              .c_str()),
              0);
    const Bytes file = testing::read_file(folder / "writer.out");
    const Read<Picture> read = decode_lbm(ByteString(std::span<const std::uint8_t>(file)));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, RefusalCode::lbm_ham) << describe(read.refusal());
}

// giflib's own test pictures (the pic/ folder of Debian's giflib source package), each decoded
// as Pillow decodes its first frame. The package's folder is the CMake cache variable
// TITLEKIT_GIFLIB_SOURCE.
TEST(GiflibPictures, DecodeAsPillowDoes) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    const std::string folder = TITLEIMPORT_GIFLIB_PICTURES;
    if (!testing::is_folder(folder)) {
        GTEST_SKIP() << "giflib's sources are not unpacked: set TITLEKIT_GIFLIB_SOURCE to the "
                        "folder `cmake/debian_sources.sh giflib DIR` prints";
    }
    if (!have_pillow())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
    int pictures = 0;
    for (const std::string& name : testing::folder_entries(folder)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".gif") continue;
        SCOPED_TRACE(name);
        ++pictures;
        ScratchFolder scratch;
        const Bytes file = testing::read_file(folder + "/" + name);
        testing::write_file(scratch / "writer.out", file);
        ASSERT_EQ(std::system(("cd '" + scratch.path() + "' && " + pillow_oracle).c_str()), 0);
        const Ppm oracle = read_ppm(testing::read_file(scratch / "oracle.ppm"));
        const Read<Picture> read = decode_gif(ByteString(std::span<const std::uint8_t>(file)));
        ASSERT_TRUE(read) << describe(read.refusal());
        ASSERT_EQ(read->width(), oracle.width);
        ASSERT_EQ(read->height(), oracle.height);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
        for (std::int64_t y = 0; y < read->height(); ++y) {
            read->read_colours(y, row.data());
            for (std::int64_t x = 0; x < read->width(); ++x) {
                ASSERT_EQ(row[static_cast<std::size_t>(x)],
                          oracle.pixels[static_cast<std::size_t>(y * oracle.width + x)])
                    << "first mismatch at (" << x << ", " << y << ") in "
                    << describe_picture(read->facts);
            }
        }
    }
    EXPECT_GT(pictures, 0) << "no GIF in " << folder;
}

}  // namespace
}  // namespace titleimport
