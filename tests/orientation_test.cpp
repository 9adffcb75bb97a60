// Photos turned upright as their cameras recorded: JPEGs and PNGs that Pillow and exiftool tagged
// with each of EXIF's eight orientations, against Pillow's ImageOps.exif_transpose and (for
// JPEG, the one format it turns) ImageMagick's -auto-orient; the turn on colour numbers and on a
// held picture; malformed EXIF blocks, ignored with a warning; and the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/exif_orientation.h"
#include "picture/jpeg_decoder.h"
#include "picture/orientation_turn.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/exif_fixture.h"
#include "support/jpeg_fixture.h"
#include "support/picture_oracle.h"
#include "support/process.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;

// Wraps the test support's byte vector as the ByteString the readers take; the span covers the
// whole vector, and an empty vector gives an empty span.
ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

// Builds the form a JPEG's APP1 segment carries: the six bytes E, x, i, f, 0, 0, then the TIFF
// block. A PNG's eXIf chunk holds the block without them, so the PNG test below passes its block
// bare.
Bytes with_exif_prefix(const Bytes& block) {
    // Copied into a buffer of the final size: GCC 12 warns falsely on an insert here.
    Bytes out(6 + block.size());
    std::memcpy(out.data(), "Exif\0\0", 6);
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // no bytes.
    if (!block.empty()) std::memcpy(out.data() + 6, block.data(), block.size());
    return out;
}

// Options that switch off the turn alone: the decoder still reads the EXIF block and reports its
// orientation, as the checks on stored pictures below require.
DecodeOptions as_stored() {
    DecodeOptions options;
    options.upright = false;
    return options;
}

// The photos make_photos.py writes, once for every test here.
class Orientation : public ::testing::Test {
  protected:
    // Googletest makes a new fixture object for each test, so the folder and the outcome are
    // static and the script runs once for the suite.
    static void SetUpTestSuite() {
        folder_ = new testing::ScratchFolder;
        const std::string command = "/usr/bin/python3 '" + std::string(MAKE_PHOTOS_SCRIPT) + "' '" +
                                    folder_->path() + "' >/dev/null 2>&1";
        // The script is not started when the oracle is unavailable, as && stops there. Either
        // failure leaves made_ false, which makes SetUp skip the tests instead of failing them.
        made_ = testing::picture_oracle_available() && std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test's body from running, so the bodies may take the photos as
        // written.
        if (!made_) GTEST_SKIP() << "Pillow is missing: no tagged photos";
    }
    static std::string path(const std::string& name) { return folder_->file(name); }

    // Every orientation of one writer's files of one kind ("jpg", "png"): the facts, and the
    // pixels against Pillow's, turned and as stored.
    static void expect_as_pillow_turns(const std::string& writer, const std::string& extension) {
        // A failed ASSERT below returns from this helper alone, not from the test that called it:
        // the caller's next set of files is still compared, but the remaining orientations of this
        // set are not.
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const std::string name = writer + "-" + std::to_string(orientation) + "." + extension;
            SCOPED_TRACE(name);
            if (!testing::file_exists(path(name))) {
                // A file that is absent counts as a failure, not a skip, and the loop goes on so
                // that the other orientations are still compared.
                ADD_FAILURE() << "not written";
                continue;
            }
            const ByteString file = as_bytes(folder_->get(name));
            const Read<Picture> turned = read_picture(file);
            ASSERT_TRUE(turned) << describe(turned.refusal());
            EXPECT_EQ(turned->facts.orientation, orientation);
            // Orientation 1 means the stored rows are already upright, so it is recorded but no
            // turn is reported; 2 to 8 must each report one.
            EXPECT_EQ(turned->facts.turned, orientation != 1);
            EXPECT_TRUE(turned->facts.warnings.empty());
            const auto pillow = testing::oracle_decode("upright", path(name));
            ASSERT_TRUE(pillow);
            EXPECT_EQ(testing::first_mismatch(*turned, *pillow), "");
            if (extension == "jpg") {
                const auto magick = testing::oracle_decode("auto-orient", path(name));
                ASSERT_TRUE(magick) << "ImageMagick does not read it";
                EXPECT_EQ(testing::first_mismatch(*turned, *magick), "") << "ImageMagick";
            }

            // The same bytes are read again without the turn. The recorded orientation must
            // survive, since the program's messages name it for a picture kept as stored.
            const Read<Picture> stored = read_picture(file, as_stored());
            ASSERT_TRUE(stored);
            EXPECT_FALSE(stored->facts.turned);
            EXPECT_EQ(stored->facts.orientation, orientation);
            // These oracle modes give the pixels in their stored order, so a turn made in spite of
            // the option would show as a mismatch.
            const auto plain =
                testing::oracle_decode(extension == "jpg" ? "jpeg" : "png", path(name));
            ASSERT_TRUE(plain);
            EXPECT_EQ(testing::first_mismatch(*stored, *plain), "") << "as stored";
            // The floor's turn of a held picture is the decoders' turn.
            EXPECT_EQ(testing::first_mismatch(turn_upright(*stored, orientation), *pillow), "")
                << "turn_upright";
        }
    }

    // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite, so tests must
    // not delete it or keep it beyond the suite.
    static testing::ScratchFolder* folder_;
    static bool made_;
};
testing::ScratchFolder* Orientation::folder_ = nullptr;
bool Orientation::made_ = false;

