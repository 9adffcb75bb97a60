// The real program, run in a scratch folder: what only a process shows.
#include "support/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/bitmap_fixture.h"
#include "support/reference_archive.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::RunOptions;
using testing::ScratchFolder;

const std::string progress_line = "Importing fullscreen ILBM graphics......done.\r\n";
const std::string stars(40, '*');

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string screen(const std::string& name, const std::string& message_lines) {
    return stars + "\n" + "ERROR WITH FILE " + name + "\n" + stars + std::string("\0\0", 2) +
           "\r\n" + message_lines;
}

struct GameFolder {
    ScratchFolder scratch;
    std::string path() const { return scratch.path(); }
    std::string file(const std::string& name) const { return scratch / name; }
    void put(const std::string& name, const Bytes& bytes) const {
        testing::write_file(file(name), bytes);
    }
    Bytes get(const std::string& name) const { return testing::read_file(file(name)); }
    std::vector<std::string> entries() const { return testing::folder_entries(path()); }
};

const Bytes old_archive = testing::bytes_of("an old archive that must survive");

TEST(Process, SuccessfulRunPrintsTheProgressLineAndWritesTheArchive) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(320, 200, 11);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    testing::RunResult run = testing::run_titleimport(game.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.output), progress_line);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(320, 200, bitmap.pixels));
    EXPECT_EQ(game.entries(), (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

TEST(Process, RunsAreRepeatableAndIgnoreArguments) {
    GameFolder game;
    game.put("TITLESCR.BMP", testing::make_bitmap(testing::random_bitmap(64, 16, 2)));
    testing::RunResult first = testing::run_titleimport(game.path());
    Bytes first_archive = game.get("ZORIDAZ.CMP");
    RunOptions with_arguments;
    with_arguments.arguments = {"--help", "OTHER.BMP", "-o", "/tmp/elsewhere"};
    testing::RunResult second = testing::run_titleimport(game.path(), with_arguments);
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), first_archive);
}

TEST(Process, ALongerOldArchiveIsReplacedWhole) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(16, 4, 4);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    game.put("ZORIDAZ.CMP", Bytes(50000, 0x5A));
    EXPECT_EQ(testing::run_titleimport(game.path()).exit_status, 0);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(16, 4, bitmap.pixels));
}

// Runs that must end on the error screen, leave the old archive and create nothing.
struct RefusalCase {
    const char* title;
    const char* name_on_screen;
    const char* message;
    bool progress_complete;  // the archive failures come after "done."
    bool needs_permissions;
    void (*prepare)(const GameFolder&);
    rlim_t file_size_limit = RLIM_INFINITY;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.title; }
};

const Bytes good_bitmap = testing::make_bitmap(testing::random_bitmap(16, 2, 8));

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, EndOnTheErrorScreenWithStatusOneAndChangeNothing) {
    const RefusalCase& c = GetParam();
    if (c.needs_permissions && !testing::permissions_apply_to_children()) {
        GTEST_SKIP() << "cannot run the program as an unprivileged user here";
    }
    GameFolder game;
    game.put("ZORIDAZ.CMP", old_archive);
    c.prepare(game);
    std::vector<std::string> before = game.entries();
    RunOptions options;
    options.drop_privileges = c.needs_permissions;
    options.input = "\n";
    options.file_size_limit = c.file_size_limit;
    testing::RunResult run = testing::run_titleimport(game.path(), options);

    EXPECT_EQ(run.exit_status, 1);
    const std::string progress =
        c.progress_complete ? progress_line : "Importing fullscreen ILBM graphics......";
    EXPECT_EQ(text(run.output), progress + screen(c.name_on_screen, c.message));
    ::chmod(game.path().c_str(), 0755);
    if (testing::file_exists(game.file("ZORIDAZ.CMP")) &&
        !std::filesystem::is_directory(game.file("ZORIDAZ.CMP"))) {
        ::chmod(game.file("ZORIDAZ.CMP").c_str(), 0644);
        EXPECT_EQ(game.get("ZORIDAZ.CMP"), old_archive);
    }
    EXPECT_EQ(game.entries(), before) << "no file was created or removed";
}

