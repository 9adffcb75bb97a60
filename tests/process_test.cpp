// The real program, run in a scratch folder: what only a process shows.
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "support/bitmap_fixture.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::Capability;
using testing::RunOptions;
using testing::ScratchFolder;
using testing::SystemError;

// The whole of standard output for a run that succeeds without waiting for Enter. The tests
// compare it byte for byte, so the CR LF at the end is part of the contract.
const std::string progress_line = "Importing fullscreen ILBM graphics......done.\r\n";
// The same text as far as the dots. A run that stops at the bitmap never prints "done.", and the
// error screen follows the dots on the same line.
const std::string progress_cut = "Importing fullscreen ILBM graphics......";
const std::string stars(40, '*');

// Copies by iterator range, so NUL, CR and escape bytes survive and two outputs can be compared
// exactly.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The two NUL bytes need the explicit length 2: built from the bare literal, the string would end
// at the first NUL and come out empty. The banner lines end in LF alone, while the NULs are
// followed by CR LF, and message_lines must bring its own line ends.
std::string screen(const std::string& name, const std::string& message_lines) {
    return stars + "\n" + "ERROR WITH FILE " + name + "\n" + stars + std::string("\0\0", 2) +
           "\r\n" + message_lines;
}

// The last line of every piece of advice that titlekit can act on.
std::string mend(const std::string& what_fix_does) {
    // The argument goes between the command and the comma, so it is either empty or a bracketed
    // remark with a leading space. The bitmap's name is fixed in upper case here; the test that
    // uses a name in other case builds its own line.
    return "To mend it: titlekit fix TITLESCR.BMP NEW.BMP" + what_fix_does +
           ", then put NEW.BMP in its place as TITLESCR.BMP (keep the old one under another "
           "name) and run titleimport again.\n";
}

// The wording is taken from the running system, so the expectations hold whatever that system
// calls the error. It ends in CR LF like the message line it is appended to.
std::string says(SystemError error) {
    return "The system says: " + testing::system_says(error) + "\r\n";
}

using GameFolder = ScratchFolder;

// A recognisable text, so that a refused run which touched the archive shows up as a difference in
// bytes.
const Bytes old_archive = testing::bytes_of("an old archive that must survive");

TEST(Process, SuccessfulRunPrintsTheProgressLineAndWritesTheArchive) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(320, 200, 11);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    testing::RunResult run = testing::run_titleimport(game.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.output), progress_line);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(320, 200, bitmap.pixels));
    // The whole listing is compared, so a temporary file left behind fails the test just as a
    // missing archive would.
    EXPECT_EQ(game.entries(), (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

TEST(Process, RunsAreRepeatableAndIgnoreArguments) {
    GameFolder game;
    game.put("TITLESCR.BMP", testing::make_bitmap(testing::random_bitmap(64, 16, 2)));
    testing::RunResult first = testing::run_titleimport(game.path());
    // Saved before the second run, which writes to the same name.
    Bytes first_archive = game.get("ZORIDAZ.CMP");
    RunOptions with_arguments;
    // These look like an option, another input and another output path. Equal output and an equal
    // archive show that none of them has an effect.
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
    // The new picture is tiny: 16 x 4 pixels at 4 bits each are 32 bytes. Writing over the old
    // file without cutting it short would leave a long tail of 0x5A, which the comparison with the
    // reference would catch.
    game.put("ZORIDAZ.CMP", Bytes(50000, 0x5A));
    EXPECT_EQ(testing::run_titleimport(game.path()).exit_status, 0);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(16, 4, bitmap.pixels));
}

TEST(Process, ARunRemovesTemporaryFilesThatRunsWhichAreGoneLeftBehind) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(16, 4, 5);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    game.put("ZORIDAZ.CMP", old_archive);
    // Temporary names have the form ZORIDAZ.CMP.<process id>.<number>.tmp. One id here belongs to
    // no process, the other to the test runner itself, which is certain to be alive while the
    // program runs.
    const std::string gone = std::to_string(testing::no_process_id());
    const std::string alive = std::to_string(testing::this_process_id());
    game.put("ZORIDAZ.CMP." + gone + ".0.tmp", Bytes(1000, 1));   // its run was killed
    game.put("ZORIDAZ.CMP." + gone + ".17.tmp", Bytes(1000, 2));  // likewise
    game.put("ZORIDAZ.CMP." + alive + ".0.tmp", Bytes(1000, 3));  // a run that may be writing
    game.put("ZORIDAZ.CMP.backup.tmp", Bytes(1000, 4));           // not a name of ours
    // This name and the next are near misses that carry a dead process id: one goes on after
    // ".tmp", the other begins with another archive's name. Both must survive, so a match on part
    // of the name is not enough.
    game.put("ZORIDAZ.CMP." + gone + ".0.tmp.keep", Bytes(1000, 5));
    game.put("OTHER.CMP." + gone + ".0.tmp", Bytes(1000, 6));
    testing::RunResult run = testing::run_titleimport(game.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(16, 4, bitmap.pixels));
    std::vector<std::string> expected{"OTHER.CMP." + gone + ".0.tmp",
                                      "TITLESCR.BMP",
                                      "ZORIDAZ.CMP",
                                      "ZORIDAZ.CMP." + alive + ".0.tmp",
                                      "ZORIDAZ.CMP." + gone + ".0.tmp.keep",
                                      "ZORIDAZ.CMP.backup.tmp"};
    // Where the two ids fall in the listing depends on their digits, as names are compared as
    // text. With 500 alive and 4000 gone, "4000" comes before "500", so the order cannot be
    // written down in advance.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(game.entries(), expected);
}

