// The PNG writer: its files read back by pngtopam as the pictures they were made from, in the
// fewest bits, and the same bytes every time.
#include "picture/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/refusal_words.h"
#include "picture/png_decoder.h"
#include "support/picture_oracle.h"
#include "support/picture_rows.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

Picture indexed_picture(int colours, int largest_number) {
    std::vector<Rgb> palette;
    for (int i = 0; i < colours; ++i) {
        palette.push_back({static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(200 - i / 2),
                           static_cast<std::uint8_t>(i * 11)});
    }
    ByteString numbers;
    for (int i = 0; i < 19 * 7; ++i) {
        numbers.append_byte(static_cast<std::uint8_t>((i * 5) % (largest_number + 1)));
    }
    return Picture::of_numbers({19, 7, true, std::move(palette)}, std::move(numbers));
}

Picture rgb_picture() {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 23 * 9; ++i) colours.push_back(i * 0x010203u * 97 & 0xffffff);
    return Picture::of_colours(23, 9, std::move(colours));
}

TEST(PngWriter, PicturesReadBackAsPngtopamReadsThemInTheFewestBits) {
    if (!testing::picture_oracle_available()) GTEST_SKIP() << "pngtopam is missing";
    const struct {
        const char* name;
        Picture picture;
        int depth;
    } cases[] = {
        {"2 colours", indexed_picture(2, 1), 1},
        {"4 colours", indexed_picture(4, 3), 2},
        {"16 colours", indexed_picture(16, 15), 4},
        {"the EGA's 16 with numbers past a 5-entry palette", indexed_picture(5, 15), 4},
        {"256 colours", indexed_picture(256, 255), 8},
        {"true colour", rgb_picture(), 8},
    };
    testing::ScratchFolder folder;
    for (const auto& c : cases) {
        const Read<ByteString> written = write_png(c.picture);
        ASSERT_TRUE(written) << c.name << ": " << describe(written.refusal());
        const ByteString& bytes = *written;
        EXPECT_EQ(bytes[24], c.depth) << c.name;  // IHDR's bit depth
        EXPECT_EQ(bytes[25], c.picture.indexed() ? 3 : 2) << c.name;
        const testing::Bytes file(bytes.data(), bytes.data() + bytes.size());
        EXPECT_EQ(
            testing::hex(testing::Bytes(file.end() - 12, file.end())),
            testing::hex(testing::Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82}))
            << c.name;
        folder.put("out.png", file);
        const auto theirs = testing::oracle_decode("png", folder.file("out.png"));
        ASSERT_TRUE(theirs) << c.name;
        EXPECT_EQ(testing::first_mismatch(c.picture, *theirs), "") << c.name;
        // Our own decoder gives the numbers back too.
        const Read<Picture> back = decode_png(bytes);
        ASSERT_TRUE(back);
        if (c.picture.indexed()) {
            EXPECT_EQ(testing::numbers_of(*back), testing::numbers_of(c.picture)) << c.name;
        }
        const Read<ByteString> again = write_png(c.picture);
        ASSERT_TRUE(again);
        EXPECT_EQ(testing::bytes_of(*again), testing::bytes_of(bytes))
            << c.name << ": not the same bytes";
    }
}

// The filter type byte that starts each row of the PNG's pixel data.
std::vector<int> row_filters(const ByteString& png, std::size_t row_bytes, std::size_t rows) {
    testing::Bytes data;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                   std::size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::string(reinterpret_cast<const char*>(png.data()) + at + 4, 4) == "IDAT") {
            data.insert(data.end(), png.data() + at + 8, png.data() + at + 8 + length);
        }
        at += 12 + length;
    }
    std::vector<unsigned char> pixels((row_bytes + 1) * rows);
    uLongf size = static_cast<uLongf>(pixels.size());
    EXPECT_EQ(uncompress(pixels.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    EXPECT_EQ(size, pixels.size());
    std::vector<int> filters;
    for (std::size_t y = 0; y < rows; ++y) filters.push_back(pixels[y * (row_bytes + 1)]);
    return filters;
}

// Packed rows as the preview hands them over: some rows the very same bytes as the one above,
// some equal bytes elsewhere, the rest different. Each decodes as pngtopam reads it, and only a
// row equal to the one above is sent as a copy of it (PNG's up filter), the rest unfiltered.
TEST(PngWriter, PackedRowsSendOnlyARowEqualToTheOneAboveAsACopy) {
    if (!testing::picture_oracle_available()) GTEST_SKIP() << "pngtopam is missing";
    testing::ScratchFolder folder;
    for (const int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        constexpr std::int64_t width = 13;  // a short last byte at every depth but 8
        const int colours = 1 << depth;
        std::vector<Rgb> palette;
        for (int i = 0; i < colours; ++i) {
            palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                               static_cast<std::uint8_t>(i * 13)});
        }
        // Rows 0..2: one distinct row; 3: another; 4: row 0's bytes in another buffer; 5: the
        // buffer of row 4 again; 6: row 3's.
        const auto numbers_of = [&](int seed) {
            std::vector<std::uint8_t> numbers;
            for (int x = 0; x < width; ++x) {
                numbers.push_back(static_cast<std::uint8_t>((x * 5 + seed) % colours));
            }
            return numbers;
        };
        const std::vector<std::vector<std::uint8_t>> distinct = {numbers_of(1), numbers_of(2)};
        const std::size_t row_bytes = static_cast<std::size_t>((width * depth + 7) / 8);
        std::vector<std::vector<std::uint8_t>> packed(3, std::vector<std::uint8_t>(row_bytes));
        pack_numbers(distinct[0].data(), width, depth, packed[0].data());
        pack_numbers(distinct[1].data(), width, depth, packed[1].data());
        pack_numbers(distinct[0].data(), width, depth, packed[2].data());
        const std::vector<const std::uint8_t*> rows = {
            packed[0].data(), packed[0].data(), packed[0].data(), packed[1].data(),
            packed[2].data(), packed[2].data(), packed[1].data()};
        const int source_of_row[] = {0, 0, 0, 1, 0, 0, 1};

        const Read<ByteString> png = write_palette_png(width, depth, palette, rows);
        ASSERT_TRUE(png) << describe(png.refusal());
        EXPECT_EQ(row_filters(*png, row_bytes, rows.size()),
                  (std::vector<int>{0, 2, 2, 0, 0, 2, 0}));
        ByteString numbers;
        for (const int source : source_of_row) {
            for (const std::uint8_t n : distinct[static_cast<std::size_t>(source)]) {
                numbers.append_byte(n);
            }
        }
        const Picture expected = Picture::of_numbers(
            {width, static_cast<std::int64_t>(rows.size()), true, palette}, std::move(numbers));
        folder.put("rows.png", testing::bytes_of(*png));
        const auto theirs = testing::oracle_decode("png", folder.file("rows.png"));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(testing::first_mismatch(expected, *theirs), "");
        // A picture of these numbers, through write_png, is the same file.
        const Read<ByteString> again = write_png(expected);
        ASSERT_TRUE(again);
        EXPECT_EQ(testing::bytes_of(*again), testing::bytes_of(*png));
    }
}

TEST(PngWriter, AnEmptyPictureIsRefusedNotWritten) {
    Picture empty;
    const Read<ByteString> written = write_png(empty);
    ASSERT_FALSE(written);
    EXPECT_EQ(describe(written.refusal()), "no PNG could be made: a picture of 0 x 0 pixels");
}

}  // namespace
}  // namespace titleimport
