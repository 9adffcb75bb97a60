// titlekit preview: the PNG shows every pixel of what the game gets as a uniform block of its EGA
// colour, for a bitmap the import takes, the game's archive and a photo; and fix gives the same
// numbers on every kernel path and every system.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "kit/commands.h"
#include "kit/refusal_words.h"
#include "kit/title_png.h"
#include "picture/picture_reader.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/process.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "util/kernel_path.h"

namespace titleimport {
namespace {

using testing::Bytes;

// Copies the bytes one for one, so that a captured stream can be compared with literals, searched
// with find and printed when a check fails.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Runs the real program once in the scratch folder. Arguments are all that is set; the other run
// options keep their defaults. Each call is a process of its own, so one run affects the next
// through the files it leaves in the folder.
testing::RunResult kit(const testing::ScratchFolder& folder, std::vector<std::string> arguments) {
    testing::RunOptions options;
    options.arguments = std::move(arguments);
    return testing::run_titlekit(folder.path(), options);
}

// The colour numbers of a 4-bit title bitmap as fix writes it (its palette the EGA colours in
// order), top row first, its padded width wide.
std::vector<std::uint8_t> numbers_of_bitmap(const Bytes& file, std::int32_t& width,
                                            std::int32_t& height) {
    // Width, height and pixel offset stand at fixed places in a BMP's headers: bytes 18, 22 and
    // 10. The height must be positive, which means bottom row first; with a negative one the loop
    // below would not run and the result would be empty.
    width = static_cast<std::int32_t>(testing::le32_at(file, 18));
    height = static_cast<std::int32_t>(testing::le32_at(file, 22));
    const std::uint32_t offset = testing::le32_at(file, 10);
    // Two pixels share a byte and a stored row is rounded up to a multiple of 4 bytes: 320 pixels
    // give 160 + 3 = 163, and 163 / 4 * 4 = 160. The width must be even, or width / 2 would drop
    // the last half byte.
    const std::size_t row_bytes = static_cast<std::size_t>((width / 2 + 3) / 4 * 4);
    std::vector<std::uint8_t> numbers;
    for (std::int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom first, so row 0 of the result comes from the last stored row: 199
        // in a bitmap 200 high.
        const std::size_t stored = static_cast<std::size_t>(height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            // at() throws if the file is shorter than its header says, so a cut file fails the
            // test instead of being read past its end.
            const std::uint8_t byte = file.at(offset + stored * row_bytes + std::size_t(x / 2));
            // The left pixel of a pair is in the high four bits: byte 0x3A gives 3, then 10.
            numbers.push_back(x % 2 == 0 ? byte >> 4 : byte & 15);
        }
    }
    return numbers;
}

// A photo-like picture: soft gradients with noise, 24 bits per pixel.
Bytes photo_bmp(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    testing::BmpPlan plan;
    plan.bits = 24;
    plan.width = width;
    plan.height = height;
    // The sequence of std::mt19937 for a given seed is fixed by the C++ standard. The draws are
    // reduced with % because the results of the standard distributions may differ between
    // libraries, and the digest in GivesTheSameBytesOnEveryPathAndSystem needs the same photo on
    // each system.
    std::mt19937 random(seed);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Inside braces the two draws happen left to right, green before blue; as plain
            // function arguments their order would be open. The channels fit in 8 bits at the
            // sizes used here: red reaches 254, green 60 + 149 + 23 = 232, and blue lies between
            // 81 and 215.
            plan.pixels.push_back({std::uint32_t(x * 255 / width),
                                   std::uint32_t(60 + y * 150 / height + random() % 24),
                                   std::uint32_t(200 - x * 120 / width + random() % 16)});
        }
    }
    return testing::make_bmp(plan);
}