TEST(Process, ArgumentsOutsideASCIIArriveAsUTF8) {
    // What a program that takes file names (the companion tool) gets from its command line.
    GameFolder game;
    RunOptions options;
    // Swaps the program under test for one that prints its arguments, while the start-up path
    // stays the same as in the other tests.
    options.program = testing::echo_arguments_binary();
    // The arguments cover an accented letter beside backslashes, a space inside an argument, and a
    // character of four UTF-8 bytes, which takes a surrogate pair where a system passes command
    // lines as UTF-16.
    options.arguments = {"TITLESCR.BMP", "C:\\Users\\Zo\xC3\xAB\\Spiele",
                         "\xE3\x82\xBF\xE3\x82\xA4 tr\xC3\xA8s", "\xF0\x9F\x8E\xAE"};
    testing::RunResult run = testing::run_titleimport(game.path(), options);
    EXPECT_EQ(run.exit_status, 0);
    std::string expected;
    // One argument to a line, so an argument split at its space or joined to its neighbour changes
    // the output as surely as a wrong byte does.
    for (const std::string& argument : options.arguments) expected += argument + "\n";
    EXPECT_EQ(text(run.output), expected);
}

TEST(Process, AFolderNamedOutsideASCIIWorks) {
    // The game may live in C:\Users\Zoë\Spiele\ or ~/Spiele/Zoë.
    GameFolder parent;
    // The name holds a two-byte letter, a three-byte dash and spaces. It is a folder inside the
    // scratch folder, so the files are written and read by full path and not through the
    // GameFolder helpers.
    const std::string folder = parent.file("Zo\xC3\xAB \xE2\x80\x94 Spiele");
    testing::make_folder(folder);
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 4, 13);
    testing::write_file(folder + "/TITLESCR.BMP", testing::make_bitmap(bitmap));
    testing::RunResult run = testing::run_titleimport(folder);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.output), progress_line);
    EXPECT_EQ(testing::read_file(folder + "/ZORIDAZ.CMP"),
              testing::reference_archive(32, 4, bitmap.pixels));
    EXPECT_EQ(testing::folder_entries(folder),
              (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

// Runs that must end on the error screen, leave the old archive and create nothing.
struct RefusalCase {
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores, and it must be unique within the suite.
    const char* title;
    // The file that the banner blames: the bitmap when reading or checking it fails, the archive
    // when writing fails.
    const char* name_on_screen;
    std::function<std::string()> message;  // the screen's message lines, as the system words them
    bool progress_complete;                // the archive failures come after "done."
    // What the system must offer for the case to make sense; if one is missing, the case is
    // skipped. The three permission capabilities also make the program run without privileges.
    std::vector<Capability> needs;
    // Prepares the game folder and a second folder that links may lead into.
    std::function<void(const GameFolder& game, const GameFolder& elsewhere)> prepare;
    // Handed to the run in bytes; 0 sets no limit. Cases that only need a later field still have
    // to spell this one out, because the fields are filled by position.
    std::uint64_t file_size_limit = 0;
    bool keep_old_archive = true;     // the case starts with the old archive in the game folder
    // A name relative to the game folder, or null when nothing is held open.
    const char* held_open = nullptr;  // a file of the game folder held open during the run
    // GoogleTest finds this by argument-dependent lookup. Without it, a failure message would show
    // the parameter as a dump of its bytes.
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.title; }
};

// Small and valid, so a case that uses it unchanged gets past the bitmap and fails for the reason
// the case sets up.
const Bytes good_bitmap = testing::make_bitmap(testing::random_bitmap(16, 2, 8));

// Expected whenever something already stands at the archive's name, even a folder or a link that
// leads to one. The other text is for runs where nothing is there, including a link whose target
// does not exist.
const std::string old_left = "Could not write the archive! An old one is left as it was.\r\n";
const std::string nothing_written = "Could not write the archive! Nothing was written.\r\n";

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// The case prepares both folders, the test records their state, runs the program and compares. The
// old archive's content is checked last, because it may be unreadable or locked until the
// permissions and the open handle are given back.
TEST_P(Refusals, EndOnTheErrorScreenWithStatusOneAndChangeNothing) {
    const RefusalCase& c = GetParam();
    for (Capability capability : c.needs) {
        // An empty answer means that the capability is there. GTEST_SKIP returns from the test, so
        // this comes before any folder is made.
        if (const std::string why = testing::missing(capability); !why.empty()) GTEST_SKIP() << why;
    }
    GameFolder game, elsewhere;
    // Must come before prepare, which may replace this file, make it read-only or close the folder
    // to new files.
    if (c.keep_old_archive) game.put("ZORIDAZ.CMP", old_archive);
    c.prepare(game, elsewhere);
    // Taken after prepare, so that the case's own set-up does not count as a change made by the
    // run.
    const std::vector<std::string> before = game.entries();
    const std::vector<std::string> elsewhere_before = elsewhere.entries();
    // Compared with the same query after the run. A link that was replaced by a plain file, or
    // pointed somewhere else, would differ.
    const std::string link_before = testing::link_text(game.file("ZORIDAZ.CMP"));
    RunOptions options;
    // Permissions bind only an unprivileged run.
    for (Capability capability : c.needs) {
        // Adds up over the list: for symbolic_links followed by read_only_files, the first leaves
        // the flag false and the second sets it. A superuser ignores permission bits, so with
        // privileges kept the refusal would not happen.
        options.drop_privileges |= capability == Capability::read_only_files ||
                                   capability == Capability::read_only_folders ||
                                   capability == Capability::unreadable_files;
    }
    // The one line that the error screen waits for. The input is not a terminal, so the expected
    // output has no "? " prompt.
    options.input = "\n";
    options.file_size_limit = c.file_size_limit;
    testing::RunResult run;
    {
        // Lives in a block of its own so that the handle is closed before the checks below read
        // the archive, which may be the very file that was held.
        std::optional<testing::FileHeldOpen> held;
        if (c.held_open != nullptr) {
            held.emplace(game.file(c.held_open));
            // If the file could not be held, the run would meet no obstacle and the later failures
            // would point to the wrong cause.
            ASSERT_TRUE(held->held());
        }
        run = testing::run_titleimport(game.path(), options);
    }

    EXPECT_EQ(run.exit_status, 1);
    // A bitmap failure cuts the line after the dots. An archive failure comes after the complete
    // line, since by then the picture has been converted.
    const std::string progress = c.progress_complete ? progress_line : progress_cut;
    EXPECT_EQ(text(run.output), progress + screen(c.name_on_screen, c.message()));
    EXPECT_EQ(game.entries(), before) << "no file was created or removed";
    EXPECT_EQ(elsewhere.entries(), elsewhere_before) << "nothing was left beside a link's target";
    EXPECT_EQ(testing::link_text(game.file("ZORIDAZ.CMP")), link_before);
    // Permissions go back so that the old files can be read.
    testing::set_read_only(game.path(), false);
    testing::set_read_only(elsewhere.path(), false);
    // The archive may be a file in the game folder, a file in the other folder that a link leads
    // to, or both views of the same file.
    for (const std::string& archive : {game.file("ZORIDAZ.CMP"), elsewhere.file("ZORIDAZ.CMP")}) {
        // Folders and absent files have no content to compare. The exists call follows links, so a
        // dangling link counts as absent and is passed over too.
        if (testing::is_folder(archive) ||
            !std::filesystem::exists(testing::native_path(archive))) {
            continue;
        }
        testing::set_read_only(archive, false);
        EXPECT_EQ(testing::read_file(archive), old_archive) << archive;
    }
}

// Wraps a fixed text in the function type that RefusalCase::message expects. The closure owns its
// copy of the string.
std::function<std::string()> lines(std::string message) {
    return [message] { return message; };
}

// The system's words are looked up when the test calls the closure, not when the list of cases is
// built.
std::function<std::string()> lines(std::string message, SystemError error) {
    return [message, error] { return message + says(error); };
}

// For cases where the bitmap's content is not the reason for the refusal.
void put_bitmap(const GameFolder& game) {
    game.put("TITLESCR.BMP", good_bitmap);
}

// Fields are given in the order of RefusalCase, and those left off at the end take their defaults:
// no size limit, old archive present, nothing held open. The final lambda names the tests, for
// example Process/Refusals.<test>/MissingBitmap.
INSTANTIATE_TEST_SUITE_P(
    Process, Refusals,
    ::testing::Values(
        RefusalCase{"MissingBitmap",
                    "TITLESCR.BMP",
                    lines("File not found!\r\n"),
                    false,
                    {},
                    [](const GameFolder&, const GameFolder&) {}},
        RefusalCase{
            "EmptyBitmap",
            "TITLESCR.BMP",
            lines("File is empty!\r\n"),
            false,
            {},
            [](const GameFolder& game, const GameFolder&) { game.put("TITLESCR.BMP", {}); }},
        RefusalCase{"BitmapIsAFolder",
                    "TITLESCR.BMP",
                    lines("Cannot read the file!\r\n", SystemError::is_a_directory),
                    false,
                    {},
                    [](const GameFolder& game, const GameFolder&) {
                        // The name exists but is no file, so the program must report a read
                        // failure with the system's reason and not "File not found!".
                        testing::make_folder(game.file("TITLESCR.BMP"));
                    }},
        RefusalCase{"UnreadableBitmap",
                    "TITLESCR.BMP",
                    lines("Cannot read the file!\r\n", SystemError::permission_denied),
                    false,
                    {Capability::unreadable_files},
                    [](const GameFolder& game, const GameFolder&) {
                        put_bitmap(game);
                        // The file is written first and then loses all its permission bits, so
                        // opening it fails even for its owner, unless that owner is privileged.
                        testing::set_file_mode(game.file("TITLESCR.BMP"), 0);
                    }},
        RefusalCase{"BitmapHeldOpenBySomeoneElse",
                    "TITLESCR.BMP",
                    [] {
                        // Spelled out in place of a call to lines, because the wording comes from
                        // sharing_violation_text and not from a SystemError value.
                        return "Cannot read the file!\r\nThe system says: " +
                               testing::sharing_violation_text() + "\r\n";
                    },
                    false,
                    {Capability::sharing_violations},
                    [](const GameFolder& game, const GameFolder&) { put_bitmap(game); },
                    0,
                    true,
                    "TITLESCR.BMP"},
        RefusalCase{"OversizedBitmap",
                    "TITLESCR.BMP",
                    lines("File is too large! I cannot read files over 2147483647 bytes.\r\n"),
                    false,
                    {},
                    [](const GameFolder& game, const GameFolder&) {
                        // The file begins as a valid bitmap and is then stretched to 2147483648
                        // bytes, one more than the limit in the message, so its size is what
                        // stands in the way.
                        put_bitmap(game);
                        // Sparse: no disk space is used.
                        std::filesystem::resize_file(
                            testing::native_path(game.file("TITLESCR.BMP")), 2147483648);
                    }},
        RefusalCase{"EightBitBitmap",
                    "TITLESCR.BMP",
                    lines("Image is wrong type (Wrong number of colors)\r\n"),
                    false,
                    {},
                    [](const GameFolder& game, const GameFolder&) {
                        testing::BitmapFixture bitmap = testing::random_bitmap(16, 2, 1);
                        // The width stays 16, a multiple of 8, so the colour depth is the one
                        // thing the game cannot take.
                        bitmap.bits_per_pixel = 8;
                        game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
                    }},
        RefusalCase{"ArchiveIsAFolder",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::is_a_directory),
                    true,
                    {},
                    [](const GameFolder& game, const GameFolder&) {
                        put_bitmap(game);
                        // The test has already put the old archive there, and a folder cannot be
                        // made under a name that a file holds.
                        std::filesystem::remove(testing::native_path(game.file("ZORIDAZ.CMP")));
                        testing::make_folder(game.file("ZORIDAZ.CMP"));
                    }},
        RefusalCase{"ReadOnlyFolder",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::permission_denied),
                    true,
                    {Capability::read_only_folders},
                    [](const GameFolder& game, const GameFolder&) {
                        // The bitmap goes in first, since nothing can be added once the folder is
                        // read-only.
                        put_bitmap(game);
                        testing::set_read_only(game.path(), true);
                    }},
        RefusalCase{"ReadOnlyFolderWithoutAnArchive",
                    "ZORIDAZ.CMP",
                    lines(nothing_written, SystemError::permission_denied),
                    true,
                    {Capability::read_only_folders},
                    [](const GameFolder& game, const GameFolder&) {
                        // The same obstacle as in the case before but with no old archive, which
                        // changes the message from "An old one is left as it was" to "Nothing was
                        // written".
                        put_bitmap(game);
                        testing::set_read_only(game.path(), true);
                    },
                    0,
                    false},
        RefusalCase{"ReadOnlyArchive",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::permission_denied),
                    true,
                    {Capability::read_only_files},
                    [](const GameFolder& game, const GameFolder&) {
                        put_bitmap(game);
                        // The folder is writable: only the file's own state protects it.
                        testing::set_read_only(game.file("ZORIDAZ.CMP"), true);
                        // Gives every user write access to the folder, which a run without
                        // privileges may need. On POSIX systems a rename over the file needs the
                        // folder's permission alone, so this case shows that a read-only archive
                        // still stops the run.
                        testing::set_file_mode(game.path(), 0777);
                    }},
        RefusalCase{"ArchiveHeldOpenBySomeoneElse",
                    "ZORIDAZ.CMP",
                    [] {
                        return old_left + "The system says: " + testing::sharing_violation_text() +
                               "\r\n";
                    },
                    true,
                    {Capability::sharing_violations},
                    [](const GameFolder& game, const GameFolder&) { put_bitmap(game); },
                    0,
                    true,
                    "ZORIDAZ.CMP"},
        RefusalCase{"FullDisk",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::file_too_large),
                    true,
                    {Capability::file_size_limit},
                    [](const GameFolder& game, const GameFolder&) {
                        // 320 x 200 pixels at 4 bits are 32000 bytes, and random pixels leave
                        // little to compress. The limit of 20000 bytes therefore strikes in the
                        // middle of writing, when part of the new archive is already on the disk.
                        game.put("TITLESCR.BMP",
                                 testing::make_bitmap(testing::random_bitmap(320, 200, 3)));
                    },
                    20000},
        RefusalCase{"LinkToAFolder",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::is_a_directory),
                    true,
                    {Capability::symbolic_links},
                    [](const GameFolder& game, const GameFolder& elsewhere) {
                        put_bitmap(game);
                        // The link itself is sound, but it ends at a folder. The expected screen
                        // is the same as for a folder standing directly at the archive's name.
                        testing::make_folder(elsewhere.file("mods"));
                        std::filesystem::remove(testing::native_path(game.file("ZORIDAZ.CMP")));
                        testing::make_symbolic_link(elsewhere.file("mods"),
                                                    game.file("ZORIDAZ.CMP"));
                    },
                    0,
                    false},
        RefusalCase{"LinkToAReadOnlyFile",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::permission_denied),
                    true,
                    {Capability::symbolic_links, Capability::read_only_files},
                    [](const GameFolder& game, const GameFolder& elsewhere) {
                        put_bitmap(game);
                        elsewhere.put("ZORIDAZ.CMP", old_archive);
                        testing::set_read_only(elsewhere.file("ZORIDAZ.CMP"), true);
                        // As with the read-only archive, the folder is opened to all so that the
                        // target's own state is what refuses the run.
                        testing::set_file_mode(elsewhere.path(), 0777);
                        testing::make_symbolic_link(elsewhere.file("ZORIDAZ.CMP"),
                                                    game.file("ZORIDAZ.CMP"));
                    },
                    0,
                    false},
        RefusalCase{"LinkIntoAReadOnlyFolder",
                    "ZORIDAZ.CMP",
                    lines(old_left, SystemError::permission_denied),
                    true,
                    {Capability::symbolic_links, Capability::read_only_folders},
                    [](const GameFolder& game, const GameFolder& elsewhere) {
                        put_bitmap(game);
                        elsewhere.put("ZORIDAZ.CMP", old_archive);
                        testing::make_symbolic_link(elsewhere.file("ZORIDAZ.CMP"),
                                                    game.file("ZORIDAZ.CMP"));
                        // Done last, as the target must be written first. The game folder stays
                        // writable, so the refusal shows that the folder of the link's target is
                        // the one that counts.
                        testing::set_read_only(elsewhere.path(), true);
                    },
                    0,
                    false},
        RefusalCase{"DanglingLinkIntoAMissingFolder",
                    "ZORIDAZ.CMP",
                    lines(nothing_written, SystemError::not_found),
                    true,
                    {Capability::symbolic_links},
                    [](const GameFolder& game, const GameFolder& elsewhere) {
                        put_bitmap(game);
                        // The folder "gone" is never made, so the target cannot be created either.
                        // A link whose target alone is missing is a success, tested under
                        // LinkedArchives.
                        testing::make_symbolic_link(elsewhere.file("gone/ZORIDAZ.CMP"),
                                                    game.file("ZORIDAZ.CMP"));
                    },
                    0,
                    false}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

