// Random pictures through the whole in-memory import: the archive must hold exactly the
// bitmap's pixels and the game's length relations.
#include <gtest/gtest.h>

#include <random>

#include "bitmap/title_bitmap_reader.h"
#include "driver/import_driver.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "support/bitmap_fixture.h"
#include "support/console_capture.h"
#include "support/reference_archive.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::le32_at;

TEST(Property, RandomPicturesRoundTripWithTheGamesLengths) {
    // The fixed seed and plain remainders, with no library distribution whose results could vary
    // between standard libraries, give the same 150 pictures on each run, so a failing trial can
    // be repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 150; ++trial) {
        const std::int32_t width = 8 * static_cast<std::int32_t>(1 + random() % 80);
        const std::int32_t rows = static_cast<std::int32_t>(1 + random() % 60);
        testing::BitmapFixture fixture = testing::random_bitmap(width, rows, random());
        if (random() % 3 == 0) fixture.height = -rows;  // stored top row first
        fixture.trailing = random() % 3 == 0 ? random() % 50 : 0;
        fixture.palette_entries = static_cast<int>(random() % 17);

        WorkArea work;
        testing::ConsoleCapture console(work);
        work.input_name = ByteString("TITLESCR.BMP");
        work.file_buffer = ByteString(testing::make_bitmap(fixture));
        // The entry is opened before the data is built and closed last, because its end and length
        // cover the finished CUNK.
        start_directory_entry(work, derive_entry_name(work.input_name), 0.0f);
        decode_title_bitmap(work, 0, 0, 16);
        convert_bitmap_to_ilbm(work);
        wrap_in_cunk(work);
        finish_directory_entry(work, 0.0f);

        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(fixture.height));
        Bytes directory = testing::bytes_of(work.directory);
        Bytes data = testing::bytes_of(work.data_area);
        // Four planes take width / 8 bytes each per row, with no padding to an even count: 24 x 3
        // gives 12 * 3 = 36.
        const std::size_t body = static_cast<std::size_t>(width / 2 * rows);
        ASSERT_EQ(directory.size(), 30u);
        // A body of 36 makes 132 bytes in all: 8 + 30 before the data, then 94 of data, so the
        // three lengths below read 92. The FORM from byte 10 is 84 bytes, 48 of them headers.
        // ASSERT ends the whole test here, before a wrong size can mislead the later reads.
        ASSERT_EQ(8 + directory.size() + data.size(), body + 96);
        EXPECT_EQ(le32_at(directory, 20), data.size() - 2);  // entry end
        EXPECT_EQ(le32_at(directory, 24), data.size() - 2);  // entry length
        EXPECT_EQ(le32_at(data, 4), data.size() - 2);        // CUNK length
        Bytes form(data.begin() + 10, data.end());
        EXPECT_EQ(testing::decode_body(form, width, rows), fixture.pixels);
        EXPECT_EQ(form, testing::reference_form(width, rows, fixture.pixels));
    }
}

}  // namespace
}  // namespace titleimport
