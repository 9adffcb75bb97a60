// titlekit fix and check on every picture format: the same picture in any format makes the same
// title bitmap, and check names the format and what it read.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/refusal_words.h"
#include "picture/jpeg_decoder.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/bitmap_fixture.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/pcx_writer.h"
#include "support/process.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;

// Makes captured output comparable with string literals and readable when a test fails.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs titlekit as a process of its own in the scratch folder, so the tests name their files
// without a path and see just what a user would: the exit status, the output and the errors.
testing::RunResult kit(const testing::ScratchFolder& folder, std::vector<std::string> arguments) {
    testing::RunOptions options;
    options.arguments = std::move(arguments);
    return testing::run_titlekit(folder.path(), options);
}

// 24 pixels are 3 bytes in each one-bit plane, an odd number, so formats that pad their rows to
// even bytes have a padding byte to skip.
constexpr std::int32_t width = 24;
constexpr std::int32_t height = 5;

// EGA numbers, with some colours kept to a few so the formats' run and code paths all work.
std::vector<std::uint8_t> numbers() {
    // The first 30 pixels are all 3, a full row and 6 pixels of the next, which gives run-length
    // packing a long run that reaches past a row's end. From there the numbers keep changing:
    // pixel 30 is (210 + 2) % 16 = 4, pixel 31 is (217 + 2) % 16 = 11.
    std::vector<std::uint8_t> out;
    for (std::int32_t i = 0; i < width * height; ++i) {
        out.push_back(static_cast<std::uint8_t>(i < 30 ? 3 : (i * 7 + i / 11) % 16));
    }
    return out;
}

std::vector<Rgb> ega_table() {
    return {std::begin(ega_colours), std::end(ega_colours)};
}

// ASSERT works only in functions that return nothing, so a refusal is recorded with EXPECT and an
// empty picture goes back to the caller. png_of does the same with empty bytes.
Picture picture_of(const Bytes& file) {
    const Read<Picture> read = read_picture(ByteString(std::span(file.data(), file.size())));
    EXPECT_TRUE(read) << describe(read.refusal());
    return read ? *read : Picture{};
}

Bytes png_of(const Picture& picture) {
    const Read<ByteString> png = write_png(picture);
    EXPECT_TRUE(png);
    return png ? testing::bytes_of(*png) : Bytes{};
}

// One picture in one format. The line start is what fix prints first when the file is named FILE,
// and indexed says whether the file keeps palette numbers, which --keep-numbers depends on.
struct FormatCase {
    const char* name;
    Bytes file;
    const char* read_line_start;
    bool indexed;
};

// Writes the same 24 x 5 picture in each format. Both PNGs are made from the bitmap as
// picture_reader reads it, the others straight from numbers(). The order matters: the tests pick
// the bitmap as [0] and the PNGs as [1] and [2], and InPlaceReplacesOnlyABitmap has a list of
// names in step with it.
std::vector<FormatCase> format_cases() {
    testing::BitmapFixture bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.pixels = numbers();
    const Bytes bmp = testing::make_bitmap(bitmap);
    const Picture indexed = picture_of(bmp);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        // Each call fills one row, so row 2 goes to colours 48 to 71.
        indexed.read_colours(y, colours.data() + y * width);
    }
    const Picture true_colour = Picture::of_colours(width, height, std::move(colours));
    testing::GifPlan gif;
    gif.screen_width = gif.frame_width = width;
    gif.screen_height = gif.frame_height = height;
    gif.global_table = ega_table();
    gif.numbers = numbers();
    // 16 colours need codes of 4 bits.
    gif.lzw.min_code_size = 4;
    // The rows are stored out of order, and the reader has to put them back in their places.
    gif.interlaced = true;
    testing::PcxPlan pcx;
    pcx.width = width;
    pcx.height = height;
    // One bit in each of 4 planes makes the 16 numbers.
    pcx.bits = 1;
    pcx.planes = 4;
    pcx.header_palette = ega_table();
    pcx.numbers = numbers();
    testing::IlbmPlan ilbm;
    ilbm.width = width;
    ilbm.height = height;
    ilbm.compression = 1;
    // Here the FORM length is a plain one, not the game's, as a paint program would write it.
    ilbm.game_form_length = false;
    ilbm.even_rows = true;  // as IFF has them
    ilbm.numbers = numbers();
    Bytes cmap;
    // Three bytes a colour, 48 for the 16, and the chunk goes before the pixels in BODY.
    for (const Rgb& c : ega_colours) cmap.insert(cmap.end(), {c.red, c.green, c.blue});
    ilbm.before_body.emplace_back("CMAP", cmap);
    return {
        {"BMP", bmp, "Read FILE: a bitmap of 24 x 5", true},
        {"PNG with a palette", png_of(indexed), "Read FILE: a PNG of 24 x 5, 4-bit palette", true},
        {"PNG in RGB", png_of(true_colour), "Read FILE: a PNG of 24 x 5, 8-bit RGB", false},
        {"GIF", testing::make_gif(gif), "Read FILE: a GIF", true},
        {"PCX", testing::make_pcx(pcx), "Read FILE: a PCX", true},
        {"ILBM", testing::make_ilbm(ilbm), "Read FILE: an ILBM", true},
    };
}

