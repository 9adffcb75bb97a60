/*
 * Checks the writer's 118-byte header and its packed 4-bit rows against fixed bytes, then builds a
 * whole bitmap from both and decodes it again. A file is the header followed by the packed rows,
 * bottom row first. The last test holds writer and reader to each other, so a change of layout in
 * only one of them fails there.
 */
#include "picture/title_bitmap_writer.h"

#include <gtest/gtest.h>

#include "bitmap/title_bitmap_reader.h"
#include "support/bitmap_fixture.h"
#include "support/console_capture.h"
#include "util/run_end.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::bytes_of;
using testing::hex;

TEST(TitleBitmapWriter, HeaderOfA320x200Picture) {
    const Bytes header = bytes_of(title_bitmap_header(320, 200));
    // 14 bytes of file header, 40 of information header and 16 colours of 4 bytes make 118, the
    // pixel offset 76 hex below. With 200 rows of 160 bytes the file is 32118 bytes, 7D76 hex,
    // stored low byte first.
    ASSERT_EQ(header.size(), 118u);
    EXPECT_EQ(hex(Bytes(header.begin(), header.begin() + 54)),
              "42 4D 76 7D 00 00 00 00 00 00 76 00 00 00 28 00 00 00 40 01 00 00 C8 00 00 00 01 00 "
              "04 00 00 00 00 00 00 7D 00 00 13 0B 00 00 13 0B 00 00 10 00 00 00 00 00 00 00");
    // The EGA colours in order, blue, green, red and a zero byte each.
    EXPECT_EQ(hex(Bytes(header.begin() + 54, header.end())),
              "00 00 00 00 AA 00 00 00 00 AA 00 00 AA AA 00 00 00 00 AA 00 AA 00 AA 00 00 55 AA 00 "
              "AA AA AA 00 55 55 55 00 FF 55 55 00 55 FF 55 00 FF FF 55 00 55 55 FF 00 FF 55 FF 00 "
              "55 FF FF 00 FF FF FF 00");
}

TEST(TitleBitmapWriter, RowsArePackedHighNibbleFirstAndPadded) {
    EXPECT_EQ(title_bitmap_row_bytes(8), 4u);
    // Nine pixels need five bytes, and a row is rounded up to a multiple of four.
    EXPECT_EQ(title_bitmap_row_bytes(9), 8u);
    EXPECT_EQ(title_bitmap_row_bytes(320), 160u);
    const std::uint8_t numbers[] = {1, 2, 3, 15, 9};
    std::uint8_t row[8];
    // The EE filling shows that the spare nibble and the padding are written as zeros, not left as
    // they were.
    std::fill(std::begin(row), std::end(row), 0xEE);
    pack_title_bitmap_row(numbers, 5, row, 8);
    EXPECT_EQ(hex(Bytes(std::begin(row), std::end(row))), "12 3F 90 00 00 00 00 00");
}

TEST(TitleBitmapWriter, TheImportTakesWhatItWrites) {
    const std::vector<std::uint8_t> pixels = testing::random_pixels(24, 3, 8);
    ByteString file = title_bitmap_header(24, 3);
    const std::size_t row_bytes = title_bitmap_row_bytes(24);
    for (int stored = 0; stored < 3; ++stored) {
        const int y = 2 - stored;  // bottom row first
        pack_title_bitmap_row(pixels.data() + 24 * y, 24, file.append_uninitialised(row_bytes),
                              row_bytes);
    }
    WorkArea work;
    testing::ConsoleCapture console(work);
    work.input_name = ByteString("TITLESCR.BMP");
    work.file_buffer = file;
    decode_title_bitmap(work, 0, 0, 16);
    EXPECT_EQ(work.image_width, 24);
    EXPECT_EQ(work.image_height, 3);
    EXPECT_EQ(bytes_of(work.pixel_rows), testing::pack_pixels(pixels));
}

}  // namespace
}  // namespace titleimport