// A ZORIDAZ.CMP that is a symbolic link: the file it leads to is replaced, the link stays.
struct LinkCase {
    const char* title;
    // Makes the link (and whatever it leads through) and returns the path of the final target.
    std::function<std::string(const GameFolder& game, const GameFolder& elsewhere)> prepare;
    // When true, the test writes an old file at the target after prepare returns. When false, the
    // link is left dangling and the run has to create the target.
    bool target_exists;
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.title; }
};

class LinkedArchives : public ::testing::TestWithParam<LinkCase> {};

// The case builds the links and names the file at their end. The test then checks that the new
// archive arrived there, that the link's text is unchanged, and that neither folder gained a stray
// file.
TEST_P(LinkedArchives, TheLinksTargetIsReplacedAndTheLinkStays) {
    TITLEIMPORT_SKIP_WITHOUT(symbolic_links);
    const LinkCase& c = GetParam();
    GameFolder game, elsewhere;
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 8, 21);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    // The case makes only links and folders, so the old file is written afterwards through the
    // returned path.
    const std::string target = c.prepare(game, elsewhere);
    if (c.target_exists) {
        testing::write_file(target, Bytes(5000, 0x77));
        // Read and write for the owner, nothing for the group, read for others: bits that the
        // usual umasks do not produce. Finding them after the run means they were carried over
        // from the old file.
        testing::set_file_mode(target, 0604);
    }
    const std::string link = testing::link_text(game.file("ZORIDAZ.CMP"));
    const std::string target_folder =
        testing::utf8_path(testing::native_path(target).parent_path());
    // Listed in the target's own folder, which for a link to a link is neither the game folder nor
    // the folder of the first link's target.
    std::vector<std::string> expected_beside_target = testing::folder_entries(target_folder);
    // A target that is about to be created is missing from the listing, so its name is added and
    // the list sorted again to match the listing's order. For a folder that was empty the
    // expectation becomes just "new.cmp".
    if (!c.target_exists) {
        expected_beside_target.push_back(
            testing::utf8_path(testing::native_path(target).filename()));
        std::sort(expected_beside_target.begin(), expected_beside_target.end());
    }

    testing::RunResult run = testing::run_titleimport(game.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(text(run.output), progress_line);
    EXPECT_TRUE(testing::is_symbolic_link(game.file("ZORIDAZ.CMP")));
    EXPECT_EQ(testing::link_text(game.file("ZORIDAZ.CMP")), link);
    EXPECT_EQ(testing::read_file(target), testing::reference_archive(32, 8, bitmap.pixels));
    if (c.target_exists) {
        EXPECT_EQ(testing::file_mode(target), 0604u) << "the target's own bits";
    }
    EXPECT_EQ(game.entries(), (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
    EXPECT_EQ(testing::folder_entries(target_folder), expected_beside_target)
        << "no temporary file is left beside the target";
}

// For example, /tmp/b/mod.cmp seen from /tmp/a becomes ../b/mod.cmp. A system resolves a relative
// link from the folder that holds the link, so that folder must be the second argument.
std::string relative_to(const std::string& path, const std::string& folder) {
    return std::filesystem::relative(path, folder).string();
}

INSTANTIATE_TEST_SUITE_P(
    Process, LinkedArchives,
    ::testing::Values(LinkCase{"AbsoluteLinkToAFileInAnotherFolder",
                               [](const GameFolder& game, const GameFolder& elsewhere) {
                                   testing::make_symbolic_link(elsewhere.file("ZORIDAZ.CMP"),
                                                               game.file("ZORIDAZ.CMP"));
                                   return elsewhere.file("ZORIDAZ.CMP");
                               },
                               true},
                      LinkCase{"RelativeLinkToAFileInAnotherFolder",
                               [](const GameFolder& game, const GameFolder& elsewhere) {
                                   testing::make_symbolic_link(
                                       relative_to(elsewhere.file("mod.cmp"), game.path()),
                                       game.file("ZORIDAZ.CMP"));
                                   return elsewhere.file("mod.cmp");
                               },
                               true},
                      LinkCase{"ALinkToALink",
                               [](const GameFolder& game, const GameFolder& elsewhere) {
                                   testing::make_folder(elsewhere.file("mods"));
                                   // The chain runs from ZORIDAZ.CMP to chosen.cmp to
                                   // mods/final.cmp. This second step is relative to the folder of
                                   // chosen.cmp, so resolving it against the game folder would
                                   // lead to the wrong place.
                                   testing::make_symbolic_link("mods/final.cmp",
                                                               elsewhere.file("chosen.cmp"));
                                   testing::make_symbolic_link(elsewhere.file("chosen.cmp"),
                                                               game.file("ZORIDAZ.CMP"));
                                   return elsewhere.file("mods/final.cmp");
                               },
                               true},
                      LinkCase{"DanglingLinkGetsItsTargetCreated",
                               [](const GameFolder& game, const GameFolder& elsewhere) {
                                   // Nothing exists at new.cmp, but its folder does, so the run
                                   // can create the file there.
                                   testing::make_symbolic_link(elsewhere.file("new.cmp"),
                                                               game.file("ZORIDAZ.CMP"));
                                   return elsewhere.file("new.cmp");
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

struct TerminalCase {
    const char* title;
    // No value means that TERM is not set at all, which is a different case from TERM set to an
    // empty string. In neither is the screen cleared.
    std::optional<std::string> term;
    bool clears;
    friend void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.title; }
};

class OnATerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(OnATerminal, TheScreenIsClearedWhereTheTerminalCanAndEnterEndsTheRun) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    const TerminalCase& c = GetParam();
    GameFolder game;  // no bitmap
    testing::TerminalOptions options;
    options.term = c.term;
    // The Enter key sends a carriage return. Without it the run would sit at the prompt until the
    // time limit.
    testing::TerminalRunResult run =
        testing::run_titleimport_in_terminal(game.path(), "\r", options);
    // A run that had to be stopped has no exit status or output worth comparing, so the test ends
    // here.
    ASSERT_FALSE(run.run.timed_out);
    EXPECT_EQ(run.run.exit_status, 1);
    // The escape sequences move the cursor home and then erase the screen. They are expected
    // between the progress text and the banner, so the dots are wiped away before the error shows.
    const std::string expected = progress_cut + (c.clears ? "\x1b[H\x1b[2J" : "") +
                                 screen("TITLESCR.BMP", "File not found!\r\n") + "? ";
    const std::string shown = text(run.terminal);
    // Must stop the test on failure: the last substr below throws if the output is shorter than
    // the expected text.
    ASSERT_GE(shown.size(), expected.size()) << shown;
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
    // Then the terminal's echo of Enter and the screen's own line end.
    EXPECT_EQ(shown.substr(expected.size()), "\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Process, OnATerminal,
                         ::testing::Values(TerminalCase{"Xterm", "xterm", true},
                                           TerminalCase{"Linux", "linux", true},
                                           TerminalCase{"Dumb", "dumb", false},
                                           TerminalCase{"Unset", std::nullopt, false},
                                           TerminalCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(ProcessConsole, WithOutputRedirectedThePromptStillShowsOnTheTerminal) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    // Standard output goes to a file in both passes. The second sends standard error to a file as
    // well, which leaves the terminal with nothing but the prompt and the echo.
    for (bool errors_to_file : {false, true}) {
        SCOPED_TRACE(errors_to_file ? "standard error in a file"
                                    : "standard error on the terminal");
        GameFolder game;
        testing::TerminalOptions options;
        options.output_to_file = true;
        options.errors_to_file = errors_to_file;
        testing::TerminalRunResult run =
            testing::run_titleimport_in_terminal(game.path(), "\r", options);
        ASSERT_FALSE(run.run.timed_out);
        EXPECT_EQ(run.run.exit_status, 1);
        // The file gets the screen's bytes as ever, uncleared: it is not a terminal.
        EXPECT_EQ(text(run.run.output),
                  progress_cut + screen("TITLESCR.BMP", "File not found!\r\n") + "? \r\n");
        // The terminal shows the prompt (after whatever went to standard error) and the echo.
        const std::string shown = text(run.terminal);
        EXPECT_TRUE(shown.ends_with("? \n")) << shown;
        // "? " and the echoed line feed are three characters, so a first match at size - 3 means
        // that there is no earlier prompt.
        EXPECT_EQ(shown.find("? "), shown.size() - 3) << "the prompt shows once";
        if (errors_to_file) {
            EXPECT_EQ(shown, "? \n");
            // The prompt has to reach the terminal by itself and must not be written to standard
            // error, where it would end up in the file.
            EXPECT_EQ(text(run.run.errors).find("? "), std::string::npos);
        }
    }
}

TEST(ProcessConsole, OnATerminalTheAdviceComesAfterTheMessageAndBeforeTheQuestion) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    GameFolder game;
    // 100 is 4 more than a multiple of 8, so the advice names its neighbours 96 and 104.
    testing::BitmapFixture bitmap = testing::random_bitmap(100, 2, 3);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    testing::TerminalRunResult run = testing::run_titleimport_in_terminal(game.path(), "\r");
    ASSERT_FALSE(run.run.timed_out);
    EXPECT_EQ(run.run.exit_status, 1);
    const std::string expected =
        std::string("Importing fullscreen ILBM graphics......") + "\x1b[H\x1b[2J" +
        screen("TITLESCR.BMP", "Image is wrong width!\r\n") +
        "TITLESCR.BMP is 100 pixels wide; the game needs a width that is a multiple of 8, such "
        "as 96 or 104.\n" +
        mend(
            " (it fits the picture to the game's 320 x 200 screen; with --keep-size it keeps "
            "its size and pads the width with colour 0 on the right)") +
        "? ";
    const std::string shown = text(run.terminal);
    // Compares just the beginning; what follows the prompt, such as the echo, is covered by the
    // OnATerminal tests.
    EXPECT_EQ(shown.substr(0, expected.size()), expected);
}

TEST(ProcessConsole, OnATerminalTheWarningsComeAfterTheProgressLine) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    for (bool case_notice : {false, true}) {
        SCOPED_TRACE(case_notice ? "a name in other case, and a colour" : "a colour");
        GameFolder game;
        testing::BitmapFixture bitmap = testing::random_bitmap(32, 4, 31);
        Bytes palette = testing::ega_palette(16);
        const Bytes tan = testing::palette_entry(0xC0, 0x80, 0x40);
        // A bitmap palette entry takes four bytes, so colour 3 starts at byte 3 x 4 = 12. The new
        // entry appears in the warning as #C08040.
        std::copy(tan.begin(), tan.end(), palette.begin() + 12);
        bitmap.palette = palette;
        const std::string name = case_notice ? "TITLESCR.bmp" : "TITLESCR.BMP";
        game.put(name, testing::make_bitmap(bitmap));
        // No key is sent: a run that ends well with warnings must not wait for one here.
        testing::TerminalRunResult run = testing::run_titleimport_in_terminal(game.path(), "");
        ASSERT_FALSE(run.run.timed_out);
        EXPECT_EQ(run.run.exit_status, 0);
        const std::string notice =
            case_notice ? "TITLESCR.bmp: taken as TITLESCR.BMP, the same name in other case.\n"
                        : "";
        // Built by hand because the advice has to repeat the name as it is in the folder, whereas
        // mend always says TITLESCR.BMP.
        const std::string mend_line =
            "To mend it: titlekit fix " + name +
            " NEW.BMP (it gives each pixel its nearest EGA colour), then put NEW.BMP in its place "
            "as " +
            name + " (keep the old one under another name) and run titleimport again.\n";
        // The order is part of the check: the progress line, then the remark on the name if there
        // is one, then the colour, then the advice that covers it.
        EXPECT_EQ(text(run.terminal), progress_line + notice + name +
                                          ": colour 3 is #C08040 here, but the game shows " +
                                          "colour 3 as #00AAAA\n" + mend_line);
    }
}

TEST(ProcessConsole, WithInputClosedOrEmptyTheRunEndsAtOnce) {
    // No input at all, and input that ends before its first byte. Either must count as the end of
    // the wait, or the run would hang until the time limit.
    for (std::optional<std::string> input :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        GameFolder game;
        RunOptions options;
        options.input = input;
        testing::RunResult run = testing::run_titleimport(game.path(), options);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(text(run.output), progress_cut + screen("TITLESCR.BMP", "File not found!\r\n"));
    }
}

TEST(ProcessConsole, TheErrorScreenTakesExactlyOneLineOfRawBytes) {
    // In text mode a C runtime would stop at 0x1A and fold CR LF; the screen must not.
    GameFolder game;
    RunOptions options;
    // Holds a 0x1A and a lone CR, neither of which may end the line; the LF at the end does. The
    // length is 20 bytes.
    const std::string first_line = std::string("typed \x1a and \r more\r\n");
    options.input = first_line + "the next line\r\n";
    testing::RunResult run = testing::run_titleimport(game.path(), options);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(text(run.output), progress_cut + screen("TITLESCR.BMP", "File not found!\r\n"));
    // Exactly those 20 bytes may be taken. Reading ahead into a buffer would swallow part of the
    // next line, which belongs to whoever reads the input afterwards.
    EXPECT_EQ(run.input_consumed, static_cast<std::int64_t>(first_line.size()));
}

TEST(ProcessConsole, AClosedOrBrokenOutputChangesNothingButTheScreenAndTheStatus) {
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 8, 6);
    const Bytes expected_archive = testing::reference_archive(32, 8, bitmap.pixels);

    for (bool broken_pipe : {false, true}) {
        SCOPED_TRACE(broken_pipe ? "broken pipe" : "closed output");
        // Goes on to the next pass and does not skip the test, so that the closed output is still
        // checked where there are no signals.
        if (broken_pipe && !testing::missing(Capability::signals).empty()) continue;
        RunOptions options;
        options.close_output = !broken_pipe;
        options.output_to_broken_pipe = broken_pipe;

        GameFolder good;
        good.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        testing::RunResult written = testing::run_titleimport(good.path(), options);
        // On POSIX systems a write to a broken pipe kills a process by default. A signal of 0
        // shows that the run came to its own end.
        EXPECT_EQ(written.signal, 0);
        // The archive is written, but the screen was lost: a failure, as for any tool.
        EXPECT_EQ(written.exit_status, 1);
        EXPECT_EQ(good.get("ZORIDAZ.CMP"), expected_archive);
        EXPECT_EQ(good.entries(), (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));

        // The refusal path with its screen lost. The status is 1 here as in the run above, so what
        // lies at the archive's name is what tells the two apart.
        GameFolder blocked;
        blocked.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        testing::make_folder(blocked.file("ZORIDAZ.CMP"));
        testing::RunResult refused = testing::run_titleimport(blocked.path(), options);
        EXPECT_EQ(refused.signal, 0);
        EXPECT_EQ(refused.exit_status, 1);
        EXPECT_TRUE(testing::is_folder(blocked.file("ZORIDAZ.CMP")));
    }
}

TEST(ProcessConsole, AfterSuccessItWaitsOnlyWhenAloneOnItsConsole) {
    TITLEIMPORT_SKIP_WITHOUT(consoles);
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 8, 6);
    {
        SCOPED_TRACE("sharing a console, as from a command prompt or a script");
        GameFolder game;
        game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        RunOptions options;
        options.share_console = true;  // its input stays open: a wait would never end
        testing::RunResult run = testing::run_titleimport(game.path(), options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(text(run.output), progress_line);
        EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(32, 8, bitmap.pixels));
    }
    {
        SCOPED_TRACE("alone on a console of its own, as after a double-click");
        GameFolder game;
        game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
        RunOptions options;
        // The counterpart of the block above: here the window would close with the program, so the
        // run is expected to show the prompt and wait.
        options.own_console = true;
        options.input = "\r\n";
        testing::RunResult run = testing::run_titleimport(game.path(), options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_TRUE(run.waited_for_input) << "it ended before Enter was pressed";
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(text(run.output), progress_line + "? ");
        // CR and LF are both taken, so half of a line end is not left in the input.
        EXPECT_EQ(run.input_consumed, 2);
        EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(32, 8, bitmap.pixels));
    }
}

}  // namespace
}  // namespace titleimport

