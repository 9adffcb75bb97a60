// The PNG writer: its files read back by pngtopam as the pictures they were made from, in the
// fewest bits, and the same bytes every time.
#include "picture/png_writer.h"

#include <gtest/gtest.h>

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

TEST(PngWriter, AnEmptyPictureIsRefusedNotWritten) {
    Picture empty;
    const Read<ByteString> written = write_png(empty);
    ASSERT_FALSE(written);
    EXPECT_EQ(describe(written.refusal()), "no PNG could be made: a picture of 0 x 0 pixels");
}

}  // namespace
}  // namespace titleimport
