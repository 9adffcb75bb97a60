// The real titlekit, run in a scratch folder: its command line, exit statuses, reports and the
// files it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "picture/picture_dither.h"
#include "picture/screen_fit.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/ilbm_writer.h"
#include "support/process.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::Capability;
using testing::Ending;
using testing::RunOptions;
using testing::RunResult;
using testing::ScratchFolder;
using testing::SystemError;

// Turns raw bytes into a string so that they can be compared with literals and searched. The
// length comes from the byte range, so a NUL in a program's output stays in the string and makes
// an exact comparison fail instead of cutting the text short. No characters are converted: a
// letter such as ë counts as its UTF-8 bytes, which matters where a test takes a fixed number of
// characters.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

using Folder = ScratchFolder;

// Runs titlekit once in `folder` and returns its exit status and both output streams, so the file
// names in `arguments` are relative to that folder. The last two parameters are for the refusal
// tests, which take away rights or limit the size of a written file; the other callers leave them
// at their defaults. Tests that need a memory limit or a running process to signal fill in
// RunOptions themselves.
RunResult kit(const Folder& folder, std::vector<std::string> arguments, bool drop = false,
              std::uint64_t file_size_limit = 0) {
    RunOptions options;
    options.arguments = std::move(arguments);
    options.drop_privileges = drop;
    options.file_size_limit = file_size_limit;
    return testing::run_titlekit(folder.path(), options);
}

// A 24-bit picture: EGA colours, VGA 6-bit values of them, and colours far from any.
Bytes true_colour_bmp(std::int32_t width, std::int32_t height) {
    // The red, green and blue values are listed in the order the test bitmap writer takes them.
    // default_fix_of_true_colour holds the same four colours as packed numbers, and
    // fixed_true_colour holds the EGA numbers they become, so a change to the colours or to the
    // run length must be made in all three functions.
    testing::BmpPlan plan;
    plan.bits = 24;
    plan.width = width;
    plan.height = height;
    const std::array<std::uint32_t, 3> colours[] = {
        {0x00, 0x00, 0xAA}, {0xA8, 0x54, 0x00}, {0xC0, 0x80, 0x40}, {0xFF, 0xFF, 0xFF}};
    // In runs of 4 along each row, every row alike: drawn art, which fix takes by the none rule.
    for (std::int32_t i = 0; i < width * height; ++i) {
        // The operators work from left to right: the column, then its run of four, then one of the
        // four colours. In a picture 21 wide, column 9 gives 9 / 4 = 2, the tan, and column 20
        // gives 20 / 4 = 5, 5 % 4 = 1, the brown. Each row of 21 therefore has exactly four tan
        // pixels, which is where the counts in the expected reports come from.
        plan.pixels.push_back(colours[i % width / 4 % 4]);
    }
    return testing::make_bmp(plan);
}

// What `fix` must write for true_colour_bmp: blue, brown, brown, white. 0xC08040 is nearest to
// brown in OKLab (0.0131 against 0.0198 for light grey and 0.0200 for light red; squared RGB
// would have made it light red).
Bytes fixed_true_colour(std::int32_t width, std::int32_t height) {
    // One number for each colour of true_colour_bmp, by the nearest-colour rule and without
    // dithering. The tests call this with a width of 8, where only the first two runs fit: every
    // row is then 1 1 1 1 6 6 6 6, and both colours have an EGA number that needs no mixing. That
    // is why it can stand for the default fix there, although auto may choose a pattern for wider
    // pictures that contain the tan.
    const std::uint8_t numbers[] = {1, 6, 6, 15};
    testing::BitmapFixture fixture;
    // Rounds the width up to the next multiple of 8, so 21 becomes (21 + 7) / 8 * 8 = 24 and 8
    // stays 8. The loop below fills the added columns on the right with number 0, as fix does
    // under --keep-size.
    fixture.width = (width + 7) / 8 * 8;
    fixture.height = height;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < fixture.width; ++x) {
            fixture.pixels.push_back(x < width ? numbers[x / 4 % 4] : 0);
        }
    }
    return testing::make_bitmap(fixture);
}

// What `fix` must write for true_colour_bmp by default, as this process's dithering makes it.
Bytes default_fix_of_true_colour(std::int32_t width, std::int32_t height) {
    // The colours of true_colour_bmp as 0xRRGGBB, the packed form Picture::of_colours is given
    // here. Building the picture directly keeps the bitmap reader out of the expected value, so a
    // reading error in titlekit shows up as a difference and cannot cancel out.
    const std::uint32_t colours[] = {0x0000AA, 0xA85400, 0xC08040, 0xFFFFFF};
    std::vector<std::uint32_t> pixels;
    for (std::int32_t i = 0; i < width * height; ++i) pixels.push_back(colours[i % width / 4 % 4]);
    const Picture picture = Picture::of_colours(width, height, std::move(pixels));
    std::vector<std::uint8_t> numbers(static_cast<std::size_t>(picture.pixel_count()));
    // Dithers the picture at its own width, before padding. The order matters: padding first would
    // put extra black columns into the picture the dithering judges and mixes, and could change
    // both the chosen mode and the numbers near the right edge. Default DitherSettings stand for a
    // command line without --dither or --strength.
    dither_picture(picture, DitherSettings{}, numbers.data());
    testing::BitmapFixture fixture;
    fixture.width = (width + 7) / 8 * 8;
    fixture.height = height;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < fixture.width; ++x) {
            // Reads the numbers by the unpadded width, since that is how dither_picture filled
            // them, while writing rows of the padded width. For 21 x 3, the pixel at x 2, y 1
            // comes from index 23, and columns 21 to 23 become number 0.
            fixture.pixels.push_back(x < width ? numbers[std::size_t(y * width + x)] : 0);
        }
    }
    return testing::make_bitmap(fixture);
}

// Checks the words a user gets without naming a picture, and that asking for them leaves the
// folder empty. Help must go to standard output with status 0, whereas a mistaken command line,
// covered by TitlekitUsage, puts its message on standard error with status 2.
TEST(TitlekitProcess, VersionAndHelpGoToStandardOutputWithStatusZero) {
    Folder folder;
    RunResult version = kit(folder, {"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(text(version.output), "titlekit 1.0.0\n");
    EXPECT_EQ(text(version.errors), "");

    const RunResult main_help = kit(folder, {"--help"});
    EXPECT_EQ(main_help.exit_status, 0);
    EXPECT_EQ(text(main_help.errors), "");
    // 45 characters are the usage line of 43, its line break and the first letter of the next
    // line. Taking that one letter more proves that the usage ends there and text follows at once,
    // without pinning the wording of the rest.
    EXPECT_EQ(text(main_help.output).substr(0, 45),
              "Usage: titlekit COMMAND [OPTIONS] [FILE...]\nC");
    // fix reads every format, and the help's sentences end.
    EXPECT_NE(text(main_help.output)
                  .find("  fix INPUT [OUTPUT]         turn any picture (PNG, "
                        "JPEG, GIF, PCX, LBM or BMP)\n"),
              std::string::npos);
    EXPECT_NE(text(main_help.output).find("shows the help of\n                 a command)\n"),
              std::string::npos);
    // Both other spellings must give the same bytes as --help, so the checks on the main help
    // above hold for them too and need not be repeated.
    for (const char* other : {"-h", "help"})
        EXPECT_EQ(kit(folder, {other}).output, main_help.output);

    // What one command's help must contain: the exact start of its text, the options its list
    // describes, and phrases that state a default or a limit. The phrases include the help's own
    // line breaks, so rewrapping the help text means changing them here too.
    struct CommandHelp {
        const char* command;
        const char* first_line;
        std::vector<const char*> options;
        std::vector<const char*> says;
    };
    for (const CommandHelp& c :
         {CommandHelp{"check",
                      "Usage: titlekit check [--frame N] [--as-stored] [FILE]\n",
                      {"--frame", "--as-stored", "--help"},
                      {"(PNG, JPEG, WebP,\nGIF, PCX, LBM or BMP, known by its content)"}},
          CommandHelp{
              "fix",
              "Usage: titlekit fix [--force] [--keep-numbers] [--dither MODE] [--strength N]\n",
              {"--force", "--keep-numbers", "--dither", "--strength", "--fit", "--fill", "--focus",
               "--stretch", "--keep-size", "--frame", "--as-stored", "--help"},
               // Fitting is the default; only --keep-size pads.
               {"with black bars (--fit, the default)",
                "With --keep-size it keeps its own size, and a width\nthat is not a multiple of 8 "
                "is padded"}},
          CommandHelp{"export",
                      "Usage: titlekit export [--force] [ARCHIVE [OUTPUT]]\n",
                      {"--force", "--help"},
                      {}},
          CommandHelp{"preview",
                      "Usage: titlekit preview [--force] [--pixel WxH] [--dither MODE] "
                      "[--strength N]\n",
                      {"--force", "--pixel", "--frame", "--help"},
                      {}}}) {
        SCOPED_TRACE(c.command);
        const RunResult help = kit(folder, {c.command, "--help"});
        EXPECT_EQ(help.exit_status, 0);
        EXPECT_EQ(text(help.errors), "");
        const std::string shown = text(help.output);
        // Compares exactly as many characters as the expected first line has, including its line
        // break, so an option added at the end of that line fails the test while changes further
        // down do not.
        EXPECT_EQ(shown.substr(0, std::string(c.first_line).size()), c.first_line);
        for (const char* option : c.options) {
            // The spaces on both sides make this look for the option's own entry. The usage line
            // writes options in brackets, as in [--force], which does not match, so an option that
            // is named in the usage but never explained is caught.
            EXPECT_NE(shown.find(std::string(" ") + option + " "), std::string::npos) << option;
        }
        for (const char* words : c.says) EXPECT_NE(shown.find(words), std::string::npos) << words;
        EXPECT_NE(shown.find("Exit status: 0"), std::string::npos);
        // The same from every way of asking, and nothing else is done.
        EXPECT_EQ(kit(folder, {c.command, "-h", "NAME.BMP"}).output, help.output);
        EXPECT_EQ(kit(folder, {"help", c.command}).output, help.output);
    }
    // Checked once after all the runs: help for fix, export and preview must not create an output,
    // even when a file name follows -h as in the loop above.
    EXPECT_TRUE(folder.entries().empty());
}

// One command line that cannot be understood, with the complete text expected on standard error.
// The title becomes part of the test's name, so it has to be unique in the list and made of
// letters and digits, as GoogleTest requires.
struct UsageCase {
    const char* title;
    std::vector<std::string> arguments;
    std::string errors;
    // GoogleTest finds this function through the argument's type and uses it to print the
    // parameter. Without it, a failure would show the struct as raw bytes instead of the case's
    // title.
    friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.title; }
};

// Adds nothing to the GoogleTest base; it exists because TEST_P and INSTANTIATE_TEST_SUITE_P need
// a class name that ties the test body to its list of cases.
class TitlekitUsage : public ::testing::TestWithParam<UsageCase> {};

// Runs one wrong command line and requires status 2, no standard output and the exact message.
// Status 2 means that the command line was not understood, as opposed to 1 for a file that cannot
// be used, so scripts can tell the two apart.
TEST_P(TitlekitUsage, IsRefusedWithStatusTwoOnStandardError) {
    const UsageCase& c = GetParam();
    Folder folder;
    // Puts a valid bitmap under the default name, so that a command line wrongly accepted would
    // have something to work on. `check --force`, for example, names no file; if the option were
    // let through, the run could succeed on this bitmap instead of failing for lack of one. The
    // folder list at the end also shows that no output was added.
    folder.put("TITLESCR.BMP", testing::make_bitmap(testing::random_bitmap(16, 2, 1)));
    const RunResult run = kit(folder, c.arguments);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(text(run.output), "");
    EXPECT_EQ(text(run.errors), c.errors);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"TITLESCR.BMP"}));
}