namespace titleimport {
namespace {

TEST(ProcessResources, PeakMemoryStaysWithinTwoAndAHalfTimesTheBitmap) {
    TITLEIMPORT_SKIP_WITHOUT(memory_accounting);
    GameFolder game;
    std::size_t bitmap_bytes = 0;
    {
        // Built and dropped before the run, so the runner's own memory stays small.
        Bytes bitmap = testing::make_bitmap(testing::random_bitmap(8192, 4096, 12));
        // Kept on its own, because the bitmap is gone by the time the limit is worked out.
        bitmap_bytes = bitmap.size();
        game.put("TITLESCR.BMP", bitmap);
    }
    testing::RunResult run = testing::run_titleimport(game.path());
    // A run that failed early would use little memory and pass the limit without proving anything.
    ASSERT_EQ(run.exit_status, 0);
    // The pixels are 8192 x 4096 / 2 = 16777216 bytes, or 16384 KiB. The limit is thus 2.5 x 16384
    // + 8192 = 49152 KiB, plus a trifle for the headers; the fixed 8 MiB allows for the process
    // itself.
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
    // A plain function pointer is enough, as the lambdas in the cases capture nothing;
    // imagemagick_order is at namespace scope and needs no capture.
    void (*change)(testing::BitmapFixture&);
    int exit_status;
    std::string output;  // standard output after the progress line's start
    // The whole of standard error. An empty string demands silence.
    std::string errors;
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.title; }
};

const std::string progress_start = "Importing fullscreen ILBM graphics......";

class Streams : public ::testing::TestWithParam<StreamCase> {};

// Each case starts from the same bitmap and alters it before it is encoded. Both streams are
// compared in full, so a notice that strays into standard output fails the test twice.
TEST_P(Streams, KeepTheScreensBytesAndTellTheRestOnStandardError) {
    const StreamCase& c = GetParam();
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(32, 4, 31);
    c.change(bitmap);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    RunOptions options;
    // Lets the refused cases leave the error screen; it is given to the successful ones as well.
    options.input = "\n";
    testing::RunResult run = testing::run_titleimport(game.path(), options);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(text(run.output), progress_start + c.output);
    EXPECT_EQ(text(run.errors), c.errors);
}

// The position is the colour number in the bitmap and the value is the EGA colour painted there:
// number 1 stands for EGA colour 8. All of 0 to 15 occur once, so renumbering loses no colour.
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
                       // With one entry that is no EGA colour, the palette is not just a
                       // reordering. The numbers are kept, the import still succeeds, and the
                       // difference is reported.
                       Bytes palette = testing::ega_palette(16);
                       const Bytes tan = testing::palette_entry(0xC0, 0x80, 0x40);
                       std::copy(tan.begin(), tan.end(), palette.begin() + 12);
                       f.palette = palette;
                   },
                   0, "done.\r\n",
                   "TITLESCR.BMP: colour 3 is #C08040 here, but the game shows colour 3 as "
                   "#00AAAA\n" +
                       mend(" (it gives each pixel its nearest EGA colour)")},
        StreamCase{"ARefusalGetsAdvice",
                   [](testing::BitmapFixture& f) {
                       f.bits_per_pixel = 8;
                       // The refusal is expected from the bit count, so the case needs no picture
                       // data.
                       f.pixels.clear();
                   },
                   1, screen("TITLESCR.BMP", "Image is wrong type (Wrong number of colors)\r\n"),
                   "TITLESCR.BMP stores its pixels as 8 bits per pixel; the game needs 16 colours "
                   "as 4 bits per pixel, uncompressed.\n" +
                       mend("")},
        StreamCase{
            "ACompressedBitmapGetsAdvice", [](testing::BitmapFixture& f) { f.compression = 2; }, 1,
            screen("TITLESCR.BMP",
                   "Bitmap is compressed in some manner. I cannot read such bitmaps yet! I "
                   "suggest\r\nyou contact Quorvane and get her to support this type of "
                   "compression or\r\nsave the bitmap in a simpler program, like "
                   "Paint.\r\n"),
            "TITLESCR.BMP is compressed (RLE4); the game needs it uncompressed.\n" + mend("")},
        StreamCase{"AWidthOffTheGridGetsAdvice",
                   [](testing::BitmapFixture& f) {
                       f.width = 100;
                       // The pixels have to be made anew to fit the width: 100 x 4 are 400 values,
                       // while the starting bitmap has 32 x 4 = 128.
                       f.pixels = testing::random_pixels(100, 4, 5);
                   },
                   1, screen("TITLESCR.BMP", "Image is wrong width!\r\n"),
                   "TITLESCR.BMP is 100 pixels wide; the game needs a width that is a multiple of "
                   "8, such as 96 or 104.\n" +
                       mend(" (it fits the picture to the game's 320 x 200 screen; with "
                            "--keep-size it keeps "
                            "its size and pads the width with colour 0 on the right)")}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(Process, AMatchedPaletteGivesTheArchiveOfThePictureAsPainted) {
    GameFolder game;
    testing::BitmapFixture bitmap = testing::random_bitmap(320, 200, 41);
    // Changes the palette and leaves the pixel numbers alone, so the same numbers now stand for
    // other colours.
    bitmap.palette = testing::ega_palette_in_order(imagemagick_order);
    game.put("TITLESCR.BMP", testing::make_bitmap(bitmap));
    ASSERT_EQ(testing::run_titleimport(game.path()).exit_status, 0);
    std::vector<std::uint8_t> painted = bitmap.pixels;
    // Turns each bitmap number into the EGA colour it was painted with: 1 becomes 8 and 4 becomes
    // 12, while 0 and 15 stay. The archive must match these numbers and not the ones stored in the
    // bitmap.
    for (std::uint8_t& pixel : painted) pixel = static_cast<std::uint8_t>(imagemagick_order[pixel]);
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), testing::reference_archive(320, 200, painted));
}

}  // namespace
}  // namespace titleimport
