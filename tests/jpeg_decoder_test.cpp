// The JPEG decoder against Pillow, over JPEGs that Pillow and ImageMagick write in every variant,
// over libjpeg-turbo's test pictures, and over hostile files.
#include "picture/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "support/jpeg_fixture.h"
#include "support/picture_oracle.h"
#include "support/picture_rows.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;

// Hands the decoder a view built from pointer and length, so an empty vector becomes a run of zero
// bytes, which the "empty" case below relies on.
ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

// The fixtures, written once for every test here.
class JpegDecoder : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the first test of the suite, so the script's cost is paid
    // once and the tests share one folder. They should only read from it.
    static void SetUpTestSuite() {
        folder_ = new testing::ScratchFolder;
        // The single quotes keep a path with spaces as one shell argument. The script's output is
        // discarded, so its exit status is the only sign of failure.
        const std::string command = "/usr/bin/python3 '" + std::string(MAKE_JPEGS_SCRIPT) + "' '" +
                                    folder_->path() + "' >/dev/null 2>&1";
        // The && short-circuits: without the oracle the script is not started. Either failure
        // leaves made_ false, which SetUp turns into a skip.
        made_ = testing::picture_oracle_available() && std::system(command.c_str()) == 0;
    }
    // Deleting here rather than at program exit ends the folder's life with the suite. The null
    // pointer leaves nothing stale if the suite is set up again, as under --gtest_repeat.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A skip raised in SetUp keeps the test body from running. It covers the tests that make their
    // own JPEGs too, since those still need Pillow for the comparison.
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "Pillow is missing: no JPEG fixtures";
    }
    static Bytes fixture(const std::string& name) { return folder_->get(name); }
    static std::string path(const std::string& name) { return folder_->file(name); }

    // Static because GoogleTest builds a new JpegDecoder object for each test, while the folder
    // and the flag must outlast them all.
    static testing::ScratchFolder* folder_;
    static bool made_;
};
testing::ScratchFolder* JpegDecoder::folder_ = nullptr;
bool JpegDecoder::made_ = false;

// Has the oracle decode the same file and compares the pictures; an empty mismatch string means
// they agree. The ASSERT leaves only this helper, so a caller's loop goes on to its next case.
// `kind` tells the oracle which way to read the file.
void expect_as_pillow_reads(const std::string& path, const Picture& picture,
                            const std::string& kind = "jpeg") {
    const auto theirs = testing::oracle_decode(kind, path);
    ASSERT_TRUE(theirs) << path << ": Pillow does not read it";
    EXPECT_EQ(testing::first_mismatch(picture, *theirs), "") << path;
}

TEST_F(JpegDecoder, EveryVariantReadsAsPillowReadsIt) {
    const struct {
        const char* name;
        // Whether the decoded picture should hold colour numbers instead of direct colours: true
        // for the two greyscale files, false for the rest.
        bool indexed;
        const char* description;
    } cases[] = {
        {"baseline-420.jpg", false, "a JPEG of 61 x 45, YCbCr colour, sequential"},
        {"baseline-444.jpg", false, "a JPEG of 61 x 45, YCbCr colour, sequential"},
        {"baseline-422.jpg", false, "a JPEG of 61 x 45, YCbCr colour, sequential"},
        {"optimised.jpg", false, "a JPEG of 61 x 45, YCbCr colour, sequential"},
        {"progressive.jpg", false, "a JPEG of 61 x 45, YCbCr colour, progressive"},
        {"greyscale.jpg", true, "a JPEG of 61 x 45, greyscale, sequential"},
        {"greyscale-progressive.jpg", true, "a JPEG of 61 x 45, greyscale, progressive"},
        {"cmyk-adobe.jpg", false, "a JPEG of 61 x 45, CMYK (Adobe, inverted), sequential"},
        {"magick.jpg", false, "a JPEG of 61 x 45, YCbCr colour, sequential"},
        {"magick-progressive.jpg", false, "a JPEG of 61 x 45, YCbCr colour, progressive"},
        {"magick-cmyk.jpg", false, "a JPEG of 61 x 45, YCCK (Adobe, inverted), sequential"},
    };
    for (const auto& c : cases) {
        // A file the script did not write counts as a failure, not a skip, and the remaining
        // variants are still checked.
        if (!testing::file_exists(path(c.name))) {
            ADD_FAILURE() << c.name << " was not written";
            continue;
        }
        const Read<Picture> read = decode_jpeg(as_bytes(fixture(c.name)));
        // This must be an ASSERT: the lines after it look inside the result, which holds no
        // picture when the read was refused.
        ASSERT_TRUE(read) << c.name << ": " << describe(read.refusal());
        EXPECT_EQ(read->indexed(), c.indexed) << c.name;
        EXPECT_EQ(describe_picture(read->facts), c.description) << c.name;
        EXPECT_EQ(testing::warnings_of(*read), std::vector<std::string>{}) << c.name;
        expect_as_pillow_reads(path(c.name), *read);
    }
}

