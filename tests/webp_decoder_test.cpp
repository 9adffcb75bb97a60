// The WebP decoder against libwebp's dwebp and Pillow, pixel by pixel, over WebPs that cwebp,
// img2webp, gif2webp and Pillow write (lossy and lossless, alpha, animations) and over
// animations and EXIF orientations of our own making; its reduced scale against dwebp -scale;
// hostile files refused with their codes; and the command line on a WebP.
#include "picture/webp_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/refusal_words.h"
#include "picture/picture_reader.h"
#include "support/exif_fixture.h"
#include "support/picture_oracle.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/webp_writer.h"

namespace titleimport {
namespace {

using testing::Bytes;

ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Frames count from 0 here, while the refusals and the command line count from 1: frame_number(4)
// is refused as "no frame 5".
DecodeOptions frame_number(int frame) {
    DecodeOptions options;
    options.frame = frame;
    return options;
}

// The shell's exit status is the whole answer: 0 when it finds dwebp on the path. Its output is
// thrown away to keep the test log readable.
bool dwebp_available() {
    return std::system("command -v dwebp >/dev/null 2>&1") == 0;
}

// The real writers' files, made once for every test here.
class WebpDecoder : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the suite's first test. The folder comes first because
    // the command line holds its path.
    static void SetUpTestSuite() {
        folder_ = new testing::ScratchFolder;
        const std::string command = "/usr/bin/python3 '" + std::string(MAKE_WEBPS_SCRIPT) + "' '" +
                                    folder_->path() + "' >/dev/null 2>&1";
        // The checks run left to right and stop at the first failure, so the script starts only
        // when both peers are there. A script that fails also leaves made_ false, and the tests
        // are then skipped.
        made_ = testing::picture_oracle_available() && dwebp_available() &&
                std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A skip raised in SetUp keeps the test body from running, so the bodies below can count on
    // the script having succeeded.
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "Pillow or libwebp's tools are missing: no WebP fixtures";
    }
    static std::string path(const std::string& name) { return folder_->file(name); }

    // Ours against Pillow's frame `frame` (and, for a still picture, dwebp's).
    static void expect_as_the_peers_read(const std::string& name, const Picture& picture,
                                         int frame = 0) {
        // The frame travels inside the oracle's mode name, counted from 0 as in DecodeOptions: the
        // third frame is "webp-pillow-2". An ASSERT in this helper leaves the helper alone, and
        // the calling test goes on to its next check.
        const auto pillow =
            testing::oracle_decode("webp-pillow-" + std::to_string(frame), path(name));
        ASSERT_TRUE(pillow) << name << ": Pillow does not read it";
        EXPECT_EQ(testing::first_mismatch(picture, *pillow), "") << name << " (Pillow)";
        // An animation has Pillow as its one judge, since dwebp does not decode animated files.
        if (picture.facts.frames == 1) {
            const auto dwebp = testing::oracle_decode("webp", path(name));
            ASSERT_TRUE(dwebp) << name << ": dwebp does not read it";
            EXPECT_EQ(testing::first_mismatch(picture, *dwebp), "") << name << " (dwebp)";
        }
    }

