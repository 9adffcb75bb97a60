// The real programs, run where a player's files are in danger: a read-only archive as root,
// links from the archive to the bitmap, special files named as output, lost standard output,
// names in other case, and `--help`. Every file of the folder is compared whole afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/process.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::Capability;
using testing::RunOptions;
using testing::RunResult;
using testing::ScratchFolder;
using testing::SystemError;

const std::string progress_line = "Importing fullscreen ILBM graphics......done.\r\n";
const std::string progress_cut = "Importing fullscreen ILBM graphics......";
const std::string stars(40, '*');
const std::string old_left = "Could not write the archive! An old one is left as it was.\r\n";
const std::string not_regular = "It is not a regular file (a FIFO, a device or a socket)";

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds the error screen titleimport prints after its progress text. The two NUL bytes need the
// explicit length 2, because a string built from the bare literal would end at the first NUL and
// the expected screen would come out two bytes short. The upper lines end in a line feed alone,
// the rest in CR LF, and the comparison is byte for byte.
std::string screen(const std::string& name, const std::string& message_lines) {
    return stars + "\n" + "ERROR WITH FILE " + name + "\n" + stars + std::string("\0\0", 2) +
           "\r\n" + message_lines;
}

// Objects at namespace scope in one file are initialised from top to bottom, so the picture must
// stand above the bitmap and the archive made from it. Those two are the yardsticks for the tests
// below; the archive is computed from the picture's pixels, not from the bitmap's bytes.
const testing::BitmapFixture picture = testing::random_bitmap(32, 4, 18);
const Bytes bitmap = testing::make_bitmap(picture);
const Bytes archive = testing::reference_archive(32, 4, picture.pixels);
const Bytes old_archive = testing::bytes_of("an old archive that must survive");

// What a folder holds: each name with its bytes, its link text, or what kind of file it is;
// FIFOs and devices are never opened.
std::map<std::string, std::string> snapshot(const ScratchFolder& folder) {
    std::map<std::string, std::string> held;
    for (const std::string& name : folder.entries()) {
        const std::string path = folder.file(name);
        // Links are tested first so that a link is recorded by its text. Read through, a link to
        // the bitmap would look the same as a copy of the bitmap, and a run that swapped one for
        // the other would go unseen. Special files come before the plain read, since opening a
        // FIFO for reading can wait for a writer that never comes.
        if (testing::is_symbolic_link(path)) {
            held[name] = "link to " + testing::link_text(path);
        } else if (testing::is_special_file(path)) {
            held[name] = "special file";
        } else if (testing::is_folder(path)) {
            held[name] = "folder";
        } else {
            held[name] = text(folder.get(name));
        }
    }
    return held;
}

// `text` with every `from` replaced by `to`, left to right.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // `from` must not be empty: an empty string is found at each position, the end included, so
    // the search would never run out.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // Stepping over the new text keeps it from being searched again. The drop test replaces
        // "photo.bmp:" with a full path that ends in "photo.bmp:" itself, and without the step
        // that loop would never finish.
        at += to.size();
    }
    return text;
}

// Leaves in `why` the reason for the first need this system lacks, ready for the skip message. An
// empty text from missing() means the capability is there; with no needs at all the answer is true
// and `why` stays as it was.
bool needs_met(const std::vector<Capability>& needs, std::string& why) {
    for (Capability capability : needs) {
        why = testing::missing(capability);
        if (!why.empty()) return false;
    }
    return true;
}

// Runs a program in the folder with one line feed as its standard input. The runner is chosen by
// comparing the path with titlekit's own binary, so any other path, even that of a copy of
// titlekit, goes to the titleimport runner.
RunResult run(const ScratchFolder& folder, const std::string& program,
              std::vector<std::string> arguments = {}) {
    RunOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    options.input = "\n";
    return program == testing::titlekit_binary() ? testing::run_titlekit(folder.path(), options)
                                                 : testing::run_titleimport(folder.path(), options);
}

// Runs of titleimport that must refuse to write and leave every file of the folder as it was.
struct KeepCase {
    // Becomes the test's name through the generator at the end of the table, so it may hold just
    // letters, digits and underscores and must differ from the other titles.
    const char* title;
    std::vector<Capability> needs;
    // An ASSERT inside this function leaves the function, not the test: the failure is recorded,
    // but the test body goes on to run the program.
    std::function<void(const ScratchFolder&)> prepare;
    std::string screen_name;
    std::function<std::string()> message;  // the screen's message lines
    std::string errors;                    // standard error, exactly
    friend void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.title; }
};

class ImportKeeps : public ::testing::TestWithParam<KeepCase> {};

TEST_P(ImportKeeps, EveryFileAndSaysWhy) {
    const KeepCase& c = GetParam();
    if (std::string why; !needs_met(c.needs, why)) GTEST_SKIP() << why;
    ScratchFolder game;
    c.prepare(game);
    const auto before = snapshot(game);
    // As whoever runs the tests, root included: these protections do not rest on permissions.
    const RunResult result = run(game, testing::titleimport_binary());
    EXPECT_EQ(result.exit_status, 1);
    // The expected screen follows the whole progress line, "done." included, because these
    // refusals come when the archive is to be written.
    EXPECT_EQ(text(result.output), progress_line + screen(c.screen_name, c.message()));
    EXPECT_EQ(text(result.errors), c.errors);
    // The snapshot records bytes, link texts and kinds but no attributes, so clearing the flag
    // cannot hide a change from the comparison below.
    testing::set_read_only(game.file("ZORIDAZ.CMP"), false);
    EXPECT_EQ(snapshot(game), before);
}

