// The command line's sentences from the report's facts, for each command: the facts are made here
// as the commands would find them, so that each row shows which fact gives which words.
#include "kit/report_words.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace titleimport {
namespace {

// One row of the test: facts go in, and the two texts expected come out. A run that is refused has
// a complaint and no lines in these cases, and one that works has lines and an empty complaint.
struct WordsCase {
    // Becomes the end of the test's name, so it must be unique and of letters and digits, without
    // blanks, as GoogleTest demands of such names.
    const char* title;
    // A function and not a finished report, so the facts are put together inside the running test
    // and can be built in several steps.
    std::function<CommandReport()> facts;
    std::string lines;  // standard output, each line ended
    std::string complaint;
};

// Ends the last line as well, so one line gives "a\n" and no lines give an empty text, which is
// what the refused cases expect.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Sets the names and leaves the other facts at their defaults: no picture, no title, nothing
// written. A case then adds what its command would have found. The output stays empty for check,
// which writes no file.
CommandReport command(KitCommand kind, std::string input, std::string output = {}) {
    CommandReport report;
    report.command = kind;
    report.input = std::move(input);
    report.output = std::move(output);
    return report;
}

// A 24-bit bitmap's facts.
PictureFacts photo_bmp(std::int64_t width, std::int64_t height) {
    // Leaves the compression and the row order at their defaults, which read as "uncompressed" and
    // "bottom row first" in the sentence of the first case.
    PictureFacts facts;
    facts.format = PictureFormat::bmp;
    facts.width = width;
    facts.height = height;
    BmpFacts bmp;
    bmp.info_header_size = 40;
    bmp.bits_per_pixel = 24;
    facts.layout = bmp;
    return facts;
}

// Takes the scaled height from the caller and works out nothing. For 300 x 188 it is 167: the
// width grows by 320 / 300, and as the screen shows a pixel 5 wide and 6 high, the height is 188 x
// 320 / 300 x 5 / 6 = 167.1, rounded. That leaves 33 of the 200 rows for the bars above and below.
ScreenPlan fitted(std::int64_t width, std::int64_t height, std::int64_t scaled_height) {
    ScreenPlan plan;
    plan.kind = ScreenPlan::Kind::scaled;
    plan.source_width = width;
    plan.source_height = height;
    plan.scaled_width = 320;
    plan.scaled_height = scaled_height;
    plan.width = 320;
    plan.height = 200;
    return plan;
}

// An archive with the title as its one entry. Its offset and the styles of its lengths stay at
// their defaults, which read as "at offset 0" and the game's lengths. What the title's picture
// holds is left for the case to add.
ArchiveFacts one_entry_archive() {
    ArchiveFacts archive;
    archive.file_size = 28672;
    archive.archive.version = 2;
    ArchiveEntry entry;
    entry.name = "TITLESCR.LBM";
    entry.chunk_size = 28634;
    archive.archive.entries.push_back(entry);
    // An index into the entries and not a pointer, so it still holds after the archive is copied
    // into a report.
    archive.title_entry = 0;
    return archive;
}

// Has the same name as the struct that words_of() returns. Inside the test the bare name means
// this class, which is why the struct is written there with its namespace.
class ReportWords : public ::testing::TestWithParam<WordsCase> {};

// Checks both texts in each case, the empty one too: a refused command that also printed a line,
// or one that worked and still complained, would fail.
TEST_P(ReportWords, SayWhatTheFactsAre) {
    const WordsCase& c = GetParam();
    const titleimport::ReportWords words = words_of(c.facts());
    EXPECT_EQ(joined(words.lines), c.lines);
    EXPECT_EQ(words.complaint, c.complaint);
}

// The function at the end takes a case's title as its name, so a failure reads as FixOfAPhoto and
// not as a number.
INSTANTIATE_TEST_SUITE_P(
    EachCommand, ReportWords,
    ::testing::Values(
        WordsCase{
            "FixOfAPhoto",
            [] {
                CommandReport report = command(KitCommand::fix, "photo.bmp", "TITLESCR.BMP");
                report.picture = photo_bmp(300, 188);
                // One adjustment that isn't neutral is enough for the sentence to give all four.
                // The plus sign belongs to the words, and the gamma left at its default reads as
                // 1.
                report.adjustments.brightness = 10;
                TitleFacts& title = report.title.emplace();
                title.plan = fitted(300, 188, 167);
                DitherChoice& choice = title.colours.choice;
                choice.mode = DitherMode::search;
                choice.reason = DitherChoice::Reason::many_colours;
                choice.look = DitherChoice::Look::nearest;
                // Errors are whole numbers in hundredths: 1923 is shown as 19.23, 1269 as 12.69
                // and 744 as 7.44. The search has the lowest of the three, in keeping with the
                // look "nearest" set above.
                choice.none_error = 1923;
                choice.pattern_error = 1269;
                choice.search_error = 744;
                title.colours.pixels = 64000;
                // The sentence gives the rest as dithered: 64000 - 19323 = 44677, where 64000 is
                // the 320 x 200 of the whole screen, bars included.
                title.colours.exact_pixels = 19323;
                // Filled by position, so the order of the struct's fields matters: kind, name,
                // width, height, padded width, the block's two sides, bytes. The size fits the
                // picture: 118 bytes before the pixels and 200 rows of 160 bytes make 32118.
                report.written = WrittenFile{
                    WrittenFile::Kind::title_bitmap, "TITLESCR.BMP", 320, 200, 320, 1, 1, 32118};
                return report;
            },
            "Read photo.bmp: a bitmap of 300 x 188, 24 bits per pixel, uncompressed, "
            "40-byte header, bottom row first.\n"
            "Scaled 300 x 188 to 320 x 167 as the game's 4:3 screen shows it, with black "
            "bars above and below.\n"
            "Adjusted the colours: brightness +10, contrast 0, saturation 0, gamma 1.\n"
            "Dithering: used search because it looks nearest the picture to the eye (error 7.44, "
            "against 19.23 for none and 12.69 for pattern); the picture has more than 256 colours "
            "(a photo); choose another with --dither none|diffusion|pattern.\n"
            "Colours: 19323 pixels kept their colour exactly, 44677 were dithered by the search "
            "against the eye model.\n"
            "Wrote TITLESCR.BMP: 320 x 200, 4 bits per pixel in the 16 EGA colours, 32118 "
            "bytes.\n",
            ""},
        WordsCase{"FixKeepingTheNumbersOfAPhoto",
                  [] {
                      CommandReport report = command(KitCommand::fix, "photo.bmp", "OUT.BMP");
                      // The "24 bits per pixel" of the complaint comes from these facts, as the
                      // refusal itself has no values. No "Read" line is expected, though the
                      // picture was read.
                      report.picture = photo_bmp(8, 2);
                      report.refuse(RefusalStage::making,
                                    Refusal{RefusalCode::keep_numbers_without_palette});
                      return report;
                  },
                  "",
                  "photo.bmp: --keep-numbers needs a picture with a palette, and this one has 24 "
                  "bits per pixel; nothing was written"},
        WordsCase{"FixOverAnOldFile",
                  [] {
                      CommandReport report = command(KitCommand::fix, "photo.bmp", "OUT.BMP");
                      // At the writing stage the complaint opens with the output's name, not the
                      // input's, and says what would help (--force) where describe() has just "it
                      // exists already".
                      report.refuse(RefusalStage::writing, Refusal{RefusalCode::output_exists});
                      return report;
                  },
                  "", "OUT.BMP exists already, so nothing was written; give --force to replace it"},
        WordsCase{"PreviewOfTheImportsBitmap",
                  [] {
                      CommandReport report =
                          command(KitCommand::preview, "TITLESCR.BMP", "TITLESCR.PNG");
                      // A preview of a bitmap that titleimport takes has an import verdict and no
                      // picture facts, so the "Read" line has to come from the verdict.
                      ImportVerdict& import = report.import.emplace();
                      import.taken = true;
                      import.width = 320;
                      import.height = 200;
                      // A gamma of 220 hundredths reads as 2.2. It was asked for, yet the line has
                      // to say that none was applied, since the bitmap is shown as titleimport
                      // would take it.
                      report.adjustments.gamma_hundredths = 220;
                      WrittenFile& png = report.written.emplace();
                      png.kind = WrittenFile::Kind::screen_png;
                      png.name = "TITLESCR.PNG";
                      png.width = 320;
                      png.height = 200;
                      // The sizes above are in the game's pixels, and the sentence multiplies them
                      // by the block: 320 x 5 = 1600 and 200 x 6 = 1200, which is 4:3.
                      png.block_width = 5;
                      png.block_height = 6;
                      return report;
                  },
                  "Read TITLESCR.BMP: a bitmap titleimport takes, 320 x 200; shown as it puts it "
                  "into the archive.\n"
                  "Adjustments: none applied (brightness 0, contrast 0, saturation 0, gamma 2.2): "
                  "titleimport takes this bitmap as it is.\n"
                  "Wrote TITLESCR.PNG: a PNG of 1600 x 1200, each pixel 5 x 6, as the game's 4:3 "
                  "screen shows it.\n",
                  ""},
        WordsCase{"ExportOfAForeignTitle",
                  [] {
                      CommandReport report =
                          command(KitCommand::export_title, "ZORIDAZ.CMP", "TITLESCR.BMP");
                      report.archive = one_entry_archive();
                      // The refusal speaks of "a picture of 8 bit planes" and doesn't say whose.
                      // At this stage the complaint puts the archive's name and the entry's before
                      // it, so the entry has to be in the facts.
                      report.refuse(RefusalStage::title_entry,
                                    Refusal{RefusalCode::ilbm_too_many_planes, {"8"}});
                      return report;
                  },
                  "",
                  "ZORIDAZ.CMP: TITLESCR.LBM is a picture of 8 bit planes, where the game shows at "
                  "most 4 (16 colours); nothing was written"},
        WordsCase{"ExportAsAPng",
                  [] {
                      CommandReport report =
                          command(KitCommand::export_title, "ZORIDAZ.CMP", "OLD.PNG");
                      report.archive = one_entry_archive();
                      // Filled by position. The fifth field, false here and true in the check of
                      // an archive below, decides between "uncompressed" and "ByteRun1". A plane
                      // row holds one bit for each pixel: 304 / 8 = 38 bytes.
                      report.archive->title =
                          IlbmFacts{304, 188, 4, false, false, 38, LengthStyle::game};
                      WrittenFile& png = report.written.emplace();
                      // The other kind of PNG: it has the title's own size, so no block is set and
                      // the sentence speaks of neither blocks nor the screen.
                      png.kind = WrittenFile::Kind::title_png;
                      png.name = "OLD.PNG";
                      png.width = 304;
                      png.height = 188;
                      return report;
                  },
                  "Read ZORIDAZ.CMP: the game's archive, 1 entry; took TITLESCR.LBM: 304 x 188, 4 "
                  "planes, uncompressed, plane rows of 38 bytes, the game's FORM length.\n"
                  "Wrote OLD.PNG: a PNG of 304 x 188 in the 16 EGA colours.\n",
                  ""},
        WordsCase{"CheckOfASprite",
                  [] {
                      // No import verdict is set, so the words that titleimport doesn't take it
                      // have to rest on the picture's format, PCX.
                      CommandReport report = command(KitCommand::check, "hero.pcx");
                      PictureFacts& facts = report.picture.emplace();
                      facts.format = PictureFormat::pcx;
                      facts.width = 8;
                      facts.height = 4;
                      PcxFacts pcx;
                      pcx.version = 5;
                      pcx.layout = PcxLayout::chunky;
                      pcx.palette = PcxPalette::extended;
                      facts.layout = pcx;
                      TitleFacts& title = report.title.emplace();
                      title.plan.kind = ScreenPlan::Kind::whole_pixels;
                      title.plan.source_width = 8;
                      title.plan.source_height = 4;
                      // Whole factors: 8 x 40 = 320 fills the width and 4 x 33 = 132 leaves 68
                      // rows for bars. On the screen such a block is 40 x 5 = 200 by 33 x 6 = 198,
                      // nearly square.
                      title.plan.pixel_width = 40;
                      title.plan.pixel_height = 33;
                      title.plan.scaled_width = 320;
                      title.plan.scaled_height = 132;
                      DitherChoice& choice = title.colours.choice;
                      choice.mode = DitherMode::none;
                      choice.reason = DitherChoice::Reason::sprite;
                      // Here the way used isn't the one with the lowest error: none has 3.05 and
                      // search 2.81. It is within a tenth of the nearest, as 2.81 x 1.1 = 3.09, so
                      // drawn art keeps its flat areas.
                      choice.look = DitherChoice::Look::drawn_art_flat;
                      choice.distinct_colours = 32;
                      // The choice has a width and height of its own, for the words "32 colours in
                      // only 8 x 4 pixels"; they must agree with the plan's source size.
                      choice.width = 8;
                      choice.height = 4;
                      choice.none_error = 305;
                      choice.pattern_error = 290;
                      choice.search_error = 281;
                      title.colours.pixels = 64000;
                      title.colours.exact_pixels = 22800;
                      return report;
                  },
                  "hero.pcx: a PCX of 8 x 4, version 5, 8 bits, a 256-colour palette, "
                  "run-length encoded.\n"
                  "titleimport does not take it: it reads BMP bitmaps, and this is a PCX.\n"
                  "titlekit fix fits it to the screen: Enlarged 8 x 4 by whole pixels, each 40 x "
                  "33 of the game's, to 320 x 132 as the game's 4:3 screen shows it, with black "
                  "bars above and below: drawn art stays crisp.\n"
                  "titlekit fix makes a bitmap it takes: 22800 of its 64000 pixels keep their "
                  "exact colour.\n"
                  "By default it would use none because the picture is a sprite, 32 colours in "
                  "only 8 x 4 pixels (drawn art) and none looks within 10% of the nearest to the "
                  "eye (error 3.05, against 2.90 for pattern and 2.81 for search): its flat areas "
                  "stay flat; choose another with --dither diffusion|pattern|search.\n",
                  ""},
        WordsCase{"CheckOfAnArchiveOfIffLengths",
                  [] {
                      CommandReport report = command(KitCommand::check, "ZORIDAZ.CMP");
                      report.archive = one_entry_archive();
                      // A reference, so that the change reaches the entry inside the report and
                      // not a copy of it.
                      ArchiveEntry& entry = report.archive->archive.entries[0];
                      // Changes the directory's style alone. The CUNK length keeps its default, so
                      // one line of the listing has "plain directory lengths" beside "the game's
                      // CUNK length".
                      entry.directory_lengths = LengthStyle::standard;
                      report.archive->title =
                          IlbmFacts{320, 200, 4, false, true, 40, LengthStyle::standard};
                      // Set by hand beside the facts above, so the two must be kept in agreement.
                      // The sentence names them in this order with semicolons between them, and
                      // the last one lists its values, CMAP and CAMG, in brackets.
                      report.archive->differences = {
                          {ArchiveDifference::Kind::plain_directory_lengths, {}},
                          {ArchiveDifference::Kind::iff_form_length, {}},
                          {ArchiveDifference::Kind::byte_run_1, {}},
                          {ArchiveDifference::Kind::other_chunks, {"CMAP", "CAMG"}}};
                      return report;
                  },
                  "ZORIDAZ.CMP: the game's archive, version 2, 1 entry, 28672 bytes.\n"
                  "  TITLESCR.LBM: at offset 0, 28634 bytes, plain directory lengths, the game's "
                  "CUNK length\n"
                  "The title TITLESCR.LBM: 320 x 200, 4 planes, ByteRun1, plane rows of 40 bytes, "
                  "IFF's FORM length.\n"
                  "Every length checks out.\n"
                  "The game reads archives as titleimport writes them, and this one differs: "
                  "plain lengths in the directory, not the game's (less 2); IFF's FORM length, not "
                  "the game's (which counts the FORM's own header); ByteRun1 compression; other "
                  "chunks (CMAP, CAMG).\n"
                  "titlekit export, then titleimport, make one the game reads.\n",
                  ""},
        WordsCase{"CheckOfAMissingFile",
                  [] {
                      CommandReport report = command(KitCommand::check, "TITLESCR.BMP");
                      // The shortest complaint: the input's name, a colon and the refusal's own
                      // words. Nothing is said about writing, as check writes no file.
                      report.refuse(RefusalStage::reading, Refusal{RefusalCode::file_not_found});
                      return report;
                  },
                  "", "TITLESCR.BMP: no such file"}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace titleimport