TEST_F(JpegDecoder, WhatLibjpegWritesReadsAsPillowReadsIt) {
    const struct {
        const char* name;
        // As the rows show, the values run: components, progressive, arithmetic coding, a number
        // left at 90, YCCK instead of CMYK, and Adobe's marker. Rows that stop early take the
        // struct's defaults.
        testing::JpegFixture fixture;
        const char* description;
    } cases[] = {
        {"arithmetic",
         {3, false, true},
         "a JPEG of 29 x 19, YCbCr colour, sequential, arithmetic-coded"},
        {"progressive arithmetic",
         {3, true, true},
         "a JPEG of 29 x 19, YCbCr colour, progressive, arithmetic-coded"},
        {"YCCK",
         {4, false, false, 90, true, true},
         "a JPEG of 29 x 19, YCCK (Adobe, inverted), sequential"},
        {"CMYK",
         {4, false, false, 90, false, true},
         "a JPEG of 29 x 19, CMYK (Adobe, inverted), sequential"},
        {"CMYK without Adobe's marker",
         {4, false, false, 90, false, false},
         "a JPEG of 29 x 19, CMYK, sequential"},
        {"CMYK progressive",
         {4, true, false, 90, false, true},
         "a JPEG of 29 x 19, CMYK (Adobe, inverted), progressive"},
    };
    testing::ScratchFolder folder;
    for (const auto& c : cases) {
        const testing::Bytes file = testing::write_jpeg_fixture(c.fixture);
        // Each case overwrites the same file, so the comparison with Pillow has to happen within
        // the same turn of the loop.
        folder.put("picture.jpg", file);
        const Read<Picture> read = decode_jpeg(as_bytes(file));
        ASSERT_TRUE(read) << c.name << ": " << describe(read.refusal());
        EXPECT_EQ(describe_picture(read->facts), c.description) << c.name;
        // Only four components without the marker need the other oracle kind. {4, false, false,
        // 90, false, false} gives false here, while a three-component row gives true whatever its
        // marker.
        const bool adobe = c.fixture.components != 4 || c.fixture.adobe_marker;
        expect_as_pillow_reads(folder.file("picture.jpg"), *read,
                               adobe ? "jpeg" : "jpeg-without-adobe");
    }
}

TEST_F(JpegDecoder, LibjpegTurbosTestPicturesReadAsPillowReadsThem) {
    const std::string root = std::string(TITLEKIT_LIBJPEG_SOURCE) + "/testimages";
    if (!std::filesystem::is_directory(root)) {
        GTEST_SKIP() << "libjpeg-turbo's sources are not unpacked: set TITLEKIT_LIBJPEG_SOURCE";
    }
    for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg"}) {
        const std::string file = root + "/" + name;
        const Read<Picture> read = decode_jpeg(as_bytes(testing::read_file(file)));
        ASSERT_TRUE(read) << name << ": " << describe(read.refusal());
        expect_as_pillow_reads(file, *read);
    }
    // This build of libjpeg reads 8-bit samples only.
    const Read<Picture> twelve =
        decode_jpeg(as_bytes(testing::read_file(root + "/testorig12.jpg")));
    // refusal() is read next, so a picture that decodes after all must stop the test here.
    ASSERT_FALSE(twelve);
    EXPECT_EQ(describe(twelve.refusal()),
              "a JPEG that libjpeg does not read: Unsupported JPEG data precision 12");
}

// The offset of the first marker `second` (after 0xFF).
std::size_t marker(const Bytes& file, std::uint8_t second) {
    // Starts at 2 to step over the start-of-image marker. A real hit is therefore never 0, which
    // leaves 0 free to mean "not found". Writing i + 1 < size also keeps an empty file from
    // wrapping round.
    for (std::size_t i = 2; i + 1 < file.size(); ++i) {
        if (file[i] == 0xff && file[i + 1] == second) return i;
    }
    return 0;
}

// Takes the file by value, so the caller's copy keeps its true size. The pixel data stays as it
// was; only the claim in the header changes.
Bytes with_size(Bytes file, std::uint16_t width, std::uint16_t height) {
    const std::size_t sof = marker(file, 0xc0);
    // After the marker come two bytes of length and one of precision, so height starts at offset 5
    // and width at 7, high byte first. 60000 is 0xEA60 and is stored as EA 60.
    file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
    file[sof + 6] = static_cast<std::uint8_t>(height);
    file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    file[sof + 8] = static_cast<std::uint8_t>(width);
    return file;
}

