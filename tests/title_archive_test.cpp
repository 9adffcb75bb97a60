/*
 * Checks the archive titleimport writes, at two levels. One test calls the conversion steps by
 * hand on a WorkArea and compares the bytes they leave in memory; most others run a whole import
 * in a scratch folder and look at the file written, the console text, the way the run ended and
 * what else is in the folder. A run that succeeds returns its status, while one that fails throws
 * RunEnded, and import_in turns both into one Outcome. The last suite throws faults into the
 * middle of a run to see that each ends in the same kind of report.
 */
#include "formats/title_archive.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "driver/import_driver.h"
#include "formats/ilbm_builder.h"
#include "report/fatal_error.h"
#include "support/bitmap_fixture.h"
#include "support/console_capture.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "support/system.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::hex;
using testing::le32_at;
using testing::ScratchFolder;

// The status starts at -1, which no test expects, so an end that was never filled in can't pass
// for a success.
struct Outcome {
    RunEnded end{-1, 0};
    bool unwound = false;  // ended by RunEnded, as only a failure ends
    std::string console;
};

// A whole import in-process, in `folder`.
Outcome import_in(const ScratchFolder& folder, void (*fault)() = nullptr) {
    // The capture is set up on the work area before the run, so it holds the console text from the
    // first progress line on.
    WorkArea work;
    work.folder = folder.path();
    work.fault_for_tests = fault;
    testing::ConsoleCapture console(work);
    Outcome outcome;
    // Only RunEnded is caught. Any other exception that got out of run_import would leave this
    // function too, and GoogleTest would fail the test.
    try {
        outcome.end = RunEnded{run_import(work), 0};
    } catch (const RunEnded& end) {
        outcome.end = end;
        outcome.unwound = true;
    }
    Bytes output = console.output();
    outcome.console.assign(output.begin(), output.end());
    return outcome;
}

// The steps go in the order an import needs. The entry begins with its name and offset, 16 + 4 =
// 20 bytes; its last 10 bytes hold the end, the length and a zero field, and these can be known
// only once the picture is converted and wrapped.
TEST(TitleArchive, EntryAndChunkHoldTheGamesLengths) {
    WorkArea work;
    start_directory_entry(work, derive_entry_name(ByteString("TITLESCR.BMP")), 0.0f);
    EXPECT_EQ(work.directory.size(), 20u);
    // No bitmap is read in this test, so the size and the packed rows that reading would leave in
    // the work area are set by hand.
    work.image_width = 320;
    work.image_height = 200;
    work.pixel_rows = ByteString(testing::pack_pixels(testing::random_pixels(320, 200, 5)));
    convert_bitmap_to_ilbm(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, 0.0f);

    // 38 7D 00 00 is 0x7D38 = 32056 with the low byte first, 2 less than the chunk's 32058 bytes.
    // It appears twice because with offset 0 the end equals the length.
    EXPECT_EQ(hex(bytes_of(work.directory)),
              "54 49 54 4C 45 53 43 52 2E 4C 42 4D 00 00 00 00 00 00 00 00 38 7D 00 00 38 7D 00 00 "
              "00 00");
    Bytes data = bytes_of(work.data_area);
    ASSERT_EQ(data.size(), 32058u);
    EXPECT_EQ(hex(Bytes(data.begin(), data.begin() + 14)),
              "43 55 4E 4B 38 7D 00 00 00 00 46 4F 52 4D");
}

// The extension becomes LBM, and the 12 characters are filled up with 4 zero bytes.
TEST(TitleArchive, DerivedNameIsPaddedWithZeroBytes) {
    EXPECT_EQ(hex(bytes_of(derive_entry_name(ByteString("TITLESCR.BMP")))),
              "54 49 54 4C 45 53 43 52 2E 4C 42 4D 00 00 00 00");
    // A name too long for the 16-byte field is cut rather than shifting the entry's fields.
    EXPECT_EQ(derive_entry_name(ByteString("A_VERY_LONG_NAME.BMP")).size(), 16u);
}

