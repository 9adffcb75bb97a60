/*
 * Checks the screen shown when a run fails: a starred banner with the file's name, the message for
 * the code, the system's reason if there is one, and a question when input is a terminal. show
 * captures one run of report_fatal_error, which finishes by throwing RunEnded, and gathers what
 * was written, how the run ended and what input was left. Most tests compare that with banner plus
 * the expected text, byte for byte.
 */
#include "report/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_capture.h"
#include "support/system.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::ConsoleCapture;

// The parentheses matter: braces would make a two-character string from 40 and '*'.
const std::string stars(40, '*');

std::string banner(const std::string& name) {
    // The two null bytes need the explicit length, since a plain literal would end at the first.
    // For a 12-character name the size is 40 + 1 + 16 + 12 + 1 + 40 + 2 + 2 = 114.
    return stars + "\n" + "ERROR WITH FILE " + name + "\n" + stars + std::string("\0\0", 2) +
           "\r\n";
}

struct ScreenOutcome {
    std::string output;
    RunEnded end;
    // Filled for text input only; for terminal input it stays empty.
    std::string unread_input;
    std::string terminal;  // what went to the terminal itself, for terminal input
};

ScreenOutcome show(FatalErrorCode code, const std::string& name, std::string input,
                   ConsoleCapture::Input kind, std::string_view reason = {},
                   FatalDetail detail = FatalDetail::none) {
    // The console is built on the work area, so the work area is declared first and destroyed
    // last.
    WorkArea work;
    ConsoleCapture console(work, std::move(input), kind);
    // The status of -1 stands until RunEnded is caught, so a report that returned normally would
    // fail the checks for status 1.
    ScreenOutcome outcome{"", RunEnded{-1, 0}, "", ""};
    try {
        report_fatal_error(work, ByteString(name), code, reason, {}, detail);
    } catch (const RunEnded& end) {
        outcome.end = end;
    }
    Bytes output = console.output();
    // Copied by range and not as a C string, which would stop at the banner's null bytes.
    outcome.output.assign(output.begin(), output.end());
    if (kind == ConsoleCapture::Input::text) outcome.unread_input = console.unread_input();
    if (kind == ConsoleCapture::Input::terminal) outcome.terminal = console.terminal_shows();
    return outcome;
}

struct ScreenCase {
    const char* title;
    FatalErrorCode code;
    std::string message;  // the message lines, each with its CR LF
    // gtest finds this through the argument's type, so a failing case prints its title and not its
    // raw bytes.
    friend void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.title; }
};

class ErrorScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ErrorScreen, OnATerminalAsksAndEndsWithStatusOne) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    const ScreenCase& c = GetParam();
    ScreenOutcome outcome = show(c.code, "TITLESCR.BMP", "\n", ConsoleCapture::Input::terminal);
    // The captured output ends with the question and a CR LF; neither appears when input is not a
    // terminal.
    EXPECT_EQ(outcome.output, banner("TITLESCR.BMP") + c.message + "? " + "\r\n");
    // Output is a file here, so the prompt also goes to the terminal that input comes from.
    EXPECT_EQ(outcome.terminal, "? ");
    EXPECT_EQ(outcome.end.exit_status, 1);
    EXPECT_EQ(outcome.end.fatal_error_code, static_cast<std::int16_t>(c.code));
}

TEST_P(ErrorScreen, WithoutATerminalNeitherAsksNorEchoes) {
    const ScreenCase& c = GetParam();
    ScreenOutcome outcome =
        show(c.code, "TITLESCR.BMP", "typed\nnext line\n", ConsoleCapture::Input::text);
    EXPECT_EQ(outcome.output, banner("TITLESCR.BMP") + c.message);
    EXPECT_EQ(outcome.unread_input, "next line\n") << "exactly one line is consumed";
    EXPECT_EQ(outcome.end.exit_status, 1);
}