// A message names the command, and points to that command's help, once the command is known;
// before that it points to `titlekit --help`. The values sit just outside what is allowed, such as
// 101 for --strength and 17 or 0 for a side of --pixel. `--strength -1` must be reported as a bad
// value and not as an unknown option -1, and 'Auto' shows that mode names are matched with their
// case.
INSTANTIATE_TEST_SUITE_P(
    Titlekit, TitlekitUsage,
    ::testing::Values(
        UsageCase{
            "NoCommand",
            {},
            "titlekit: which command? check, fix, export or preview\nTry 'titlekit --help'.\n"},
        UsageCase{
            "UnknownCommand",
            {"convert", "A.BMP"},
            "titlekit: no command 'convert'; the commands are check, fix, export and preview\n"
            "Try 'titlekit --help'.\n"},
        UsageCase{"UnknownOption",
                  {"--verbose"},
                  "titlekit: unknown option '--verbose'\nTry 'titlekit --help'.\n"},
        UsageCase{"HelpOnAnUnknownCommand",
                  {"help", "import"},
                  "titlekit: no command 'import'\nTry 'titlekit --help'.\n"},
        UsageCase{
            "FixWithoutInput",
            {"fix"},
            "titlekit: fix: which picture? Name the INPUT file\nTry 'titlekit fix --help'.\n"},
        UsageCase{"FixWithThreeFiles",
                  {"fix", "A.BMP", "B.BMP", "C.BMP"},
                  "titlekit: fix: too many file names (it takes at most 2)\n"
                  "Try 'titlekit fix --help'.\n"},
        UsageCase{"CheckWithTwoFiles",
                  {"check", "A.BMP", "B.BMP"},
                  "titlekit: check: too many file names (it takes at most 1)\n"
                  "Try 'titlekit check --help'.\n"},
        UsageCase{"ExportWithThreeFiles",
                  {"export", "A", "B", "C"},
                  "titlekit: export: too many file names (it takes at most 2)\n"
                  "Try 'titlekit export --help'.\n"},
        UsageCase{"CheckTakesNoForce",
                  {"check", "--force"},
                  "titlekit: check: unknown option '--force'\nTry 'titlekit check --help'.\n"},
        UsageCase{"ExportTakesNoKeepNumbers",
                  {"export", "--keep-numbers"},
                  "titlekit: export: unknown option '--keep-numbers'\n"
                  "Try 'titlekit export --help'.\n"},
        UsageCase{"FixInTwoShapes",
                  {"fix", "--fit", "--keep-size", "A.BMP"},
                  "titlekit: fix: --fit and --keep-size cannot go together; choose one of "
                  "--fit, --fill, --stretch and --keep-size\nTry 'titlekit fix --help'.\n"},
        UsageCase{"CheckTakesNoScreenShape",
                  {"check", "--stretch"},
                  "titlekit: check: unknown option '--stretch'\nTry 'titlekit check --help'.\n"},
        UsageCase{
            "FixUnknownDither",
            {"fix", "--dither", "floyd", "A.BMP"},
            "titlekit: fix: --dither takes auto, none, diffusion, pattern or search, not 'floyd'\n"
            "Try 'titlekit fix --help'.\n"},
        UsageCase{"FixDitherWithoutMode",
                  {"fix", "A.BMP", "--dither"},
                  "titlekit: fix: --dither takes auto, none, diffusion, pattern or search\n"
                  "Try 'titlekit fix --help'.\n"},
        UsageCase{"FixStrengthAbove100",
                  {"fix", "--strength=101", "A.BMP"},
                  "titlekit: fix: --strength takes a whole number from 0 to 100, not '101'\n"
                  "Try 'titlekit fix --help'.\n"},
        UsageCase{"FixStrengthNotWhole",
                  {"fix", "--strength", "7.5", "A.BMP"},
                  "titlekit: fix: --strength takes a whole number from 0 to 100, not '7.5'\n"
                  "Try 'titlekit fix --help'.\n"},
        UsageCase{"FixStrengthNegative",
                  {"fix", "--strength", "-1", "A.BMP"},
                  "titlekit: fix: --strength takes a whole number from 0 to 100, not '-1'\n"
                  "Try 'titlekit fix --help'.\n"},
        UsageCase{"PreviewPixelTooWide",
                  {"preview", "--pixel", "17x6"},
                  "titlekit: preview: --pixel takes WxH, each a whole number from 1 to 16 (5x6 "
                  "is the game's screen, 1x1 the bare pixels), not '17x6'\n"
                  "Try 'titlekit preview --help'.\n"},
        UsageCase{"PreviewPixelOneNumber",
                  {"preview", "--pixel=5"},
                  "titlekit: preview: --pixel takes WxH, each a whole number from 1 to 16 (5x6 "
                  "is the game's screen, 1x1 the bare pixels), not '5'\n"
                  "Try 'titlekit preview --help'.\n"},
        UsageCase{"PreviewPixelZero",
                  {"preview", "--pixel", "0x1"},
                  "titlekit: preview: --pixel takes WxH, each a whole number from 1 to 16 (5x6 "
                  "is the game's screen, 1x1 the bare pixels), not '0x1'\n"
                  "Try 'titlekit preview --help'.\n"},
        UsageCase{"PreviewUnknownDither",
                  {"preview", "--dither", "Auto"},
                  "titlekit: preview: --dither takes auto, none, diffusion, pattern or search, not "
                  "'Auto'\nTry 'titlekit preview --help'.\n"},
        UsageCase{"CheckTakesNoDither",
                  {"check", "--dither", "none"},
                  "titlekit: check: unknown option '--dither'\nTry 'titlekit check --help'.\n"},
        UsageCase{"ExportTakesNoPixel",
                  {"export", "--pixel", "1x1"},
                  "titlekit: export: unknown option '--pixel'\nTry 'titlekit export --help'.\n"},
        UsageCase{"FixTakesNoPixel",
                  {"fix", "--pixel", "1x1", "A.BMP"},
                  "titlekit: fix: unknown option '--pixel'\nTry 'titlekit fix --help'.\n"},
        UsageCase{"AnEmptyFileName",
                  {"check", ""},
                  "titlekit: check: a file name is empty\nTry 'titlekit check --help'.\n"},
        UsageCase{"FixUnknownOption",
                  {"fix", "-f", "TITLESCR.BMP", "OUT.BMP"},
                  "titlekit: fix: unknown option '-f'\nTry 'titlekit fix --help'.\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// Pins the whole report for a small picture that goes through each step: reading, choosing a
// dither, counting colours, padding, the size note and writing. Of the 63 pixels, 4 tan ones in
// each of 3 rows make 12 dithered, and 51 are left as exact. The output has 118 bytes before the
// pixels and 3 rows of 12 bytes, 154 in all.
TEST(TitlekitProcess, FixWritesTheBitmapAndReportsWhatItDid) {
    Folder folder;
    const Bytes input = true_colour_bmp(21, 3);
    folder.put("photo.bmp", input);
    const RunResult run = kit(folder, {"fix", "--keep-size", "photo.bmp"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.errors), "");
    EXPECT_EQ(
        text(run.output),
        "Read photo.bmp: a bitmap of 21 x 3, 24 bits per pixel, uncompressed, 40-byte "
        "header, bottom row first.\n"
        // The tan, far from every EGA colour, looks nearer as the pattern's mix than as brown.
        "Dithering: used pattern because it looks nearest the picture to the eye (error 2.09, "
        "against 5.75 for none and 2.09 for search); the picture has 4 colours, at most 256, 75% "
        "of its pixels in flat areas (drawn art); choose another with --dither "
        "none|diffusion|search.\n"
        "Colours: 51 pixels kept their colour exactly, 12 were dithered with a pattern.\n"
        "Padded the width from 21 to 24 pixels with colour 0 on the right: the game needs a "
        "multiple of 8.\n"
        "Note: the game's title screen is 320 x 200; this picture is 24 x 3.\n"
        "Wrote TITLESCR.BMP: 24 x 3, 4 bits per pixel in the 16 EGA colours, 154 bytes.\n");
    // The report could be right while the pixels are wrong, so the bytes are compared with what
    // the same dithering code gives inside the test. The two checks after it make sure that the
    // input is unchanged and that no temporary file is left.
    EXPECT_EQ(folder.get("TITLESCR.BMP"), default_fix_of_true_colour(21, 3));
    EXPECT_EQ(folder.get("photo.bmp"), input);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"TITLESCR.BMP", "photo.bmp"}));
}