TEST_F(Orientation, PillowsTaggedPhotosTurnAsPillowAndImageMagickTurnThem) {
    expect_as_pillow_turns("pillow", "jpg");
    expect_as_pillow_turns("pillow", "png");
    // A PNG may put its eXIf chunk after the pixels; Pillow finds it there too.
    expect_as_pillow_turns("after-pixels", "png");
}

TEST_F(Orientation, ExiftoolsTaggedPhotosTurnAsPillowAndImageMagickTurnThem) {
    // The first file stands for the whole exiftool set. Once it exists, any other file of the set
    // that is absent is a failure in the helper, not a skip.
    if (!testing::file_exists(path("exiftool-1.jpg"))) GTEST_SKIP() << "exiftool is missing";
    expect_as_pillow_turns("exiftool", "jpg");
    expect_as_pillow_turns("exiftool", "png");
}

TEST_F(Orientation, ColourNumbersTurnAsColoursDo) {
    // A greyscale JPEG is read as numbers against a grey ramp: each orientation, big-endian
    // EXIF, against Pillow.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // A fresh fixture for each orientation, so that nothing set for the last one carries over.
        testing::JpegFixture fixture;
        fixture.components = 1;
        // The true asks for big-endian byte order, which the decoder must take from the block's
        // own header.
        fixture.app1 = with_exif_prefix(testing::exif_block(orientation, true));
        const std::string name = "grey-" + std::to_string(orientation) + ".jpg";
        // The file goes to disk because the oracle reads by path; the grey- names keep it apart
        // from the files of the other sets.
        folder_->put(name, testing::write_jpeg_fixture(fixture));
        const Read<Picture> turned = read_picture(as_bytes(folder_->get(name)));
        ASSERT_TRUE(turned);
        // Without this check a decoder that expanded the numbers to colours first would still
        // match Pillow, and the turn of numbers would go untested.
        EXPECT_TRUE(turned->indexed());
        EXPECT_EQ(turned->facts.orientation, orientation);
        const auto pillow = testing::oracle_decode("upright", path(name));
        ASSERT_TRUE(pillow);
        EXPECT_EQ(testing::first_mismatch(*turned, *pillow), "");
    }
}