// Each title also ends a test's name, so titles must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, ErrorScreen,
    ::testing::Values(
        ScreenCase{"wrong_width", FatalErrorCode::wrong_width, "Image is wrong width!\r\n"},
        ScreenCase{"wrong_height", FatalErrorCode::wrong_height, "Image is wrong height!\r\n"},
        ScreenCase{"wrong_colour_count", FatalErrorCode::wrong_colour_count,
                   "Image is wrong type (Wrong number of colors)\r\n"},
        ScreenCase{"compressed_bitmap", FatalErrorCode::compressed_bitmap,
                   "Bitmap is compressed in some manner. I cannot read such bitmaps yet! I "
                   "suggest\r\n"
                   "you contact Quorvane and get her to support this type of compression or\r\n"
                   "save the bitmap in a simpler program, like Paint.\r\n"},
        ScreenCase{"file_not_found", FatalErrorCode::file_not_found, "File not found!\r\n"},
        ScreenCase{"file_empty", FatalErrorCode::file_empty, "File is empty!\r\n"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(ErrorScreenBytes, CountsBeforeTheQuestionMatchTheGameTools) {
    TITLEIMPORT_SKIP_WITHOUT(pseudo_terminals);
    // 114 bytes of banner, then the message: 162 bytes in all for code 5 up to and including
    // "? ", and 318 bytes before "? " for code 20.
    ScreenOutcome colours = show(FatalErrorCode::wrong_colour_count, "TITLESCR.BMP", "\n",
                                 ConsoleCapture::Input::terminal);
    // 114 of banner, 44 of message and 2 of CR LF make 160. find returns the first match, so this
    // also shows that the question does not appear earlier.
    EXPECT_EQ(colours.output.find("? "), 160u);
    EXPECT_EQ(banner("TITLESCR.BMP").size(), 114u);
    ScreenOutcome compressed = show(FatalErrorCode::compressed_bitmap, "TITLESCR.BMP", "\n",
                                    ConsoleCapture::Input::terminal);
    EXPECT_EQ(compressed.output.find("? "), 318u);
}

TEST(ErrorScreenBytes, EmptyNamePutsTheLineFeedRightAfterTheHeading) {
    ScreenOutcome outcome = show(FatalErrorCode::wrong_width, "", "", ConsoleCapture::Input::text);
    // Offset 40 skips the first line of stars. The 18 characters are a line feed, the 16 of the
    // heading with its trailing space, and the next line feed.
    EXPECT_EQ(outcome.output.substr(40, 18), "\nERROR WITH FILE \n");
}

// With no input at all the wait must not hang or change the result: the message is printed as
// usual and the status is still 1.
TEST(ErrorScreenBytes, AtEndOfInputTheWaitEndsAtOnce) {
    ScreenOutcome outcome =
        show(FatalErrorCode::wrong_colour_count, "TITLESCR.BMP", "", ConsoleCapture::Input::text);
    EXPECT_EQ(outcome.output,
              banner("TITLESCR.BMP") + "Image is wrong type (Wrong number of colors)\r\n");
    EXPECT_EQ(outcome.end.exit_status, 1);
}

TEST(ErrorScreenBytes, TheSystemsReasonFollowsTheMessage) {
    // The reason gets a line of its own, with its own CR LF, after the message. When it is left
    // empty, as by show's default, no such line is printed.
    ScreenOutcome outcome = show(FatalErrorCode::archive_not_written, "ZORIDAZ.CMP", "",
                                 ConsoleCapture::Input::text, "No space left on device");
    EXPECT_EQ(outcome.output, banner("ZORIDAZ.CMP") +
                                  "Could not write the archive! An old one is left as it was.\r\n"
                                  "The system says: No space left on device\r\n");
}

TEST(ErrorScreenBytes, TheArchiveMessageSaysWhetherAnOldArchiveIsLeft) {
    struct {
        FatalDetail detail;
        std::string message;
    } cases[] = {
        {FatalDetail::none, "Could not write the archive! An old one is left as it was.\r\n"},
        {FatalDetail::no_old_file, "Could not write the archive! Nothing was written.\r\n"},
    };
    for (const auto& c : cases) {
        ScreenOutcome outcome = show(FatalErrorCode::archive_not_written, "ZORIDAZ.CMP", "",
                                     ConsoleCapture::Input::text, "Permission denied", c.detail);
        EXPECT_EQ(outcome.output,
                  banner("ZORIDAZ.CMP") + c.message + "The system says: Permission denied\r\n");
        // Compared as a plain number, so renumbering archive_not_written fails here.
        EXPECT_EQ(outcome.end.fatal_error_code, 40);
    }
}

TEST(ErrorScreenBytes, EveryCodeHasAMessageThatFitsTheScreen) {
    // Listed here, not taken from the table: a code whose message went missing must fail.
    const FatalErrorCode codes[] = {
        FatalErrorCode::wrong_width,        FatalErrorCode::wrong_height,
        FatalErrorCode::wrong_colour_count, FatalErrorCode::compressed_bitmap,
        FatalErrorCode::file_not_found,     FatalErrorCode::file_empty,
        FatalErrorCode::file_unreadable,    FatalErrorCode::file_too_large,
        FatalErrorCode::damaged_bitmap,     FatalErrorCode::out_of_memory,
        FatalErrorCode::unexpected_failure, FatalErrorCode::archive_not_written,
    };
    for (FatalErrorCode code : codes) {
        const std::string output =
            show(code, "TITLESCR.BMP", "", ConsoleCapture::Input::text).output;
        // Dropping the banner by its length leaves just the message, because text input brings no
        // question after it.
        const std::string message = output.substr(banner("TITLESCR.BMP").size());
        EXPECT_GT(message.size(), 2u) << static_cast<int>(code);
        // Takes each line up to its CR LF and goes on 2 past it. The first line of the
        // compressed_bitmap message has 78 characters, so the second starts at 80.
        for (std::size_t start = 0, end; (end = message.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            EXPECT_LE(end - start, 79u) << message.substr(start, end - start);
        }
    }
}

TEST(ErrorScreenBytes, AdviceGoesToTheErrorStreamOnly) {
    WorkArea work;
    ConsoleCapture console(work, "", ConsoleCapture::Input::text);
    // Called directly because show has no parameter for advice. The exception is expected, and
    // only what each stream received matters here.
    try {
        report_fatal_error(work, ByteString("TITLESCR.BMP"), FatalErrorCode::wrong_width, {},
                           "TITLESCR.BMP is 100 pixels wide.\n");
    } catch (const RunEnded&) {
    }
    const Bytes output = console.output();
    EXPECT_EQ(std::string(output.begin(), output.end()),
              banner("TITLESCR.BMP") + "Image is wrong width!\r\n");
    EXPECT_EQ(console.errors(), "TITLESCR.BMP is 100 pixels wide.\n");
}

}  // namespace
}  // namespace titleimport
