// The report the page is handed, as JSON: facts with codes and values, no sentence. A run of the
// kit's own command line in memory, on a picture made here.
#include "web/report_json.h"

#include <gtest/gtest.h>

#include <string>

#include "support/bmp_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

// Runs real commands in one scratch folder and compares their JSON: two whole reports, for a run
// that works and one that is refused, then parts of two others. Whole reports are compared as
// text, so the order of the fields counts as well as their values.
TEST(ReportJson, HandsOverTheFactsOfTheRun) {
    testing::ScratchFolder folder;
    testing::BmpPlan plan;
    plan.width = 4;
    plan.height = 2;
    // The first component goes 0, 32, 64 up to 224 while the others stay, which gives eight
    // different colours: the report's distinct_colours of 8. The three error figures depend on
    // these colours too.
    for (std::uint32_t i = 0; i < 8; ++i) plan.pixels.push_back({i * 32, 0x55, 0xAA});
    folder.put("tiny photo.bmp", testing::make_bmp(plan));
    // The kit is made once and files are added to the folder later, so it has to look for a file
    // when a command runs.
    const Kit kit{folder.path(), muted_console()};

    // No output is named, so the default TITLESCR.BMP is written. Its 126 bytes are 14 + 40 of
    // headers, 16 x 4 of palette and two rows of 8 padded pixels at 4 bits, 4 bytes each: 118 + 8.
    EXPECT_EQ(
        report_json(run_titlekit_reporting(kit, {"fix", "--keep-size", "tiny photo.bmp"})),
        R"({"command":"fix","status":0,"input":"tiny photo.bmp","output":"TITLESCR.BMP",)"
        R"("in_place":false,"adjustments":{"brightness":0,"contrast":0,"saturation":0,)"
        R"("gamma_hundredths":100},"focus":{"across":500,"down":500},)"
        R"("picture":{"format":"bmp","width":4,"height":2,"frames":1,)"
        R"("frame":0,"orientation":1,"turned":false,"seen_width":4,"seen_height":2,)"
        R"("decoded_scale":1,)"
        R"("layout":{"info_header_size":40,"top_down":false,"bits_per_pixel":24,)"
        R"("compression":"none","palette_entries":0},"warnings":[]},"import":null,)"
        R"("archive":null,"bitmap":null,"title":{"plan":{"kind":"as_it_is","mode":"keep-size",)"
        R"("source_width":4,"source_height":2,"block":1,"pixel_width":1,"pixel_height":1,)"
        R"("scaled_width":0,"scaled_height":0,"left":0,"top":0,"width":4,"height":2,)"
        R"("focus":{"across":500,"down":500}},)"
        R"("colours":{"way":"dithered","mode":"search","reason":"sprite","look":"nearest",)"
        R"("none_error":960,"pattern_error":1432,"search_error":406,"search_handed_over":false,)"
        R"("distinct_colours":8,"flat_percent":0,"strength":80,"pixels":8,"exact_pixels":0,)"
        R"("shown_differently":0}},"title_refused":null,"written":{"kind":"title_bitmap",)"
        R"("name":"TITLESCR.BMP","width":4,"height":2,"padded_width":8,"block_width":1,)"
        R"("block_height":1,"bytes":126},"refusal":null,"stage":"none"})");

    // Parts the run didn't reach are null and not left out, so a reader finds the same keys in
    // both reports.
    EXPECT_EQ(report_json(run_titlekit_reporting(kit, {"check", "none.bmp"})),
              R"({"command":"check","status":1,"input":"none.bmp","output":"","in_place":false,)"
              R"("adjustments":{"brightness":0,"contrast":0,"saturation":0,)"
              R"("gamma_hundredths":100},"focus":{"across":500,"down":500},"picture":null,)"
              R"("import":null,"archive":null,)"
              R"("bitmap":null,"title":null,"title_refused":null,"written":null,)"
              R"("refusal":{"code":"file_not_found","values":[]},"stage":"reading"})");
    // What a decoder put up with, by its code.
    testing::Bytes jpeg = testing::write_jpeg_fixture({});
    // The end marker is the last two bytes of a JPEG. Without it libjpeg still gives a picture, so
    // this is a warning and not a refusal.
    jpeg.resize(jpeg.size() - 2);  // no end marker
    folder.put("cut.jpg", jpeg);
    const std::string cut = report_json(run_titlekit_reporting(kit, {"check", "cut.jpg"}));
    EXPECT_NE(cut.find(R"("warnings":[{"code":"library_said","values":["libjpeg",)"
                       R"("Premature end of JPEG file"]}])"),
              std::string::npos)
        << cut;
    // Names as the file holds them, escaped: the archive's entries may have quotes and
    // backslashes in them (a file's name on Windows may not).
    folder.put("ZORIDAZ.CMP", testing::make_archive({{"A\"1.LBM", testing::Bytes(4, 0)},
                                                     {"B\\2.LBM", testing::Bytes(4, 0)}}));
    const std::string archive = report_json(run_titlekit_reporting(kit, {"check", "ZORIDAZ.CMP"}));
    // In a raw string the backslash is a character of the JSON itself: the quote in A"1.LBM has to
    // come out as \" there.
    EXPECT_NE(archive.find(R"("entries":[{"name":"A\"1.LBM",)"), std::string::npos) << archive;
    EXPECT_NE(archive.find(R"({"name":"B\\2.LBM",)"), std::string::npos) << archive;
    // Numbers among a refusal's values are strings, hence "2" in quotes. The entries are listed
    // even though the run was refused.
    EXPECT_NE(archive.find(R"("refusal":{"code":"archive_no_title","values":["2","TITLESCR.LBM"]},)"
                           R"("stage":"no_title"})"),
              std::string::npos)
        << archive;
    // No command, no report.
    EXPECT_EQ(report_json(run_titlekit_reporting(kit, {"--help"})), "null");
}

// Compares the defaults as one text, so changing one of them, or adding one, has to be done here
// as well.
TEST(ReportJson, NamesTheDefaultsOnce) {
    EXPECT_EQ(defaults_json(),
              R"({"dither":"auto","strength":80,"fit":"fit","pixel_width":5,"pixel_height":6,)"
              R"("bitmap":"TITLESCR.BMP","archive":"ZORIDAZ.CMP","preview":"TITLESCR.PNG",)"
              R"("search_pixel_limit":1048576})");
}

}  // namespace
}  // namespace titleimport
