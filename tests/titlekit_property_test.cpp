// Random pictures through titlekit and the import, in-process: fix, import and export must
// agree with each other byte for byte, and fix with the colour rule pixel for pixel.
#include <gtest/gtest.h>

#include <random>

#include "colour/ega_colours.h"
#include "colour_test_support.h"
#include "driver/import_driver.h"
#include "kit/kit.h"
#include "kit_harness.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/reference_archive.h"
#include "support/scratch.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::BmpPlan;
using testing::Bytes;

int titlekit(const testing::ScratchFolder& folder, const std::vector<std::string>& arguments) {
    return run_titlekit(Kit{folder.path(), muted_console()}, arguments);
}

int titleimport(const testing::ScratchFolder& folder) {
    WorkArea work;
    work.folder = folder.path();
    work.console = muted_console();
    try {
        return run_import(work);
    } catch (const RunEnded& end) {
        return end.exit_status;
    }
}

// The colour numbers of a bitmap titlekit wrote: 4 bits, bottom row first, top row first here.
std::vector<std::uint8_t> numbers_of(const Bytes& bitmap) {
    const std::int32_t width = static_cast<std::int32_t>(testing::le32_at(bitmap, 18));
    const std::int32_t height = static_cast<std::int32_t>(testing::le32_at(bitmap, 22));
    const std::size_t row_bytes = static_cast<std::size_t>(width) / 2;
    std::vector<std::uint8_t> numbers;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = 118 + static_cast<std::size_t>(height - 1 - y) * row_bytes;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t byte = bitmap.at(row + static_cast<std::size_t>(x / 2));
            numbers.push_back(x % 2 == 0 ? byte >> 4 : byte & 15);
        }
    }
    return numbers;
}

// A random layout of a random picture, and the colour each pixel has, top row first.
struct RandomBitmap {
    Bytes file;
    std::int32_t width = 0, height = 0;
    std::vector<Rgb> colours;
};

RandomBitmap random_bitmap(std::mt19937& random) {
    BmpPlan plan;
    static const std::uint32_t headers[] = {12, 40, 52, 56, 108, 124};
    plan.info_header_size = headers[random() % 6];
    static const int all_bits[] = {1, 4, 8, 16, 24, 32};
    plan.bits = all_bits[random() % (plan.info_header_size == 12 ? 3 : 6)];
    if (plan.info_header_size == 12 && random() % 4 == 0) plan.bits = 24;
    plan.width = static_cast<std::int32_t>(1 + random() % 90);
    plan.height = static_cast<std::int32_t>(1 + random() % 30);
    plan.top_down = plan.info_header_size != 12 && random() % 2 == 0;
    // Colours: EGA ones, their 6-bit VGA values, and any at all.
    auto colour = [&]() -> Rgb {
        const Rgb ega = ega_colours[random() % 16];
        switch (random() % 3) {
            case 0:
                return ega;
            case 1:
                return {static_cast<std::uint8_t>(ega.red & 0xFC),
                        static_cast<std::uint8_t>(ega.green & 0xFC),
                        static_cast<std::uint8_t>(ega.blue & 0xFC)};
            default:
                return {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random())};
        }
    };
    RandomBitmap result;
    result.width = plan.width;
    result.height = plan.height;
    const std::size_t count = static_cast<std::size_t>(plan.width * plan.height);
    if (plan.bits <= 8) {
        const std::size_t entries = std::size_t{1} << plan.bits;
        for (std::size_t i = 0; i < entries; ++i) {
            const Rgb c = colour();
            plan.palette.push_back({c.red, c.green, c.blue});
        }
        const bool rle = plan.info_header_size != 12 && plan.bits >= 4 && random() % 2 == 0;
        if (rle)
            plan.compression =
                plan.bits == 8 ? BmpPlan::Compression::rle8 : BmpPlan::Compression::rle4;
        // Few numbers in runs, so run-length pictures have runs.
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (random() % 4 == 0) number = static_cast<std::uint32_t>(random() % entries);
            plan.pixels.push_back({number, 0, 0});
            const auto& entry = plan.palette[number];
            result.colours.push_back({entry[0], entry[1], entry[2]});
        }
    } else if (plan.bits == 24) {
        for (std::size_t i = 0; i < count; ++i) {
            const Rgb c = colour();
            plan.pixels.push_back({c.red, c.green, c.blue});
            result.colours.push_back(c);
        }
    } else {
        // Masks of 8 bits a channel keep the colours exact; 16-bit pixels use 5-6-5 and are
        // widened as the decoder does.
        plan.compression = BmpPlan::Compression::bit_fields;
        if (plan.bits == 32) {
            plan.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
        } else {
            plan.masks = {0xF800, 0x07E0, 0x001F};
        }
        for (std::size_t i = 0; i < count; ++i) {
            const Rgb c = colour();
            if (plan.bits == 32) {
                plan.pixels.push_back({c.red, c.green, c.blue});
                result.colours.push_back(c);
            } else {
                const std::uint32_t r = c.red >> 3, g = c.green >> 2, b = c.blue >> 3;
                plan.pixels.push_back({r, g, b});
                result.colours.push_back({static_cast<std::uint8_t>((r * 255 + 15) / 31),
                                          static_cast<std::uint8_t>((g * 255 + 31) / 63),
                                          static_cast<std::uint8_t>((b * 255 + 15) / 31)});
            }
        }
    }
    result.file = testing::make_bmp(plan);
    return result;
}