// The bitmap's own result is the reference, and the other files must give the same output byte for
// byte. Each run has a new folder, so an OUT.BMP from an earlier run can't pass for this one's.
TEST(TitlekitFormats, FixMakesTheSameTitleFromThePictureInEveryFormat) {
    testing::ScratchFolder reference;
    const std::vector<FormatCase> cases = format_cases();
    reference.put("FILE", cases[0].file);
    // At its own size: the picture's pixels as they are, in every format.
    ASSERT_EQ(kit(reference, {"fix", "--keep-size", "FILE", "OUT.BMP"}).exit_status, 0);
    const Bytes expected = reference.get("OUT.BMP");
    for (const FormatCase& c : cases) {
        for (const bool keep_numbers : {false, true}) {
            // A picture in RGB has no palette numbers to keep, and the option would be refused.
            if (keep_numbers && !c.indexed) continue;
            SCOPED_TRACE(std::string(c.name) + (keep_numbers ? ", --keep-numbers" : ""));
            testing::ScratchFolder folder;
            folder.put("FILE", c.file);
            std::vector<std::string> arguments = {"fix", "--keep-size", "FILE", "OUT.BMP"};
            // The option goes right after the command's name, which has to stay first.
            if (keep_numbers) arguments.insert(arguments.begin() + 1, "--keep-numbers");
            const testing::RunResult run = kit(folder, arguments);
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(text(run.errors), "");
            // rfind with position 0 looks only at the very start, so a result of 0 means that the
            // output begins with this text.
            EXPECT_EQ(text(run.output).rfind(c.read_line_start, 0), 0u) << text(run.output);
            EXPECT_EQ(folder.get("OUT.BMP"), expected);
        }
    }
}

TEST(TitlekitFormats, FixReadsAJpegAsItsDecodedPixels) {
    // The JPEG's own pixels, through a lossless PNG, must make the same title as the JPEG.
    const Bytes jpeg = testing::write_jpeg_fixture({});
    const Read<Picture> decoded = decode_jpeg(ByteString(std::span(jpeg.data(), jpeg.size())));
    ASSERT_TRUE(decoded);
    testing::ScratchFolder folder;
    folder.put("photo.jpg", jpeg);
    folder.put("photo.png", png_of(*decoded));
    // There is no --keep-size here, so the JPEG and its PNG copy both go through the fit to the
    // screen as well and must still come out equal.
    const testing::RunResult from_jpeg = kit(folder, {"fix", "photo.jpg", "FROM-JPEG.BMP"});
    EXPECT_EQ(from_jpeg.exit_status, 0);
    EXPECT_EQ(text(from_jpeg.output)
                  .rfind("Read photo.jpg: a JPEG of 29 x 19, YCbCr colour, "
                         "sequential.\n",
                         0),
              0u)
        << text(from_jpeg.output);
    ASSERT_EQ(kit(folder, {"fix", "photo.png", "FROM-PNG.BMP"}).exit_status, 0);
    EXPECT_EQ(folder.get("FROM-JPEG.BMP"), folder.get("FROM-PNG.BMP"));
    // A JPEG holds colours without a palette, so the option can't be met and the run ends with
    // status 1 instead of falling back to matching colours.
    const testing::RunResult kept = kit(folder, {"fix", "--keep-numbers", "photo.jpg", "K.BMP"});
    EXPECT_EQ(kept.exit_status, 1);
    EXPECT_EQ(text(kept.errors),
              "titlekit: photo.jpg: --keep-numbers needs a picture with a palette, and this one "
              "is a JPEG of 29 x 19, YCbCr colour, sequential; nothing was written\n");
}

TEST(TitlekitFormats, InPlaceReplacesOnlyABitmap) {
    // A bitmap under another picture's name would mislead every program that trusts the name:
    // refused from the header, with the command that writes a bitmap.
    const std::vector<FormatCase> cases = format_cases();
    // In step with format_cases. The first place is empty because a bitmap is what --in-place does
    // take, so the loop starts at 1.
    const char* kinds[] = {nullptr, "a PNG", "a PNG", "a GIF", "a PCX", "an IFF ILBM"};
    for (std::size_t i = 1; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        testing::ScratchFolder folder;
        // Each format is stored under the same PNG name, so the kind in the message can come only
        // from the file's content.
        folder.put("picture.png", cases[i].file);
        const testing::RunResult run = kit(folder, {"fix", "--in-place", "picture.png"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(text(run.output), "");
        EXPECT_EQ(text(run.errors), std::string("titlekit: picture.png: --in-place replaces a BMP "
                                                "bitmap with the fixed bitmap, and this is ") +
                                        kinds[i] +
                                        "; nothing was written. To make a bitmap of it: titlekit "
                                        "fix picture.png picture.bmp\n");
        // The file keeps its bytes, and the folder holds nothing new, not even a working file.
        EXPECT_EQ(folder.get("picture.png"), cases[i].file);
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"picture.png"});
    }
}