INSTANTIATE_TEST_SUITE_P(
    Process, Refusals,
    ::testing::Values(
        RefusalCase{"MissingBitmap", "TITLESCR.BMP", "File not found!\r\n", false, false,
                    [](const GameFolder&) {}},
        RefusalCase{"EmptyBitmap", "TITLESCR.BMP", "File is empty!\r\n", false, false,
                    [](const GameFolder& game) { game.put("TITLESCR.BMP", {}); }},
        RefusalCase{
            "BitmapIsAFolder", "TITLESCR.BMP",
            "Cannot read the file!\r\nThe system says: Is a directory\r\n", false, false,
            [](const GameFolder& game) { ::mkdir(game.file("TITLESCR.BMP").c_str(), 0755); }},
        RefusalCase{"UnreadableBitmap", "TITLESCR.BMP",
                    "Cannot read the file!\r\nThe system says: Permission denied\r\n", false, true,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP", good_bitmap);
                        ::chmod(game.file("TITLESCR.BMP").c_str(), 0);
                    }},
        RefusalCase{"OversizedBitmap", "TITLESCR.BMP",
                    "File is too large! I cannot read files over 2147483647 bytes.\r\n", false,
                    false,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP", good_bitmap);
                        // Sparse: no disk space is used.
                        ::truncate(game.file("TITLESCR.BMP").c_str(), 2147483648);
                    }},
        RefusalCase{"EightBitBitmap", "TITLESCR.BMP",
                    "Image is wrong type (Wrong number of colors)\r\n", false, false,
                    [](const GameFolder& game) {
                        testing::BitmapFixture bitmap = testing::random_bitmap(16, 2, 1);
                        bitmap.bits_per_pixel = 8;
                        game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
                    }},
        RefusalCase{"ArchiveIsAFolder", "ZORIDAZ.CMP",
                    "Could not write the archive! An old one is left as it was.\r\n"
                    "The system says: Is a directory\r\n",
                    true, false,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP", good_bitmap);
                        ::unlink(game.file("ZORIDAZ.CMP").c_str());
                        ::mkdir(game.file("ZORIDAZ.CMP").c_str(), 0755);
                    }},
        RefusalCase{"ReadOnlyFolder", "ZORIDAZ.CMP",
                    "Could not write the archive! An old one is left as it was.\r\n"
                    "The system says: Permission denied\r\n",
                    true, true,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP", good_bitmap);
                        ::chmod(game.path().c_str(), 0555);
                    }},
        RefusalCase{"ReadOnlyArchive", "ZORIDAZ.CMP",
                    "Could not write the archive! An old one is left as it was.\r\n"
                    "The system says: Permission denied\r\n",
                    true, true,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP", good_bitmap);
                        ::chmod(game.file("ZORIDAZ.CMP").c_str(), 0444);
                        // The folder is writable: only the file's own permission protects it.
                        ::chmod(game.path().c_str(), 0777);
                    }},
        RefusalCase{"FullDisk", "ZORIDAZ.CMP",
                    "Could not write the archive! An old one is left as it was.\r\n"
                    "The system says: File too large\r\n",
                    true, false,
                    [](const GameFolder& game) {
                        game.put("TITLESCR.BMP",
                                 testing::make_bitmap(testing::random_bitmap(320, 200, 3)));
                    },
                    20000}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

TEST(ProcessConsole, OnATerminalTheScreenIsClearedAndEnterEndsTheRun) {
    GameFolder game;  // no bitmap
    testing::RunResult run = testing::run_titleimport_in_terminal(game.path(), "\r");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 1);
    const std::string expected = std::string("Importing fullscreen ILBM graphics......") +
                                 "\x1b[H\x1b[2J" + screen("TITLESCR.BMP", "File not found!\r\n") +
                                 "? ";
    const std::string shown = text(run.output);
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    // Then the terminal's echo of Enter and the screen's own line end.
    EXPECT_EQ(shown.substr(expected.size()), "\n\r\n");
}

TEST(ProcessConsole, OnATerminalTheAdviceComesAfterTheMessageAndBeforeTheQuestion) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(100, 2, 3);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    testing::RunResult run = testing::run_titleimport_in_terminal(game.path(), "\r");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 1);
    const std::string expected =
        std::string("Importing fullscreen ILBM graphics......") + "\x1b[H\x1b[2J" +
        screen("TITLESCR.BMP", "Image is wrong width!\r\n") +
        "TITLESCR.BMP is 100 pixels wide; the game needs a width that is a multiple of 8, such "
        "as 96 or 104.\n" +
        "? ";
    const std::string shown = text(run.output);
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
}

TEST(ProcessConsole, WithInputClosedOrEmptyTheRunEndsAtOnce) {
    for (std::optional<std::string> input :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        GameFolder game;
        RunOptions options;
        options.input = input;
        testing::RunResult run = testing::run_titleimport(game.path(), options);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(text(run.output), "Importing fullscreen ILBM graphics......" +
                                        screen("TITLESCR.BMP", "File not found!\r\n"));
    }
}

