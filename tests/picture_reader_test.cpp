// The format sniffer and the dispatcher: a file is known by its content, and reaches the decoder
// of its format.
#include "picture/picture_reader.h"

#include <gtest/gtest.h>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/png_writer.h"
#include "support/bitmap_fixture.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/pcx_writer.h"
#include "support/picture_rows.h"

namespace titleimport {
namespace {

using testing::Bytes;

ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

Bytes pcx_header(std::uint8_t version, std::uint8_t encoding, std::uint8_t bits) {
    Bytes header(128, 0);
    header[0] = 0x0a, header[1] = version, header[2] = encoding, header[3] = bits;
    return header;
}

TEST(PictureReader, KnowsEachFormatByItsFirstBytes) {
    const struct {
        const char* name;
        Bytes start;
        PictureFormat format;
    } cases[] = {
        {"PNG", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0}, PictureFormat::png},
        {"PNG with its line ends turned",
         {0x89, 'P', 'N', 'G', 0x0a, 0x1a, 0x0a},
         PictureFormat::other},
        {"JPEG", {0xff, 0xd8, 0xff, 0xe0}, PictureFormat::jpeg},
        {"GIF87a", {'G', 'I', 'F', '8', '7', 'a'}, PictureFormat::gif},
        {"GIF89a", {'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::gif},
        {"GIF of no version", {'G', 'I', 'F', '9', '0', 'a'}, PictureFormat::other},
        {"BMP", {'B', 'M', 0, 0}, PictureFormat::bmp},
        {"ILBM", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, PictureFormat::ilbm},
        {"PBM", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '}, PictureFormat::pbm},
        {"another IFF", {'F', 'O', 'R', 'M', 0, 0, 0, 4, '8', 'S', 'V', 'X'}, PictureFormat::other},
        {"the game's archive", {'S', 'L', 'I', 'B', 0}, PictureFormat::archive},
        {"PCX 3.0, 8 bits", pcx_header(5, 1, 8), PictureFormat::pcx},
        {"PCX 2.5, 1 bit", pcx_header(0, 1, 1), PictureFormat::pcx},
        {"PCX's byte of no known version", pcx_header(1, 1, 8), PictureFormat::other},
        {"PCX stored, not run-length encoded", pcx_header(5, 0, 8), PictureFormat::pcx},
        {"PCX of encoding 2", pcx_header(5, 2, 8), PictureFormat::other},
        {"PCX header cut short", Bytes{0x0a, 5, 1, 8}, PictureFormat::other},
        {"empty", {}, PictureFormat::other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sniff_picture_format(as_bytes(c.start)), c.format) << c.name;
    }
}

TEST(PictureReader, DispatchesToTheDecoderOfTheFormat) {
    // A BMP through the BMP decoder, a PNG through libpng: the same picture either way.
    testing::BitmapFixture bitmap = testing::random_bitmap(16, 4, 7);
    const Read<Picture> from_bmp = read_picture(as_bytes(testing::make_bitmap(bitmap)));
    ASSERT_TRUE(from_bmp) << describe(from_bmp.refusal());
    EXPECT_TRUE(from_bmp->indexed());
    EXPECT_EQ(describe_picture(from_bmp->facts),
              "a BMP of 16 x 4, 4 bits per pixel (16 palette entries), uncompressed, 40-byte "
              "header, bottom "
              "row first");
    const Read<ByteString> png = write_png(*from_bmp);
    ASSERT_TRUE(png);
    const Read<Picture> from_png = read_picture(*png);
    ASSERT_TRUE(from_png) << describe(from_png.refusal());
    EXPECT_EQ(describe_picture(from_png->facts), "a PNG of 16 x 4, 4-bit palette of 16 colours");
    EXPECT_EQ(testing::numbers_of(*from_png), testing::numbers_of(*from_bmp));
    EXPECT_EQ(from_png->palette(), from_bmp->palette());
}

TEST(PictureReader, EveryOwnDecodersFormatReachesItsDecoder) {
    testing::GifPlan gif;
    gif.global_table = {{0, 0, 0}, {255, 255, 255}};
    gif.numbers.assign(32, 1);
    gif.lzw.min_code_size = 2;
    testing::PcxPlan pcx;
    pcx.numbers.assign(32, 7);
    pcx.extended_palette = std::vector<Rgb>(256, Rgb{1, 2, 3});
    testing::IlbmPlan ilbm;
    ilbm.game_form_length = false;
    ilbm.numbers.assign(32, 5);
    const struct {
        const char* name;
        Bytes file;
        const char* description_start;
    } cases[] = {
        {"GIF", testing::make_gif(gif), "a GIF"},
        {"PCX", testing::make_pcx(pcx), "a PCX"},
        {"ILBM", testing::make_ilbm(ilbm), "an ILBM"},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = read_picture(as_bytes(c.file));
        ASSERT_TRUE(read) << c.name << ": " << describe(read.refusal());
        EXPECT_EQ(describe_picture(read->facts).rfind(c.description_start, 0), 0u)
            << describe_picture(read->facts);
    }
}

TEST(PictureReader, RefusalsNameWhatTheFileIs) {
    const struct {
        const char* name;
        Bytes file;
        const char* words;
    } cases[] = {
        {"archive",
         {'S', 'L', 'I', 'B', 0, 0},
         "the game's title archive, not a picture (titlekit export takes its picture out)"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         "not a picture titlekit reads: it starts with \"hello wo\""},
        {"binary", {0, 1, 0xfe}, "not a picture titlekit reads: it starts with 00 01 FE"},
        {"empty", {}, "not a picture titlekit reads: it starts with nothing (the file is empty)"},
        {"PNG cut short",
         {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0},
         "a PNG cut short inside its header chunks"},
        {"BMP", {'B', 'M', 0, 0}, "cut short: 4 bytes, too few to hold a bitmap's headers"},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = read_picture(as_bytes(c.file));
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(describe(read.refusal()), c.words) << c.name;
    }
}

}  // namespace
}  // namespace titleimport