// Checks that `png` is `width` x `height` blocks of block_width x block_height pixels, each
// uniform and the EGA colour of its number in `numbers` (width x height, top row first).
void expect_blocks(const Bytes& png, std::int32_t width, std::int32_t height,
                   const std::vector<std::uint8_t>& numbers, int block_width, int block_height) {
    const Read<Picture> read = read_picture(ByteString(std::span(png.data(), png.size())));
    ASSERT_TRUE(read) << describe(read.refusal());
    ASSERT_EQ(read->width(), std::int64_t{width} * block_width);
    ASSERT_EQ(read->height(), std::int64_t{height} * block_height);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(read->width()));
    for (std::int64_t y = 0; y < read->height(); ++y) {
        read->read_colours(y, row.data());
        for (std::int64_t x = 0; x < read->width(); ++x) {
            const Rgb ega = ega_colours[numbers[static_cast<std::size_t>(y / block_height * width +
                                                                         x / block_width)]];
            const std::uint32_t expected =
                std::uint32_t{ega.red} << 16 | std::uint32_t{ega.green} << 8 | ega.blue;
            ASSERT_EQ(row[static_cast<std::size_t>(x)] & 0xFFFFFF, expected)
                << "first mismatch at x " << x << ", y " << y;
        }
    }
}

// For the bitmap and the archive the expected numbers are worked out here without the program. For
// a photo they come from a run of fix, so those cases prove that preview and fix agree, not that
// the numbers are the best ones.
TEST(TitlekitPreview, EveryBlockIsTheColourTheGameShows) {
    // The game's numbers for each FILE, worked out by the test: a bitmap whose palette holds the
    // EGA colours out of order (the import matches it, so the game shows each as painted), the
    // archive the import writes, and a photo, which fix makes into numbers.
    constexpr std::int32_t width = 320, height = 200;
    std::mt19937 random(16);
    std::vector<std::uint8_t> painted(width * height);
    for (std::uint8_t& number : painted) number = static_cast<std::uint8_t>(random() % 16);
    std::vector<int> order(16);
    // 7 has no common factor with 16, so this is a permutation: 0 gives 3, 1 gives 10, 2 gives 1.
    // Each EGA colour must occur once, or two painted numbers would show alike and a mix-up
    // between them would pass.
    for (int n = 0; n < 16; ++n) order[std::size_t(n)] = (n * 7 + 3) % 16;
    testing::BitmapFixture bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.palette = testing::ega_palette_in_order(order);
    bitmap.pixels = painted;
    std::vector<std::uint8_t> shown(painted.size());
    // Palette entry n holds EGA colour order[n], so a pixel painted 2 must show as colour 1.
    for (std::size_t i = 0; i < painted.size(); ++i) shown[i] = std::uint8_t(order[painted[i]]);

    // The photo is 400 x 300, so it has to be scaled to the screen first. Its second case adds
    // options that fix takes too, to show that preview obeys them in the same way.
    const struct {
        const char* name;
        Bytes file;
        std::vector<std::string> options;
    } cases[] = {
        {"TITLESCR.BMP", testing::make_bitmap(bitmap), {}},
        {"ZORIDAZ.CMP", testing::reference_archive(width, height, shown), {}},
        {"photo.bmp", photo_bmp(400, 300, 7), {}},
        {"photo.bmp", photo_bmp(400, 300, 7), {"--dither", "pattern", "--fill"}},
    };
    for (const auto& c : cases) {
        // 5 x 6 makes 1600 x 1200 from 320 x 200, which is 4:3; 1 x 1 is the smallest block; 3 x 2
        // is wider than high, so swapped factors would show.
        for (const std::pair<int, int>& block : {std::pair{5, 6}, {1, 1}, {3, 2}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(block.first) + "x" +
                         std::to_string(block.second));
            testing::ScratchFolder folder;
            testing::write_file(folder / c.name, c.file);
            std::vector<std::string> arguments{"preview", c.name, "OUT.PNG"};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            // For 5 x 6 no option is given, so that this case also proves it is the default.
            if (block != std::pair{5, 6}) {
                arguments.push_back("--pixel");
                arguments.push_back(std::to_string(block.first) + "x" +
                                    std::to_string(block.second));
            }
            const testing::RunResult run = kit(folder, arguments);
            ASSERT_EQ(run.exit_status, 0) << text(run.errors);
            std::vector<std::uint8_t> expected = shown;
            if (std::string(c.name) == "photo.bmp") {
                // What fix writes with the same options.
                std::vector<std::string> fix{"fix", c.name, "FIXED.BMP"};
                fix.insert(fix.end(), c.options.begin(), c.options.end());
                ASSERT_EQ(kit(folder, fix).exit_status, 0);
                std::int32_t fixed_width = 0, fixed_height = 0;
                expected = numbers_of_bitmap(testing::read_file(folder / "FIXED.BMP"), fixed_width,
                                             fixed_height);
                // The size is checked before `expected` is used, because expect_blocks indexes it
                // as 320 x 200 numbers.
                ASSERT_EQ(fixed_width, width);
                ASSERT_EQ(fixed_height, height);
            }
            expect_blocks(testing::read_file(folder / "OUT.PNG"), width, height, expected,
                          block.first, block.second);
            const std::string report = text(run.output);
            // The search stops at the block size, because what follows in that sentence may depend
            // on it: for 5 x 6 it goes on about the game's 4:3 screen.
            EXPECT_NE(
                report.find("Wrote OUT.PNG: a PNG of " + std::to_string(width * block.first) +
                            " x " + std::to_string(height * block.second) + ", each pixel " +
                            std::to_string(block.first) + " x " + std::to_string(block.second)),
                std::string::npos)
                << report;
        }
    }
}