// A picture of another size than the game's, fitted to its screen: the report line, and every
// pixel of the bitmap as the scaler and the dithering make it in this process.
TEST(TitlekitProcess, FixFitsAPictureOfAnotherSizeToTheScreen) {
    // The screen's pixels are taller than wide, 6 to 5, and the expected sizes follow from that.
    // Fitting 400 x 150 to 320 columns gives 320 * 150 / 400 = 120 rows of square pixels, and 120
    // * 5 / 6 = 100 rows on the screen. To fill it, 200 rows are as high as 240 square ones, so
    // the width is 240 * 400 / 150 = 640, of which 320 columns are kept.
    const struct {
        const char* title;
        std::int32_t width, height;
        std::vector<std::string> options;
        ScreenFit mode;
        const char* report;
        // In tenths of a percent, so {300, 500} is the `30,50` of the command line and {125, 625}
        // is `12.5,62.5`. Cases that leave it out use the default focus, just as their command
        // lines have no --focus.
        ScreenFocus focus = {};
    } cases[] = {
        {"by default",
         400,
         150,
         {},
         ScreenFit::fit,
         "Scaled 400 x 150 to 320 x 100 as the game's 4:3 screen shows it, with black bars above "
         "and below."},
        {"fit",
         150,
         400,
         {"--fit"},
         ScreenFit::fit,
         "Scaled 150 x 400 to 90 x 200 as the game's 4:3 screen shows it, with black bars on the "
         "left and right."},
        {"fill",
         400,
         150,
         {"--fill"},
         ScreenFit::fill,
         "Scaled 400 x 150 to 640 x 200 as the game's 4:3 screen shows it, and kept the middle "
         "320 columns."},
        {"stretch",
         400,
         150,
         {"--stretch", "--stretch"},
         ScreenFit::stretch,
         "Stretched 400 x 150 to 320 x 200 to fill the screen, whatever its shape."},
        // 640 columns: 0.3 x 640 - 160 = 32 cut on the left.
        {"fill, focus left of the middle",
         400,
         150,
         {"--fill", "--focus", "30,50"},
         ScreenFit::fill,
         "Scaled 400 x 150 to 640 x 200 as the game's 4:3 screen shows it, and kept the 320 "
         "columns nearest the focus at 30 % across: 32 cut on the left, 288 on the right.",
         {300, 500}},
        // 711 rows: 0.625 x 711 - 100 = 344.4 of the 511 there are to cut.
        {"fill, focus below the middle",
         150,
         400,
         {"--focus=12.5,62.5", "--fill"},
         ScreenFit::fill,
         "Scaled 150 x 400 to 320 x 711 as the game's 4:3 screen shows it, and kept the 200 "
         "rows nearest the focus at 62.5 % down: 344 cut at the top, 167 at the bottom.",
         {125, 625}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Folder folder;
        testing::BmpPlan plan;
        plan.bits = 24;
        plan.width = c.width;
        plan.height = c.height;
        // Collects the same pixels in packed form while the bitmap plan is filled, so that the
        // picture scaled in this process and the file given to titlekit hold equal colours. Both
        // lists must be filled in the same order, top row first.
        std::vector<std::uint32_t> colours;
        std::mt19937 random(5);
        for (std::int32_t i = 0; i < c.width * c.height; ++i) {
            // Soft gradients with noise, so the scaler's every weight shows.
            const std::uint32_t x = static_cast<std::uint32_t>(i % c.width);
            const std::uint32_t y = static_cast<std::uint32_t>(i / c.width);
            const std::uint32_t red = x * 255 / static_cast<std::uint32_t>(c.width);
            // The gradient stays below 255 because y is less than the height, and the exclusive-or
            // changes only bits within the low eight, so the result still fits a channel. It turns
            // the smooth ramp into jumps between neighbouring rows, which a wrong row weight would
            // alter visibly.
            const std::uint32_t green = (y * 255 / static_cast<std::uint32_t>(c.height)) ^ 0x55;
            const std::uint32_t blue = random() % 256;
            plan.pixels.push_back({red, green, blue});
            colours.push_back(red << 16 | green << 8 | blue);
        }
        const Picture picture = Picture::of_colours(c.width, c.height, std::move(colours));
        folder.put("photo.bmp", testing::make_bmp(plan));
        std::vector<std::string> arguments{"fix"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("photo.bmp");
        const RunResult run = kit(folder, arguments);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(text(run.errors), "");
        const std::string output = text(run.output);
        // The first line describes the file that was read, so the scaling report is the second.
        // Adding 1 to the position of the first line break gives its start, and the next line
        // break gives its end; the break itself is left out of the comparison.
        const std::size_t second_line = output.find('\n') + 1;
        EXPECT_EQ(output.substr(second_line, output.find('\n', second_line) - second_line),
                  c.report);
        // Takes everything from the last "Wrote" to the end, which proves that this is the final
        // line of the report. The size is 118 bytes before the pixels plus 200 rows of 160 bytes,
        // 32118, the same for every case because each result fills the whole screen.
        EXPECT_EQ(output.substr(output.rfind("Wrote")),
                  "Wrote TITLESCR.BMP: 320 x 200, 4 bits per pixel in the 16 EGA colours, 32118 "
                  "bytes.\n");
        // Repeats the program's own steps: plan the fit, then scale. The kind is passed as photo
        // because the random blue channel makes this anything but drawn art; with another kind the
        // plan could enlarge by whole pixels or keep them as they are, and the bytes would no
        // longer match.
        const FittedPicture fitted =
            fit_to_screen(picture, plan_screen_fit(picture, c.mode, PictureKind::photo, c.focus));
        testing::BitmapFixture expected;
        expected.width = 320;
        expected.height = 200;
        // The default dithering (noise: search, by the look) over the fitted picture.
        expected.pixels.resize(static_cast<std::size_t>(fitted.picture.pixel_count()));
        // Writes straight into the fixture's pixels, which were resized just before to the fitted
        // picture's pixel count; the buffer must have that size because only a bare pointer is
        // passed. The chosen mode is checked before the bytes, so a change in the automatic choice
        // is told apart from a change in the dithering itself.
        const DitherOutcome outcome =
            dither_picture(fitted.picture, DitherSettings{}, expected.pixels.data());
        EXPECT_EQ(outcome.choice.mode, DitherMode::search);
        EXPECT_EQ(folder.get("TITLESCR.BMP"), testing::make_bitmap(expected));
    }
}

// A 320 x 200 picture painted by number and saved zoomed in: reduced by whole blocks, its numbers
// kept, the same bitmap as from the picture itself; a picture that must be scaled cannot keep
// its numbers.
TEST(TitlekitProcess, FixTakesAZoomedPictureByWholeBlocks) {
    // Uses one random picture of 320 x 200 numbers as the reference for all the outputs here.
    // Since the numbers are random, a block taken from the wrong place or a shifted row would
    // almost surely change the result.
    Folder folder;
    const testing::BitmapFixture small = testing::random_bitmap(320, 200, 41);
    for (const std::int32_t k : {1, 3}) {
        testing::BmpPlan plan;
        plan.bits = 8;
        plan.width = 320 * k;
        plan.height = 200 * k;
        // Sixteen palette colours that differ only slightly and are not EGA colours. Choosing the
        // nearest EGA colour would give quite different numbers, so the outputs can match the
        // reference only if --keep-numbers really carries the painted numbers through.
        for (int i = 0; i < 16; ++i)
            plan.palette.push_back({0x10, 0x20, static_cast<std::uint8_t>(i)});
        for (std::int32_t y = 0; y < plan.height; ++y) {
            for (std::int32_t x = 0; x < plan.width; ++x) {
                // Each source pixel is repeated k times across and down. With k = 3, the pixel at
                // x 5, y 4 reads index 4 / 3 * 320 + 5 / 3 = 321, so it belongs to the block of
                // the source pixel at x 1, y 1. With k = 1 the file is the picture itself.
                plan.pixels.push_back(
                    {small.pixels[static_cast<std::size_t>(y / k * 320 + x / k)], 0, 0});
            }
        }
        folder.put("zoomed" + std::to_string(k) + ".bmp", testing::make_bmp(plan));
    }
    // Makes the same request of the plain and the enlarged picture. Both outputs are compared with
    // the reference and not merely with each other, so an error that affected both alike would
    // still be found.
    const RunResult plain = kit(folder, {"fix", "--keep-numbers", "zoomed1.bmp", "PLAIN.BMP"});
    EXPECT_EQ(plain.exit_status, 0);
    const RunResult zoomed = kit(folder, {"fix", "--keep-numbers", "zoomed3.bmp", "ZOOMED.BMP"});
    EXPECT_EQ(zoomed.exit_status, 0);
    EXPECT_NE(text(zoomed.output)
                  .find("\nReduced 960 x 600 to 320 x 200 by whole 3 x 3 blocks: it "
                        "is a 320 x 200 picture enlarged, each block one "
                        "colour.\n"),
              std::string::npos);
    EXPECT_EQ(folder.get("ZOOMED.BMP"), testing::make_bitmap(small));
    EXPECT_EQ(folder.get("PLAIN.BMP"), testing::make_bitmap(small));

    // Asking for the picture's own size must switch the block reduction off, even though the
    // picture is still made of clean 3 x 3 blocks. This run has no --keep-numbers and checks only
    // the size that was written.
    const RunResult kept = kit(folder, {"fix", "--keep-size", "zoomed3.bmp", "KEPT.BMP"});
    EXPECT_EQ(kept.exit_status, 0);
    EXPECT_NE(text(kept.output).find("Wrote KEPT.BMP: 960 x 600"), std::string::npos);

    // 320 x 200 is taken as it is in every shape.
    EXPECT_EQ(kit(folder, {"fix", "--keep-numbers", "--fill", "zoomed1.bmp"}).exit_status, 0);
    EXPECT_EQ(folder.get("TITLESCR.BMP"), testing::make_bitmap(small));
    // Makes a picture 300 wide from the first 60000 numbers. They are read again in rows of 300
    // instead of 320, so each row starts at a different place than in the original; the expected
    // picture below must therefore be built from this one and not cut out of `small`.
    testing::BitmapFixture odd = small;
    odd.width = 300;
    odd.pixels.resize(300 * 200);
    folder.put("odd.bmp", testing::make_bitmap(odd));
    // Filled, it is scaled, which mixes colours; fitted, it is drawn art, kept pixel for pixel
    // inside black bars of colour 0.
    const RunResult scaled = kit(folder, {"fix", "--keep-numbers", "--fill", "odd.bmp", "NO.BMP"});
    // The numbers cannot be kept when pixels are blended, so the run fails with status 1 and
    // writes nothing. This is a refusal because of the picture's size and not a command line
    // error: the same options are accepted for the 320 x 200 picture above.
    EXPECT_EQ(scaled.exit_status, 1);
    EXPECT_EQ(text(scaled.errors),
              "titlekit: odd.bmp: --keep-numbers keeps colour numbers, and scaling 300 x 200 to "
              "the screen mixes colours; --keep-size keeps its size; nothing was written\n");
    EXPECT_FALSE(testing::file_exists(folder.file("NO.BMP")));
    const RunResult whole = kit(folder, {"fix", "--keep-numbers", "odd.bmp", "WHOLE.BMP"});
    EXPECT_EQ(whole.exit_status, 0) << text(whole.errors);
    testing::BitmapFixture barred = small;
    for (std::size_t y = 0; y < 200; ++y) {
        for (std::size_t x = 0; x < 320; ++x) {
            // The 20 spare columns are split evenly, 10 on each side. Screen column 10 shows
            // column 0 of the picture and column 309 shows column 299; everything outside is
            // number 0. `barred` starts as a copy of `small` just for its size and palette, as
            // every pixel is overwritten.
            barred.pixels[y * 320 + x] = x < 10 || x >= 310 ? 0 : odd.pixels[y * 300 + x - 10];
        }
    }
    EXPECT_EQ(folder.get("WHOLE.BMP"), testing::make_bitmap(barred));
}

// A photo-like picture of the game's size, 24 bits: gradients of every channel with grain.
testing::BmpPlan photo_plan() {
    testing::BmpPlan plan;
    plan.bits = 24;
    plan.width = 320;
    plan.height = 200;
    std::uint32_t seed = 5;
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 0; x < 320; ++x) {
            // A linear congruential generator on an unsigned 32-bit number. Overflow wraps by
            // definition in C++, so the grain is the same on every system. The value is taken from
            // bit 16 upwards because the lowest bits of such a generator repeat after very few
            // steps and would show as stripes.
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t grain = seed >> 16 & 15;
            // The gradients reach at most 199, 199 and 172, and the grain adds up to 15, so no
            // channel gets past 214. The masks therefore change nothing, and the picture has no
            // sudden wrap from bright to dark that could influence the dithering choice.
            plan.pixels.push_back(
                {(x * 200 / 320 + grain) & 0xFF, (y + grain) & 0xFF, ((x + y) / 3 + grain) & 0xFF});
        }
    }
    return plan;
}

