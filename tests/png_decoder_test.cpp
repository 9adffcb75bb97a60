// The PNG decoder against netpbm's pngtopam, over pictures the test writes in every colour type,
// depth and interlacing, over PngSuite and libpng's test pictures, and over hostile files.
#include "picture/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <filesystem>
#include <vector>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/picture_reader.h"
#include "support/picture_oracle.h"
#include "support/picture_rows.h"
#include "support/png_fixture.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::PngCase;
using testing::write_fixture;

// The tests share one path: a file held as Bytes, whether made by write_fixture, damaged by one of
// the with_ helpers or loaded from libpng's sources, goes through as_bytes into decode_png. What
// comes back is either a Picture, compared with pngtopam's reading or with values worked out by
// hand, or a refusal, judged by its code or its words. The tests that need pngtopam or libpng's
// sources skip themselves when these are absent, while the hand-made damage and truncation tests
// need neither.
ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

// Decoded by us and by pngtopam: the same colour at every pixel.
void expect_as_oracle_reads(const std::string& path, const Picture& picture) {
    // The oracle reads from a path, so the caller must have the same bytes on disk that it
    // decoded. A failed ASSERT here leaves only this helper, and the calling loop goes on to its
    // next picture.
    const auto theirs = testing::oracle_decode("png", path);
    ASSERT_TRUE(theirs) << path << ": pngtopam does not read it";
    EXPECT_EQ(testing::first_mismatch(picture, *theirs), "") << path;
}