TEST(TitlekitPreview, TakesTheDefaultNamesAndReplacesOnlyWithForce) {
    testing::ScratchFolder folder;
    std::vector<std::uint8_t> numbers(320 * 200);
    // 640 pixels are two rows, so the picture is horizontal bands two rows high that run through
    // the 16 colours and start again at row 32. A picture upside down or shifted by a band would
    // not match.
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = std::uint8_t(i / 640 % 16);
    testing::BitmapFixture bitmap;
    bitmap.width = 320;
    bitmap.height = 200;
    bitmap.pixels = numbers;
    // The default name in other case is the file the import would take.
    testing::write_file(folder / "titlescr.bmp", testing::make_bitmap(bitmap));
    // Windows finds the name as it is asked for; elsewhere it is found in its own case, and said.
#ifdef _WIN32
    const std::string found = "TITLESCR.BMP", note;
#else
    const std::string found = "titlescr.bmp",
                      note =
                          "titlekit: titlescr.bmp: taken as TITLESCR.BMP, the same name in "
                          "other case\n";
#endif
    const testing::RunResult first = kit(folder, {"preview"});
    ASSERT_EQ(first.exit_status, 0) << text(first.errors);
    // The note about the name goes to standard error although the run succeeds, so standard output
    // holds the report alone.
    EXPECT_EQ(text(first.errors), note);
    EXPECT_EQ(text(first.output),
              "Read " + found +
                  ": a bitmap titleimport takes, 320 x 200; shown as it puts it "
                  "into the archive.\n"
                  "Wrote TITLESCR.PNG: a PNG of 1600 x 1200, each pixel 5 x 6, as the game's 4:3 "
                  "screen shows it.\n");
    const Bytes png = testing::read_file(folder / "TITLESCR.PNG");
    expect_blocks(png, 320, 200, numbers, 5, 6);

    // Three bytes that are no PNG take the output's place, so that even a rewrite of the same
    // picture would be noticed.
    testing::write_file(folder / "TITLESCR.PNG", Bytes{'o', 'l', 'd'});
    const testing::RunResult again = kit(folder, {"preview"});
    EXPECT_EQ(again.exit_status, 1);
    // The input is looked up before the output is refused, so the note about its name still comes
    // first.
    EXPECT_EQ(text(again.errors),
              note +
                  "titlekit: TITLESCR.PNG exists already, so nothing was written; give --force to "
                  "replace it\n");
    EXPECT_EQ(testing::read_file(folder / "TITLESCR.PNG"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(kit(folder, {"preview", "--force"}).exit_status, 0);
    // With --force the file is byte for byte the first one again.
    EXPECT_EQ(testing::read_file(folder / "TITLESCR.PNG"), png);
    // Never over its input.
    const testing::RunResult over =
        kit(folder, {"preview", "--force", "titlescr.bmp", "titlescr.bmp"});
    // --force allows replacing an older output, but it does not lift the rule that the input is
    // kept.
    EXPECT_EQ(over.exit_status, 1);
    EXPECT_NE(text(over.errors).find("titlekit never writes over its input"), std::string::npos);
}

TEST(TitlekitExport, WritesAPngOfTheBarePixelsForAPngName) {
    testing::ScratchFolder folder;
    std::vector<std::uint8_t> numbers(64 * 40);
    // The number changes at almost each pixel (0, 0, 1, 2, 2, 3, 4, 5), and 64 is no multiple of
    // the pattern's length, so a shift by a pixel or a row shows.
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = std::uint8_t(i * 5 / 7 % 16);
    testing::write_file(folder / "ZORIDAZ.CMP", testing::reference_archive(64, 40, numbers));
    // The mixed case of Title.Png shows that the ending is recognised in other case, while the
    // report and the file keep the name as given.
    const testing::RunResult run = kit(folder, {"export", "ZORIDAZ.CMP", "Title.Png"});
    ASSERT_EQ(run.exit_status, 0) << text(run.errors);
    EXPECT_NE(text(run.output).find("Wrote Title.Png: a PNG of 64 x 40 in the 16 EGA colours."),
              std::string::npos);
    expect_blocks(testing::read_file(folder / "Title.Png"), 64, 40, numbers, 1, 1);
    // The same PNG as the preview of its bare pixels.
    ASSERT_EQ(kit(folder, {"preview", "ZORIDAZ.CMP", "P.PNG", "--pixel", "1x1"}).exit_status, 0);
    EXPECT_EQ(testing::read_file(folder / "P.PNG"), testing::read_file(folder / "Title.Png"));
}

TEST(TitlekitFix, TakesTheDitherModeAndStrengthAsked) {
    testing::ScratchFolder folder;
    testing::write_file(folder / "photo.bmp", photo_bmp(320, 200, 11));
    const struct {
        std::vector<std::string> options;
        const char* output;
        const char* line;
        const char* colours = "";  // how the colours line ends
    } cases[] = {
        {{"--dither", "none"},
         "NONE.BMP",
         "Dithering: used none as asked; choose another with "
         "--dither diffusion|pattern|search.\n"},
        // Strength 0 carries no error on: each pixel is its nearest colour, and said so.
        {{"--dither=diffusion", "--strength", "0"},
         "ZERO.BMP",
         "Dithering: used diffusion as asked; choose another with --dither "
         "none|pattern|search.\n",
         " were given the nearest EGA colour.\n"},
        {{"--dither", "diffusion"},
         "DIFFUSION.BMP",
         "Dithering: used diffusion as asked; choose another with --dither "
         "none|pattern|search.\n",
         " were dithered by error diffusion.\n"},
        {{},
         "AUTO.BMP",
         "Dithering: used search because it looks nearest the picture to the eye (error 7.44, "
         "against 19.23 for none and 11.90 for pattern); the picture has more than 256 colours "
         "(a photo); choose another with --dither none|diffusion|pattern.\n"},
        {{"--dither", "pattern"},
         "PATTERN.BMP",
         "Dithering: used pattern as asked; choose another with --dither "
         "none|diffusion|search.\n"},
        {{"--dither", "search"},
         "SEARCH.BMP",
         "Dithering: used search as asked; choose another with --dither "
         "none|diffusion|pattern.\n"},
        {{"--dither", "search", "--strength=0"},
         "SEARCH0.BMP",
         "Dithering: used search as asked; choose another with --dither "
         "none|diffusion|pattern.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> arguments{"fix", "photo.bmp", c.output};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const testing::RunResult run = kit(folder, arguments);
        ASSERT_EQ(run.exit_status, 0) << text(run.errors);
        EXPECT_NE(text(run.output).find(c.line), std::string::npos) << text(run.output);
        EXPECT_NE(text(run.output).find(c.colours), std::string::npos) << text(run.output);
    }
    // Strength 0 carries no error: the none rule. The default is the search for a photo, and
    // each mode gives its own picture.
    EXPECT_EQ(testing::read_file(folder / "ZERO.BMP"), testing::read_file(folder / "NONE.BMP"));
    EXPECT_EQ(testing::read_file(folder / "SEARCH0.BMP"), testing::read_file(folder / "NONE.BMP"));
    EXPECT_EQ(testing::read_file(folder / "AUTO.BMP"), testing::read_file(folder / "SEARCH.BMP"));
    EXPECT_NE(testing::read_file(folder / "SEARCH.BMP"),
              testing::read_file(folder / "DIFFUSION.BMP"));
    EXPECT_NE(testing::read_file(folder / "DIFFUSION.BMP"),
              testing::read_file(folder / "NONE.BMP"));
    EXPECT_NE(testing::read_file(folder / "PATTERN.BMP"), testing::read_file(folder / "NONE.BMP"));
    EXPECT_NE(testing::read_file(folder / "PATTERN.BMP"),
              testing::read_file(folder / "DIFFUSION.BMP"));
}

TEST(TitlekitFix, ChoosesByThePictureAsDrawnNotAsScaled) {
    // Drawn art of 5 colours the game lacks, larger than the screen: scaling blends its edges
    // into hundreds of colours, but auto still takes it as drawn art. Its colours are far from
    // the EGA's, and none would be far from it to the eye: the look takes the search, whose flat
    // areas are the pattern's calm mixes.
    testing::ScratchFolder folder;
    testing::BmpPlan art;
    art.bits = 24;
    art.width = 500;
    art.height = 300;
    for (std::int32_t y = 0; y < art.height; ++y) {
        for (std::int32_t x = 0; x < art.width; ++x) {
            const std::uint32_t band = std::uint32_t((x / 37 + y / 23) % 5);
            art.pixels.push_back({40 + band * 45, 200 - band * 30, 90 + band * 20});
        }
    }
    testing::write_file(folder / "art.bmp", testing::make_bmp(art));
    const testing::RunResult run = kit(folder, {"fix", "art.bmp"});
    ASSERT_EQ(run.exit_status, 0) << text(run.errors);
    EXPECT_NE(text(run.output)
                  .find("; the picture has 5 colours, at most 256, 93% of its pixels "
                        "in flat areas (drawn art); "),
              std::string::npos)
        << text(run.output);
    EXPECT_NE(text(run.output).find("Dithering: used search because it looks nearest"),
              std::string::npos);
    ASSERT_EQ(kit(folder, {"fix", "--dither", "search", "art.bmp", "SEARCH.BMP"}).exit_status, 0);
    EXPECT_EQ(testing::read_file(folder / "TITLESCR.BMP"),
              testing::read_file(folder / "SEARCH.BMP"));
}

// The pictures and options of the determinism table: a photo scaled to the screen, drawn art of
// colours the game lacks, and an 8-bit ramp.
struct DeterminismCase {
    const char* name;
    Bytes file;
    const char* automatic;  // the mode auto chooses for it
};

std::vector<DeterminismCase> determinism_pictures() {
    std::vector<DeterminismCase> pictures;
    pictures.push_back({"photo.bmp", photo_bmp(451, 277, 3), "search"});
    testing::BmpPlan art;
    art.bits = 24;
    art.width = 320;
    art.height = 200;
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 320; ++x) {
            const std::uint32_t band = std::uint32_t((x / 40 + y / 25) % 5);
            art.pixels.push_back({40 + band * 45, 200 - band * 30, 90 + band * 20});
        }
    }
    pictures.push_back({"art.bmp", testing::make_bmp(art), "pattern"});
    testing::BmpPlan ramp;
    ramp.bits = 8;
    ramp.width = 320;
    ramp.height = 200;
    for (int n = 0; n < 256; ++n) {
        ramp.palette.push_back({std::uint8_t(n), std::uint8_t(n / 2 + 40), std::uint8_t(255 - n)});
    }
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 320; ++x)
            ramp.pixels.push_back({std::uint32_t(x * 256 / 320)});
    }
    pictures.push_back({"ramp.bmp", testing::make_bmp(ramp), "search"});
    return pictures;
}