// Shows where in the work the adjustments happen by taking two routes to one result: titlekit
// adjusts the photo itself, or it gets a photo the test has already adjusted. If the colours were
// chosen first and adjusted afterwards, the two bitmaps would differ.
TEST(TitlekitProcess, AdjustmentsComeBeforeTheColoursAreChosen) {
    Folder folder;
    testing::BmpPlan plan = photo_plan();
    folder.put("photo.bmp", testing::make_bmp(plan));
    // The values are brightness, contrast, saturation and gamma, the last in hundredths: 180 here
    // is the `1.8` given on the command line below. The two must be changed together, and so must
    // the report line that is expected.
    const Adjustments adjustments{12, -30, 40, 180};
    const ColourAdjuster adjuster(adjustments);
    for (auto& pixel : plan.pixels) {
        // Packs the three channels into 0xRRGGBB for the adjuster and takes them apart again. The
        // red part needs no mask only as long as the result has nothing above bit 23; the other
        // two are masked to drop the channels above them.
        const std::uint32_t adjusted = adjuster.adjust(pixel[0] << 16 | pixel[1] << 8 | pixel[2]);
        pixel = {adjusted >> 16, adjusted >> 8 & 0xFF, adjusted & 0xFF};
    }
    folder.put("adjusted.bmp", testing::make_bmp(plan));
    const std::vector<std::string> options = {"--brightness", "12",  "--contrast", "-30",
                                              "--saturation", "+40", "--gamma",    "1.8"};
    // Repeats the comparison for auto, for no dithering and for the pattern, since the adjusted
    // colours must reach the automatic choice as well as each way of making numbers.
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--dither", "none"}, {"--dither", "pattern"}}) {
        std::vector<std::string> words = {"fix", "--force"};
        words.insert(words.end(), mode.begin(), mode.end());
        // Copied after the mode was added and before the file names, so both command lines share
        // everything up to here. They then differ only in the adjustment options, the input and
        // the output name. --force is needed because A.BMP and B.BMP are written again in each
        // round.
        std::vector<std::string> with = words;
        with.insert(with.end(), options.begin(), options.end());
        with.insert(with.end(), {"photo.bmp", "A.BMP"});
        words.insert(words.end(), {"adjusted.bmp", "B.BMP"});
        const RunResult adjusted = kit(folder, with);
        ASSERT_EQ(adjusted.exit_status, 0) << text(adjusted.errors);
        ASSERT_EQ(kit(folder, words).exit_status, 0);
        EXPECT_EQ(folder.get("A.BMP"), folder.get("B.BMP"));
        EXPECT_NE(text(adjusted.output)
                      .find("\nAdjusted the colours: brightness +12, contrast -30, saturation "
                            "+40, gamma 1.8.\n"),
                  std::string::npos)
            << text(adjusted.output);
    }
    // Given as nothing, they change no byte and no word.
    const RunResult plain = kit(folder, {"fix", "--force", "photo.bmp", "C.BMP"});
    // Zero in several spellings, among them -0 and a gamma of 1.00, must count as no adjustment at
    // all. Were it treated as an adjustment by nothing, the report would gain an "Adjusted the
    // colours" line and the comparison of the texts below would fail.
    const RunResult zero =
        kit(folder, {"fix", "--force", "--brightness=0", "--contrast=-0", "--saturation", "0",
                     "--gamma", "1.00", "photo.bmp", "C0.BMP"});
    EXPECT_EQ(folder.get("C.BMP"), folder.get("C0.BMP"));
    std::string renamed = text(zero.output);
    // The two runs write to different names, so the name is put right before the reports are
    // compared. Just the first occurrence is replaced, which is enough because the report gives
    // the output's name once; a report without it would make replace throw and fail the test.
    renamed.replace(renamed.find("C0.BMP"), 6, "C.BMP");
    EXPECT_EQ(renamed, text(plain.output));
    // check and a bitmap titleimport takes apply none, and say so.
    const RunResult checked = kit(folder, {"check", "--gamma", "0.5", "photo.bmp"});
    // Gives a single option, yet expects all four values in the report, the ones not given
    // standing at 0. Here check must describe the file as it is stored, while still telling the
    // user that the option had no effect and which commands would use it.
    EXPECT_NE(text(checked.output)
                  .find("Adjustments: none applied (brightness 0, contrast 0, saturation 0, "
                        "gamma 0.5): check reports the file as it is; fix and preview apply "
                        "them.\n"),
              std::string::npos);
    // C.BMP is fix's own output, so titleimport takes it and preview must show it unchanged.
    // Colour changes here would make the preview differ from what the game shows.
    const RunResult shown = kit(folder, {"preview", "--force", "--saturation", "-100", "C.BMP"});
    EXPECT_EQ(shown.exit_status, 0);
    EXPECT_NE(text(shown.output)
                  .find("Adjustments: none applied (brightness 0, contrast 0, "
                        "saturation -100, gamma 1): titleimport takes this bitmap "
                        "as it is.\n"),
              std::string::npos);
    // Out of range, or with the numbers kept: the command line is not understood.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--brightness", "101"},
                                                  {"--contrast", "-101"},
                                                  {"--saturation", "x"},
                                                  {"--gamma", "0.09"},
                                                  {"--gamma", "10.01"},
                                                  {"--gamma", "1.234"},
                                                  {"--gamma", "."},
                                                  {"--keep-numbers", "--gamma", "2"}}) {
        std::vector<std::string> words = {"fix"};
        words.insert(words.end(), wrong.begin(), wrong.end());
        words.push_back("photo.bmp");
        // Values one step past each limit, three decimals, no digits and a clash with
        // --keep-numbers all give status 2. The photo exists and could be fixed, so that status
        // can come only from the options. Each list has at least two words, which the failure
        // message relies on.
        EXPECT_EQ(kit(folder, words).exit_status, 2) << wrong[0] << " " << wrong[1];
    }
}

// A focus moves nothing but the part fill keeps: the centre is the default, byte for byte and word
// for word, and wherever it moves nothing (another shape, a side that is not cut, a picture taken
// as it is) the report says so; check says what fix --fill keeps, preview shows what fix makes.
TEST(TitlekitProcess, TheFocusIsSaidWhereverItMovesNothing) {
    Folder folder;
    folder.put("photo.bmp", testing::make_bmp(photo_plan()));
    // Reuses the first 60000 pixels of the photo as 400 x 150. The rows no longer line up with the
    // gradients, but the test needs just the shape: wider than the screen, so that fill cuts
    // columns and leaves the height whole.
    testing::BmpPlan wide = photo_plan();
    wide.width = 400;
    wide.height = 150;
    wide.pixels.resize(400 * 150);
    folder.put("wide.bmp", testing::make_bmp(wide));
    // Runs one command line, checks its exit status and returns its report, so the calls below can
    // ignore the result when only the written file matters. Status 1 is expected just for a check
    // whose last word is wide.bmp; the file name must therefore come last in such a call.
    // Everything else has to succeed.
    auto output_of = [&](std::vector<std::string> words) {
        const RunResult run = kit(folder, words);
        // check of a picture titleimport does not take ends in 1.
        EXPECT_EQ(run.exit_status, words[0] == "check" && words.back() == "wide.bmp" ? 1 : 0)
            << text(run.errors);
        return text(run.output);
    };
    // The result without a focus is the standard for both comparisons that follow. Since the focus
    // 50,50.0 must give the same report except for the output's name, that name is exchanged in a
    // copy; the decimal also shows that 50.0 is read as 50.
    const std::string plain = output_of({"fix", "--fill", "wide.bmp", "A.BMP"});
    EXPECT_EQ(output_of({"fix", "--fill", "--focus", "50,50.0", "wide.bmp", "B.BMP"}),
              std::string(plain).replace(plain.find("A.BMP"), 5, "B.BMP"));
    EXPECT_EQ(folder.get("A.BMP"), folder.get("B.BMP"));
    EXPECT_NE(output_of({"fix", "--fit", "--focus", "0,100", "wide.bmp", "C.BMP"})
                  .find("\nFocus: not used (0 % across, 100 % down): it chooses the part kept "
                        "under --fill.\n"),
              std::string::npos);
    EXPECT_NE(output_of({"fix", "--fill", "--focus", "20,70", "wide.bmp", "D.BMP"})
                  .find("\nFocus: 70 % down not used: the picture's whole height fills the "
                        "screen.\n"),
              std::string::npos);
    // photo.bmp already has the screen's size, so fill cuts neither side and neither half of the
    // focus has an effect. The report says so in one line for both, unlike wide.bmp above, where
    // only the value for the height is idle.
    const std::string taken =
        output_of({"fix", "--fill", "--focus", "20,70", "photo.bmp", "E.BMP"});
    EXPECT_NE(taken.find("\nFocus: not used (20 % across, 70 % down): the whole picture fills "
                         "the screen.\n"),
              std::string::npos)
        << taken;
    // A focus at the far right is limited by the picture's edge. 100 % of 640 columns less half
    // the screen would be 640 - 160 = 480 columns to cut, but only 640 - 320 = 320 can go, so 320
    // are cut on the left and 0 on the right.
    const std::string checked = output_of({"check", "--focus", "100,0", "wide.bmp"});
    EXPECT_NE(checked.find("\nWith --fill and this focus, titlekit fix fits it so: Scaled 400 x "
                           "150 to 640 x 200 as the game's 4:3 screen shows it, and kept the 320 "
                           "columns nearest the focus at 100 % across: 320 cut on the left, 0 on "
                           "the right.\nFocus: 0 % down not used: the picture's whole height "
                           "fills the screen.\n"),
              std::string::npos)
        << checked;
    // The unused height is reported as "Focus: 0 % down not used", which does not contain this
    // phrase. Finding the phrase would mean that the report also calls the whole focus unused,
    // contradicting the cut it has just described.
    EXPECT_EQ(checked.find("Focus: not used"), std::string::npos);
    // Without it, check says nothing of it.
    EXPECT_EQ(output_of({"check", "wide.bmp"}).find("ocus"), std::string::npos);
    // A.BMP is a bitmap the import takes, so check ends with 0 and gives the general reason for
    // not using the focus, where for wide.bmp it describes the cut fix would make.
    const std::string bitmap = output_of({"check", "--focus", "1,2", "A.BMP"});
    EXPECT_NE(bitmap.find("\nFocus: not used (1 % across, 2 % down): check reports the file as "
                          "it is; fix and preview use it under --fill.\n"),
              std::string::npos)
        << bitmap;
    // preview shows what fix makes with it, and a bitmap titleimport takes as it is.
    output_of({"fix", "--fill", "--focus", "70,50", "wide.bmp", "F.BMP"});
    // Previews the finished bitmap, then the source with the same options, and expects equal PNGs.
    // The third comparison makes this meaningful: F.BMP must differ from the centred A.BMP, or a
    // focus that was ignored in both places would pass unnoticed.
    output_of({"preview", "F.BMP", "F.PNG"});
    output_of({"preview", "--fill", "--focus", "70,50", "wide.bmp", "G.PNG"});
    EXPECT_EQ(folder.get("F.PNG"), folder.get("G.PNG"));
    EXPECT_NE(folder.get("F.BMP"), folder.get("A.BMP"));
    EXPECT_NE(output_of({"preview", "--focus", "70,50", "F.BMP", "H.PNG"})
                  .find("\nFocus: not used (70 % across, 50 % down): titleimport takes this "
                        "bitmap as it is.\n"),
              std::string::npos);
    // Covers one number or three, an empty half, values past either end, two decimals, a point
    // with no digit after it, letters and the wrong separator. All of them get the same message
    // with the text as it was typed, so the whole argument must be judged and not only its first
    // bad part.
    for (const char* wrong : {"50", "50,", ",50", "101,0", "0,100.1", "1.25,3", "-1,0", "1,2,3",
                              "a,b", "50.,50", "50;50"}) {
        const RunResult run = kit(folder, {"fix", "--focus", wrong, "wide.bmp", "X.BMP"});
        EXPECT_EQ(run.exit_status, 2) << wrong;
        EXPECT_EQ(text(run.errors),
                  "titlekit: fix: --focus takes X,Y, each a percent of the picture from 0 to "
                  "100 with at most one decimal (50,50 is the middle), not '" +
                      std::string(wrong) + "'\nTry 'titlekit fix --help'.\n");
    }
    // export has no --focus, so it is an unknown option there; the folder holds no archive, and
    // looking for one first would have ended in status 1.
    EXPECT_EQ(kit(folder, {"export", "--focus", "1,1"}).exit_status, 2);
}