std::function<std::string()> lines(std::string message) {
    return [message] { return message; };
}

// The reason differs between systems, so it is asked of the system by error kind instead of being
// written out. This happens when the returned function is called in the test, not when the table
// is built.
std::function<std::string()> old_left_because(SystemError error) {
    return
        [error] { return old_left + "The system says: " + testing::system_says(error) + "\r\n"; };
}

const std::string archive_is_bitmap =
    "The archive is the bitmap itself, through a link or another name for it!\r\n"
    "Nothing was written: the bitmap is left as it was.\r\n";

// The cases fall into two groups. A read-only file, a FIFO and a device give the screen that says
// the old archive is left, with the reason, and nothing on standard error. The four link cases
// give the screen that says the archive is the bitmap, and standard error adds which name leads
// where and what to remove. Writing through such a link would destroy the player's picture, so
// titleimport has to find out where the archive's name leads before it writes.
INSTANTIATE_TEST_SUITE_P(
    Players, ImportKeeps,
    ::testing::Values(
        KeepCase{"ReadOnlyArchiveEvenForRoot",
                 {},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     game.put("ZORIDAZ.CMP", old_archive);
                     testing::set_read_only(game.file("ZORIDAZ.CMP"), true);
                 },
                 "ZORIDAZ.CMP",
                 old_left_because(SystemError::permission_denied),
                 ""},
        KeepCase{"ArchiveIsAFifo",
                 {Capability::fifos},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     // Nobody reads this FIFO, so a program that plainly opened it for writing
                     // would wait without end; the refusal has to come from looking at the kind of
                     // file first.
                     ASSERT_TRUE(testing::make_fifo(game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(old_left + "The system says: " + not_regular + "\r\n"),
                 ""},
        KeepCase{"ArchiveIsADevice",
                 {Capability::device_files},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     // A null device accepts each write and keeps nothing, so an attempt to write
                     // would report success while the archive was lost.
                     ASSERT_TRUE(testing::make_null_device(game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(old_left + "The system says: " + not_regular + "\r\n"),
                 ""},
        KeepCase{"ArchiveIsASymbolicLinkToTheBitmap",
                 {Capability::symbolic_links},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     ASSERT_TRUE(
                         testing::make_symbolic_link("TITLESCR.BMP", game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(archive_is_bitmap),
                 "ZORIDAZ.CMP leads to TITLESCR.BMP, the bitmap: remove ZORIDAZ.CMP (or the link) "
                 "and run titleimport again.\n"},
        KeepCase{"ArchiveIsALinkToALinkToTheBitmap",
                 {Capability::symbolic_links},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     testing::make_folder(game.file("mods"));
                     // A relative link is followed from the folder it lies in: ZORIDAZ.CMP leads
                     // to mods/title, and from mods the text ../TITLESCR.BMP leads back up to the
                     // bitmap. Looking at the first link alone would show mods/title and miss the
                     // bitmap at the end of the chain.
                     ASSERT_TRUE(
                         testing::make_symbolic_link("../TITLESCR.BMP", game.file("mods/title")));
                     ASSERT_TRUE(
                         testing::make_symbolic_link("mods/title", game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(archive_is_bitmap),
                 "ZORIDAZ.CMP leads to TITLESCR.BMP, the bitmap: remove ZORIDAZ.CMP (or the link) "
                 "and run titleimport again.\n"},
        KeepCase{"ArchiveIsAHardLinkToTheBitmap",
                 {},
                 [](const ScratchFolder& game) {
                     game.put("TITLESCR.BMP", bitmap);
                     // A hard link has no text to follow: both names stand for the same file on
                     // equal terms. It takes a comparison of file identity to notice it, and the
                     // snapshot sees two plain files with the same bytes.
                     std::filesystem::create_hard_link(
                         testing::native_path(game.file("TITLESCR.BMP")),
                         testing::native_path(game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(archive_is_bitmap),
                 "ZORIDAZ.CMP leads to TITLESCR.BMP, the bitmap: remove ZORIDAZ.CMP (or the link) "
                 "and run titleimport again.\n"},
        KeepCase{"ArchiveLinksToTheBitmapSpelledInOtherCase",
                 {Capability::symbolic_links, Capability::case_sensitive_names},
                 [](const ScratchFolder& game) {
                     // Nothing here is called TITLESCR.BMP, so the program must first settle on
                     // titlescr.bmp and then notice that the archive leads to that very file.
                     // Standard error shows both steps in this order, and the second line names
                     // the file as it is really spelled.
                     game.put("titlescr.bmp", bitmap);
                     ASSERT_TRUE(
                         testing::make_symbolic_link("titlescr.bmp", game.file("ZORIDAZ.CMP")));
                 },
                 "ZORIDAZ.CMP",
                 lines(archive_is_bitmap),
                 "titlescr.bmp: taken as TITLESCR.BMP, the same name in other case.\n"
                 "ZORIDAZ.CMP leads to titlescr.bmp, the bitmap: remove ZORIDAZ.CMP (or the link) "
                 "and run titleimport again.\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// titlekit's outputs: a read-only file, a FIFO and a device are refused with --force too.
struct OutputCase {
    const char* title;
    std::vector<Capability> needs;
    std::function<void(const std::string& path)> make_output;
    // The words between "cannot write OUT: " and "; the old file is left as it was", without a
    // full stop at the end.
    std::function<std::string()> reason;
    friend void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.title; }
};

class KitOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(KitOutputs, AreRefusedWithForceAndKeptAsTheyWere) {
    const OutputCase& c = GetParam();
    if (std::string why; !needs_met(c.needs, why)) GTEST_SKIP() << why;
    // Both inputs are good, a bitmap for fix and an archive for export, so the output is what has
    // to make the command fail.
    const std::vector<std::vector<std::string>> commands = {
        {"fix", "--force", "photo.bmp", "OUT"}, {"export", "--force", "ZORIDAZ.CMP", "OUT"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        ScratchFolder folder;
        folder.put("photo.bmp", bitmap);
        folder.put("ZORIDAZ.CMP", archive);
        c.make_output(folder.file("OUT"));
        const auto before = snapshot(folder);
        const RunResult result = run(folder, testing::titlekit_binary(), command);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(text(result.output), "");
        EXPECT_EQ(text(result.errors), "titlekit: cannot write OUT: " + c.reason() +
                                           "; the old file is left as it was\n");
        testing::set_read_only(folder.file("OUT"), false);
        EXPECT_EQ(snapshot(folder), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Players, KitOutputs,
    ::testing::Values(
        OutputCase{"ReadOnlyEvenForRoot",
                   {},
                   [](const std::string& path) {
                       testing::write_file(path, testing::bytes_of("keep me"));
                       testing::set_read_only(path, true);
                   },
                   [] {
                       std::string words = testing::system_says(SystemError::permission_denied);
                       // The reason is followed by a semicolon, so a closing full stop is dropped:
                       // "Access is denied." becomes "Access is denied; the old file is left as it
                       // was". Words without a full stop pass unchanged.
                       if (!words.empty() && words.back() == '.') words.pop_back();
                       return words;
                   }},
        OutputCase{"Fifo",
                   {Capability::fifos},
                   [](const std::string& path) { ASSERT_TRUE(testing::make_fifo(path)); },
                   [] { return not_regular; }},
        OutputCase{"Device",
                   {Capability::device_files},
                   [](const std::string& path) { ASSERT_TRUE(testing::make_null_device(path)); },
                   [] { return not_regular; }}),
    [](const auto& info) { return std::string(info.param.title); });

// A report or screen written into a full disk is lost: status 1, whatever else went right.
struct LostOutputCase {
    const char* title;
    bool titlekit;
    std::vector<std::string> arguments;
    // titleimport is expected to stay silent here and to tell of the loss by its status alone;
    // titlekit adds one line on standard error.
    std::string errors;
    friend void PrintTo(const LostOutputCase& c, std::ostream* out) { *out << c.title; }
};

class LostOutput : public ::testing::TestWithParam<LostOutputCase> {};

TEST_P(LostOutput, EndsWithStatusOne) {
    TITLEIMPORT_SKIP_WITHOUT(full_device);
    const LostOutputCase& c = GetParam();
    ScratchFolder folder;
    folder.put("TITLESCR.BMP", bitmap);
    RunOptions options;
    options.arguments = c.arguments;
    options.output_to_full_device = true;
    const RunResult result = c.titlekit ? testing::run_titlekit(folder.path(), options)
                                        : testing::run_titleimport(folder.path(), options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(text(result.errors), c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Players, LostOutput,
    ::testing::Values(LostOutputCase{"ImportScreen", false, {}, ""},
                      LostOutputCase{"ImportHelp", false, {"--help"}, ""},
                      LostOutputCase{"KitCheck",
                                     true,
                                     {"check"},
                                     "titlekit: could not write the report to standard output\n"},
                      LostOutputCase{"KitHelp",
                                     true,
                                     {"--help"},
                                     "titlekit: could not write the report to standard output\n"},
                      LostOutputCase{"KitFix",
                                     true,
                                     {"fix", "TITLESCR.BMP", "NEW.BMP"},
                                     "titlekit: could not write the report to standard output\n"}),
    [](const auto& info) { return std::string(info.param.title); });

// A plain TEST shares the suite name with the TEST_P above. The two do not clash, because the
// instantiated tests run as Players/LostOutput; the same holds for NamesInOtherCase further down.
TEST(LostOutput, TheArchiveIsStillWrittenWhole) {
    TITLEIMPORT_SKIP_WITHOUT(full_device);
    ScratchFolder game;
    game.put("TITLESCR.BMP", bitmap);
    RunOptions options;
    options.output_to_full_device = true;
    EXPECT_EQ(testing::run_titleimport(game.path(), options).exit_status, 1);
    // Status 1 tells of the lost screen text alone: failed output must not stop the import before
    // the archive is written, nor shorten it.
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), archive);
}

// Compared byte for byte with what --help prints, line ends included, so a change to the program's
// help text has to be made here as well.
const std::string import_help =
    "Usage: titleimport\r\n"
    "Puts TITLESCR.BMP, a 16-colour Windows bitmap (4 bits per pixel, uncompressed) in the\r\n"
    "current folder, into the game's archive ZORIDAZ.CMP beside it, replacing the old\r\n"
    "archive whole. It takes no arguments and asks nothing. titlekit makes any picture\r\n"
    "into that bitmap: titlekit fix PICTURE TITLESCR.BMP\r\n"
    "\r\n"
    "  --help     show this help; nothing is read or written\r\n"
    "  --version  show the version; nothing is read or written\r\n"
    "\r\n"
    "Exit status: 0 when ZORIDAZ.CMP was written, 1 otherwise.\r\n";

TEST(ImportArguments, HelpAndVersionAloneTouchNothing) {
    for (const std::string word : {"--help", "--version"}) {
        SCOPED_TRACE(word);
        ScratchFolder game;
        game.put("TITLESCR.BMP", bitmap);
        game.put("ZORIDAZ.CMP", old_archive);
        const auto before = snapshot(game);
        const RunResult result = run(game, testing::titleimport_binary(), {word});
        EXPECT_EQ(result.exit_status, 0);
        const std::string shown = text(result.output);
        if (word == "--help") {
            EXPECT_EQ(shown, import_help);
        } else {
            EXPECT_EQ(shown.rfind("titleimport ", 0), 0u) << shown;
            EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
            // The version starts at 12, the length of "titleimport ", and may hold digits and dots
            // up to the closing line end. For "titleimport 1.2" and its CR LF the size is 17 and
            // the first other character stands at 15, which is 17 - 2.
            EXPECT_EQ(shown.find_first_not_of("0123456789.", 12), shown.size() - 2) << shown;
        }
        EXPECT_EQ(text(result.errors), "");
        EXPECT_EQ(snapshot(game), before);
    }
}

TEST(ImportArguments, AnyOtherArgumentsAreIgnoredAsBefore) {
    // --help and --version count when they stand alone and are spelled exactly. Beside another
    // word, shortened, lengthened or without the dashes they are ignored, and the import runs as
    // if started with no arguments.
    const std::vector<std::vector<std::string>> argument_lists = {
        {"--help", "again"}, {"--version", "--help"}, {"-h"}, {"/?"}, {"--helper"}, {"help"}};
    for (const std::vector<std::string>& arguments : argument_lists) {
        SCOPED_TRACE(arguments.front() + " and " + std::to_string(arguments.size() - 1) + " more");
        ScratchFolder game;
        game.put("TITLESCR.BMP", bitmap);
        game.put("ZORIDAZ.CMP", old_archive);
        const RunResult result = run(game, testing::titleimport_binary(), arguments);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(text(result.output), progress_line);
        EXPECT_EQ(game.get("ZORIDAZ.CMP"), archive);
    }
}

// Names as DOS saw them: a file system that tells case apart finds the one the player meant.
struct NameCase {
    const char* title;
    std::map<std::string, std::string> files;  // name: "bitmap", "old" (an archive) or text
    int exit_status;
    std::string output;
    std::string errors;
    std::string written;  // the name that holds the new archive afterwards; empty: none
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.title; }
};

// Turns a kind from the table into bytes. A word other than "bitmap" or "old" is its own content,
// so "not this one" is a file that is no bitmap: an import that picked it could not give the
// expected archive.
Bytes content_for(const std::string& kind) {
    if (kind == "bitmap") return bitmap;
    if (kind == "old") return old_archive;
    return testing::bytes_of(kind);
}

class NamesInOtherCase : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesInOtherCase, AreTheFilesTheImportReadsAndReplaces) {
    TITLEIMPORT_SKIP_WITHOUT(case_sensitive_names);
    const NameCase& c = GetParam();
    ScratchFolder game;
    for (const auto& [name, kind] : c.files) game.put(name, content_for(kind));
    const RunResult result = run(game, testing::titleimport_binary());
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(text(result.output), c.output);
    EXPECT_EQ(text(result.errors), c.errors);
    std::map<std::string, std::string> expected;
    // The expectation starts from the files as they were laid down; the next line then overwrites
    // the entry of the old archive or adds a new name. With zoridaz.cmp as the name written, a
    // second ZORIDAZ.CMP beside it would fail the comparison, and so would a forgotten temporary
    // file.
    for (const auto& [name, kind] : c.files) expected[name] = text(content_for(kind));
    if (!c.written.empty()) expected[c.written] = text(archive);
    EXPECT_EQ(snapshot(game), expected);
}

const std::string several =
    "Several files have this name in other case! Keep the one to use and rename the others.\r\n";

// A single file in other case is used and named on standard error; an archive found that way keeps
// its spelling. An exact name wins without a word about its twin. Two candidates without an exact
// name stop the run with status 1 and nothing written. For the bitmap this comes before "done.",
// hence progress_cut; for the archive after it, hence progress_line. The expected lists put
// capitals before small letters, TITLESCR.bmp before titlescr.BMP, as byte order does.
INSTANTIATE_TEST_SUITE_P(
    Players, NamesInOtherCase,
    ::testing::Values(
        NameCase{"BitmapInOtherCase",
                 {{"TITLESCR.bmp", "bitmap"}},
                 0,
                 progress_line,
                 "TITLESCR.bmp: taken as TITLESCR.BMP, the same name in other case.\n",
                 "ZORIDAZ.CMP"},
        NameCase{"ArchiveInOtherCaseIsReplacedUnderItsOwnName",
                 {{"TITLESCR.BMP", "bitmap"}, {"zoridaz.cmp", "old"}},
                 0,
                 progress_line,
                 "zoridaz.cmp: taken as ZORIDAZ.CMP, the same name in other case.\n",
                 "zoridaz.cmp"},
        NameCase{"BothInOtherCase",
                 {{"titlescr.bmp", "bitmap"}, {"Zoridaz.Cmp", "old"}},
                 0,
                 progress_line,
                 "titlescr.bmp: taken as TITLESCR.BMP, the same name in other case.\n"
                 "Zoridaz.Cmp: taken as ZORIDAZ.CMP, the same name in other case.\n",
                 "Zoridaz.Cmp"},
        NameCase{"TheExactNameWins",
                 {{"TITLESCR.BMP", "bitmap"}, {"TITLESCR.bmp", "not this one"}},
                 0,
                 progress_line,
                 "",
                 "ZORIDAZ.CMP"},
        NameCase{"TwoBitmapsInOtherCaseAreRefused",
                 {{"TITLESCR.bmp", "bitmap"}, {"titlescr.BMP", "bitmap"}, {"ZORIDAZ.CMP", "old"}},
                 1,
                 progress_cut +
                     screen("TITLESCR.BMP", several + "The files: TITLESCR.bmp, titlescr.BMP\r\n"),
                 "TITLESCR.BMP is not here, but 2 files have its name in other case: "
                 "TITLESCR.bmp, titlescr.BMP. Rename the one to use to TITLESCR.BMP.\n",
                 ""},
        NameCase{"TwoArchivesInOtherCaseAreRefused",
                 {{"TITLESCR.BMP", "bitmap"}, {"zoridaz.cmp", "old"}, {"ZORIDAZ.cmp", "old"}},
                 1,
                 progress_line +
                     screen("ZORIDAZ.CMP", several + "The files: ZORIDAZ.cmp, zoridaz.cmp\r\n"),
                 "ZORIDAZ.CMP is not here, but 2 files have its name in other case: "
                 "ZORIDAZ.cmp, zoridaz.cmp. Rename the one to use to ZORIDAZ.CMP.\n",
                 ""}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(NamesInOtherCase, WhereNamesIgnoreCaseTheSystemFindsThemAndNothingIsSaid) {
    // An empty answer means that the system does tell case apart, the opposite of what this test
    // needs, so the usual skip macro cannot serve here.
    if (testing::missing(Capability::case_sensitive_names).empty()) {
        GTEST_SKIP() << "names tell case apart here; the table above covers this system";
    }
    ScratchFolder game;
    game.put("TITLESCR.bmp", bitmap);
    const RunResult result = run(game, testing::titleimport_binary());
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(text(result.output), progress_line);
    EXPECT_EQ(text(result.errors), "");
    EXPECT_EQ(game.get("ZORIDAZ.CMP"), archive);
}

TEST(NamesInOtherCase, TitlekitsDefaultsFindThemToo) {
    TITLEIMPORT_SKIP_WITHOUT(case_sensitive_names);
    {
        SCOPED_TRACE("check and export with one spelling in other case");
        ScratchFolder folder;
        folder.put("zoridaz.cmp", archive);
        // With no names given, export reads ZORIDAZ.CMP and writes TITLESCR.BMP; here it has to
        // fall back on zoridaz.cmp and say so.
        RunResult exported = run(folder, testing::titlekit_binary(), {"export"});
        EXPECT_EQ(exported.exit_status, 0);
        EXPECT_EQ(text(exported.errors),
                  "titlekit: zoridaz.cmp: taken as ZORIDAZ.CMP, the same name in other case\n");
        EXPECT_EQ(folder.get("TITLESCR.BMP"), bitmap);
        // The rename leaves titlescr.bmp as the sole spelling, so check has to search for the
        // bitmap too. The archive is still in the folder, yet the expected note speaks of the
        // bitmap alone.
        std::filesystem::rename(testing::native_path(folder.file("TITLESCR.BMP")),
                                testing::native_path(folder.file("titlescr.bmp")));
        RunResult checked = run(folder, testing::titlekit_binary(), {"check"});
        EXPECT_EQ(text(checked.errors),
                  "titlekit: titlescr.bmp: taken as TITLESCR.BMP, the same name in other case\n");
        EXPECT_EQ(text(checked.output).rfind("titlescr.bmp: a bitmap of 32 x 4", 0), 0u)
            << text(checked.output);
    }
    {
        SCOPED_TRACE("two spellings");
        ScratchFolder folder;
        // Neither spelling is exact, so check must not choose for the player: status 1, an empty
        // report and both names on standard error. The advice differs from titleimport's, since
        // titlekit can be given a file's name as an argument.
        folder.put("titlescr.bmp", bitmap);
        folder.put("Titlescr.bmp", bitmap);
        RunResult checked = run(folder, testing::titlekit_binary(), {"check"});
        EXPECT_EQ(checked.exit_status, 1);
        EXPECT_EQ(text(checked.output), "");
        EXPECT_EQ(text(checked.errors),
                  "titlekit: TITLESCR.BMP is not here, but several files have its name in other "
                  "case: Titlescr.bmp, titlescr.bmp; name the one to use\n");
    }
}

// fix --in-place: one step instead of three, and the same bytes as fixing into a new file.
TEST(FixInPlace, ReplacesTheFileWithWhatFixWouldWriteElsewhere) {
    testing::BmpPlan plan;
    plan.width = 21;
    plan.height = 3;
    // One colour for each of the 21 x 3 = 63 pixels. The remainder keeps a value within a byte:
    // the last pixel, i = 62, gets 248 and 558 % 256 = 46.
    for (std::uint32_t i = 0; i < 63; ++i) plan.pixels.push_back({i * 4 % 256, i * 9 % 256, 0x40});
    const Bytes photo = testing::make_bmp(plan);
    ScratchFolder folder;
    folder.put("photo.bmp", photo);
    folder.put("copy.bmp", photo);
    // The same photo fixed into a new file is the yardstick: the in-place run must give its bytes
    // and, with the names exchanged, its report.
    const RunResult elsewhere =
        run(folder, testing::titlekit_binary(), {"fix", "copy.bmp", "NEW.BMP"});
    ASSERT_EQ(elsewhere.exit_status, 0) << text(elsewhere.errors);
    const RunResult in_place =
        run(folder, testing::titlekit_binary(), {"fix", "--in-place", "photo.bmp"});
    EXPECT_EQ(in_place.exit_status, 0) << text(in_place.errors);
    EXPECT_EQ(folder.get("photo.bmp"), folder.get("NEW.BMP"));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"NEW.BMP", "copy.bmp", "photo.bmp"}));
    EXPECT_EQ(text(in_place.output),
              replaced(replaced(text(elsewhere.output), "copy.bmp", "photo.bmp"), "NEW.BMP",
                       "photo.bmp"));
}

TEST(FixInPlace, TakesExactlyOneFileAndNoForce) {
    // Two files, no file, and --force beside --in-place. These are mistakes in the command itself,
    // so they end with status 2, where a run that could not do its work ends with 1.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"fix", "--in-place", "a.bmp", "b.bmp"},
          std::vector<std::string>{"fix", "--in-place"},
          std::vector<std::string>{"fix", "--in-place", "--force", "a.bmp"}}) {
        ScratchFolder folder;
        folder.put("a.bmp", bitmap);
        const RunResult result = run(folder, testing::titlekit_binary(), words);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(text(result.errors),
                  "titlekit: fix: --in-place takes one FILE, which it replaces\n"
                  "Try 'titlekit fix --help'.\n");
        EXPECT_EQ(folder.get("a.bmp"), bitmap);
    }
}

// Eight kinds of file the import takes, as the game's tools did, though a stricter reader would
// not: titlekit must tell the same story. Each is the same small picture with one field changed.
struct OddCase {
    const char* title;
    // Changes the description before the file is built, while change_bytes patches the finished
    // file and leaves the other bytes where they were. A case that leaves one of them null skips
    // that step.
    std::function<void(testing::BitmapFixture&)> change_fixture;
    std::function<void(Bytes&)> change_bytes;
    std::string check_report;  // FILE for the file's name
    // 0 when the game shows the picture as painted, 1 when colours differ; an odd header alone
    // does not raise it.
    int check_status;
    friend void PrintTo(const OddCase& c, std::ostream* out) { *out << c.title; }
};

class OddFiles : public ::testing::TestWithParam<OddCase> {};

// Sends one odd file through three steps that must agree: the import takes it, check says so and
// explains the oddity, and fix turns it into a file whose import gives the same archive. A change
// to how titleimport reads headers therefore has to be made in titlekit too.
TEST_P(OddFiles, AreTakenByBothProgramsAlike) {
    const OddCase& c = GetParam();
    testing::BitmapFixture fixture = picture;
    if (c.change_fixture) c.change_fixture(fixture);
    Bytes odd = testing::make_bitmap(fixture);
    if (c.change_bytes) c.change_bytes(odd);

    ScratchFolder game;
    game.put("TITLESCR.BMP", odd);
    const RunResult imported = run(game, testing::titleimport_binary());
    ASSERT_EQ(imported.exit_status, 0) << text(imported.output);
    const Bytes archive_of_the_file = game.get("ZORIDAZ.CMP");
    EXPECT_EQ(archive_of_the_file, archive) << "the import reads the picture as painted";

    const RunResult checked = run(game, testing::titlekit_binary(), {"check"});
    EXPECT_EQ(checked.exit_status, c.check_status);
    EXPECT_EQ(text(checked.output), replaced(c.check_report, "FILE", "TITLESCR.BMP"));

    const RunResult fixed =
        run(game, testing::titlekit_binary(), {"fix", "TITLESCR.BMP", "NEW.BMP"});
    ASSERT_EQ(fixed.exit_status, 0) << text(fixed.errors);
    // A second folder, so the archive read from it can have come from fix's output alone and not
    // from the first import.
    ScratchFolder again;
    again.put("TITLESCR.BMP", game.get("NEW.BMP"));
    const RunResult reimported = run(again, testing::titleimport_binary());
    EXPECT_EQ(reimported.exit_status, 0);
    EXPECT_EQ(again.get("ZORIDAZ.CMP"), archive_of_the_file)
        << "importing fix's output gives the archive of the file itself";
}

// These bitmaps only titleimport reads: fix takes them as it reads them, at their own size.
const std::string size_note =
    "Note: the game's title screen is 320 x 200; this picture is 32 x 4, which titlekit fix keeps "
    "at its own size, as titleimport reads it.\n";

// Writes a 16-bit value low byte first, as bitmap headers store it; `at + 1` must lie inside the
// file. For the bits field at 28, 0x0104 is stored as 04 01: read whole it is 260, while its low
// byte is the 4 the import goes by.
void put_u16(Bytes& file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Behind the 14-byte file header stands the info header, with planes at 26, bits at 28 and
// compression at 30; four bytes of FF there read as -1. The palette follows at 14 + 40 = 54, but
// with the size field at 41 it is read from 55. Colour 2, stored as 00 AA 00 00 in blue, green,
// red order, then reads AA 00 00 and shows as #0000AA. Colour 0 is black either way, which leaves
// three colours listed and 12 more.
INSTANTIATE_TEST_SUITE_P(
    Players, OddFiles,
    ::testing::Values(
        OddCase{"BitsField260", nullptr, [](Bytes& f) { put_u16(f, 28, 0x0104); },
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: the bits field reads 260; titleimport reads its low byte, 4, as the game's "
                "tools did.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        OddCase{"CompressionMinusOne", nullptr,
                [](Bytes& f) { std::fill(f.begin() + 30, f.begin() + 34, 0xFF); },
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: the compression field reads -1; titleimport takes any value below 1 as "
                "uncompressed, as the game's tools did.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        OddCase{"SevenPlanes", nullptr, [](Bytes& f) { put_u16(f, 26, 7); },
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: the planes field reads 7; titleimport does not read it.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        OddCase{"NoSignature", nullptr, [](Bytes& f) { put_u16(f, 0, 0); },
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: it does not begin with \"BM\"; titleimport does not read the signature.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        OddCase{"InfoHeaderOf41Bytes", [](testing::BitmapFixture& f) { f.info_header_size = 41; },
                nullptr,
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: its info header is 41 bytes, a size no Windows bitmap has; titleimport "
                "reads the fields of the 40 bytes it begins with.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        OddCase{"InfoHeaderOf64Bytes", [](testing::BitmapFixture& f) { f.info_header_size = 64; },
                nullptr,
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: its info header is 64 bytes, a size no Windows bitmap has; titleimport "
                "reads the fields of the 40 bytes it begins with.\n"
                "titleimport takes it.\n" +
                    size_note + "The game shows it as painted.\n",
                0},
        // A 40-byte header's bitmap whose field says 41: the import reads its palette a byte
        // late, matches nothing and keeps the numbers; so must fix.
        OddCase{"InfoHeaderOf41BytesBeforeAPaletteAt54", nullptr, [](Bytes& f) { f[14] = 41; },
                "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
                "Note: its info header is 41 bytes, a size no Windows bitmap has; titleimport "
                "reads the fields of the 40 bytes it begins with.\n"
                "titleimport takes it.\n" +
                    size_note +
                    "The game does not show it as painted:\n"
                    "  FILE: colour 1 is #000000 here, but the game shows colour 1 as #0000AA\n"
                    "  FILE: colour 2 is #0000AA here, but the game shows colour 2 as #00AA00\n"
                    "  FILE: colour 3 is #0000AA here, but the game shows colour 3 as #00AAAA\n"
                    "  FILE: 12 more colours show differently in the game.\n"
                    "  FILE has an info header of 41 bytes, a size no Windows bitmap has, so its "
                    "palette may be any bytes; titlekit fix keeps the colour numbers as the game "
                    "shows them.\n",
                1},
        OddCase{
            "PixelsRightAfterTheHeader", [](testing::BitmapFixture& f) { f.palette_entries = 0; },
            nullptr,
            "FILE: a bitmap of 32 x 4, 4 bits per pixel, as titleimport reads it.\n"
            "Note: its pixels start right after its header, with no palette; titleimport "
            "takes the colour numbers as they are.\n"
            "titleimport takes it.\n" +
                size_note +
                "The game does not show it as painted:\n"
                "  FILE: colour 0 has no palette entry here; the game shows colour 0 as #000000\n"
                "  FILE: colour 1 has no palette entry here; the game shows colour 1 as #0000AA\n"
                "  FILE: colour 2 has no palette entry here; the game shows colour 2 as #00AA00\n"
                "  FILE: 13 more colours show differently in the game.\n"
                "  To mend it: titlekit fix FILE NEW.BMP (it gives each pixel its nearest EGA "
                "colour), then put NEW.BMP in its place as FILE (keep the old one under another "
                "name) and run titleimport again.\n",
            1}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(OneStory, CheckOfADamagedArchiveSpeaksOfTheArchive) {
    // With the signature spoilt, check must still speak of an archive, in capitals or small
    // letters, and repeat the name as it was typed.
    for (const std::string name : {"ZORIDAZ.CMP", "zoridaz.cmp"}) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        Bytes damaged = archive;
        damaged[3] = 'X';  // "SLIX"
        folder.put(name, damaged);
        const RunResult checked = run(folder, testing::titlekit_binary(), {"check", name});
        EXPECT_EQ(checked.exit_status, 1);
        EXPECT_EQ(text(checked.output),
                  name + ": not the game's archive: it does not start with \"SLIB\".\n");
    }
}

// titlekit.exe double-clicked, or with a picture dropped on it: alone on a console of its own,
// which closes when it ends. It must show its words and wait for Enter.
const std::string close_prompt = "Press Enter to close this window. ";

// Calls the titlekit runner directly, since `program` may be a copy beside the game, which run()
// would take for titleimport. `waits_for` is the prompt the program is expected to stop at.
RunResult alone_on_its_console(const std::string& program, const std::string& folder,
                               std::vector<std::string> arguments, const std::string& input,
                               const std::string& waits_for) {
    RunOptions options;
    options.program = program;
    options.arguments = std::move(arguments);
    options.own_console = true;
    options.input = input;
    options.own_console_waits_for = waits_for;
    return testing::run_titlekit(folder, options);
}

TEST(TitlekitWindow, DoubleClickedItShowsItsHelpAndWaitsForEnter) {
    TITLEIMPORT_SKIP_WITHOUT(consoles);
    ScratchFolder folder;
    // The help from an ordinary run is the first part of the expected text, so the comparison
    // shows what the window adds: the advice on dropping a picture and the closing prompt.
    const RunResult help = run(folder, testing::titlekit_binary(), {"--help"});
    const RunResult result =
        alone_on_its_console(testing::titlekit_binary(), folder.path(), {}, "\r\n", close_prompt);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.waited_for_input) << "the window closed before Enter";
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(text(result.output),
              text(help.output) +
                  "\nTo make a picture into the game's title: drop it on titlekit.exe. It becomes\n"
                  "TITLESCR.BMP beside titlekit.exe; then double-click titleimport.exe.\n" +
                  close_prompt);
    EXPECT_EQ(result.input_consumed, 2);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

struct DropCase {
    const char* title;
    // Decides which prompt the player meets first: the question whether to replace the old title,
    // or straight away the one that closes the window.
    bool old_title_there;
    std::string input;  // what the player types
    int exit_status;
    bool replaced;
    friend void PrintTo(const DropCase& c, std::ostream* out) { *out << c.title; }
};

class TitlekitDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(TitlekitDrop, FixesThePictureBesideTheProgramAndWaitsForEnter) {
    TITLEIMPORT_SKIP_WITHOUT(consoles);
    const DropCase& c = GetParam();
    testing::BmpPlan plan;
    plan.width = 21;
    plan.height = 3;
    for (std::uint32_t i = 0; i < 63; ++i) plan.pixels.push_back({i * 4 % 256, i * 9 % 256, 0x40});
    // Three folders keep apart where the program lies, where the picture lies and what the current
    // folder is. The title must land beside the program; written to another folder, it would be
    // missing from `game`.
    ScratchFolder game, pictures, elsewhere;
    pictures.put("photo.bmp", testing::make_bmp(plan));
    // What fix writes for the picture, from a command line.
    const RunResult expected =
        run(pictures, testing::titlekit_binary(), {"fix", "photo.bmp", "X.BMP"});
    ASSERT_EQ(expected.exit_status, 0);
    // The program in the game's folder, as a player unpacks it; the picture comes from another.
    const std::string program = game.file("titlekit.exe");
    std::filesystem::copy_file(testing::native_path(testing::titlekit_binary()),
                               testing::native_path(program));
    const Bytes old_title = testing::bytes_of("the old title");
    if (c.old_title_there) game.put("TITLESCR.BMP", old_title);
    const std::string photo = pictures.file("photo.bmp");
    // The second path has no file behind it. Dropping two pictures must use the first and pass
    // over the other, so the missing file must not show up as an error.
    const RunResult result =
        alone_on_its_console(program, elsewhere.path(), {photo, pictures.file("more.bmp")}, c.input,
                             c.old_title_there ? "Replace it?" : close_prompt);
    EXPECT_FALSE(result.timed_out);
    EXPECT_TRUE(result.waited_for_input) << "the window closed before the player answered";
    EXPECT_EQ(result.exit_status, c.exit_status);
    // Each typed character must be used up: 2 when there was no title, 5 for y and two Enters, 4
    // for two Enters alone.
    EXPECT_EQ(result.input_consumed, static_cast<std::int64_t>(c.input.size()));
    // Turns the command line's report into the one expected here. The colon limits the first
    // exchange to places where the picture's name stands before one, and there it becomes the full
    // path; X.BMP then becomes the name the drop writes.
    const std::string report = replaced(replaced(text(expected.output), "photo.bmp:", photo + ":"),
                                        "X.BMP", "TITLESCR.BMP");
    const std::string question =
        c.old_title_there ? "TITLESCR.BMP is there already, beside titlekit. Replace it? Type y "
                            "and Enter to replace it, or Enter to keep it: "
                          : "";
    const std::string outcome =
        c.replaced ? report : "Kept the old TITLESCR.BMP; nothing was written.\n";
    // The order is part of the test: the notice about the extra picture, the question if there is
    // an old title, then the outcome, and the closing prompt last, so the player can read it all
    // before the window goes.
    EXPECT_EQ(text(result.output), "Only the first picture is made into the title: " + photo +
                                       "\n" + question + outcome + close_prompt);
    EXPECT_EQ(game.get("TITLESCR.BMP"), c.replaced ? pictures.get("X.BMP") : old_title);
    EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{}) << "nothing in the current folder";
}

// Each CR LF is one Enter. In the first case it closes the window. In the second, y and Enter
// answer the question and the next Enter closes; in the third the bare first Enter keeps the old
// title, which ends with status 1 because no title was made.
INSTANTIATE_TEST_SUITE_P(
    Players, TitlekitDrop,
    ::testing::Values(DropCase{"NoTitleYet", false, "\r\n", 0, true},
                      DropCase{"ReplacingWhenAsked", true, "y\r\n\r\n", 0, true},
                      DropCase{"KeepingTheOldOne", true, "\r\n\r\n", 1, false}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