TEST(ProcessConsole, AClosedOrBrokenOutputChangesNothingButTheScreen) {
    GameFolder reference;
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 8, 6);
    reference.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    const Bytes expected_archive = testing::reference_archive(32, 8, bitmap.pixels);

    for (bool broken_pipe : {false, true}) {
        SCOPED_TRACE(broken_pipe ? "broken pipe" : "closed output");
        RunOptions options;
        options.close_output = !broken_pipe;
        options.output_to_broken_pipe = broken_pipe;

        GameFolder good;
        good.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        testing::RunResult written = testing::run_titleimport(good.path(), options);
        EXPECT_EQ(written.signal, 0);
        EXPECT_EQ(written.exit_status, 0);
        EXPECT_EQ(good.get("ZORIDAZ.CMP"), expected_archive);
        EXPECT_EQ(good.entries(), (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));

        GameFolder blocked;
        blocked.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        ::mkdir(blocked.file("ZORIDAZ.CMP").c_str(), 0755);
        testing::RunResult refused = testing::run_titleimport(blocked.path(), options);
        EXPECT_EQ(refused.signal, 0);
        EXPECT_EQ(refused.exit_status, 1);
        EXPECT_TRUE(std::filesystem::is_directory(blocked.file("ZORIDAZ.CMP")));
    }
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

TEST(ProcessResources, PeakMemoryStaysWithinTwoAndAHalfTimesTheBitmap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory is counted in the program's peak";
#endif
    GameFolder game;
    std::size_t bitmap_bytes = 0;
    {
        // Built and dropped before the run, so the runner's own memory stays small.
        Bytes bitmap = testing::make_bitmap(testing::random_bitmap(8192, 4096, 12));
        bitmap_bytes = bitmap.size();
        game.put("TITLESCR.BMP", bitmap);
    }
    testing::RunResult run = testing::run_titleimport(game.path());
    ASSERT_EQ(run.exit_status, 0);
    const double allowed_kib = 2.5 * static_cast<double>(bitmap_bytes) / 1024 + 8 * 1024;
    EXPECT_LT(static_cast<double>(run.peak_memory_kib), allowed_kib)
        << "peak " << run.peak_memory_kib << " KiB for a " << bitmap_bytes / 1024 << " KiB bitmap";
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

// Whatever the palette does, standard output carries only the game tools' own bytes; what the
// user should know goes to standard error.
struct StreamCase {
    const char* title;
    void (*change)(testing::BitmapFixture&);
    int exit_status;
    std::string output;  // standard output after the progress line's start
    std::string errors;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.title; }
};

const std::string progress_start = "Importing fullscreen ILBM graphics......";

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, KeepTheScreensBytesAndTellTheRestOnStandardError) {
    const StreamCase& c = GetParam();
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 4, 31);
    c.change(bitmap);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    RunOptions options;
    options.input = "\n";
    testing::RunResult run = testing::run_titleimport(game.path(), options);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(text(run.output), progress_start + c.output);
    EXPECT_EQ(text(run.errors), c.errors);
}

const std::vector<int> imagemagick_order{0, 8, 4, 6, 12, 2, 10, 14, 1, 9, 5, 13, 3, 11, 7, 15};

INSTANTIATE_TEST_SUITE_P(
    Process, Streams,
    ::testing::Values(
        StreamCase{"EgaOrderIsSilent", [](testing::BitmapFixture&) {}, 0, "done.\r\n", ""},
        StreamCase{"AnotherOrderIsMatchedWithANotice",
                   [](testing::BitmapFixture& f) {
                       f.palette = testing::ega_palette_in_order(imagemagick_order);
                   },
                   0, "done.\r\n",
                   "TITLESCR.BMP: the palette lists the EGA colours in another order; the colour "
                   "numbers were changed so the game shows the colours as painted.\n"},
        StreamCase{"AColourThatIsNoEgaColourIsKeptWithAWarning",
                   [](testing::BitmapFixture& f) {
                       Bytes palette = testing::ega_palette(16);
                       const Bytes tan = testing::palette_entry(0xC0, 0x80, 0x40);
                       std::copy(tan.begin(), tan.end(), palette.begin() + 12);
                       f.palette = palette;
                   },
                   0, "done.\r\n",
                   "TITLESCR.BMP: colour 3 is #C08040 here, but the game shows colour 3 as "
                   "#00AAAA\n"},
        StreamCase{"ARefusalGetsAdvice",
                   [](testing::BitmapFixture& f) {
                       f.bits_per_pixel = 8;
                       f.pixels.clear();
                   },
                   1, screen("TITLESCR.BMP", "Image is wrong type (Wrong number of colors)\r\n"),
                   "TITLESCR.BMP has 8 bits per pixel (256 colours).\nThe game needs 16 colours "
                   "saved as 4 bits per pixel, uncompressed: reduce the picture to 16 colours and "
                   "save it as a 4-bit BMP.\n"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(Process, AMatchedPaletteGivesTheArchiveOfThePictureAsPainted) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(320, 200, 41);
    bitmap.palette = testing::ega_palette_in_order(imagemagick_order);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    ASSERT_EQ(testing::run_titleimport(game.path()).exit_status, 0);
    std::vector<std::uint8_t> painted = bitmap.pixels;
    for (std::uint8_t& pixel : painted) pixel = static_cast<std::uint8_t>(imagemagick_order[pixel]);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(320, 200, painted));
}

}  // namespace
}  // namespace titleimport