TEST(TitlekitProperty, FixThenImportThenExportGivesBackTheFixedBitmap) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 120; ++trial) {
        const RandomBitmap picture = random_bitmap(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + std::to_string(picture.width) +
                     " x " + std::to_string(picture.height) + ", header " +
                     std::to_string(testing::le32_at(picture.file, 14)));
        testing::ScratchFolder folder;
        testing::write_file(folder / "INPUT.BMP", picture.file);
        ASSERT_EQ(titlekit(folder, {"fix", "--keep-size", "--dither", "none", "INPUT.BMP"}), 0);
        const Bytes fixed = testing::read_file(folder / "TITLESCR.BMP");

        // Every pixel has its colour's EGA number by the none rule, and the padding is colour 0.
        const std::vector<std::uint8_t> numbers = numbers_of(fixed);
        const std::int32_t padded = (picture.width + 7) / 8 * 8;
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(padded * picture.height));
        for (std::int32_t y = 0; y < picture.height; ++y) {
            for (std::int32_t x = 0; x < padded; ++x) {
                const int expected =
                    x < picture.width
                        ? colour_test::reference_none_colour(
                              picture.colours[static_cast<std::size_t>(y * picture.width + x)])
                        : 0;
                ASSERT_EQ(numbers[static_cast<std::size_t>(y * padded + x)], expected)
                    << "x " << x << ", y " << y;
            }
        }

        ASSERT_EQ(titleimport(folder), 0);
        const Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
        ASSERT_EQ(titlekit(folder, {"export", "--force"}), 0);
        EXPECT_EQ(testing::read_file(folder / "TITLESCR.BMP"), fixed);
        ASSERT_EQ(titleimport(folder), 0);
        EXPECT_EQ(testing::read_file(folder / "ZORIDAZ.CMP"), archive);
    }
}

TEST(TitlekitProperty, ExportThenImportGivesBackTheArchiveTitleimportWrote) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 80; ++trial) {
        const std::int32_t width = static_cast<std::int32_t>(8 * (1 + random() % 60));
        const std::int32_t height = static_cast<std::int32_t>(1 + random() % 50);
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        testing::BitmapFixture bitmap = testing::random_bitmap(width, height, random());
        if (random() % 2 == 0) bitmap.height = -height;  // stored top row first
        testing::ScratchFolder folder;
        testing::write_file(folder / "TITLESCR.BMP", testing::make_bitmap(bitmap));
        ASSERT_EQ(titleimport(folder), 0);
        const Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
        ASSERT_EQ(archive, testing::reference_archive(width, height, bitmap.pixels));
        ASSERT_EQ(titlekit(folder, {"export", "--force"}), 0);
        ASSERT_EQ(titleimport(folder), 0);
        EXPECT_EQ(testing::read_file(folder / "ZORIDAZ.CMP"), archive);
    }
}

// The import's reader and titlekit's decoder on random 4-bit bitmaps in every layout the import
// may take, a third of them with one header byte changed: wherever both take one, they read the
// same size and the same colour number at every pixel.
TEST(TitlekitProperty, TheImportAndTheDecoderReadTheSameNumbersWhereBothTakeABitmap) {
    std::mt19937 random(19);
    constexpr int trials = 600;
    int both_take = 0;
    for (int trial = 0; trial < trials; ++trial) {
        BmpPlan plan;
        plan.bits = 4;
        static const std::uint32_t headers[] = {40, 52, 56, 108, 124};
        plan.info_header_size = headers[random() % 5];
        // Mostly widths the import takes (multiples of 8), now and then another.
        plan.width = static_cast<std::int32_t>(random() % 5 == 0 ? 1 + random() % 40
                                                                 : 8 * (1 + random() % 6));
        plan.height = static_cast<std::int32_t>(1 + random() % 12);
        plan.top_down = random() % 2 == 0;
        // The EGA colours in an order of the paint program's, or any colours, 1 to 16 of them.
        const std::size_t entries = random() % 3 == 0 ? 1 + random() % 16 : 16;
        std::vector<std::size_t> order(16);
        for (std::size_t i = 0; i < 16; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        const bool ega = random() % 2 == 0;
        for (std::size_t i = 0; i < entries; ++i) {
            const Rgb c =
                ega ? ega_colours[order[i]]
                    : Rgb{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                          static_cast<std::uint8_t>(random())};
            plan.palette.push_back({c.red, c.green, c.blue});
        }
        static const std::uint32_t used[] = {0, 16, 3, 17};
        plan.colours_used = random() % 2 == 0 ? 0 : used[random() % 4];
        if (plan.colours_used == 0 && entries < 16)
            plan.colours_used = static_cast<std::uint32_t>(entries);
        const std::size_t count = static_cast<std::size_t>(plan.width * plan.height);
        for (std::size_t i = 0; i < count; ++i)
            plan.pixels.push_back({static_cast<std::uint32_t>(random() % 16), 0, 0});
        plan.gap = random() % 3 == 0 ? random() % 9 : 0;
        plan.trailing = random() % 3 == 0 ? random() % 5 : 0;
        Bytes file = testing::make_bmp(plan);
        if (trial % 3 == 2) {
            // Any byte of the headers, the palette or the first pixels.
            const std::size_t at = random() % std::min<std::size_t>(file.size(), 140);
            file[at] = static_cast<std::uint8_t>(random());
        }
        const ReadersCompared compared = compare_bmp_readers(file.data(), file.size());
        EXPECT_EQ(compared.difference, "") << "trial " << trial;
        if (compared.both_take) ++both_take;
    }
    // The comparison is made on most of them: both readers take every unchanged bitmap of a
    // width the import takes.
    EXPECT_GT(both_take, trials / 2);
}

}  // namespace
}  // namespace titleimport