// After the name come colour type, bit depth, interlaced and tRNS. All 15 pairs of colour type and
// depth that PNG allows are here at least once. The rows with an alpha channel leave tRNS false
// because PNG forbids that chunk beside one.
constexpr PngCase png_cases[] = {
    {"grey-1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey-2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey-4", PNG_COLOR_TYPE_GRAY, 4, false, false},
    {"grey-8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey-16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey-1-trns", PNG_COLOR_TYPE_GRAY, 1, false, true},
    {"grey-4-trns-interlaced", PNG_COLOR_TYPE_GRAY, 4, true, true},
    {"grey-8-trns", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"grey-16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true},
    {"grey-2-interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"grey-16-interlaced", PNG_COLOR_TYPE_GRAY, 16, true, false},
    {"rgb-8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb-16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"rgb-8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgb-16-trns-interlaced", PNG_COLOR_TYPE_RGB, 16, true, true},
    {"rgb-8-interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
    {"palette-1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette-2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
    {"palette-4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette-8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
    {"palette-2-trns", PNG_COLOR_TYPE_PALETTE, 2, false, true},
    {"palette-8-trns-interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    {"grey-alpha-8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey-alpha-16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"grey-alpha-8-interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false},
    {"rgb-alpha-8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgb-alpha-16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"rgb-alpha-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
};

TEST(PngDecoder, EveryColourTypeAndDepthReadsAsPngtopamReadsIt) {
    if (!testing::picture_oracle_available()) GTEST_SKIP() << "pngtopam or Pillow is missing";
    testing::ScratchFolder folder;
    for (const PngCase& c : png_cases) {
        // Puts the case's name on each failure inside the loop, including those raised in
        // expect_as_oracle_reads, which knows only the path.
        SCOPED_TRACE(c.name);
        const Bytes file = write_fixture({c});
        folder.put(std::string(c.name) + ".png", file);
        const Read<Picture> read = decode_png(as_bytes(file));
        ASSERT_TRUE(read) << describe(read.refusal());
        // Grey counts as indexed at every depth, 16 bits and tRNS included. RGB and both alpha
        // types must come back as colours instead.
        const bool indexed =
            c.colour_type == PNG_COLOR_TYPE_GRAY || c.colour_type == PNG_COLOR_TYPE_PALETTE;
        EXPECT_EQ(read->indexed(), indexed);
        EXPECT_EQ(testing::warnings_of(*read), std::vector<std::string>{});
        expect_as_oracle_reads(folder.file(std::string(c.name) + ".png"), *read);
    }
}

TEST(PngDecoder, DescribesWhatItRead) {
    // The names are empty because these files never reach the disk. The palette row expects 16
    // colours, the full 2^4 that 4 bits can number.
    const struct {
        PngCase variant;
        const char* description;
    } cases[] = {
        {{"", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
         "a PNG of 37 x 23, 8-bit RGB with alpha, interlaced"},
        {{"", PNG_COLOR_TYPE_PALETTE, 4, false, true},
         "a PNG of 37 x 23, 4-bit palette of 16 colours with transparency"},
        {{"", PNG_COLOR_TYPE_GRAY, 16, false, false}, "a PNG of 37 x 23, 16-bit greyscale"},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = decode_png(as_bytes(write_fixture({c.variant})));
        ASSERT_TRUE(read);
        EXPECT_EQ(describe_picture(read->facts), c.description);
    }
}

// Alpha is blended against black. Entry 2 tells rounding from truncation: 17 * 74 / 255 is 4.93,
// 253 gives 73.42 and 26 gives 7.55, so rounding yields (5, 73, 8) where truncation would yield
// (4, 73, 7).
TEST(PngDecoder, PaletteKeepsItsNumbersAndTransparentEntriesTurnBlack) {
    const Read<Picture> read =
        decode_png(as_bytes(write_fixture({{"", PNG_COLOR_TYPE_PALETTE, 2, false, true}})));
    ASSERT_TRUE(read);
    // Fatal on purpose: the lines below index the palette and would run past the end of a shorter
    // one.
    ASSERT_EQ(read->palette().size(), 4u);
    EXPECT_EQ(read->palette()[0], (Rgb{0, 0, 0}));      // alpha 0: black
    EXPECT_EQ(read->palette()[1], (Rgb{10, 254, 13}));  // alpha 255: as stored
    EXPECT_EQ(read->palette()[2], (Rgb{5, 73, 8}));  // (17, 253, 26), alpha 74: round(c * 74 / 255)
    // One number per pixel, although the file packs four 2-bit pixels into a byte.
    EXPECT_EQ(testing::numbers_of(*read).size(), 37u * 23u);
}

// PngSuite and libpng's test pictures, from Debian's libpng1.6 source package.
std::vector<std::filesystem::path> pictures_in(const std::string& folder) {
    std::vector<std::filesystem::path> paths;
    // A missing folder gives an empty list, not an exception, so a caller that needs pictures has
    // to count them itself.
    if (!std::filesystem::is_directory(folder)) return paths;
    // Does not descend into subfolders. The callers rely on this: interlaced is listed by itself,
    // and testpngs/crashers stays out of the test of good pictures.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    }
    // directory_iterator promises no order; sorting makes runs and their failure traces
    // comparable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(PngDecoder, EveryGoodPictureOfLibpngsSuitesReadsAsPngtopamReadsIt) {
    const std::string root = TITLEKIT_LIBPNG_SOURCE;
    if (root.empty() || !std::filesystem::is_directory(root + "/contrib/pngsuite")) {
        GTEST_SKIP() << "libpng's sources are not unpacked: set TITLEKIT_LIBPNG_SOURCE (cmake "
                        "--preset default -DTITLEKIT_LIBPNG_SOURCE=...)";
    }
    if (!testing::picture_oracle_available()) GTEST_SKIP() << "pngtopam is missing";
    std::size_t read_count = 0;
    for (const std::string folder :
         {"/contrib/pngsuite", "/contrib/pngsuite/interlaced", "/contrib/testpngs"}) {
        for (const auto& path : pictures_in(root + folder)) {
            SCOPED_TRACE(path.string());
            const Read<Picture> read = decode_png(as_bytes(testing::read_file(path.string())));
            ASSERT_TRUE(read) << describe(read.refusal());
            expect_as_oracle_reads(path.string(), *read);
            ++read_count;
        }
    }
    // Guards against passing on nothing, since a folder that is absent or has no .png files adds
    // no failures of its own.
    EXPECT_GT(read_count, 150u);
}

TEST(PngDecoder, LibpngsCrashersAreRefusedOrReadWithoutHarm) {
    const std::string folder = std::string(TITLEKIT_LIBPNG_SOURCE) + "/contrib/testpngs/crashers";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "libpng's sources are not unpacked";
    for (const auto& path : pictures_in(folder)) {
        SCOPED_TRACE(path.string());
        const std::string name = path.filename().string();
        const Read<Picture> read = decode_png(as_bytes(testing::read_file(path.string())));
        // Only these three must be refused. Any other crasher may be read or refused, so the test
        // asks just that decode_png returns and that a refusal has words.
        if (name == "badcrc.png" || name == "badadler.png" || name == "huge_IDAT.png") {
            EXPECT_FALSE(read);
        }
        if (!read) {
            EXPECT_NE(describe(read.refusal()), "") << name;
        }
    }
}

// The file with its IHDR's width and height replaced and the chunk's CRC made right again.
Bytes with_size(Bytes file, std::uint32_t width, std::uint32_t height) {
    // The IHDR data starts at byte 16, after the 8-byte signature, the 4-byte length and the
    // 4-byte type. Width and height are big-endian there: 65535 is written as 00 00 ff ff.
    for (int i = 0; i < 4; ++i) {
        file[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        file[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from byte 12,
    // which puts the CRC itself at 12 + 17 = 29. Without this step the file would have a CRC fault
    // as well, and the refusal would not show that the size was judged.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        file[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return file;
}

// The file with one IHDR byte replaced and the chunk's CRC made right again.
Bytes with_ihdr_byte(Bytes file, std::size_t offset, std::uint8_t value) {
    // The offset counts from the start of the IHDR data and must be 0 to 12: 8 is the bit depth, 9
    // the colour type, 12 the interlace method.
    file[16 + offset] = value;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i) {
        file[29 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return file;
}

// The file without its IDAT chunks.
Bytes without_idat(const Bytes& file) {
    Bytes out(file.begin(), file.begin() + 8);
    // A chunk takes 12 bytes besides its data: length, type and CRC. The <= lets the final IEND
    // through, which has no data and ends exactly at the end of the file. Expects a whole,
    // well-formed PNG.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        // Each byte is widened before its shift, so a high byte of 0x80 or more cannot run into
        // the sign bit of an int.
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        if (std::string(file.begin() + static_cast<long>(at + 4),
                        file.begin() + static_cast<long>(at + 8)) != "IDAT") {
            out.insert(out.end(), file.begin() + static_cast<long>(at),
                       file.begin() + static_cast<long>(at + 12 + length));
        }
        at += 12 + length;
    }
    return out;
}

TEST(PngDecoder, HostileFilesAreRefusedNamingTheFault) {
    const Bytes good = write_fixture({{"", PNG_COLOR_TYPE_RGB, 8, false, false}});
    Bytes bad_crc = good;
    // IEND fills the last 12 bytes and the preceding chunk's CRC the 4 before them, so this flips
    // a bit in the fourth-last data byte of that chunk.
    bad_crc[good.size() - 20] ^= 0x40;  // inside the IDAT's CRC or its last bytes
    Bytes bad_ihdr_crc = good;
    // Byte 30 is the second of the CRC's four, so every IHDR field stays valid and only the
    // checksum disagrees.
    bad_ihdr_crc[30] ^= 1;
    // The codes also pin the order of the checks. 65535 x 65535 lacks data too, yet must be
    // refused for its pixel count, so that check comes first; 60000 x 4000, 240 million pixels,
    // gets past it and fails on the data. 70000 x 1 has few pixels and fails on its side alone.
    const struct {
        const char* name;
        Bytes file;
        RefusalCode code;
    } cases[] = {
        {"IDAT damaged", bad_crc, RefusalCode::png_refused},
        {"IHDR CRC", bad_ihdr_crc, RefusalCode::png_refused},
        {"1 KB claiming 65535 x 65535", with_size(good, 65535, 65535),
         RefusalCode::picture_too_many_pixels},
        {"claiming 60000 x 4000", with_size(good, 60000, 4000), RefusalCode::png_data_too_small},
        {"wider than the game's picture", with_size(good, 70000, 1),
         RefusalCode::picture_side_too_large},
        {"no signature", Bytes(good.begin() + 1, good.end()), RefusalCode::png_refused},
        // PngSuite's x* faults, which Debian's copy of the suite leaves out.
        {"signature's line end made CR LF",
         [&] {
             Bytes file = good;
             file.insert(file.begin() + 6, 0x0d);
             return file;
         }(),
         RefusalCode::png_refused},
        {"colour type 1", with_ihdr_byte(good, 9, 1), RefusalCode::png_refused},
        {"bit depth 3", with_ihdr_byte(good, 8, 3), RefusalCode::png_refused},
        {"interlace method 2", with_ihdr_byte(good, 12, 2), RefusalCode::png_refused},
        {"no IDAT", without_idat(good), RefusalCode::png_refused},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = decode_png(as_bytes(c.file));
        // Fatal because the next line asks for the refusal, which a picture that was read does not
        // have.
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.refusal().code, c.code) << c.name << ": " << describe(read.refusal());
    }
    // The limit comes from the caller through DecodeOptions, and the message must quote that 100
    // rather than a default.
    PictureLimits small;
    small.largest_pixel_count = 100;
    const Read<Picture> limited = decode_png(as_bytes(good), DecodeOptions{small});
    ASSERT_FALSE(limited);
    EXPECT_EQ(describe(limited.refusal()),
              "a picture of 37 x 23 = 851 pixels, more than titlekit takes (100)");
}

TEST(PngDecoder, EveryTruncationIsRefusedUnlessOnlyTheEndIsMissing) {
    const Bytes good = write_fixture({{"", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false}});
    // Where the 12-byte IEND chunk starts. From this size on the pixels and their CRC are
    // complete.
    const std::size_t iend = good.size() - 12;
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Read<Picture> read =
            decode_png(as_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(size))));
        // The 12 sizes from iend to one byte short of the whole file must all be read with the
        // same warning, whether IEND is absent or partly there. Every shorter size, down to the
        // empty file, must be refused.
        if (size >= iend) {
            ASSERT_TRUE(read) << size;
            EXPECT_EQ(testing::warnings_of(*read),
                      std::vector<std::string>{"the PNG ends without its IEND chunk"});
        } else {
            ASSERT_FALSE(read) << size;
            EXPECT_NE(describe(read.refusal()), "");
        }
    }
    // The loop accepts any words for a refusal; this one cut, at half the file and so within the
    // pixel data, fixes the exact sentence.
    const Read<Picture> cut = decode_png(
        as_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))));
    ASSERT_FALSE(cut);
    EXPECT_EQ(describe(cut.refusal()), "a PNG cut short inside its pixels");
}

}  // namespace
}  // namespace titleimport