TEST_F(JpegDecoder, WarningsThatChangeNoPixelAreReadAndSaidInWords) {
    const Bytes good = fixture("baseline-420.jpg");
    const Read<Picture> original = decode_jpeg(as_bytes(good));
    ASSERT_TRUE(original);
    // The last two bytes are the end-of-image marker, so this cut loses no pixel data.
    Bytes no_end(good.begin(), good.end() - 2);
    Bytes extraneous = good;
    // Three bytes go in just before the start-of-scan marker, 0xDA. None is 0xFF, so none can pass
    // for a marker, and the warning counts exactly these three.
    extraneous.insert(extraneous.begin() + static_cast<long>(marker(good, 0xda)), {1, 2, 3});
    const struct {
        const char* name;
        Bytes file;
        const char* warning;
    } cases[] = {
        {"no end marker", no_end, "libjpeg: Premature end of JPEG file"},
        {"bytes before a marker", extraneous,
         "libjpeg: Corrupt JPEG data: 3 extraneous bytes before marker 0xda"},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = decode_jpeg(as_bytes(c.file));
        ASSERT_TRUE(read) << c.name << ": " << describe(read.refusal());
        EXPECT_EQ(testing::warnings_of(*read), std::vector<std::string>{c.warning}) << c.name;
        // A warning alone would not show that the picture survived, so the colours are held
        // against those of the untouched file.
        EXPECT_EQ(testing::colours_of(*read), testing::colours_of(*original)) << c.name;
    }
}

TEST_F(JpegDecoder, HostileFilesAreRefusedNamingTheFault) {
    const Bytes good = fixture("baseline-420.jpg");
    Bytes bad_huffman = good;
    const std::size_t dht = marker(good, 0xc4);
    // Two bytes of marker, two of length and one of table class and number precede the 16 counts
    // of codes per length. Setting each to 255 claims 4080 codes, where a table may hold at most
    // 256.
    std::fill_n(bad_huffman.begin() + static_cast<long>(dht + 5), 16, 0xff);
    const struct {
        const char* name;
        Bytes file;
        // The code tells the stages apart: jpeg_refused when libjpeg rejects the file,
        // picture_too_many_pixels for a claimed size over the limit, jpeg_damaged when the pixel
        // data runs out. 60000 a side passes libjpeg's own limit of 65500, so there the pixel
        // count decides.
        RefusalCode code;
    } cases[] = {
        {"cut in half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         RefusalCode::jpeg_damaged},
        {"Huffman table of too many codes", bad_huffman, RefusalCode::jpeg_refused},
        {"claiming 60000 x 60000", with_size(good, 60000, 60000),
         RefusalCode::picture_too_many_pixels},
        {"claiming more than libjpeg's largest side", with_size(good, 65535, 16),
         RefusalCode::jpeg_refused},
        // Within the limits: its rows grow as they come, and stop where the data does.
        {"claiming 16000 x 16000", with_size(good, 16000, 16000), RefusalCode::jpeg_damaged},
        {"not a JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, RefusalCode::jpeg_refused},
        {"empty", Bytes{}, RefusalCode::jpeg_refused},
    };
    for (const auto& c : cases) {
        const Read<Picture> read = decode_jpeg(as_bytes(c.file));
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.refusal().code, c.code) << c.name << ": " << describe(read.refusal());
    }
    // The loop checks only codes, so the half file is decoded again to pin the full wording,
    // libjpeg's message included.
    const Read<Picture> cut = decode_jpeg(
        as_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))));
    EXPECT_EQ(describe(cut.refusal()),
              "a JPEG whose pixels are damaged or missing: Corrupt JPEG data: premature end of "
              "data segment");
}

TEST_F(JpegDecoder, EveryTruncationOfPixelsIsRefused) {
    for (const char* name : {"baseline-420.jpg", "progressive.jpg"}) {
        const Bytes good = fixture(name);
        const std::size_t pixels_start = marker(good, 0xda);
        // Stops short of the last 16 bytes, because a cut there may cost no pixel: losing just the
        // end marker is only a warning, as tested above. Adding to size avoids an unsigned
        // subtraction.
        for (std::size_t size = 0; size + 16 < good.size(); ++size) {
            // Every length up to the first scan is tried, then only multiples of 7. With a scan at
            // 600, 601 is skipped and 602 is decoded.
            if (size > pixels_start && size % 7 != 0) continue;  // a sample of the pixel data
            const Read<Picture> read =
                decode_jpeg(as_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(size))));
            EXPECT_FALSE(read) << name << " cut to " << size;
        }
    }
}

}  // namespace
}  // namespace titleimport