    // Static, because GoogleTest builds a new fixture object for each test while the folder and
    // its files have to outlast them all.
    static testing::ScratchFolder* folder_;
    static bool made_;
};
testing::ScratchFolder* WebpDecoder::folder_ = nullptr;
bool WebpDecoder::made_ = false;

TEST_F(WebpDecoder, EveryWritersFilesReadAsDwebpAndPillowReadThem) {
    // What the reader must report for each file. Every animated row expects alpha, and the mixed
    // animation counts as not lossless.
    const struct {
        const char* name;
        bool lossless;
        bool alpha;
        int frames;
    } cases[] = {
        {"cwebp-lossy.webp", false, false, 1},
        {"cwebp-lossy-alpha.webp", false, true, 1},
        {"cwebp-lossy-unfiltered.webp", false, false, 1},
        {"cwebp-lossless.webp", true, false, 1},
        {"cwebp-lossless-alpha.webp", true, true, 1},
        {"pillow-lossy.webp", false, false, 1},
        {"pillow-lossy-alpha.webp", false, true, 1},
        {"pillow-lossless-alpha.webp", true, true, 1},
        {"img2webp-lossy-animated.webp", false, true, 3},
        {"img2webp-lossless-animated.webp", true, true, 3},
        {"gif2webp-mixed-animated.webp", false, true, 3},
        {"pillow-lossless-animated.webp", true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file the script left out fails the test but lets the remaining rows run. The ASSERTs
        // further down end the whole test instead, as there is no picture to go on with.
        if (!testing::file_exists(path(c.name))) {
            ADD_FAILURE() << "not written";
            continue;
        }
        const ByteString file = as_bytes(folder_->get(c.name));
        const Read<Picture> picture = read_picture(file);
        ASSERT_TRUE(picture) << describe(picture.refusal());
        const PictureFacts& facts = picture->facts;
        EXPECT_EQ(facts.format, PictureFormat::webp);
        EXPECT_EQ(facts.frames, c.frames);
        EXPECT_EQ(facts.as<WebpFacts>().lossless, c.lossless);
        EXPECT_EQ(facts.as<WebpFacts>().alpha, c.alpha);
        EXPECT_EQ(facts.as<WebpFacts>().animated, c.frames > 1);
        expect_as_the_peers_read(c.name, *picture);
        // The header alone says the same.
        const Read<PictureFacts> described = describe_picture(file);
        ASSERT_TRUE(described);
        EXPECT_EQ(described->width, facts.width);
        EXPECT_EQ(described->frames, facts.frames);
        EXPECT_EQ(described->as<WebpFacts>().lossless, c.lossless);
        // The default options gave frame 0. The last frame is compared as well because its canvas
        // can depend on the frames before it, so a fault in composing them shows here.
        if (c.frames > 1) {
            const Read<Picture> last = read_picture(file, frame_number(c.frames - 1));
            ASSERT_TRUE(last) << describe(last.refusal());
            EXPECT_EQ(last->facts.frame, c.frames - 1);
            expect_as_the_peers_read(c.name, *last, c.frames - 1);
        }
    }
}

TEST_F(WebpDecoder, AReducedScaleIsLibwebpsOwnAsDwebpScalesIt) {
    for (const char* name : {"cwebp-lossy.webp", "cwebp-lossless-alpha.webp"}) {
        SCOPED_TRACE(name);
        // 61 x 45 at 1/2 is 31 x 23; at 1/4, 16 x 12.
        for (const int scale : {2, 4}) {
            DecodeOptions options;
            // The least size is rounded down, so the wanted scale is the strongest that still
            // covers it. For 2 it is 30 x 22: 31 x 23 covers that and 16 x 12 does not. For 4 it
            // is 15 x 11, which 16 x 12 still covers.
            options.least_width = 61 / scale;
            options.least_height = 45 / scale;
            const Read<Picture> picture = decode_webp(as_bytes(folder_->get(name)), options);
            ASSERT_TRUE(picture) << describe(picture.refusal());
            EXPECT_EQ(picture->facts.decoded_scale, scale);
            // A reduced side rounds up, so a partial last column or row is kept: (61 + 3) / 4 is
            // 16 and (45 + 3) / 4 is 12. dwebp is asked for exactly this size.
            const std::string size = std::to_string((61 + scale - 1) / scale) + "x" +
                                     std::to_string((45 + scale - 1) / scale);
            const auto dwebp = testing::oracle_decode("webp-scaled-" + size, path(name));
            ASSERT_TRUE(dwebp);
            EXPECT_EQ(testing::first_mismatch(*picture, *dwebp), "") << size;
        }
    }
}

TEST_F(WebpDecoder, AnimationsComposeTheirFramesAsPillowComposesThem) {
    // Frames placed off the corner, blended and not, one disposed of: each frame's canvas.
    std::vector<testing::WebpFrame> frames(4);
    // Width, height, left and top of each frame. All of them stay within the 30 x 20 canvas, the
    // third reaching its far corner exactly (20 + 10, 8 + 12). The offsets are even because WebP
    // stores them halved.
    const std::uint32_t sizes[4][4] = {
        {30, 20, 0, 0}, {14, 10, 6, 4}, {10, 12, 20, 8}, {16, 16, 2, 2}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        testing::WebpFrame& frame = frames[i];
        frame.width = sizes[i][0];
        frame.height = sizes[i][1];
        frame.left = sizes[i][2];
        frame.top = sizes[i][3];
        frame.rgba = testing::webp_test_pixels(frame.width, frame.height, i != 2,
                                               static_cast<std::uint32_t>(i));
        // Frames 0 and 2 are lossless, 1 and 3 lossy, so one canvas is built from both kinds of
        // compression.
        frame.lossless = i % 2 == 0;
    }
    // Disposal takes effect after a frame has been shown: frame 1's own canvas still has its
    // pixels, and the 14 x 10 area at (6, 4) is cleared before frame 2 is drawn.
    frames[1].dispose_to_background = true;
    // Without blending, the frame's pixels replace those of the canvas, alpha included, instead of
    // being laid over them.
    frames[2].blend = false;
    folder_->put("ours-animated.webp", testing::write_animated_webp(30, 20, frames));
    const ByteString file = as_bytes(folder_->get("ours-animated.webp"));
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        // Each frame is asked for by a separate call on the whole file, so a later one must come
        // out right without the caller having decoded the earlier ones.
        const Read<Picture> picture = decode_webp(file, frame_number(frame));
        ASSERT_TRUE(picture) << describe(picture.refusal());
        EXPECT_EQ(picture->facts.frames, 4);
        expect_as_the_peers_read("ours-animated.webp", *picture, frame);
    }
    // Index 4 is the first past the end. It must be refused rather than answered with the last
    // frame.
    const Read<Picture> past = decode_webp(file, frame_number(4));
    ASSERT_FALSE(past);
    EXPECT_EQ(describe(past.refusal()), "no frame 5 in this WebP: it holds 4");
}

TEST_F(WebpDecoder, ItsExifOrientationTurnsItAsPillowTurnsIt) {
    testing::WebpFrame frame;
    // The sides differ so that a quarter turn shows in the size: orientations 6 and 7 give 14 x
    // 23, while 3 keeps 23 x 14.
    frame.width = 23;
    frame.height = 14;
    frame.rgba = testing::webp_test_pixels(frame.width, frame.height, false, 4);
    frame.lossless = true;
    // A half turn, a quarter turn, and a quarter turn combined with a mirroring, in EXIF's
    // numbering.
    for (const int orientation : {3, 6, 7}) {
        SCOPED_TRACE(orientation);
        const std::string name = "turned-" + std::to_string(orientation) + ".webp";
        folder_->put(name, testing::write_webp(frame, testing::exif_block(orientation)));
        const Read<Picture> picture = read_picture(as_bytes(folder_->get(name)));
        ASSERT_TRUE(picture) << describe(picture.refusal());
        EXPECT_EQ(picture->facts.orientation, orientation);
        EXPECT_TRUE(picture->facts.turned);
        const auto pillow = testing::oracle_decode("upright", path(name));
        ASSERT_TRUE(pillow);
        EXPECT_EQ(testing::first_mismatch(*picture, *pillow), "");
    }
}

// Everywhere, without the peers: what a damaged or hostile file gets.
TEST(WebpRefusals, DamagedAndHostileFilesAreRefusedWithTheirCodes) {
    testing::WebpFrame frame;
    frame.width = 40;
    frame.height = 30;
    frame.rgba = testing::webp_test_pixels(frame.width, frame.height, false, 9);
    const Bytes lossy = testing::write_webp(frame);
    frame.lossless = true;
    const Bytes lossless = testing::write_webp(frame);
    // The bytes are taken by value, so the good files stay whole for the other cases.
    auto cut = [](Bytes bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    Bytes no_start_code = lossy;
    // The RIFF header takes 12 bytes and the chunk header 8, so the chunk's data starts at 20; its
    // first 3 bytes are the frame tag. The flip turns 9D into 62.
    no_start_code.at(20 + 3) ^= 0xFF;  // the VP8 key frame's start code, 9D 01 2A
    Bytes bad_chunk = lossy;
    // The size field follows the chunk's four letters, low byte first, so these two bytes make it
    // at least 65535.
    bad_chunk.at(16) = 0xFF;  // the VP8 chunk's size, far past the file's end
    bad_chunk.at(17) = 0xFF;
    Bytes lossless_damaged = lossless;
    // The first 30 bytes stay as they were, which leaves the size and the lossless header
    // readable: the damage must be found in decoding the pixels.
    for (std::size_t i = 30; i < lossless_damaged.size(); ++i) lossless_damaged[i] ^= 0x5A;
    // Files with bytes missing are told they are cut short; files of full length with altered
    // bytes are told they are damaged. The 14 bytes kept in the first case are the RIFF header and
    // half of the chunk's name.
    const struct {
        const char* name;
        Bytes file;
        DecodeOptions options;
        std::string words;
    } cases[] = {
        {"cut inside the header", cut(lossy, 14), {}, "a WebP cut short inside its header chunks"},
        {"cut inside the pixels",
         cut(lossy, lossy.size() / 2),
         {},
         "a WebP cut short inside its pixels"},
        {"cut inside lossless pixels",
         cut(lossless, lossless.size() - 9),
         {},
         "a WebP cut short inside its pixels"},
        {"no key frame", no_start_code, {}, "a WebP whose compressed pixels libwebp finds damaged"},
        {"chunk past the end",
         bad_chunk,
         {},
         "a WebP whose compressed pixels libwebp finds damaged"},
        {"lossless bits damaged",
         lossless_damaged,
         {},
         "a WebP whose compressed pixels libwebp finds damaged"},
        {"no second frame", lossy, frame_number(1), "no frame 2 in this WebP: it holds 1"},
        {"more than the limit", lossy,
         [] {
             DecodeOptions options;
             // The file itself is good: 1200 pixels against a limit of 1000 are the one reason for
             // the refusal.
             options.limits.largest_pixel_count = 1000;
             return options;
         }(),
         "a picture of 40 x 30 = 1200 pixels, more than titlekit takes (1000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read<Picture> read = read_picture(as_bytes(c.file), c.options);
        ASSERT_FALSE(read);
        EXPECT_EQ(describe(read.refusal()), c.words);
    }
}

TEST(WebpRefusals, CheckOfAWebpAdvisesTheFixThatMakesItsTitle) {
    testing::WebpFrame frame;
    frame.width = 64;
    frame.height = 40;
    frame.rgba = testing::webp_test_pixels(frame.width, frame.height, true, 2);
    // A folder of its own instead of the fixture's: the files come from the test writer, so this
    // runs without Pillow or libwebp's tools.
    testing::ScratchFolder folder;
    folder.put("saved.webp", testing::write_webp(frame));
    // Each run starts from fresh options in the scratch folder, which is why the commands can use
    // bare file names.
    auto run = [&](std::vector<std::string> arguments) {
        testing::RunOptions options;
        options.arguments = std::move(arguments);
        return testing::run_titlekit(folder.path(), options);
    };
    const testing::RunResult checked = run({"check", "saved.webp"});
    // The status answers whether titleimport takes the file, so it is 1 although titlekit itself
    // reads the WebP well.
    EXPECT_EQ(checked.exit_status, 1);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with these words; what follows them is left open.
    EXPECT_EQ(text(checked.output)
                  .rfind("saved.webp: a WebP of 64 x 40, lossy, with alpha.\n"
                         "titleimport does not take it: it reads BMP bitmaps, "
                         "and this is a WebP.\n"
                         "titlekit fix fits it to the screen: ",
                         0),
              0u)
        << text(checked.output);
    EXPECT_NE(text(checked.output).find("titlekit fix makes a bitmap it takes"), std::string::npos);
    const testing::RunResult fixed = run({"fix", "saved.webp"});
    ASSERT_EQ(fixed.exit_status, 0) << text(fixed.errors);
    EXPECT_EQ(
        text(fixed.output).rfind("Read saved.webp: a WebP of 64 x 40, lossy, with alpha.\n", 0),
        0u);
    // With no output name given, fix writes TITLESCR.BMP.
    EXPECT_EQ(folder.get("TITLESCR.BMP").size(), 32118u);
    // An animation: the first frame, or the one --frame asks for.
    std::vector<testing::WebpFrame> frames(3, frame);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].rgba = testing::webp_test_pixels(frame.width, frame.height, false,
                                                   static_cast<std::uint32_t>(10 + i));
    }
    folder.put("moving.webp", testing::write_animated_webp(64, 40, frames));
    EXPECT_EQ(text(run({"check", "moving.webp"}).output)
                  .rfind("moving.webp: a WebP of 64 x 40, lossy, with alpha, animated, the first "
                         "of 3 frames.\n",
                         0),
              0u);
    // --frame counts from 1, so 3 is the last of the three frames, and 4 below is the first that
    // does not exist.
    const testing::RunResult third = run({"fix", "--frame", "3", "moving.webp", "THIRD.BMP"});
    ASSERT_EQ(third.exit_status, 0) << text(third.errors);
    EXPECT_NE(text(third.output).find("animated, frame 3 of 3."), std::string::npos);
    EXPECT_NE(folder.get("THIRD.BMP"), folder.get("TITLESCR.BMP"));
    const testing::RunResult fourth = run({"fix", "--frame", "4", "moving.webp", "FOURTH.BMP"});
    EXPECT_EQ(fourth.exit_status, 1);
    EXPECT_NE(text(fourth.errors).find("no frame 4 in this WebP: it holds 3"), std::string::npos)
        << text(fourth.errors);
    // A damaged one: refused, nothing written.
    const Bytes saved = folder.get("saved.webp");
    // Sixty bytes reach past the header chunks, so the refusal speaks of the pixels and not of the
    // header.
    folder.put("damaged.webp", Bytes(saved.begin(), saved.begin() + 60));
    const testing::RunResult refused = run({"fix", "damaged.webp", "OUT.BMP"});
    EXPECT_EQ(refused.exit_status, 1);
    // The whole error output is compared, so a second message or a missing "nothing was written"
    // would fail.
    EXPECT_EQ(text(refused.errors),
              "titlekit: damaged.webp: a WebP cut short inside its pixels; nothing was written\n");
    // Not even an empty or partial bitmap may be left behind by a refused fix.
    EXPECT_FALSE(testing::file_exists(folder.file("OUT.BMP")));
}

}  // namespace
}  // namespace titleimport