TEST(TitlekitProcess, FixKeepsNumbersWhenAskedAndRefusesNumbersAbove15) {
    Folder folder;
    testing::BmpPlan plan;
    plan.bits = 8;
    plan.width = 8;
    plan.height = 1;
    // Painted by number with a palette of greys: the numbers are what the game is to show.
    for (int i = 0; i < 256; ++i) {
        // Number n is the grey n, n, n, so a pixel's number and its colour lead to very different
        // results: number 15 is nearly black in the file but white in the game. This lets the test
        // tell whether the numbers or the colours were used.
        const auto grey = static_cast<std::uint8_t>(i);
        plan.palette.push_back({grey, grey, grey});
    }
    // Takes the lowest and highest numbers the game has. Only number 0 has the same colour in the
    // file as in the game, black, which leaves the 7 differing pixels named in the report.
    for (std::uint32_t n : {0u, 1u, 2u, 3u, 12u, 13u, 14u, 15u}) plan.pixels.push_back({n, 0, 0});
    folder.put("numbers.bmp", testing::make_bmp(plan));
    const RunResult kept =
        kit(folder, {"fix", "--keep-size", "--keep-numbers", "numbers.bmp", "KEPT.BMP"});
    EXPECT_EQ(kept.exit_status, 0);
    EXPECT_EQ(text(kept.output),
              "Read numbers.bmp: a bitmap of 8 x 1, 8 bits per pixel (256 palette entries), "
              "uncompressed, 40-byte header, bottom row first.\n"
              "Colours: kept the colour numbers as they are; 7 pixels have a colour here that the "
              "game shows differently.\n"
              "Note: the game's title screen is 320 x 200; this picture is 8 x 1.\n"
              "Wrote KEPT.BMP: 8 x 1, 4 bits per pixel in the 16 EGA colours, 122 bytes.\n");
    testing::BitmapFixture expected;
    expected.width = 8;
    expected.height = 1;
    expected.pixels = {0, 1, 2, 3, 12, 13, 14, 15};
    EXPECT_EQ(folder.get("KEPT.BMP"), testing::make_bitmap(expected));

    // Without the option the greys go to their nearest EGA colours: black for all of these.
    EXPECT_EQ(kit(folder, {"fix", "--keep-size", "numbers.bmp", "NEAREST.BMP"}).exit_status, 0);
    // The brightest grey used is 15 of 255, much nearer to black than to the EGA's dark grey of
    // 85, so without --keep-numbers the whole row becomes 0.
    expected.pixels = {0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(folder.get("NEAREST.BMP"), testing::make_bitmap(expected));

    // Changes a single pixel to 16, the first number that does not fit in 4 bits. One such pixel
    // must be enough to refuse the whole picture, since dropping its upper bit would silently show
    // it as number 0.
    plan.pixels[3] = {16, 0, 0};
    folder.put("sixteen.bmp", testing::make_bmp(plan));
    const RunResult refused =
        kit(folder, {"fix", "--keep-size", "--keep-numbers", "sixteen.bmp", "NO.BMP"});
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(text(refused.output), "");
    EXPECT_EQ(text(refused.errors),
              "titlekit: sixteen.bmp: colour number 16 is used, and the game's numbers go up to "
              "15; without --keep-numbers each pixel gets its nearest EGA colour; nothing was "
              "written\n");
    EXPECT_FALSE(testing::file_exists(folder.file("NO.BMP")));
}

// Works with no file names at all, so both defaults are tested: the archive that is read and the
// bitmap that is written. The bitmap and the archive are made from the same seed and thus hold the
// same pixels; equal bytes at the end mean that export undoes what the import did.
TEST(TitlekitProcess, ExportTakesOutWhatTheImportPutInByDefaultNames) {
    Folder folder;
    const Bytes bitmap = testing::make_bitmap(testing::random_bitmap(320, 200, 21));
    folder.put("ZORIDAZ.CMP",
               testing::reference_archive(320, 200, testing::random_bitmap(320, 200, 21).pixels));
    const RunResult run = kit(folder, {"export"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.errors), "");
    EXPECT_EQ(text(run.output),
              "Read ZORIDAZ.CMP: the game's archive, 1 entry; took TITLESCR.LBM: 320 x 200, 4 "
              "planes, uncompressed, plane rows of 40 bytes, the game's FORM length.\n"
              "Wrote TITLESCR.BMP: 320 x 200, 4 bits per pixel in the 16 EGA colours, 32118 "
              "bytes.\n");
    EXPECT_EQ(folder.get("TITLESCR.BMP"), bitmap);
}

TEST(TitlekitProcess, WithoutTheMemoryForAPictureItNamesTheFileAndWritesNothing) {
    // The test depends on a limit that the system must be able to enforce. Where it cannot, the
    // test is skipped, because the run could then simply get the memory and succeed.
    TITLEIMPORT_SKIP_WITHOUT(memory_limit);
    // A run-length bitmap of 16000 x 16000 pixels in a few bytes: held a byte a pixel, 256 MB.
    Bytes file = testing::bytes_of("BM");
    // Appends a 32-bit value with its lowest byte first, the order BMP headers use, whatever the
    // order of the machine running the test.
    const auto put32 = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    // The file header: a total size of 1080 bytes, two reserved fields as one zero, and the start
    // of the pixels at 1078, after 14 and 40 bytes of headers and a palette of 256 entries of 4
    // bytes. These sums must agree with what is appended below, or the file would be refused as
    // damaged before any memory is asked for.
    put32(14 + 40 + 1024 + 2), put32(0), put32(14 + 40 + 1024);
    put32(40), put32(16000), put32(16000);
    // One plane and 8 bits per pixel as two 16-bit values, then compression 1, the 8-bit
    // run-length coding, and 2 bytes of pixel data. The coding is what makes the case possible:
    // without it, the file would need 256 million bytes of pixels to be complete.
    file.insert(file.end(), {1, 0, 8, 0});
    put32(1), put32(2), put32(0), put32(0), put32(256), put32(0);
    for (int i = 0; i < 256; ++i) file.insert(file.end(), {static_cast<std::uint8_t>(i), 0, 0, 0});
    file.insert(file.end(), {0, 1});  // the end of the picture
    Folder folder;
    folder.put("huge.bmp", file);
    RunOptions options;
    // 128 MiB is about 134 million bytes, roughly half of what the pixels need at a byte each, yet
    // it leaves plenty for the program to start, read the small file and report the failure in its
    // own words.
    options.memory_limit = std::uint64_t{128} << 20;
    for (const char* command : {"fix", "check"}) {
        // fix and check must both survive the failed allocation and name the file. Their messages
        // differ in one clause, because only fix would have written something; the command's first
        // letter selects it.
        SCOPED_TRACE(command);
        options.arguments = {command, "huge.bmp"};
        const RunResult run = testing::run_titlekit(folder.path(), options);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(text(run.output), "");
        EXPECT_EQ(text(run.errors),
                  "titlekit: huge.bmp: not enough memory for this picture" +
                      std::string(command[0] == 'f' ? "; nothing was written" : "") + "\n");
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"huge.bmp"});
}

// Uses accents, Greek letters, spaces and an apostrophe in both names. The names must reach the
// file system unharmed and also come back unharmed in the report.
TEST(TitlekitProcess, FileNamesInAnyLanguageReachTheFiles) {
    Folder folder;
    const Bytes input = true_colour_bmp(8, 2);
    folder.put("Zoë's Bild.bmp", input);
    const RunResult run =
        kit(folder, {"fix", "--keep-size", "Zoë's Bild.bmp", "Titel für Ζωή.bmp"});
    EXPECT_EQ(run.exit_status, 0) << text(run.errors);
    // 22 is a count of bytes: ë takes two in UTF-8, so the name has 15 bytes, with 5 before it and
    // 2 after. Should the name be converted to another encoding on the way out, this comparison
    // would fail.
    EXPECT_EQ(text(run.output).substr(0, 22), "Read Zoë's Bild.bmp: ");
    EXPECT_EQ(folder.get("Titel für Ζωή.bmp"), fixed_true_colour(8, 2));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"Titel für Ζωή.bmp", "Zoë's Bild.bmp"}));
}

// Takes fix and export through the same two steps: refused with the old file intact, then replaced
// with --force. The old content is plain text and no bitmap, which shows that what is already
// there does not have to be a picture to be protected.
TEST(TitlekitProcess, ForceIsNeededToReplaceAnExistingOutput) {
    Folder folder;
    folder.put("photo.bmp", true_colour_bmp(8, 2));
    const Bytes old = testing::bytes_of("an old picture");
    folder.put("TITLESCR.BMP", old);
    const RunResult refused = kit(folder, {"fix", "--keep-size", "photo.bmp"});
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(text(refused.output), "");
    EXPECT_EQ(text(refused.errors),
              "titlekit: TITLESCR.BMP exists already, so nothing was written; give --force to "
              "replace it\n");
    EXPECT_EQ(folder.get("TITLESCR.BMP"), old);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"TITLESCR.BMP", "photo.bmp"}));

    // Here --force stands after the file name, so options must be recognised in any place on the
    // line. The list of entries afterwards shows that the replacement left no temporary file
    // behind.
    const RunResult forced = kit(folder, {"fix", "--keep-size", "photo.bmp", "--force"});
    EXPECT_EQ(forced.exit_status, 0);
    EXPECT_EQ(folder.get("TITLESCR.BMP"), fixed_true_colour(8, 2));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"TITLESCR.BMP", "photo.bmp"}));

    // The same for export.
    folder.put("ZORIDAZ.CMP", testing::reference_archive(8, 2, std::vector<std::uint8_t>(16, 3)));
    // The bitmap fix has just written now plays the existing file for export. It holds blue and
    // brown, while the archive holds only number 3, so an export that replaced it without being
    // asked would change the bytes.
    const Bytes fixed = folder.get("TITLESCR.BMP");
    EXPECT_EQ(kit(folder, {"export"}).exit_status, 1);
    EXPECT_EQ(folder.get("TITLESCR.BMP"), fixed);
    EXPECT_EQ(kit(folder, {"export", "--force"}).exit_status, 0);
    testing::BitmapFixture threes;
    threes.width = 8;
    threes.height = 2;
    threes.pixels = std::vector<std::uint8_t>(16, 3);
    EXPECT_EQ(folder.get("TITLESCR.BMP"), testing::make_bitmap(threes));
}