TEST(TitlekitFormats, FixSaysWhatItPutUpWith) {
    Bytes jpeg = testing::write_jpeg_fixture({});
    // The marker is 2 bytes and the pixels before it are whole, so the picture still decodes. The
    // run succeeds with status 0, but its output has to pass on what libjpeg found missing.
    jpeg.resize(jpeg.size() - 2);  // no end marker
    testing::ScratchFolder folder;
    folder.put("photo.jpg", jpeg);
    const testing::RunResult run = kit(folder, {"fix", "photo.jpg", "OUT.BMP"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(text(run.output)
                  .find("It was read despite a fault: libjpeg: Premature end of JPEG "
                        "file.\n"),
              std::string::npos)
        << text(run.output);
}

// Status 1 here is check's verdict that titleimport won't take the file, not a failure of check
// itself, so the text goes to the output and the errors stay empty.
TEST(TitlekitFormats, CheckNamesTheFormatAndWhatItRead) {
    const std::vector<FormatCase> cases = format_cases();
    testing::ScratchFolder folder;
    folder.put("FILE", cases[1].file);
    const testing::RunResult run = kit(folder, {"check", "FILE"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(text(run.errors), "");
    // On a 4:3 screen of 320 x 200 a pixel is 1.2 times as tall as it is wide, so blocks of 13 x
    // 11 look nearly square. 24 x 13 = 312 fits in 320, where 14 across would need 336, and 5 x 11
    // = 55 leaves the rest of the height to the bars.
    const std::string start =
        "FILE: a PNG of 24 x 5, 4-bit palette of 16 colours.\n"
        "titleimport does not take it: it reads BMP bitmaps, and this is a "
        "PNG.\n"
        "titlekit fix fits it to the screen: Enlarged 24 x 5 by whole pixels, each 13 x 11 of "
        "the game's, to 312 x 55 as the game's 4:3 screen shows it, with black bars around it: "
        "drawn art stays crisp.\n"
        "titlekit fix makes a bitmap it takes: ";
    // Only the beginning is compared, as the last line goes on with the outcome of the conversion.
    EXPECT_EQ(text(run.output).substr(0, start.size()), start);
    // A picture of the game's size is taken as it is.
    ByteString numbers;
    // One number a byte, 64000 in all, going through the 16 colours again and again. At 320 x 200
    // there is nothing to enlarge, so the line about fitting must be absent, and the status is
    // still 1 because the file is a PNG.
    for (int i = 0; i < 320 * 200; ++i) numbers.append_byte(static_cast<std::uint8_t>(i % 16));
    const Picture screen = Picture::of_numbers({320, 200, true, ega_table()}, std::move(numbers));
    folder.put("SCREEN", png_of(screen));
    const testing::RunResult whole = kit(folder, {"check", "SCREEN"});
    EXPECT_EQ(whole.exit_status, 1);
    EXPECT_EQ(text(whole.output),
              "SCREEN: a PNG of 320 x 200, 4-bit palette of 16 colours.\n"
              "titleimport does not take it: it reads BMP bitmaps, and this is a PNG.\n"
              "titlekit fix makes a bitmap it takes: all 64000 pixels kept their colour "
              "exactly.\n");
    // A PNG's signature and IHDR chunk take 33 bytes, and the RGB file needs no palette before its
    // pixels, so a cut at 60 falls inside them. In the palette PNG, 16 colours alone would take 60
    // bytes after the IHDR. A file that can't be read gets this one line and no advice about fix.
    folder.put("CUT", Bytes(cases[2].file.begin(), cases[2].file.begin() + 60));
    const testing::RunResult cut = kit(folder, {"check", "CUT"});
    EXPECT_EQ(cut.exit_status, 1);
    EXPECT_EQ(text(cut.output), "CUT: a PNG cut short inside its pixels.\n");
    // check only reads: the folder holds just the files the test put there.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"CUT", "FILE", "SCREEN"}));
}

// An animated GIF: check says which of its frames it read, fix and preview take the frame
// --frame asks for (1 is the first) as if it were a picture of its own, and a frame that is
// not there is refused with nothing written.
TEST(TitlekitFormats, FrameTakesAnAnimationsFrame) {
    testing::GifPlan gif;
    gif.screen_width = gif.frame_width = width;
    gif.screen_height = gif.frame_height = height;
    gif.global_table = ega_table();
    gif.numbers = numbers();
    gif.lzw.min_code_size = 4;
    std::vector<std::uint8_t> second = numbers();
    // The second frame is the first one turned round, of the same size, so a wrong choice of frame
    // shows in the pixels.
    std::reverse(second.begin(), second.end());
    testing::GifFramePlan frame;
    frame.width = width, frame.height = height;
    frame.numbers = second;
    testing::GifFramePlan third = frame;
    // The third frame is smaller than the screen. It is there to be counted and is never asked
    // for.
    third.width = third.height = 2;
    third.numbers = {1, 2, 3, 4};
    gif.more_frames = {frame, third};
    // The same GIF with the second frame's numbers as its only frame: what --frame 2 should be
    // equal to.
    testing::GifPlan alone = gif;
    alone.more_frames.clear();
    alone.numbers = second;
    testing::ScratchFolder folder;
    folder.put("anim.gif", testing::make_gif(gif));
    folder.put("second.gif", testing::make_gif(alone));
    folder.put("picture.bmp", format_cases()[0].file);

    // With no --frame the first frame is read, and check says that there are more.
    const testing::RunResult first = kit(folder, {"check", "anim.gif"});
    EXPECT_EQ(text(first.output)
                  .rfind("anim.gif: a GIF of 24 x 5, 89a, 16 colours, the first "
                         "of 3 frames.\n",
                         0),
              0u)
        << text(first.output);
    const testing::RunResult checked = kit(folder, {"check", "--frame", "2", "anim.gif"});
    EXPECT_EQ(text(checked.output)
                  .rfind("anim.gif: a GIF of 24 x 5, 89a, 16 colours, frame 2 of 3.\n", 0),
              0u)
        << text(checked.output);

    // The number is given once after an equals sign and otherwise as an argument of its own, so
    // both spellings are tried.
    ASSERT_EQ(kit(folder, {"fix", "--keep-size", "--frame=2", "anim.gif", "A.BMP"}).exit_status, 0);
    ASSERT_EQ(kit(folder, {"fix", "--keep-size", "second.gif", "B.BMP"}).exit_status, 0);
    EXPECT_EQ(folder.get("A.BMP"), folder.get("B.BMP"));
    ASSERT_EQ(kit(folder, {"preview", "--frame", "2", "anim.gif", "A.PNG"}).exit_status, 0);
    ASSERT_EQ(kit(folder, {"preview", "second.gif", "B.PNG"}).exit_status, 0);
    EXPECT_EQ(folder.get("A.PNG"), folder.get("B.PNG"));

    // Status 1 is for a well-formed command that the file can't meet, status 2 for a command that
    // is wrong in itself: frame 0, as frames count from 1, or a command without this option. check
    // gives its refusal in the output as its verdict, where fix and preview use the errors and add
    // that nothing was written.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* errors;
        const char* output;
    } refusals[] = {
        {{"fix", "--frame", "4", "anim.gif", "C.BMP"},
         1,
         "titlekit: anim.gif: no frame 4 in this GIF: it holds 3; nothing was written\n",
         ""},
        {{"fix", "--frame", "2", "picture.bmp", "C.BMP"},
         1,
         "titlekit: picture.bmp: no frame 2 in this BMP: it holds 1; nothing was written\n",
         ""},
        {{"check", "--frame", "2", "picture.bmp"},
         1,
         "",
         "picture.bmp: no frame 2 in this BMP: it holds 1.\n"},
        {{"preview", "--frame", "9", "anim.gif", "C.PNG"},
         1,
         "titlekit: anim.gif: no frame 9 in this GIF: it holds 3; nothing was written\n",
         ""},
        {{"fix", "--frame", "0", "anim.gif", "C.BMP"},
         2,
         "titlekit: fix: --frame takes a frame's number, 1 for the first, not '0'\n"
         "Try 'titlekit fix --help'.\n",
         ""},
        {{"export", "--frame", "2"},
         2,
         "titlekit: export: unknown option '--frame'\nTry 'titlekit export --help'.\n",
         ""},
    };
    for (const auto& c : refusals) {
        // The trace reads the third argument, the frame's number in these rows, so a new row needs
        // at least three.
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
        const testing::RunResult run = kit(folder, c.arguments);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(text(run.errors), c.errors);
        EXPECT_EQ(text(run.output), c.output);
    }
    // The list has no C.BMP and no C.PNG: none of the refused commands left a file.
    EXPECT_EQ(folder.entries(),
              (std::vector<std::string>{"A.BMP", "A.PNG", "B.BMP", "B.PNG", "anim.gif",
                                        "picture.bmp", "second.gif"}));
}

}  // namespace
}  // namespace titleimport
