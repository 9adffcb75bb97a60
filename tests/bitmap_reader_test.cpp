/*
 * Runs the title bitmap decoder on BMP files built in memory and checks what it accepts, which
 * error code a refusal carries, what it writes to the error stream and which pixel rows it leaves
 * in the work area. Tables of named cases feed parameterised tests: each case builds or describes
 * a file, decode() runs it with the console captured, and the test compares the result with the
 * case's expectation. Small builders start from a good bitmap and change one or two things, so a
 * refusal can be traced to that change. Where a file breaks two rules at once, the expected code
 * fixes the order of the checks. Later tests cover row order and the renumbering of pixels to the
 * game's palette.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "bitmap/title_bitmap_reader.h"
#include "report/fatal_error.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/console_capture.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::BitmapFixture;
using testing::Bytes;

// Shares the int range of the error codes, so that one expected field in a case can mean either a
// picture taken or a particular refusal.
constexpr int accepted = 0;

// What one call of the decoder left behind. The whole work area is kept, so a test can look at the
// size, the rows and the file buffer after the console capture is gone.
struct Decoded {
    // Starts at -1 so that a result nobody filled in cannot pass for accepted.
    int code = -1;  // accepted, or the code of the error screen
    WorkArea work;
    std::string errors;  // what went to the error stream
};

// Runs the decoder as an import would, with the file already in the work area's buffer. An
// expected width or height of 0 leaves that check out. The decoder reports a refusal by throwing
// RunEnded, which becomes the result's code here; another kind of exception goes through and fails
// the test.
Decoded decode(const Bytes& file, std::int16_t expected_width = 0,
               std::int16_t expected_height = 0) {
    Decoded result;
    // The capture has to be in place before the decoder runs, because the error screen and the
    // advice are written during the call, ahead of the throw.
    testing::ConsoleCapture console(result.work);
    result.work.input_name = ByteString("TITLESCR.BMP");
    result.work.file_buffer = ByteString(std::span<const std::uint8_t>(file));
    try {
        decode_title_bitmap(result.work, expected_width, expected_height, 16);
        result.code = accepted;
    } catch (const RunEnded& end) {
        // Every refusal must end the run with status 1; what tells one refusal from another is the
        // fatal error code.
        EXPECT_EQ(end.exit_status, 1);
        result.code = end.fatal_error_code;
    }
    // A picture taken keeps its notices for after the progress line; a refused one has shown
    // them, and keeps them for a caller that runs the import muted.
    if (result.code == accepted) {
        // Warnings about an accepted picture may still be waiting in the notices, so both places
        // are joined; reading the stream alone would miss them.
        result.errors = console.errors() + result.work.notices;
    } else {
        result.errors = console.errors();
        EXPECT_EQ(result.work.notices, result.errors);
    }
    return result;
}

// Turns a named error code into the plain int that the cases and Decoded::code hold, so that it
// can be compared beside accepted.
int code(FatalErrorCode value) {
    return static_cast<int>(value);
}
constexpr auto wrong_width = FatalErrorCode::wrong_width;
constexpr auto wrong_height = FatalErrorCode::wrong_height;
constexpr auto wrong_colours = FatalErrorCode::wrong_colour_count;
constexpr auto compressed = FatalErrorCode::compressed_bitmap;
constexpr auto damaged = FatalErrorCode::damaged_bitmap;

// One file and the code it must give. The file is a function, so its bytes are built when the test
// runs and not while the cases are being registered.
struct HeaderCase {
    const char* title;
    std::function<Bytes()> file;
    int expected;
    // GoogleTest finds this by its argument type and prints the title for a failing case; the
    // function member has no readable form of its own.
    friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.title; }
};

// Builds a good 32 x 4 picture and lets the case change it. Untouched, the file is 182 bytes: 118
// of headers and palette, then 4 rows of 16 bytes. A case that needs the bytes themselves damaged
// edits the returned file instead.
Bytes bitmap_with(std::function<void(BitmapFixture&)> change) {
    BitmapFixture fixture = testing::random_bitmap(32, 4, 77);
    change(fixture);
    // A case that changes the size gets pixels of its own size.
    const std::int64_t rows = fixture.height < 0 ? -std::int64_t{fixture.height} : fixture.height;
    // An empty pixel list is left empty: that is how header_with asks for no pixel data. Testing
    // it first also keeps widths such as INT_MAX or -8 away from the pixel generator. The count is
    // 64-bit because rows is, and rows is widened before it is negated, so a height of INT_MIN
    // does not overflow. Width 12 gives 12 * 4 = 48 pixels in place of 128.
    if (!fixture.pixels.empty() &&
        fixture.pixels.size() != static_cast<std::size_t>(fixture.width * rows)) {
        fixture.pixels = testing::random_pixels(fixture.width, rows, 78);
    }
    return testing::make_bitmap(fixture);
}

// A header only: the pixel data is left out.
Bytes header_with(std::function<void(BitmapFixture&)> change) {
    // The pixels are cleared inside the callback, after the case's change, so bitmap_with already
    // sees an empty list when it decides whether to make new ones. Clearing them later would first
    // build pixels for sizes such as 65528 x 65535.
    return bitmap_with([&](BitmapFixture& fixture) {
        change(fixture);
        fixture.pixels.clear();
    });
}

// The start of the good file, for counts up to its 182 bytes; beyond that, resize would add zeros.
// The cuts at 28 and 29 stand on either side of offset 28, the low byte of the bits per pixel:
// with 28 bytes it is missing and the colour check refuses, with 29 it reads as 4 and the missing
// pixels are what is refused.
Bytes first_bytes(std::size_t count) {
    Bytes file = bitmap_with([](auto&) {});
    file.resize(count);
    return file;
}

// Carries no state of its own: it gives the parameterised test below its suite name and its case
// type.
class HeaderChecks : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderChecks, GiveTheirCode) {
    EXPECT_EQ(decode(GetParam().file()).code, GetParam().expected);
}

// The cases walk along the edges of each rule. A bits field of 260 is 0x104, whose low byte is 4,
// so it passes. Width 12 is a multiple of 4 but not of 8, and 65536 has 16 low bits of zero, so a
// check made after narrowing would see 0. A pixel offset of 0xFFFFFFF0 plus the 64 bytes of pixels
// would wrap to 48 in 32 bits and seem to lie within the file, so the case demands a sum that does
// not wrap.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, HeaderChecks,
    ::testing::Values(
        HeaderCase{"Plain", [] { return bitmap_with([](auto&) {}); }, accepted},
        HeaderCase{"OneBit", [] { return header_with([](auto& f) { f.bits_per_pixel = 1; }); },
                   code(wrong_colours)},
        HeaderCase{"EightBits", [] { return header_with([](auto& f) { f.bits_per_pixel = 8; }); },
                   code(wrong_colours)},
        HeaderCase{"TwentyFourBits",
                   [] { return header_with([](auto& f) { f.bits_per_pixel = 24; }); },
                   code(wrong_colours)},
        HeaderCase{"ZeroBits", [] { return header_with([](auto& f) { f.bits_per_pixel = 0; }); },
                   code(wrong_colours)},
        HeaderCase{"BitsFieldOf260ReadsItsLowByte",
                   [] { return bitmap_with([](auto& f) { f.bits_per_pixel = 260; }); }, accepted},
        HeaderCase{"Compressed2", [] { return header_with([](auto& f) { f.compression = 2; }); },
                   code(compressed)},
        HeaderCase{"Compressed1", [] { return header_with([](auto& f) { f.compression = 1; }); },
                   code(compressed)},
        HeaderCase{"CompressionMinusOnePasses",
                   [] { return bitmap_with([](auto& f) { f.compression = -1; }); }, accepted},
        HeaderCase{"AllZeroFieldsAfterTheBitsPerPixel",
                   [] {
                       Bytes file = bitmap_with([](auto&) {});
                       // Clears offsets 30 to 53: the compression, the image size, the resolution
                       // and the two colour counts. The bits per pixel at 28 and the palette at 54
                       // stay. Zero in these fields is ordinary for an uncompressed bitmap and
                       // must not be refused.
                       std::fill(file.begin() + 30, file.begin() + 54, 0);
                       return file;
                   },
                   accepted},
        HeaderCase{"ColourCheckComesBeforeCompression",
                   [] {
                       // Both fields are wrong on purpose: getting the colour code and not the
                       // compression code is what proves the order.
                       return header_with([](auto& f) {
                           f.bits_per_pixel = 8;
                           f.compression = 1;
                       });
                   },
                   code(wrong_colours)},
        HeaderCase{"CompressionComesBeforeTheWidthRule",
                   [] {
                       // Compression 2 and width 321 would each be refused alone; the compression
                       // code must win.
                       return header_with([](auto& f) {
                           f.compression = 2;
                           f.width = 321;
                       });
                   },
                   code(compressed)},
        HeaderCase{"WidthZero", [] { return header_with([](auto& f) { f.width = 0; }); },
                   code(wrong_width)},
        HeaderCase{"WidthNegative", [] { return header_with([](auto& f) { f.width = -8; }); },
                   code(wrong_width)},
        HeaderCase{"Width321", [] { return bitmap_with([](auto& f) { f.width = 321; }); },
                   code(wrong_width)},
        HeaderCase{"Width12", [] { return bitmap_with([](auto& f) { f.width = 12; }); },
                   code(wrong_width)},
        HeaderCase{"Width65536", [] { return header_with([](auto& f) { f.width = 65536; }); },
                   code(wrong_width)},
        HeaderCase{"WidthIntMax", [] { return header_with([](auto& f) { f.width = INT_MAX; }); },
                   code(wrong_width)},
        HeaderCase{"HeightZero", [] { return header_with([](auto& f) { f.height = 0; }); },
                   code(wrong_height)},
        HeaderCase{"TopDownHeightPasses",
                   [] { return bitmap_with([](auto& f) { f.height = -4; }); }, accepted},
        HeaderCase{"Height65536", [] { return header_with([](auto& f) { f.height = 65536; }); },
                   code(wrong_height)},
        HeaderCase{"HeightIntMin", [] { return header_with([](auto& f) { f.height = INT_MIN; }); },
                   code(wrong_height)},
        HeaderCase{"PixelDataCutShort",
                   [] {
                       Bytes file = bitmap_with([](auto&) {});
                       // One byte less than the pixels need: 181 bytes where the last row ends at
                       // 182. A looser comparison of the lengths would let this through.
                       file.pop_back();
                       return file;
                   },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetBeyondTheFile",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 100000; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetInTheHeader",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 20; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetZero",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 0; }); },
                   code(damaged)},
        HeaderCase{"PixelDataOffsetNearFourGigabytes",
                   [] { return bitmap_with([](auto& f) { f.pixel_data_offset = 0xFFFFFFF0; }); },
                   code(damaged)},
        HeaderCase{"HugeSizeClaimedInAHundredBytes",
                   [] {
                       // Both sizes pass their own rules: 65528 is a multiple of 8 and neither
                       // goes above 65535. Their pixels would take 32764 * 65535 = 2147188740
                       // bytes, so the refusal has to come from comparing that need with the bytes
                       // that are there, not from the size rules.
                       return header_with([](auto& f) {
                           f.width = 65528;
                           f.height = 65535;
                           f.file_size = 100;
                       });
                   },
                   code(damaged)},
        HeaderCase{"FileOf13BytesReadsOneColour", [] { return first_bytes(13); },
                   code(wrong_colours)},
        HeaderCase{"FileOf28BytesReadsOneColour", [] { return first_bytes(28); },
                   code(wrong_colours)},
        HeaderCase{"FileOf29BytesHoldsTheHeaderButNoPixels", [] { return first_bytes(29); },
                   code(damaged)},
        HeaderCase{"FileOf54BytesHoldsTheHeaderButNoPixels", [] { return first_bytes(54); },
                   code(damaged)}),
    [](const auto& info) { return std::string(info.param.title); });

// Overwrites four bytes, lowest first as BMP stores its numbers, in a copy of the file. The cases
// use it at offset 14, the size of the info header: 12 is written as 0C 00 00 00 and makes the
// file an OS/2 bitmap. The file must reach at least four bytes past `at`.
Bytes patched_u32(Bytes file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

// A refusal's error screen is the game tools' own; what was found and what to do goes to the
// error stream, in the file's name.
struct AdviceCase {
    const char* title;
    std::function<Bytes()> file;
    int code;
    // The full text, compared for equality, so a change of wording, spacing or line end in the
    // reader's messages has to be made here too.
    std::string advice;
    friend void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.title; }
};

class RefusalAdvice : public ::testing::TestWithParam<AdviceCase> {};

// Compares the code as well as the text, because the two are decided separately: a file that is no
// bitmap at all is still refused with the code of whichever check it failed, while the text names
// the real trouble.
TEST_P(RefusalAdvice, SaysWhatWasFoundAndWhatToDo) {
    Decoded decoded = decode(GetParam().file());
    EXPECT_EQ(decoded.code, GetParam().code);
    EXPECT_EQ(decoded.errors, GetParam().advice);
}

// Ends the advice wherever titlekit fix can turn the file into one the game takes. The pictures
// that are too large or damaged have expectations without it.
const std::string mend =
    "To mend it: titlekit fix TITLESCR.BMP NEW.BMP, then put NEW.BMP in its place as "
    "TITLESCR.BMP (keep the old one under another name) and run titleimport again.\n";
// fix fits a picture to the screen; only --keep-size pads it.
const std::string width_mend =
    "To mend it: titlekit fix TITLESCR.BMP NEW.BMP (it fits the picture to the game's 320 x 200 "
    "screen; with --keep-size it keeps its size and pads the width with colour 0 on the right), "
    "then put NEW.BMP in its place as TITLESCR.BMP (keep the old one under another name) and run "
    "titleimport again.\n";
// Begins with a semicolon because it carries on a sentence about how the pixels are stored; the
// cases put it straight after that text.
const std::string needs_4_bits = "; the game needs 16 colours as 4 bits per pixel, uncompressed.\n";

// An indexed picture of `colours` numbers in turn, 32 x 4, as a paint program saves it.
Bytes indexed_bmp(int bits, int colours,
                  testing::BmpPlan::Compression compression = testing::BmpPlan::Compression::rgb) {
    // Pixel i gets the number i % colours, so each number below `colours` occurs as long as there
    // are no more than the 128 pixels. The number of colours in use is then exactly the argument,
    // which the advice has to report, while the palette keeps its full 1 << bits entries.
    testing::BmpPlan plan;
    plan.bits = bits;
    plan.width = 32;
    plan.height = 4;
    plan.compression = compression;
    for (int i = 0; i < 1 << bits; ++i) {
        // A ramp of greys from 0 to 255 with no two entries alike: at 8 bits the level is the
        // number itself, at 1 bit the two are 0 and 255. If entries repeated, a count of numbers
        // and a count of colours could differ and the expected text would be unclear.
        const std::uint8_t level = static_cast<std::uint8_t>(i * 255 / ((1 << bits) - 1));
        plan.palette.push_back({level, level, level});
    }
    for (std::uint32_t i = 0; i < 32 * 4; ++i) {
        plan.pixels.push_back({i % static_cast<std::uint32_t>(colours), 0, 0});
    }
    return testing::make_bmp(plan);
}

// A 24-bit picture of `colours` colours in turn.
Bytes true_colour_bmp(int colours) {
    testing::BmpPlan plan;
    plan.width = 32;
    plan.height = 4;
    for (std::uint32_t i = 0; i < 32 * 4; ++i) {
        // Steps of 7 keep the colours distinct and within a byte: 30 colours end at 29 * 7 = 203.
        // Depth and compression are left at the plan's defaults, which the cases expect to read as
        // 24 bits.
        plan.pixels.push_back({i % static_cast<std::uint32_t>(colours) * 7, 0, 0});
    }
    return testing::make_bmp(plan);
}
const std::string save_again = "The file is damaged or cut short: save it again.\n";

// The text depends on what can be learned from the file. Without pixel data there is nothing to
// count, so just the depth is named; with it, the advice tells up to 16 colours from more. The
// widths suggested stay within the rules: 100 lies between 96 and 104, 5 has just 8 because 0 is
// no width, and 65534 has just 65528 because 65536 is too large.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, RefusalAdvice,
    ::testing::Values(
        AdviceCase{"EightBitsWithoutPixelsToCount",
                   [] { return header_with([](auto& f) { f.bits_per_pixel = 8; }); },
                   code(wrong_colours),
                   "TITLESCR.BMP stores its pixels as 8 bits per pixel" + needs_4_bits + mend},
        AdviceCase{"EightBitsUsingTwelveColours", [] { return indexed_bmp(8, 12); },
                   code(wrong_colours),
                   "TITLESCR.BMP already uses only 12 colours, but stores them as 8 bits per "
                   "pixel" +
                       needs_4_bits + mend},
        AdviceCase{"EightBitsUsingMoreThanSixteen", [] { return indexed_bmp(8, 40); },
                   code(wrong_colours),
                   "TITLESCR.BMP uses more than 16 colours, stored as 8 bits per pixel" +
                       needs_4_bits + mend},
        AdviceCase{"Rle8UsingSixColours",
                   [] { return indexed_bmp(8, 6, testing::BmpPlan::Compression::rle8); },
                   code(wrong_colours),
                   "TITLESCR.BMP already uses only 6 colours, but stores them as 8 bits per "
                   "pixel, and it is compressed (RLE8)" +
                       needs_4_bits + mend},
        // Pixels no run draws are colour 0, as the decoders read them: not "only 0 colours".
        AdviceCase{"Rle8OfOnlyItsEndCode",
                   [] {
                       Bytes file = indexed_bmp(8, 6, testing::BmpPlan::Compression::rle8);
                       // Reads the low two bytes of the pixel data's offset from the header and
                       // cuts the file there, so that the headers and palette stay and every run
                       // goes. The two bytes added next are RLE8's end-of-bitmap code, which draws
                       // nothing.
                       file.resize(file[10] | file[11] << 8);
                       file.insert(file.end(), {0, 1});
                       return file;
                   },
                   code(wrong_colours),
                   "TITLESCR.BMP already uses only 1 colour, but stores it as 8 bits per pixel, "
                   "and it is compressed (RLE8)" +
                       needs_4_bits + mend},
        AdviceCase{"OneBit", [] { return indexed_bmp(1, 2); }, code(wrong_colours),
                   "TITLESCR.BMP already uses only 2 colours, but stores them as 1 bit per pixel" +
                       needs_4_bits + mend},
        AdviceCase{"TwentyFourBitsUsingFiveColours", [] { return true_colour_bmp(5); },
                   code(wrong_colours),
                   "TITLESCR.BMP already uses only 5 colours, but stores them as 24 bits per "
                   "pixel" +
                       needs_4_bits + mend},
        AdviceCase{"TwentyFourBitsUsingThirtyColours", [] { return true_colour_bmp(30); },
                   code(wrong_colours),
                   "TITLESCR.BMP uses more than 16 colours, stored as 24 bits per pixel" +
                       needs_4_bits + mend},
        AdviceCase{"NotABitmap",
                   [] {
                       // The depth is set to 8 so that the colour check refuses the file; the two
                       // changed bytes, which a PNG file also begins with, then have to steer the
                       // advice away from depths and colours.
                       Bytes file = bitmap_with([](auto& f) { f.bits_per_pixel = 8; });
                       file[0] = 0x89;
                       file[1] = 'P';
                       return file;
                   },
                   code(wrong_colours),
                   "TITLESCR.BMP is not a Windows bitmap: it does not begin with \"BM\".\n" + mend},
        AdviceCase{
            "Os2BitmapFailingTheColourCheck",
            [] { return patched_u32(header_with([](auto& f) { f.bits_per_pixel = 1; }), 14, 12); },
            code(wrong_colours),
            "TITLESCR.BMP is an OS/2 bitmap (its header is 12 bytes), which the game "
            "cannot read.\n" +
                mend},
        AdviceCase{"Os2BitmapPassingTheColourCheck",
                   [] { return patched_u32(bitmap_with([](auto&) {}), 14, 12); }, code(damaged),
                   "TITLESCR.BMP is an OS/2 bitmap (its header is 12 bytes), which the game "
                   "cannot read.\n" +
                       mend},
        AdviceCase{"Rle4", [] { return header_with([](auto& f) { f.compression = 2; }); },
                   code(compressed),
                   "TITLESCR.BMP is compressed (RLE4); the game needs it uncompressed.\n" + mend},
        AdviceCase{"Rle8", [] { return header_with([](auto& f) { f.compression = 1; }); },
                   code(compressed),
                   "TITLESCR.BMP is compressed (RLE8); the game needs it uncompressed.\n" + mend},
        AdviceCase{"Width100", [] { return bitmap_with([](auto& f) { f.width = 100; }); },
                   code(wrong_width),
                   "TITLESCR.BMP is 100 pixels wide; the game needs a width that is a multiple "
                   "of 8, such as 96 or 104.\n" +
                       width_mend},
        AdviceCase{"Width5", [] { return bitmap_with([](auto& f) { f.width = 5; }); },
                   code(wrong_width),
                   "TITLESCR.BMP is 5 pixels wide; the game needs a width that is a multiple of "
                   "8, such as 8.\n" +
                       width_mend},
        AdviceCase{"Width65534", [] { return header_with([](auto& f) { f.width = 65534; }); },
                   code(wrong_width),
                   "TITLESCR.BMP is 65534 pixels wide; the game needs a width that is a "
                   "multiple of 8, such as 65528.\n" +
                       width_mend},
        AdviceCase{"Width70000", [] { return header_with([](auto& f) { f.width = 70000; }); },
                   code(wrong_width),
                   "TITLESCR.BMP is 70000 pixels wide, more than the 65535 the game can hold.\n"},
        AdviceCase{"Height70000", [] { return header_with([](auto& f) { f.height = -70000; }); },
                   code(wrong_height),
                   "TITLESCR.BMP is 70000 pixels high, more than the 65535 the game can hold.\n"},
        AdviceCase{"InfoHeaderOf39Bytes",
                   [] { return patched_u32(bitmap_with([](auto&) {}), 14, 39); }, code(damaged),
                   "TITLESCR.BMP has an info header of 39 bytes; a Windows bitmap's has at "
                   "least 40.\n" +
                       save_again},
        AdviceCase{"PixelsInsideTheHeader",
                   [] {
                       // The headers end at 14 + 124 = 138, the number the message quotes, so a
                       // pixel start of 60 falls among them although it would lie past a 40-byte
                       // info header.
                       return bitmap_with([](auto& f) {
                           f.info_header_size = 124;
                           f.pixel_data_offset = 60;
                       });
                   },
                   code(damaged),
                   "TITLESCR.BMP says its pixels start at byte 60, inside its 138 bytes of "
                   "headers.\n" +
                       save_again},
        AdviceCase{"CutShort",
                   [] {
                       Bytes file = bitmap_with([](auto&) {});
                       // Takes the file from 182 bytes to 172, while the pixels still run from
                       // byte 118 for 64 bytes; the message gives all three numbers.
                       file.resize(file.size() - 10);
                       return file;
                   },
                   code(damaged),
                   "TITLESCR.BMP is 172 bytes long, but its pixels need 64 bytes from byte 118.\n" +
                       save_again}),
    [](const auto& info) { return std::string(info.param.title); });

// The 640 x 350 picture passes the general rules, as the third call shows, so the first two
// refusals can come from nothing but the expected size. Each asks for one dimension and passes 0
// for the other.
TEST(HeaderChecks, ExpectedSizesAreCheckedFirstWhenAsked) {
    Bytes file = testing::make_bitmap(testing::random_bitmap(640, 350, 3));
    EXPECT_EQ(decode(file, 320, 0).code, code(wrong_width));
    EXPECT_EQ(decode(file, 0, 200).code, code(wrong_height));
    EXPECT_EQ(decode(file, 640, 350).code, accepted);
    // A top-down bitmap has the height of its magnitude.
    EXPECT_EQ(decode(testing::make_bitmap(testing::random_bitmap(16, -200, 3)), 0, 200).code,
              accepted);
}

// Bitmaps laid out the ways real writers lay them out: the rows are the picture's, top row
// first, whatever the header, palette or trailing bytes.
struct LayoutCase {
    const char* title;
    // Alters the 48 x 7 picture before it is written. It must leave the width at 48, which the
    // test takes for granted; the height may become negative.
    std::function<void(BitmapFixture&)> change;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.title; }
};

class RowExtraction : public ::testing::TestWithParam<LayoutCase> {};

// The rows must come out packed two pixels to a byte with nothing between them: 48 pixels make 24
// bytes, so 7 rows are 168. Warnings are not compared, since layouts with two palette entries or
// none leave pixels without a matching colour; their numbers must then stay as they were.
TEST_P(RowExtraction, TakesThePicturesRowsTopRowFirst) {
    BitmapFixture fixture = testing::random_bitmap(48, 7, 21);
    GetParam().change(fixture);
    // The fixture's pixels are also the expected answer, so they have to fit the new height: -9
    // needs 48 * 9 = 432 of them and the original has 336.
    if (fixture.height < 0) fixture.pixels = testing::random_pixels(48, -fixture.height, 22);
    Decoded decoded = decode(testing::make_bitmap(fixture));
    ASSERT_EQ(decoded.code, accepted);
    EXPECT_EQ(decoded.work.image_width, 48);
    EXPECT_EQ(decoded.work.image_height, fixture.height < 0 ? -fixture.height : fixture.height);
    // The colour count is held as a floating-point number, hence the literal.
    EXPECT_EQ(decoded.work.colour_count, 16.0f);
    const ByteString& rows = decoded.work.pixel_rows;
    EXPECT_EQ(testing::bytes_of(rows), testing::pack_pixels(fixture.pixels));
    EXPECT_TRUE(decoded.work.file_buffer.empty()) << "the file is given back once read";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RowExtraction,
    ::testing::Values(LayoutCase{"BottomUp", [](auto&) {}},
                      LayoutCase{"TopDown", [](auto& f) { f.height = -9; }},
                      LayoutCase{"TrailingBytes", [](auto& f) { f.trailing = 1234; }},
                      LayoutCase{"PaletteOfTwoEntries", [](auto& f) { f.palette_entries = 2; }},
                      LayoutCase{"NoPalette", [](auto& f) { f.palette_entries = 0; }},
                      LayoutCase{"GapBeforeThePixels", [](auto& f) { f.gap = 10; }},
                      LayoutCase{"HeaderOf108Bytes", [](auto& f) { f.info_header_size = 108; }},
                      LayoutCase{"HeaderOf124BytesWithImageSizeZero",
                                 [](auto& f) {
                                     f.info_header_size = 124;
                                     // An uncompressed bitmap may give 0 here, so the length of
                                     // the pixels has to follow from the width, height and depth.
                                     // The case after this one puts a wrong number in the same
                                     // field for the same reason.
                                     f.image_size = 0;
                                 }},
                      LayoutCase{"ImageSizeFieldIsIgnored", [](auto& f) { f.image_size = 64100; }}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(RowExtraction, TheTitleSizeBitmapGivesTheRowsTheGameToolsTook) {
    // 320 x 200 with the common 118-byte header and palette: the tools took row 0 from file
    // offsets 31958..32117 and row 199 from 118..277, from the end of the file backwards.
    Bytes file = testing::make_bitmap(testing::random_bitmap(320, 200, 99));
    // 118 bytes before the pixels and 200 rows of 160 bytes. The offsets below hold for just this
    // length, so the test stops if the builder's layout ever changes.
    ASSERT_EQ(file.size(), 32118u);
    Decoded decoded = decode(file);
    ASSERT_EQ(decoded.code, accepted);
    const ByteString& rows = decoded.work.pixel_rows;
    // Guards the pointer sums that follow: they read up to byte 32000 of the rows.
    ASSERT_EQ(rows.size(), 32000u);
    EXPECT_TRUE(std::equal(rows.data(), rows.data() + 160, file.begin() + 31958));
    // Row 199 starts at 199 * 160 = 31840 in the result and is the first row in the file, directly
    // after the headers.
    EXPECT_TRUE(std::equal(rows.data() + 199 * 160, rows.data() + 32000, file.begin() + 118));
}

// Palettes as paint programs write them. Colour numbers become the game's numbers for the same
// colours when every used number has an EGA colour; otherwise they stay and the user is warned.
struct PaletteCase {
    const char* title;
    Bytes palette;
    // The header's count of colours, which need not agree with the entries present: the cases give
    // 8 with 8 entries, 16 with only 10, and 256 with 16.
    std::optional<std::uint32_t> colours_used;
    std::vector<int> used;     // the colour numbers the pixels use
    std::vector<int> becomes;  // what each number 0..15 becomes; empty: unchanged
    std::string errors;        // exactly what goes to the error stream
    friend void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.title; }
};

const std::string mend_nearest =
    "To mend it: titlekit fix TITLESCR.BMP NEW.BMP (it gives each pixel its nearest EGA colour), "
    "then put NEW.BMP in its place as TITLESCR.BMP (keep the old one under another name) and run "
    "titleimport again.\n";

const std::string reordered =
    "TITLESCR.BMP: the palette lists the EGA colours in another order; the colour numbers were "
    "changed so the game shows the colours as painted.\n";

// The numbers 0 to 15 in order. It serves both as the list of used numbers, when a case uses them
// all, and as the order of an EGA palette nobody has rearranged.
std::vector<int> every_number() {
    std::vector<int> numbers(16);
    for (int n = 0; n < 16; ++n) numbers[static_cast<std::size_t>(n)] = n;
    return numbers;
}

// Each list is read two ways. As a palette, entry i holds the EGA colour numbered by element i; as
// an expectation, a pixel with number i must become that element. Here element 2 is 4: entry 2 is
// red, #AA0000, and a pixel of 2 has to be written as 4.
const std::vector<int> gimp_order{0, 1, 4, 5, 8, 9, 6, 2, 12, 3, 13, 7, 10, 11, 14, 15};
const std::vector<int> imagemagick_order{0, 8, 4, 6, 12, 2, 10, 14, 1, 9, 5, 13, 3, 11, 7, 15};
const std::vector<int> graphicsmagick_order{0, 8, 1, 9, 2, 10, 3, 11, 4, 6, 12, 5, 13, 14, 7, 15};
const std::vector<int> netpbm_order{0, 1, 12, 13, 10, 11, 4, 5, 2, 3, 14, 15, 6, 7, 8, 9};

// The EGA colours as 6-bit VGA values scaled by 4: A8, 54 and FC.
Bytes vga_palette_in_order(const std::vector<int>& numbers) {
    Bytes palette = testing::ega_palette_in_order(numbers);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Rounds each colour byte down to a multiple of 4: 170 becomes 168, 85 becomes 84 and 255
        // becomes 252. Every fourth byte is the entry's reserved one, no colour, and is left
        // alone.
        if (i % 4 != 3) palette[i] = static_cast<std::uint8_t>(palette[i] / 4 * 4);
    }
    return palette;
}

// Replaces one palette entry in a copy. Entries are four bytes each, so number 3 starts at byte
// 12; the number has to be within the palette already.
Bytes with_entry(Bytes palette, int number, Bytes entry) {
    std::copy(entry.begin(), entry.end(), palette.begin() + 4 * number);
    return palette;
}

// Entries 3 and 5 become yellow, which entry 14 already is. Three numbers must then all turn into
// 14, and EGA colours 5 and 9 have no entry left: a match need not be one to one.
Bytes duplicated_yellow() {
    Bytes palette = testing::ega_palette_in_order(gimp_order);
    palette = with_entry(palette, 3, testing::ega_palette_in_order({14}));
    return with_entry(palette, 5, testing::ega_palette_in_order({14}));
}

class PaletteMatching : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteMatching, GivesEachPixelTheGamesNumberForItsColourOrWarns) {
    const PaletteCase& c = GetParam();
    BitmapFixture fixture = testing::random_bitmap(32, 6, 5);
    for (std::uint8_t& pixel : fixture.pixels) {
        // Folds the random numbers onto the ones the case allows. With {0, 15, 9}, a pixel of 5
        // takes element 5 % 3 = 2 and becomes 9. With all sixteen listed, nothing changes.
        pixel = static_cast<std::uint8_t>(c.used[pixel % c.used.size()]);
    }
    fixture.palette = c.palette;
    // The palette written is exactly as long as the case's bytes, whatever count of colours the
    // header gives. With ten entries and a count of 16, the pixels begin where the eleventh entry
    // would be, and those bytes must not be read as colours.
    fixture.palette_entries = static_cast<int>(c.palette.size() / 4);
    fixture.colours_used = c.colours_used;
    Decoded decoded = decode(testing::make_bitmap(fixture));
    ASSERT_EQ(decoded.code, accepted);

    // Built from the fixture's numbers after they were folded. An empty list of changes means the
    // rows must match the file exactly, both when the palette is already in order and when a used
    // colour has no EGA match.
    std::vector<std::uint8_t> expected = fixture.pixels;
    if (!c.becomes.empty()) {
        for (std::uint8_t& pixel : expected) {
            pixel = static_cast<std::uint8_t>(c.becomes[pixel]);
        }
    }
    EXPECT_EQ(testing::bytes_of(decoded.work.pixel_rows), testing::pack_pixels(expected));
    EXPECT_EQ(decoded.errors, c.errors);
}

// Matching is all or nothing over the numbers in use. One used entry of #123456 keeps even the red
// in entry 2 from being renumbered, so each number that shows differently is warned about instead.
// An unused odd entry does not matter. With {0, 15, 9} each number maps to itself, so no notice of
// reordering appears. The warnings stop at three lines: numbers 10 to 15 have no entry, 10, 11 and
// 12 are named and the other 3 are counted.
INSTANTIATE_TEST_SUITE_P(
    Palettes, PaletteMatching,
    ::testing::Values(
        PaletteCase{"EgaOrder", testing::ega_palette(16), {}, every_number(), {}, ""},
        PaletteCase{"GimpOrder",
                    testing::ega_palette_in_order(gimp_order),
                    {},
                    every_number(),
                    gimp_order,
                    reordered},
        PaletteCase{"ImageMagickOrder",
                    testing::ega_palette_in_order(imagemagick_order),
                    {},
                    every_number(),
                    imagemagick_order,
                    reordered},
        PaletteCase{"GraphicsMagickOrder",
                    testing::ega_palette_in_order(graphicsmagick_order),
                    {},
                    every_number(),
                    graphicsmagick_order,
                    reordered},
        PaletteCase{"NetpbmOrder",
                    testing::ega_palette_in_order(netpbm_order),
                    {},
                    every_number(),
                    netpbm_order,
                    reordered},
        PaletteCase{
            "VgaValuesInOrder", vga_palette_in_order(every_number()), {}, every_number(), {}, ""},
        PaletteCase{"VgaValuesInAnotherOrder",
                    vga_palette_in_order(imagemagick_order),
                    {},
                    every_number(),
                    imagemagick_order,
                    reordered},
        PaletteCase{"OnlyNumbersTheMatchKeeps",
                    testing::ega_palette_in_order(imagemagick_order),
                    {},
                    {0, 15, 9},
                    {},
                    ""},
        PaletteCase{"DuplicateEntry",
                    duplicated_yellow(),
                    {},
                    every_number(),
                    {0, 1, 4, 14, 8, 14, 6, 2, 12, 3, 13, 7, 10, 11, 14, 15},
                    reordered},
        PaletteCase{"UnusedEntryThatIsNoEgaColour",
                    with_entry(testing::ega_palette_in_order(gimp_order), 15,
                               testing::palette_entry(0xC0, 0x80, 0x40)),
                    {},
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                    gimp_order,
                    reordered},
        PaletteCase{
            "UsedEntryThatIsNoEgaColour",
            with_entry(testing::ega_palette(16), 3, testing::palette_entry(0xC0, 0x80, 0x40)),
            {},
            every_number(),
            {},
            "TITLESCR.BMP: colour 3 is #C08040 here, but the game shows colour 3 as "
            "#00AAAA\n" +
                mend_nearest},
        PaletteCase{"UsedNoEgaColourAmongReorderedOnes",
                    with_entry(testing::ega_palette_in_order(gimp_order), 1,
                               testing::palette_entry(0x12, 0x34, 0x56)),
                    {},
                    {0, 1, 2, 3},
                    {},
                    "TITLESCR.BMP: colour 1 is #123456 here, but the game shows colour 1 as "
                    "#0000AA\n"
                    "TITLESCR.BMP: colour 2 is #AA0000 here, but the game shows colour 2 as "
                    "#00AA00\n"
                    "TITLESCR.BMP: colour 3 is #AA00AA here, but the game shows colour 3 as "
                    "#00AAAA\n" +
                        mend_nearest},
        PaletteCase{"UsedNumberPastColoursUsed",
                    testing::ega_palette(8),
                    8u,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                    {},
                    "TITLESCR.BMP: colour 8 has no palette entry here; the game shows colour 8 as "
                    "#555555\n"
                    "TITLESCR.BMP: colour 9 has no palette entry here; the game shows colour 9 as "
                    "#5555FF\n" +
                        mend_nearest},
        PaletteCase{"PaletteCutOffByThePixelData",
                    testing::ega_palette_in_order({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                    16u,
                    every_number(),
                    {},
                    "TITLESCR.BMP: colour 10 has no palette entry here; the game shows colour 10 "
                    "as #55FF55\n"
                    "TITLESCR.BMP: colour 11 has no palette entry here; the game shows colour 11 "
                    "as #55FFFF\n"
                    "TITLESCR.BMP: colour 12 has no palette entry here; the game shows colour 12 "
                    "as #FF5555\n"
                    "TITLESCR.BMP: 3 more colours show differently in the game.\n" +
                        mend_nearest},
        PaletteCase{"ColoursUsedAboveSixteenMeansSixteen",
                    testing::ega_palette_in_order(netpbm_order), 256u, every_number(), netpbm_order,
                    reordered}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