// Tries to make fix write over its input through each name the file can have. --force is given
// each time, because permission to replace an output must not extend to the input.
TEST(TitlekitProcess, NeverWritesItsInputUnderAnyName) {
    Folder folder;
    const Bytes input = true_colour_bmp(8, 2);
    folder.put("photo.bmp", input);
    // A hard link is the same file under a second, equally real name. Comparing paths, even after
    // resolving them, would not reveal it; the program has to compare the files themselves.
    std::filesystem::create_hard_link(testing::native_path(folder.file("photo.bmp")),
                                      testing::native_path(folder.file("hard.bmp")));
    std::vector<std::string> names = {"photo.bmp", "./photo.bmp", "hard.bmp"};
    // Not every system or account may create symbolic links, so this name joins the list only if
    // the link was made; the other three are still tested without it.
    if (testing::make_symbolic_link("photo.bmp", folder.file("soft.bmp"))) {
        names.push_back("soft.bmp");
    }
    // Recorded after the links are made and before the first run, so it is the complete state to
    // which the folder is compared after each attempt.
    const std::vector<std::string> before = folder.entries();
    for (const std::string& output : names) {
        SCOPED_TRACE(output);
        const RunResult run = kit(folder, {"fix", "--keep-size", "--force", "photo.bmp", output});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(text(run.output), "");
        // When the output is spelled just like the input, the message says simply that it is the
        // input. For another spelling or a link it names both, as the user may not know that they
        // are one file.
        const std::string named = output == "photo.bmp"
                                      ? "photo.bmp is the input"
                                      : output + " is another name for the input photo.bmp";
        EXPECT_EQ(text(run.errors), "titlekit: " + named +
                                        "; titlekit never writes over its input, so nothing was "
                                        "written. Name another OUTPUT.\n");
        EXPECT_EQ(folder.get("photo.bmp"), input);
        EXPECT_EQ(folder.entries(), before);
    }
    folder.put("ZORIDAZ.CMP", testing::reference_archive(8, 1, std::vector<std::uint8_t>(8, 1)));
    const Bytes archive = folder.get("ZORIDAZ.CMP");
    // For export, the archive's bytes and the status are enough; the wording was checked above
    // with fix.
    const RunResult run = kit(folder, {"export", "--force", "ZORIDAZ.CMP", "ZORIDAZ.CMP"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(folder.get("ZORIDAZ.CMP"), archive);
}

// A 24-bit picture of random bytes, written straight out: large enough that fix's write and
// flush of 8 MiB take a good part of its run.
Bytes raw_true_colour_bmp(std::uint32_t width, std::uint32_t height) {
    // Starts with the 54 zero bytes of both headers, so fields that are not set below, among them
    // the compression at byte 30, mean zero: no compression. The pixels are added later by a
    // resize, which does not disturb the headers.
    Bytes file(54, 0);
    auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    // For 8192 x 2048 this is 50331648 bytes, 48 MiB to read. Rows in a BMP are padded to 4 bytes,
    // and the formula leaves that out, so a width that is not a multiple of 4 would give a file
    // too short for its header.
    const std::uint32_t pixel_bytes = width * 3 * height;  // rows of a width divisible by 4
    file[0] = 'B', file[1] = 'M';
    put(2, 54 + pixel_bytes);
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    file[26] = 1;
    file[28] = 24;
    // The standard fixes the sequence of mt19937 for a given seed, and one byte is kept from each
    // number. The file is thus the same in every run, which lets the test make its reference
    // output once and use it for all trials.
    std::mt19937 random(8);
    file.resize(54 + pixel_bytes);
    for (std::size_t i = 54; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(random());
    return file;
}

// Ends fix with each of four signals at various moments and requires that TITLESCR.BMP then holds
// either the old bytes or the complete new ones, and that no other file remains. The user may stop
// the program at any time, and the old picture must not be lost or half overwritten.
TEST(TitlekitInterrupted, FixEndedFromOutsideLeavesTheOldOutputOrTheCompleteNewOne) {
    TITLEIMPORT_SKIP_WITHOUT(signals);
    Folder folder;
    folder.put("photo.bmp", raw_true_colour_bmp(8192, 2048));
    const Bytes old_output = testing::bytes_of("the old picture, which an interrupted fix keeps");
    // An undisturbed run gives the reference for a complete output. It is then removed, so that
    // the folder holds just the input before each trial, and the expected list of two names stays
    // exact.
    ASSERT_EQ(kit(folder, {"fix", "--keep-size", "photo.bmp", "NEW.BMP"}).exit_status, 0);
    const Bytes new_output = folder.get("NEW.BMP");
    std::filesystem::remove(testing::native_path(folder.file("NEW.BMP")));
    const std::vector<std::string> entries{"TITLESCR.BMP", "photo.bmp"};
    std::mt19937 random(31);
    // Delays of up to 150 milliseconds, meant to fall in different stages of the run. Which stage
    // a trial hits depends on the machine's speed, so the test accepts both outcomes and prints
    // how often each came up.
    std::uniform_int_distribution<long> delay_us(0, 150000);
    for (Ending ending : {Ending::interrupt, Ending::terminate, Ending::hang_up, Ending::quit}) {
        int old_kept = 0, new_complete = 0;
        for (int trial = 0; trial < 4; ++trial) {
            // The first trial for each signal does not rely on time: -1 marks that it waits for
            // the temporary file to appear, the moment when something exists that has to be
            // cleaned up. The other three use a random delay.
            const long delay = trial == 0 ? -1 : delay_us(random);
            SCOPED_TRACE(testing::signal_name(ending) +
                         (trial == 0 ? " as the temporary file appears"
                                     : " after " + std::to_string(delay) + " us"));
            folder.put("TITLESCR.BMP", old_output);
            // The watch must exist before the program starts, or a temporary file that appears
            // quickly could be missed; and it must come after the old output has been put back, so
            // that this write is not taken for the program's.
            testing::FolderWatch watch(folder.path());
            RunOptions options;
            options.program = testing::titlekit_binary();
            options.arguments = {"fix", "--keep-size", "--force", "photo.bmp"};
            // Starts the program without waiting for it, which kit cannot do; the signal has to be
            // sent while it is at work, and wait collects the result afterwards.
            testing::RunningProgram program(folder.path(), options);
            if (trial == 0) {
                ASSERT_TRUE(watch.wait_for_new_name(10000)) << "no file appeared";
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
            }
            program.send(testing::signal_number(ending));
            const RunResult run = program.wait();
            ASSERT_FALSE(run.timed_out);
            // The signal may come too late, after the work is finished. The run then has to count
            // as an ordinary success with status 0; ending in any other way, such as with a
            // failure status or by another signal, is an error.
            if (run.signal != testing::signal_number(ending)) {
                ASSERT_EQ(run.exit_status, 0) << "signal " << run.signal;
            }
            ASSERT_EQ(folder.entries(), entries) << "nothing but the input and the output";
            const Bytes output = folder.get("TITLESCR.BMP");
            // Anything other than the old bytes must be the full new picture. A run ended by the
            // signal may still have the new one, if the signal came after the replacement but
            // before the program ended, so this does not depend on how the run ended.
            if (output != old_output) {
                ASSERT_TRUE(output == new_output) << "a partial output";
            }
            // The other direction: if the program reported success, the old picture is no longer
            // acceptable, since success promises that the new one is in place.
            if (run.exit_status == 0) {
                ASSERT_TRUE(output == new_output);
            }
            ++(output == old_output ? old_kept : new_complete);
        }
        std::cout << "[          ] " << testing::signal_name(ending) << ": old output kept "
                  << old_kept << ", new output complete " << new_complete << "\n";
    }
}

// Runs that must fail with status 1, a message on standard error, nothing on standard output,
// and the folder as it was.
struct RefusalCase {
    // One way to make fix, export or check fail on a file or on the system. `prepare` fills the
    // folder before the run and may also make it read-only; `needs` lists what the system must
    // support for the case to mean anything, and the case is skipped if something is lacking.
    const char* title;
    std::vector<std::string> arguments;
    std::function<void(const Folder&)> prepare;
    std::function<std::string()> errors;  // worked out when run: the system's words differ
    std::vector<Capability> needs = {};
    std::uint64_t file_size_limit = 0;  // a full disk, for the write
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.title; }
};

// Wraps a fixed message as a function, so that it can stand in the same field as messages
// containing the system's own words. The lambda holds its own copy of the text, because it is
// called long after the list of cases was built.
std::function<std::string()> says(std::string text) {
    return [text] { return text; };
}

// The system's words for an error, as titlekit puts them inside its own sentence.
std::string words_for(SystemError error) {
    // Some systems end their error texts with a full stop. In titlekit's message the words are
    // followed by a semicolon, so one full stop is removed; an empty text is left alone, since
    // back() on it would be undefined.
    std::string words = testing::system_says(error);
    if (!words.empty() && words.back() == '.') words.pop_back();
    return words;
}

class TitlekitRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Prepares a folder, runs the command and compares everything in it before and after. Names and
// contents are checked apart: the first finds files that were created or removed, the second files
// that were changed.
TEST_P(TitlekitRefusals, LeaveTheFolderAsItWas) {
    const RefusalCase& c = GetParam();
    bool drop = false;
    for (Capability capability : c.needs) {
        // Rights are dropped only for cases that need a folder in which writing is forbidden. An
        // account that may write anywhere, such as root, would otherwise succeed, and the refusal
        // under test would not occur.
        if (const std::string why = testing::missing(capability); !why.empty()) GTEST_SKIP() << why;
        drop |= capability == Capability::read_only_folders;
    }
    Folder folder;
    c.prepare(folder);
    // The snapshot comes after `prepare`, so the case's own files belong to it. Contents are
    // gathered in the order of the names and folders are passed over, as they have no bytes to
    // read; the same rule is used afterwards, so the two lists line up whenever the names agree.
    const std::vector<std::string> before = folder.entries();
    std::vector<Bytes> contents;
    for (const std::string& name : before) {
        if (!testing::is_folder(folder.file(name))) contents.push_back(folder.get(name));
    }
    const RunResult run = kit(folder, c.arguments, drop, c.file_size_limit);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(text(run.output), "");
    EXPECT_EQ(text(run.errors), c.errors());
    // Lifts the write protection that some cases put on the folder, so it can be changed and
    // cleared away again. It has no effect that matters for the other cases, and it comes after
    // the run, so it cannot help titlekit.
    testing::set_read_only(folder.path(), false);
    EXPECT_EQ(folder.entries(), before) << "no file was created or removed";
    std::vector<Bytes> after;
    for (const std::string& name : folder.entries()) {
        if (!testing::is_folder(folder.file(name))) after.push_back(folder.get(name));
    }
    EXPECT_EQ(after, contents) << "no file was changed";
}

// Messages of fix and export end by saying what became of the output: "nothing was written", or
// that the old file is left as it was when something already stood under the name. check writes no
// file, so its message has no such ending.
INSTANTIATE_TEST_SUITE_P(
    Titlekit, TitlekitRefusals,
    ::testing::Values(
        RefusalCase{"FixMissingInput",
                    {"fix", "none.bmp"},
                    [](const Folder&) {},
                    says("titlekit: none.bmp: no such file; nothing was written\n")},
        RefusalCase{"FixEmptyInput",
                    {"fix", "empty.bmp"},
                    [](const Folder& f) { f.put("empty.bmp", {}); },
                    says("titlekit: empty.bmp: the file is empty; nothing was written\n")},
        RefusalCase{"FixACutPng",
                    {"fix", "picture.png"},
                    [](const Folder& f) {
                        // The eight bytes of the PNG signature, then a chunk length of 13, whose
                        // last byte is written \r, and the name IHDR. The file ends where the
                        // header's 13 bytes should begin, so it is known as a PNG and yet has no
                        // size to read.
                        f.put("picture.png", testing::bytes_of("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"));
                    },
                    says("titlekit: picture.png: a PNG cut short inside its header chunks; "
                         "nothing was written\n")},
        RefusalCase{
            "FixATiff",
            {"fix", "picture.tif"},
            [](const Folder& f) { f.put("picture.tif", testing::bytes_of("II*\0 and more")); },
            says("titlekit: picture.tif: a TIFF image, not a BMP bitmap; nothing was "
                 "written\n")},
        RefusalCase{
            "FixACutBitmap",
            {"fix", "cut.bmp"},
            [](const Folder& f) {
                // An 8 x 8 picture of 24 bits has rows of 24 bytes, 192 in all, after 54 bytes of
                // headers. Cut to 100 bytes, the headers are whole and 46 bytes of pixels remain,
                // which are the numbers the message gives.
                Bytes file = true_colour_bmp(8, 8);
                file.resize(100);
                f.put("cut.bmp", file);
            },
            says("titlekit: cut.bmp: cut short: its pixels need 192 bytes from byte 54, and "
                 "the file holds 46; nothing was written\n")},
        RefusalCase{
            "FixTooWideToPad",
            {"fix", "--keep-size", "wide.bmp"},
            [](const Folder& f) {
                // 65530 is below the limit of 65535, but rounding up to a multiple of 8 gives
                // 65536, one too many. So the check has to be made on the padded width. One bit
                // per pixel and a single row keep the file small.
                testing::BmpPlan plan;
                plan.bits = 1;
                plan.width = 65530;
                plan.height = 1;
                plan.palette = {{0, 0, 0}, {255, 255, 255}};
                plan.pixels.assign(65530, {0, 0, 0});
                f.put("wide.bmp", testing::make_bmp(plan));
            },
            says("titlekit: wide.bmp: a picture 65530 pixels wide, which pads to 65536, more "
                 "than the 65535 the game's picture holds; nothing was written\n")},
        RefusalCase{
            "KeepNumbersOfTrueColour",
            {"fix", "--keep-numbers", "photo.bmp", "OUT.BMP"},
            [](const Folder& f) { f.put("photo.bmp", true_colour_bmp(8, 2)); },
            says("titlekit: photo.bmp: --keep-numbers needs a picture with a palette, and this "
                 "one has 24 bits per pixel; nothing was written\n")},
        RefusalCase{"OutputIsAFolder",
                    {"fix", "--keep-size", "photo.bmp", "--force", "out"},
                    [](const Folder& f) {
                        // --force is given so that the run gets past the rule about existing
                        // outputs and fails at the writing itself, because a file cannot take the
                        // place of a folder.
                        f.put("photo.bmp", true_colour_bmp(8, 2));
                        testing::make_folder(f.file("out"));
                    },
                    [] {
                        return "titlekit: cannot write out: " +
                               words_for(SystemError::is_a_directory) +
                               "; the old file is left as it was\n";
                    }},
        RefusalCase{"ReadOnlyFolder",
                    {"fix", "--keep-size", "photo.bmp"},
                    [](const Folder& f) {
                        // The photo must be put in first: once the folder is read-only, the test
                        // could not create it either. The test body makes the folder writable
                        // again after the run.
                        f.put("photo.bmp", true_colour_bmp(8, 2));
                        testing::set_read_only(f.path(), true);
                    },
                    [] {
                        return "titlekit: cannot write TITLESCR.BMP: " +
                               words_for(SystemError::permission_denied) +
                               "; nothing was written\n";
                    },
                    {Capability::read_only_folders}},
        // Root may write into any folder, but one without a write bit is refused for it too.
        RefusalCase{"ReadOnlyFolderRunAsItIs",
                    {"fix", "--keep-size", "photo.bmp"},
                    [](const Folder& f) {
                        f.put("photo.bmp", true_colour_bmp(8, 2));
                        testing::set_read_only(f.path(), true);
                    },
                    [] {
                        return "titlekit: cannot write TITLESCR.BMP: " +
                               words_for(SystemError::permission_denied) +
                               "; nothing was written\n";
                    },
                    {Capability::permission_bits}},
        RefusalCase{"DiskFullWhileWriting",
                    {"fix", "--keep-size", "photo.bmp", "--force"},
                    [](const Folder& f) {
                        // The output would need 32118 bytes and the limit is 20000, so the write
                        // fails part of the way through. The old file must survive that, which it
                        // can only do if the new bytes go to another file first.
                        f.put("photo.bmp", true_colour_bmp(320, 200));
                        f.put("TITLESCR.BMP", testing::bytes_of("the old one"));
                    },
                    [] {
                        return "titlekit: cannot write TITLESCR.BMP: " +
                               words_for(SystemError::file_too_large) +
                               "; the old file is left as it was\n";
                    },
                    {Capability::file_size_limit},
                    20000},
        RefusalCase{"ExportMissingArchive",
                    {"export"},
                    [](const Folder&) {},
                    says("titlekit: ZORIDAZ.CMP: no such file; nothing was written\n")},
        RefusalCase{"ExportABitmap",
                    {"export", "TITLESCR.BMP", "OUT.BMP"},
                    [](const Folder& f) {
                        f.put("TITLESCR.BMP",
                              testing::make_bitmap(testing::random_bitmap(8, 1, 1)));
                    },
                    says("titlekit: TITLESCR.BMP: not the game's archive: it does not start with "
                         "\"SLIB\"; nothing was written\n")},
        RefusalCase{
            "ExportADamagedArchive",
            {"export"},
            [](const Folder& f) {
                // Flips the lowest bit of the length, turning 60 into 61. The entry has 62 bytes,
                // and the game's rule stores 2 less in both places; the directory still says 60,
                // so the two no longer agree under either rule.
                Bytes archive = testing::reference_archive(8, 1, std::vector<std::uint8_t>(8, 2));
                archive[42] ^= 1;  // the CUNK length
                f.put("ZORIDAZ.CMP", archive);
            },
            says("titlekit: ZORIDAZ.CMP: entry 1 (TITLESCR.LBM)'s lengths disagree: the "
                 "directory gives 60 and the CUNK chunk 61, which fit neither the game's rule "
                 "nor the plain one; nothing was written\n")},
        RefusalCase{"ExportACutArchive",
                    {"export"},
                    [](const Folder& f) {
                        Bytes archive =
                            testing::reference_archive(8, 1, std::vector<std::uint8_t>(8, 2));
                        // Removes the last byte only. The entry needs 62 bytes from byte 38 and 61
                        // are left, so the smallest possible loss must already be noticed.
                        archive.resize(archive.size() - 1);
                        f.put("ZORIDAZ.CMP", archive);
                    },
                    says("titlekit: ZORIDAZ.CMP: cut short: entry 1 (TITLESCR.LBM) needs 62 bytes "
                         "from byte 38, and the file holds 61; nothing was written\n")},
        RefusalCase{
            "ExportAForeignPicture",
            {"export"},
            [](const Folder& f) {
                Bytes form = testing::make_ilbm([] {
                    testing::IlbmPlan plan;
                    plan.planes = 4;
                    plan.numbers = std::vector<std::uint8_t>(32, 1);
                    return plan;
                }());
                // The FORM header takes 12 bytes and the BMHD's own header 8, so its data starts
                // at byte 20 and the number of planes is 8 bytes further on. Changed after the
                // picture was made, it leaves the rest as it is for 4 planes; the refusal must
                // come from the number itself.
                form[28] = 8;  // planes
                f.put("ZORIDAZ.CMP", testing::make_archive({{"TITLESCR.LBM", form}}));
            },
            says("titlekit: ZORIDAZ.CMP: TITLESCR.LBM is a picture of 8 bit planes, where the "
                 "game shows at most 4 (16 colours); nothing was written\n")},
        RefusalCase{
            "ExportAPictureTooWideToPad",
            {"export"},
            [](const Folder& f) {
                // The same width limit as in FixTooWideToPad, reached through an archive this
                // time: the picture can be read, but the bitmap made from it would have to be
                // padded past 65535.
                Bytes form = testing::make_ilbm([] {
                    testing::IlbmPlan plan;
                    plan.width = 65530;
                    plan.height = 1;
                    plan.planes = 1;
                    plan.numbers = std::vector<std::uint8_t>(65530, 1);
                    return plan;
                }());
                f.put("ZORIDAZ.CMP", testing::make_archive({{"TITLESCR.LBM", form}}));
            },
            says("titlekit: ZORIDAZ.CMP: TITLESCR.LBM is a picture 65530 pixels wide, which pads "
                 "to 65536, more than the 65535 the game's picture holds; nothing was written\n")},
        RefusalCase{
            "ExportWithoutATitle",
            {"export"},
            [](const Folder& f) {
                // Two entries, neither with the title's name. Their contents are four zero bytes
                // and no pictures, so the refusal has to come from the names in the directory.
                f.put("ZORIDAZ.CMP",
                      testing::make_archive({{"A.LBM", Bytes(4, 0)}, {"B.LBM", Bytes(4, 0)}}));
            },
            says("titlekit: ZORIDAZ.CMP: an archive of 2 entries, none of them TITLESCR.LBM; "
                 "nothing was written\n")},
        RefusalCase{"CheckMissingFile",
                    {"check"},
                    [](const Folder&) {},
                    says("titlekit: TITLESCR.BMP: no such file\n")}),
    [](const auto& info) { return std::string(info.param.title); });

// check: what it says and its status, for the kinds of file a player has.
struct CheckCase {
    // A file and the complete report check must give for it. The file is made by a function when
    // the test runs, so the pictures are not all built when the list is. Status 0 stands for a
    // file the game shows as painted, 1 for the others.
    const char* title;
    std::function<Bytes()> file;
    int status;
    std::string report;
    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.title; }
};

// Makes a bitmap 8 pixels wide, so `pixels` needs 8 numbers for each row. A negative height marks
// a file stored with the top row first, as BMP defines it; its sign does not count towards the
// number of rows.
Bytes ega_bitmap_with_palette(const Bytes& palette, std::vector<std::uint8_t> pixels,
                              std::int32_t height = 1) {
    testing::BitmapFixture fixture;
    fixture.width = 8;
    fixture.height = height;
    fixture.palette = palette;
    fixture.pixels = std::move(pixels);
    return testing::make_bitmap(fixture);
}

class TitlekitCheck : public ::testing::TestWithParam<CheckCase> {};

// Uses the name FILE, which has no extension, so check has to judge by the content. Standard error
// must stay empty even with status 1: a file the game cannot use is a finding of check and not a
// failure of the program.
TEST_P(TitlekitCheck, SaysWhatTheFileIs) {
    const CheckCase& c = GetParam();
    Folder folder;
    folder.put("FILE", c.file());
    const RunResult run = kit(folder, {"check", "FILE"});
    EXPECT_EQ(run.exit_status, c.status);
    EXPECT_EQ(text(run.errors), "");
    EXPECT_EQ(text(run.output), c.report);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"FILE"}));
}