TEST(TitlekitFix, GivesTheSameBytesOnEveryPathAndSystem) {
    // Each picture under each mode (and fill, and another strength): fix's numbers on the
    // portable path and, where the processor has it, the AVX2 path must agree; and a digest of
    // them all, recorded on Linux with g++, must be the Windows program's too (the Windows tests
    // run under Wine).
    testing::ScratchFolder folder;
    const std::vector<DeterminismCase> pictures = determinism_pictures();
    for (const DeterminismCase& picture : pictures)
        testing::write_file(folder / picture.name, picture.file);
    const Kit quiet{folder.path(), muted_console()};
    struct Options {
        DitherMode mode;
        int strength;
        ScreenFit fit;
    };
    const Options options[] = {
        {DitherMode::automatic, default_diffusion_strength, ScreenFit::fit},
        {DitherMode::none, default_diffusion_strength, ScreenFit::fit},
        {DitherMode::diffusion, default_diffusion_strength, ScreenFit::fit},
        {DitherMode::diffusion, 100, ScreenFit::fill},
        {DitherMode::pattern, default_diffusion_strength, ScreenFit::fit},
        {DitherMode::search, 100, ScreenFit::fit},
    };
    std::uint64_t digest = 1469598103934665603ull;
    for (const DeterminismCase& picture : pictures) {
        for (const Options& option : options) {
            SCOPED_TRACE(std::string(picture.name) + " " +
                         std::string(dither_mode_name(option.mode)) + " " +
                         std::to_string(option.strength));
            TitleOptions request{.keep_numbers = false,
                                 .screen_fit = option.fit,
                                 .focus = {},
                                 .dither = option.mode,
                                 .strength = option.strength,
                                 .frame = 0,
                                 .path = KernelPath::portable,
                                 .adjustments = {}};
            MadeTitle portable;
            CommandReport report;
            ASSERT_TRUE(
                make_title(quiet, picture.name, request, TitleForm::numbers, portable, report));
            ASSERT_EQ(portable.numbers.size(), std::size_t{320 * 200});
            if (option.mode == DitherMode::automatic) {
                const DitherChoice& choice = report.title->colours.choice;
                EXPECT_EQ(dither_mode_name(choice.mode), picture.automatic);
                EXPECT_NE(choice.reason, DitherChoice::Reason::asked);
            }
            if (kernel_path_available(KernelPath::avx2)) {
                request.path = KernelPath::avx2;
                MadeTitle avx2;
                CommandReport avx2_report;
                ASSERT_TRUE(make_title(quiet, picture.name, request, TitleForm::numbers, avx2,
                                       avx2_report));
                EXPECT_EQ(avx2.numbers, portable.numbers);
            }
            for (std::uint8_t number : portable.numbers) {
                digest = (digest ^ number) * 1099511628211ull;
            }
        }
    }
    EXPECT_EQ(digest, 0x23D7D6D68E7A24F5u) << std::hex << digest;
}

}  // namespace
}  // namespace titleimport