TEST(ExifOrientation, MalformedBlocksAreIgnoredWithAWarning) {
    // The offsets below follow this little-endian block of 50 bytes: an 8-byte header, the entry
    // count at 8, and 12-byte entries from 10. The second entry, at 22, is the orientation: tag at
    // 22, type at 24, count at 26, value at 30.
    const Bytes good = testing::exif_block(6);
    // Returns a copy of the good block with bytes replaced from an offset on, so each case has its
    // own fault and good stays whole. The checked at() throws if an offset runs past the block.
    auto changed = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes out = good;
        for (const std::uint8_t byte : bytes) out.at(at++) = byte;
        return out;
    };
    Bytes no_orientation = good;
    no_orientation[10 + 12] = 0x13;  // the second entry's tag: 0x0113, not 0x0112
    // Type 4 is a LONG, whose value fills all four bytes from 30, where a SHORT uses only the
    // first two. Byte 32 is cleared so that the wider value still reads as 6.
    Bytes long_orientation = changed(10 + 12 + 2, {4, 0});
    long_orientation[10 + 12 + 10] = 0;
    // Expected values are the warning's numbers as text. With the directory at 49, its 2-byte
    // count would need bytes 49 and 50, but the block ends at 49, hence "49", "50". With 65535
    // entries, 50 - 10 leaves 40 bytes for them.
    const struct {
        const char* name;
        Bytes block;
        int orientation;
        PictureWarningCode code;  // count: no warning
        std::vector<std::string> values;
    } cases[] = {
        {"little-endian", good, 6, PictureWarningCode::count, {}},
        {"big-endian", testing::exif_block(8, true), 8, PictureWarningCode::count, {}},
        {"with Exif prefix",
         with_exif_prefix(testing::exif_block(3)),
         3,
         PictureWarningCode::count,
         {}},
        {"no orientation", no_orientation, 1, PictureWarningCode::count, {}},
        {"orientation as a LONG", long_orientation, 6, PictureWarningCode::count, {}},
        {"empty", {}, 1, PictureWarningCode::exif_not_tiff, {"nothing (the file is empty)"}},
        {"not TIFF",
         changed(2, {43}),
         1,
         PictureWarningCode::exif_not_tiff,
         {"49 49 2B 00 08 00 00 00"}},
        {"header cut short",
         Bytes(good.begin(), good.begin() + 7),
         1,
         PictureWarningCode::exif_not_tiff,
         {"49 49 2A 00 08 00 00"}},
        {"directory inside the header",
         changed(4, {0, 0, 0, 0}),
         1,
         PictureWarningCode::exif_directory_outside,
         {"0", "50"}},
        {"directory past the end",
         changed(4, {0xF0, 0xFF, 0xFF, 0xFF}),
         1,
         PictureWarningCode::exif_directory_outside,
         {"4294967280", "50"}},
        {"directory's count past the end",
         changed(4, {49, 0, 0, 0}),
         1,
         PictureWarningCode::exif_directory_outside,
         {"49", "50"}},
        {"entries past the end",
         changed(8, {0xFF, 0xFF}),
         1,
         PictureWarningCode::exif_directory_cut_short,
         {"65535", "40"}},
        {"orientation as text",
         changed(10 + 12 + 2, {2, 0, 2, 0}),
         1,
         PictureWarningCode::exif_orientation_type,
         {"2", "2"}},
        {"two orientations",
         changed(10 + 12 + 4, {2}),
         1,
         PictureWarningCode::exif_orientation_type,
         {"3", "2"}},
        {"orientation 0",
         changed(10 + 12 + 8, {0}),
         1,
         PictureWarningCode::exif_orientation_value,
         {"0"}},
        {"orientation 9",
         changed(10 + 12 + 8, {9}),
         1,
         PictureWarningCode::exif_orientation_value,
         {"9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExifOrientation read = read_exif_orientation(c.block);
        EXPECT_EQ(read.orientation, c.orientation);
        // Every fault must fall back to orientation 1, checked above; a block that merely lacks
        // the tag gives 1 too, but with no fault.
        if (c.code == PictureWarningCode::count) {
            EXPECT_FALSE(read.fault);
        } else {
            ASSERT_TRUE(read.fault);
            EXPECT_EQ(read.fault->code, c.code);
            EXPECT_EQ(read.fault->values, c.values);
        }
    }
}

TEST(ExifOrientation, AMalformedBlockLeavesThePictureAsStoredAndSaysWhy) {
    testing::JpegFixture fixture;
    Bytes block = testing::exif_block(6);
    // Sets the low byte of the little-endian count: 200 entries of 12 bytes need 2400 bytes, and
    // 40 remain after the count.
    block[8] = 200;  // 200 entries in a block of 50 bytes
    fixture.app1 = with_exif_prefix(block);
    const Bytes file = testing::write_jpeg_fixture(fixture);
    const Read<Picture> picture = decode_jpeg(as_bytes(file));
    ASSERT_TRUE(picture);
    // Orientation 6 swaps width and height, so a width still 29 shows that the valid-looking 6
    // later in the block was not used.
    EXPECT_EQ(picture->width(), 29);
    EXPECT_EQ(picture->facts.orientation, 1);
    EXPECT_FALSE(picture->facts.turned);
    ASSERT_EQ(picture->facts.warnings.size(), 1u);
    EXPECT_EQ(describe_warning(picture->facts.warnings[0]),
              "its EXIF block's first directory claims 200 entries, with 40 bytes left for "
              "them, so its orientation is not used");
    // A PNG's eXIf whose CRC fails is not read at all (libpng says so when it meets it).
    fixture.app1 = {};
    const Read<ByteString> png =
        write_png(*decode_jpeg(as_bytes(testing::write_jpeg_fixture(fixture))));
    ASSERT_TRUE(png);
    Bytes damaged =
        testing::with_png_chunk(testing::bytes_of(*png), "eXIf", testing::exif_block(6));
    // 8 bytes of signature, 25 of IHDR and 8 of the chunk's length and type come first, then 20 of
    // its data. That byte lies in the first entry (10 to 21), so the orientation entry at 22 still
    // says 6 and only the CRC can keep it from being used.
    damaged[8 + 25 + 8 + 20] ^= 1;  // inside the chunk's data
    const Read<Picture> unturned = read_picture(as_bytes(damaged));
    ASSERT_TRUE(unturned);
    EXPECT_EQ(unturned->facts.orientation, 1);
    EXPECT_EQ(unturned->width(), 29);
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(ExifOrientation, FixCheckAndPreviewTurnAPhotoUprightUnlessTakenAsStored) {
    // A 400 x 300 photo stored as phones store a portrait: every viewer shows it 300 x 400.
    std::vector<std::uint8_t> samples;
    // Red grows with x and green with y, each from 0 to 255 (399 * 255 / 399 = 255), so the four
    // corners differ and a turn changes the picture.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            samples.insert(samples.end(), {static_cast<std::uint8_t>(x * 255 / 399),
                                           static_cast<std::uint8_t>(y * 255 / 299), 90});
        }
    }
    testing::JpegFixture fixture;
    fixture.width = 400;
    fixture.height = 300;
    fixture.app1 = with_exif_prefix(testing::exif_block(6));
    testing::ScratchFolder folder;
    folder.put("portrait.jpg", testing::write_jpeg_samples(fixture, samples));
    // Runs the program inside the scratch folder, so the arguments and the messages it prints can
    // use bare file names.
    auto run = [&](std::vector<std::string> arguments) {
        testing::RunOptions options;
        options.arguments = std::move(arguments);
        return testing::run_titlekit(folder.path(), options);
    };
    const std::string read_line =
        "portrait.jpg: a JPEG of 400 x 300, YCbCr colour, sequential, turned upright as the "
        "camera recorded it, to 300 x 400.\n";
    const testing::RunResult fixed = run({"fix", "portrait.jpg", "UP.BMP"});
    ASSERT_EQ(fixed.exit_status, 0) << text(fixed.errors);
    // 400 rows become 200, half, and 300 columns become 300 / 2 * 1.2 = 180: on a 4:3 display the
    // pixels of a 320 x 200 screen are 1.2 times as tall as wide.
    EXPECT_NE(text(fixed.output).find("Read " + read_line + "Scaled 300 x 400 to 180 x 200 "),
              std::string::npos)
        << text(fixed.output);
    const testing::RunResult checked = run({"check", "portrait.jpg"});
    // rfind from position 0 can match only at the start, so this asks that the output begin with
    // the line; fix puts "Read " before it.
    EXPECT_EQ(text(checked.output).rfind(read_line, 0), 0u) << text(checked.output);
    EXPECT_NE(text(checked.output).find("Scaled 300 x 400 to 180 x 200"), std::string::npos);

    const std::string stored_line =
        "portrait.jpg: a JPEG of 400 x 300, YCbCr colour, sequential, kept as stored (the camera "
        "recorded EXIF orientation 6).\n";
    const testing::RunResult kept = run({"fix", "--as-stored", "portrait.jpg", "STORED.BMP"});
    ASSERT_EQ(kept.exit_status, 0) << text(kept.errors);
    // Unturned, the scale is 200 / 300, and 400 * 2 / 3 * 1.2 = 320, so the picture fills the
    // screen.
    EXPECT_NE(text(kept.output).find("Read " + stored_line + "Scaled 400 x 300 to 320 x 200 "),
              std::string::npos)
        << text(kept.output);
    EXPECT_EQ(text(run({"check", "--as-stored", "portrait.jpg"}).output).rfind(stored_line, 0), 0u);
    // preview shows what fix makes, either way.
    const testing::RunResult shown = run({"preview", "--as-stored", "portrait.jpg", "P.PNG"});
    ASSERT_EQ(shown.exit_status, 0) << text(shown.errors);
    EXPECT_NE(text(shown.output).find(stored_line), std::string::npos) << text(shown.output);
    // Guards against an option that changes the message but not the picture written.
    EXPECT_NE(folder.get("UP.BMP"), folder.get("STORED.BMP"));
    // Only the commands that read pictures take it.
    EXPECT_EQ(run({"export", "--as-stored"}).exit_status, 2);
}

}  // namespace
}  // namespace titleimport