// In EgaColoursInAnotherOrder the pixels use the numbers 0, 1, 2, 3, 8 and 15. Of these, 0 and 15
// stand at their own place in the palette and the other four do not, hence 4 of 6. In TrueColour
// the 12 tan pixels are each enlarged to 15 x 13, so 12 * 195 = 2340 of the 64000 are not exact
// and 61660 are.
INSTANTIATE_TEST_SUITE_P(
    Titlekit, TitlekitCheck,
    ::testing::Values(
        CheckCase{"EgaBitmap",
                  [] { return testing::make_bitmap(testing::random_bitmap(320, 200, 3)); }, 0,
                  "FILE: a bitmap of 320 x 200, 4 bits per pixel (16 palette entries), "
                  "uncompressed, 40-byte header, bottom row first.\n"
                  "titleimport takes it.\n"
                  "The game shows it as painted.\n"},
        CheckCase{"EgaColoursInAnotherOrder",
                  [] {
                      // ImageMagick's order: number 1 is dark grey, 8 is blue.
                      return ega_bitmap_with_palette(
                          testing::ega_palette_in_order(
                              {0, 8, 4, 6, 12, 2, 10, 14, 1, 9, 5, 13, 3, 11, 7, 15}),
                          {0, 1, 2, 3, 1, 1, 15, 8});
                  },
                  0,
                  "FILE: a bitmap of 8 x 1, 4 bits per pixel (16 palette entries), uncompressed, "
                  "40-byte header, bottom row first.\n"
                  "titleimport takes it, and matches its palette to the EGA colours: 4 of the 6 "
                  "colour numbers it uses would show differently without the match.\n"
                  "Note: the game's title screen is 320 x 200; this picture is 8 x 1, which "
                  "titlekit fix fits to the screen; with --keep-size it keeps its size.\n"
                  "The game shows it as painted.\n"},
        CheckCase{"AColourTheGameDoesNotHave",
                  [] {
                      // Palette entries have 4 bytes, so entry 3 starts at byte 12. Replacing it
                      // with tan makes the three pixels of number 3 differ from what the game
                      // shows. After enlarging, each pixel covers 40 x 33 = 1320, so 3 * 1320 =
                      // 3960 are inexact, which leaves 60040 of 64000.
                      Bytes palette = testing::ega_palette(16);
                      const Bytes tan = testing::palette_entry(0xC0, 0x80, 0x40);
                      std::copy(tan.begin(), tan.end(), palette.begin() + 12);
                      return ega_bitmap_with_palette(palette, {3, 3, 3, 0, 1, 2, 4, 5});
                  },
                  1,
                  "FILE: a bitmap of 8 x 1, 4 bits per pixel (16 palette entries), uncompressed, "
                  "40-byte header, bottom row first.\n"
                  "titleimport takes it.\n"
                  "Note: the game's title screen is 320 x 200; this picture is 8 x 1, which "
                  "titlekit fix fits to the screen; with --keep-size it keeps its size.\n"
                  "The game does not show it as painted: 3 of its 8 pixels show in another "
                  "colour.\n"
                  "  FILE: colour 3 is #C08040 here, but the game shows colour 3 as #00AAAA\n"
                  "  To mend it: titlekit fix FILE NEW.BMP (it gives each pixel its nearest EGA "
                  "colour), then put NEW.BMP in the game's folder as TITLESCR.BMP (keep the old "
                  "one under another name) and run titleimport again.\n"
                  // By default fix fits the picture to the screen; auto chooses by the picture
                  // as drawn (one row: no pixel has both neighbours, so it counts as flat).
                  // Drawn art: enlarged by whole pixels.
                  "titlekit fix fits it to the screen: Enlarged 8 x 1 by whole pixels, each 40 x "
                  "33 of the game's, to 320 x 33 as the game's 4:3 screen shows it, with black "
                  "bars above and below: drawn art stays crisp.\n"
                  "titlekit fix makes a bitmap it takes: 60040 of its 64000 pixels keep their "
                  "exact colour.\n"
                  // Enlarged by whole pixels, it is all flat areas: the pattern's mixes.
                  "By default it would use pattern because it looks nearest the picture to the "
                  "eye (error 1.31, against 5.75 for none and 1.31 for search); the picture has 6 "
                  "colours, at most 256, 100% of its pixels in flat areas (drawn art); choose "
                  "another with --dither none|diffusion|search.\n"},
        CheckCase{"AColourTheGameDoesNotHaveTopRowFirst",
                  [] {
                      // The same changed palette with two rows and a height of -2. Five pixels
                      // have number 3, one run of three and two single ones, so 5 * 1320 = 6600
                      // are inexact and 57400 remain. The report must also say that the top row
                      // comes first.
                      Bytes palette = testing::ega_palette(16);
                      const Bytes tan = testing::palette_entry(0xC0, 0x80, 0x40);
                      std::copy(tan.begin(), tan.end(), palette.begin() + 12);
                      return ega_bitmap_with_palette(
                          palette, {3, 3, 3, 0, 1, 2, 4, 5, 3, 0, 0, 0, 0, 0, 0, 3}, -2);
                  },
                  1,
                  "FILE: a bitmap of 8 x 2, 4 bits per pixel (16 palette entries), uncompressed, "
                  "40-byte header, top row first.\n"
                  "titleimport takes it.\n"
                  "Note: the game's title screen is 320 x 200; this picture is 8 x 2, which "
                  "titlekit fix fits to the screen; with --keep-size it keeps its size.\n"
                  "The game does not show it as painted: 5 of its 16 pixels show in another "
                  "colour.\n"
                  "  FILE: colour 3 is #C08040 here, but the game shows colour 3 as #00AAAA\n"
                  "  To mend it: titlekit fix FILE NEW.BMP (it gives each pixel its nearest EGA "
                  "colour), then put NEW.BMP in the game's folder as TITLESCR.BMP (keep the old "
                  "one under another name) and run titleimport again.\n"
                  // Of its 7 pixels with both neighbours, 1 equals both: not flat enough, but
                  // a sprite.
                  "titlekit fix fits it to the screen: Enlarged 8 x 2 by whole pixels, each 40 x "
                  "33 of the game's, to 320 x 66 as the game's 4:3 screen shows it, with black "
                  "bars above and below: drawn art stays crisp.\n"
                  "titlekit fix makes a bitmap it takes: 57400 of its 64000 pixels keep their "
                  "exact colour.\n"
                  "By default it would use pattern because it looks nearest the picture to the "
                  "eye (error 1.68, against 7.38 for none and 1.68 for search); the picture is a "
                  "sprite, 6 colours in only 8 x 2 pixels (drawn art); choose another with "
                  "--dither none|diffusion|search.\n"},
        CheckCase{
            "TrueColour", [] { return true_colour_bmp(21, 3); }, 1,
            "FILE: a bitmap of 21 x 3, 24 bits per pixel, uncompressed, 40-byte header, "
            "bottom row first.\n"
            "titleimport does not take it: Image is wrong type (Wrong number of colors)\n"
            "  FILE already uses only 4 colours, but stores them as 24 bits per pixel; the "
            "game needs 16 colours as 4 bits per pixel, uncompressed.\n"
            // The file the import reads is TITLESCR.BMP, not FILE.
            "  To mend it: titlekit fix FILE NEW.BMP, then put NEW.BMP in the game's folder as "
            "TITLESCR.BMP (keep the old one under another name) and run titleimport again.\n"
            "titlekit fix fits it to the screen: Enlarged 21 x 3 by whole pixels, each 15 x 13 of "
            "the game's, to 315 x 39 as the game's 4:3 screen shows it, with black bars around "
            "it: drawn art stays crisp.\n"
            "titlekit fix makes a bitmap it takes: 61660 of its 64000 pixels keep their exact "
            "colour.\n"
            "By default it would use pattern because it looks nearest the picture to the eye "
            "(error 0.99, against 4.32 for none and 0.99 for search); the picture has 4 colours, "
            "at most 256, 75% of its pixels in flat areas (drawn art); choose another with "
            "--dither none|diffusion|search.\n"
            "Note: the game's title screen is 320 x 200; this picture is 21 x 3, which titlekit "
            "fix fits to the screen; with --keep-size it keeps its size (padding the width to a "
            "multiple of 8).\n"},
        CheckCase{"NotABitmap", [] { return testing::bytes_of("II*\0 and more"); }, 1,
                  // Not the error screen's words for the bits it reads, nor a fix that refuses.
                  "FILE: a TIFF image, not a BMP bitmap.\n"
                  "titleimport does not take it: it reads BMP bitmaps, and this is not one.\n"
                  "titlekit fix does not read it either: it reads PNG, JPEG, GIF, PCX, LBM (IFF "
                  "ILBM and PBM) and BMP pictures.\n"},
        CheckCase{"ABrokenGif", [] { return testing::bytes_of("GIF89a and more"); }, 1,
                  "FILE: a GIF with a block that starts with 0x72 at byte 13, which GIFs do not "
                  "have.\n"},
        CheckCase{"TheImportsArchive",
                  [] {
                      // An archive just as the import writes it. Its 32096 bytes are 38 of header
                      // and directory entry and 32058 for the entry: 10 for the CUNK header, 48
                      // for the picture's headers and 32000 for four planes of 200 rows of 40
                      // bytes.
                      return testing::reference_archive(320, 200,
                                                        testing::random_pixels(320, 200, 8));
                  },
                  0,
                  "FILE: the game's archive, version 2, 1 entry, 32096 bytes.\n"
                  "  TITLESCR.LBM: at offset 0, 32058 bytes, the game's lengths\n"
                  "The title TITLESCR.LBM: 320 x 200, 4 planes, uncompressed, plane rows of 40 "
                  "bytes, the game's FORM length.\n"
                  "Every length checks out.\n"
                  "It is the archive titleimport writes for this picture: the game shows it as "
                  "painted.\n"},
        CheckCase{"TheImportsArchiveWithAnotherAspect",
                  [] {
                      // Changes one byte in the archive of the case before. Its lengths and its
                      // picture stay right, so the report has to say that every length checks out
                      // and still end with status 1, because the game is only known to read what
                      // titleimport writes.
                      Bytes archive =
                          testing::reference_archive(320, 200, testing::random_pixels(320, 200, 8));
                      // The BMHD's data starts after the archive's header and directory entry
                      // (8 + 30), the CUNK header (10), the FORM header (12) and its own (8);
                      // the x aspect is its byte 14.
                      archive.at(8 + 30 + 10 + 12 + 8 + 14) = 10;
                      return archive;
                  },
                  1,
                  "FILE: the game's archive, version 2, 1 entry, 32096 bytes.\n"
                  "  TITLESCR.LBM: at offset 0, 32058 bytes, the game's lengths\n"
                  "The title TITLESCR.LBM: 320 x 200, 4 planes, uncompressed, plane rows of 40 "
                  "bytes, the game's FORM length.\n"
                  "Every length checks out.\n"
                  "The game reads archives as titleimport writes them, and this one differs: BMHD "
                  "fields other than the ones titleimport writes.\n"
                  "titlekit export, then titleimport, make one the game reads.\n"},
        CheckCase{"AStandardIlbmInTheArchive",
                  [] {
                      // Departs from the import's form in everything the plan allows, so that each
                      // difference gets its own words in one report. The width of 24 is chosen for
                      // the rows: 24 / 8 = 3 bytes is odd, so padding to even lengths shows as 4.
                      // The CMAP has 48 bytes, three for each of 16 colours.
                      testing::IlbmPlan plan;
                      plan.width = 24;
                      plan.height = 2;
                      plan.compression = 1;
                      plan.even_rows = true;
                      plan.game_form_length = false;
                      plan.before_body = {{"CMAP", Bytes(48, 0)}};
                      plan.numbers = testing::random_pixels(24, 2, 5);
                      return testing::make_archive(
                          {{"TITLESCR.LBM", testing::make_ilbm(plan), false, false}});
                  },
                  1,
                  "FILE: the game's archive, version 2, 1 entry, 192 bytes.\n"
                  "  TITLESCR.LBM: at offset 0, 154 bytes, plain directory lengths, a plain CUNK "
                  "length\n"
                  "The title TITLESCR.LBM: 24 x 2, 4 planes, ByteRun1, plane rows of 4 bytes, "
                  "IFF's FORM length.\n"
                  "Every length checks out.\n"
                  "The game reads archives as titleimport writes them, and this one differs: plain "
                  "lengths in the directory, not the game's (less 2); a plain CUNK length, not the "
                  "game's (less 2); IFF's FORM length, not the game's (which counts the FORM's own "
                  "header); ByteRun1 compression; plane rows padded to even lengths; other chunks "
                  "(CMAP).\n"
                  "titlekit export, then titleimport, make one the game reads.\n"},
        CheckCase{"ADamagedArchive",
                  [] {
                      Bytes archive =
                          testing::reference_archive(8, 1, std::vector<std::uint8_t>(8, 2));
                      // Byte 4 is the first after the four letters that open the archive and holds
                      // the version. A different version ends the examination at once: the report
                      // is one line and does not go on to the entries, whose layout could not be
                      // relied on.
                      archive[4] = 3;
                      return archive;
                  },
                  1, "FILE: an archive of version 3, where the game's have version 2.\n"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