// The size is 8 of header + 30 of directory + 32058 of chunk = 32096. The first 60 bytes run as
// far as the ILBM mark. The two length styles meet there: the CUNK length has its low byte first,
// the FORM length its high byte first, 00 00 7D 30 = 32048, which counts the whole FORM with its
// own 8-byte header.
TEST(TitleArchive, ImportWritesTheWorkedExampleFile) {
    ScratchFolder folder;
    testing::write_file(folder / "TITLESCR.BMP",
                        testing::make_bitmap(testing::random_bitmap(320, 200, 7)));
    Outcome outcome = import_in(folder);
    EXPECT_EQ(outcome.end.exit_status, 0);
    EXPECT_FALSE(outcome.unwound) << "a success returns: a first throw costs a static program dear";
    EXPECT_EQ(outcome.console, "Importing fullscreen ILBM graphics......done.\r\n");

    Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
    ASSERT_EQ(archive.size(), 32096u);
    EXPECT_EQ(hex(Bytes(archive.begin(), archive.begin() + 60)),
              "53 4C 49 42 02 00 01 00 54 49 54 4C 45 53 43 52 2E 4C 42 4D 00 00 00 00 00 00 00 00 "
              "38 7D 00 00 38 7D 00 00 00 00 43 55 4E 4B 38 7D 00 00 00 00 46 4F 52 4D 00 00 7D 30 "
              "49 4C 42 4D");
    // The exact list also shows that no working file is left beside the archive.
    EXPECT_EQ(testing::folder_entries(folder.path()),
              (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

void put_bitmap(const ScratchFolder& folder, std::int32_t width, std::int32_t height) {
    testing::write_file(folder / "TITLESCR.BMP",
                        testing::make_bitmap(testing::random_bitmap(width, height, 9)));
}

// The old archive is far longer than the new one, so writing over it without cutting it would
// leave its tail behind.
TEST(TitleArchive, ReplacesALongerArchiveWholeAndKeepsItsPermissions) {
    ScratchFolder folder;
    put_bitmap(folder, 64, 8);
    testing::write_file(folder / "ZORIDAZ.CMP", Bytes(100000, 0xEE));
    testing::set_file_mode(folder / "ZORIDAZ.CMP", 0640);
    testing::set_hidden(folder / "ZORIDAZ.CMP");
    ASSERT_EQ(import_in(folder).end.exit_status, 0);

    Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
    // 64 x 8 pixels at 4 bits are 256 bytes, and the 96 around them are 8 + 30 + 10 + 48. The end
    // field at 28 then holds 352 - 38 - 2 = 312.
    EXPECT_EQ(archive.size(), 64u * 8 / 2 + 96);
    EXPECT_EQ(le32_at(archive, 28), archive.size() - 38 - 2);
    // An empty answer from missing means that the system has permission bits. Elsewhere the hidden
    // attribute set above stands in for them.
    if (testing::missing(testing::Capability::permission_bits).empty()) {
        EXPECT_EQ(testing::file_mode(folder / "ZORIDAZ.CMP"), 0640u);
    } else {
        EXPECT_TRUE(testing::is_hidden(folder / "ZORIDAZ.CMP")) << "the old attributes are kept";
    }
}

TEST(TitleArchive, NewArchiveGetsTheUsualPermissions) {
    TITLEIMPORT_SKIP_WITHOUT(permission_bits);
    ScratchFolder folder;
    put_bitmap(folder, 16, 2);
    // A mask of 027 takes 0666 down to 0640. The bitmap is already written by then, so the mask
    // acts on the import alone.
    const unsigned old_mask = testing::set_umask(027);
    Outcome outcome = import_in(folder);
    // The mask belongs to the whole process, so it is put back before the ASSERT, which could
    // leave the test early and pass it on to later ones.
    testing::set_umask(old_mask);
    ASSERT_EQ(outcome.end.exit_status, 0);
    EXPECT_EQ(testing::file_mode(folder / "ZORIDAZ.CMP"), 0640u);
}

// The import fails only at its last step, after the picture is converted, so the console shows the
// finished progress line first and then the report.
TEST(TitleArchive, AFolderInTheArchivesPlaceIsReportedAndLeftAlone) {
    ScratchFolder folder;
    put_bitmap(folder, 16, 2);
    testing::make_folder(folder / "ZORIDAZ.CMP");
    Outcome outcome = import_in(folder);
    EXPECT_EQ(outcome.end.exit_status, 1);
    EXPECT_TRUE(outcome.unwound);
    EXPECT_EQ(outcome.end.fatal_error_code, static_cast<int>(FatalErrorCode::archive_not_written));
    EXPECT_NE(outcome.console.find("done.\r\n****"), std::string::npos)
        << "the progress line is complete before the report";
    EXPECT_NE(outcome.console.find("ERROR WITH FILE ZORIDAZ.CMP\n"), std::string::npos);
    // The system's wording differs between platforms, so it is asked for rather than spelled out.
    EXPECT_NE(
        outcome.console.find("An old one is left as it was.\r\nThe system says: " +
                             testing::system_says(testing::SystemError::is_a_directory) + "\r\n"),
        std::string::npos)
        << outcome.console;
    EXPECT_EQ(testing::folder_entries(folder.path()),
              (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

TEST(TitleArchive, WithoutAnOldArchiveAFailureSaysThatNothingWasWritten) {
    ScratchFolder folder;
    put_bitmap(folder, 16, 2);
    // A folder name where the archive's folder should be: nothing can be created there.
    WorkArea work;
    // The path is that of the bitmap, a plain file, so creating anything under it must fail.
    work.folder = folder / "TITLESCR.BMP";
    testing::ConsoleCapture console(work);
    // write_archive is called alone: a whole import in this folder would already fail on reading
    // its bitmap.
    work.input_name = ByteString("TITLESCR.BMP");
    try {
        write_archive(work);
    } catch (const RunEnded& end) {
        EXPECT_EQ(end.exit_status, 1);
        EXPECT_EQ(end.fatal_error_code, static_cast<int>(FatalErrorCode::archive_not_written));
    }
    const Bytes output = console.output();
    const std::string shown(output.begin(), output.end());
    EXPECT_NE(shown.find("ERROR WITH FILE ZORIDAZ.CMP\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\nCould not write the archive! Nothing was written.\r\n"
                         "The system says: "),
              std::string::npos)
        << shown;
    // The sentence about an old archive may appear only where there is one.
    EXPECT_EQ(shown.find("An old one"), std::string::npos);
    EXPECT_EQ(testing::folder_entries(folder.path()), (std::vector<std::string>{"TITLESCR.BMP"}));
}

// The folder's name has bytes above 0x7F at both of its levels. The bitmap must be found there and
// the archive written beside it, equal byte for byte to the reference made from the same pixels.
TEST(TitleArchive, AFolderPathOutsideASCIIIsUsedAsItIs) {
    ScratchFolder parent;
    const std::string folder =
        parent / "Zo\xC3\xAB/\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB";
    testing::make_folder(parent / "Zo\xC3\xAB");
    testing::make_folder(folder);
    testing::BitmapFixture bitmap = testing::random_bitmap(64, 4, 31);
    testing::write_file(folder + "/TITLESCR.BMP", testing::make_bitmap(bitmap));
    WorkArea work;
    work.folder = folder;
    testing::ConsoleCapture console(work);
    int status = -1;
    try {
        status = run_import(work);
    } catch (const RunEnded& end) {
        status = end.exit_status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing::read_file(folder + "/ZORIDAZ.CMP"),
              testing::reference_archive(64, 4, bitmap.pixels));
    EXPECT_EQ(testing::folder_entries(folder),
              (std::vector<std::string>{"TITLESCR.BMP", "ZORIDAZ.CMP"}));
}

// Nothing thrown inside a run escapes it: every failure ends on the error screen, with status 1
// and the old archive untouched.
struct FaultCase {
    const char* title;
    // A plain function pointer, so the lambdas given for it can't capture anything.
    void (*fault)();
    FatalErrorCode code;
    std::string message;
    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.title; }
};

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EndOnTheErrorScreen) {
    const FaultCase& c = GetParam();
    ScratchFolder folder;
    put_bitmap(folder, 16, 2);
    // Three bytes that no import would write, so any touch on the old archive shows.
    testing::write_file(folder / "ZORIDAZ.CMP", testing::bytes_of("old"));
    Outcome outcome = import_in(folder, c.fault);
    EXPECT_EQ(outcome.end.exit_status, 1);
    EXPECT_TRUE(outcome.unwound);
    EXPECT_EQ(outcome.end.fatal_error_code, static_cast<std::int16_t>(c.code));
    const std::string stars(40, '*');
    // The progress line has no "done." because the fault strikes before the conversion ends. The
    // length 4 is needed: without it the string would stop at its first zero byte and come out
    // empty.
    EXPECT_EQ(outcome.console, "Importing fullscreen ILBM graphics......" + stars +
                                   "\nERROR WITH FILE TITLESCR.BMP\n" + stars +
                                   std::string("\0\0\r\n", 4) + c.message);
    EXPECT_EQ(testing::read_file(folder / "ZORIDAZ.CMP"), testing::bytes_of("old"));
}

// Running out of memory has a code and a message of its own. Other exceptions share
// unexpected_failure and add their own text, and a thrown int, which has no text to give, shows
// that not only std::exception is caught.
INSTANTIATE_TEST_SUITE_P(
    Run, Faults,
    ::testing::Values(
        FaultCase{"OutOfMemory", [] { throw std::bad_alloc(); }, FatalErrorCode::out_of_memory,
                  "Not enough memory to convert this bitmap!\r\n"},
        FaultCase{"LengthError", [] { throw std::length_error("vector::reserve"); },
                  FatalErrorCode::unexpected_failure,
                  "Something went wrong that I did not expect, so I stopped!\r\n"
                  "Something went wrong inside titleimport: vector::reserve\r\n"},
        FaultCase{
            "SystemError",
            [] { throw std::system_error(std::make_error_code(std::errc::io_error), "sync"); },
            FatalErrorCode::unexpected_failure,
            "Something went wrong that I did not expect, so I stopped!\r\n"
            "Something went wrong inside titleimport: sync: Input/output error\r\n"},
        FaultCase{"NotAnException", [] { throw 7; }, FatalErrorCode::unexpected_failure,
                  "Something went wrong that I did not expect, so I stopped!\r\n"
                  "Something went wrong inside titleimport: an error of an unknown kind\r\n"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
