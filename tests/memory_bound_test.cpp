// What a decode may hold at once beyond the file (DecodeOptions::most_held_bytes), and the fit's
// bound on it: a picture that would need more is refused before the memory is taken.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "kit/refusal_words.h"
#include "picture/gif_decoder.h"
#include "picture/jpeg_decoder.h"
#include "picture/png_decoder.h"
#include "picture/screen_picture.h"
#include "support/bitmap_fixture.h"
#include "support/exif_fixture.h"
#include "support/gif_writer.h"
#include "support/jpeg_fixture.h"
#include "support/png_fixture.h"

namespace titleimport {
namespace {

using testing::Bytes;

ByteString as_bytes(const Bytes& bytes) {
    return ByteString(std::span(bytes.data(), bytes.size()));
}

DecodeOptions bounded(std::uint64_t most) {
    DecodeOptions options;
    options.most_held_bytes = most;
    return options;
}

std::vector<std::uint32_t> colours_of(const Picture& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, &out[static_cast<std::size_t>(y * picture.width())]);
    }
    return out;
}

void expect_too_large(const Read<Picture>& read, const std::vector<std::string>& values) {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal().code, RefusalCode::picture_too_large_for_memory);
    EXPECT_EQ(read.refusal().values, values);
}

TEST(MemoryBound, AnInterlacedPngIsRefusedWhenItsPassesWouldNotFit) {
    // 37 x 23 at 3 bytes a pixel: libpng holds 111 bytes a row, 2553 in all, for its passes.
    const Bytes interlaced =
        testing::write_fixture({{"rgb-8-interlaced", PNG_COLOR_TYPE_RGB, 8, true, false}, 37, 23});
    const Read<Picture> whole = decode_png(as_bytes(interlaced), {});
    ASSERT_TRUE(whole);
    expect_too_large(decode_png(as_bytes(interlaced), bounded(2552)),
                     {"PNG", "37", "23", "2553", "2552"});
    const Read<Picture> just = decode_png(as_bytes(interlaced), bounded(2553));
    ASSERT_TRUE(just);
    EXPECT_EQ(colours_of(*just), colours_of(*whole));
    // Its header alone is described, whatever the bound.
    EXPECT_TRUE(describe_png(as_bytes(interlaced), bounded(1)));
    // Rows not interlaced go by one at a time.
    const Bytes plain =
        testing::write_fixture({{"rgb-8", PNG_COLOR_TYPE_RGB, 8, false, false}, 37, 23});
    EXPECT_TRUE(decode_png(as_bytes(plain), bounded(1)));
    EXPECT_EQ(describe(decode_png(as_bytes(interlaced), bounded(2552)).refusal()),
              "a PNG of 37 x 23 pixels, too large to fit in memory this titlekit allows: its "
              "decode must hold 2553 bytes at once, and a fit to the screen may hold 2552");
}

TEST(MemoryBound, AProgressiveJpegIsRefusedWhenItsCoefficientsWouldNotFit) {
    testing::JpegFixture progressive;
    progressive.progressive = true;
    progressive.width = 61;
    progressive.height = 45;
    const Bytes file = testing::write_jpeg_fixture(progressive);
    const Read<Picture> whole = decode_jpeg(as_bytes(file), {});
    ASSERT_TRUE(whole);
    const Read<Picture> small = decode_jpeg(as_bytes(file), bounded(1000));
    ASSERT_FALSE(small);
    ASSERT_EQ(small.refusal().code, RefusalCode::picture_too_large_for_memory);
    ASSERT_EQ(small.refusal().values.size(), 5u);
    EXPECT_EQ(small.refusal().values[0], "JPEG");
    EXPECT_EQ(small.refusal().values[1], "61");
    EXPECT_EQ(small.refusal().values[2], "45");
    // The coefficients are at least 2 bytes for each of the 64 of every luma block.
    const std::uint64_t needed = std::stoull(small.refusal().values[3]);
    EXPECT_GE(needed, std::uint64_t{8 * 6} * 64 * 2);
    const Read<Picture> just = decode_jpeg(as_bytes(file), bounded(needed));
    ASSERT_TRUE(just);
    EXPECT_EQ(colours_of(*just), colours_of(*whole));
    // A sequential JPEG holds a few rows of blocks whatever its size.
    progressive.progressive = false;
    EXPECT_TRUE(decode_jpeg(as_bytes(testing::write_jpeg_fixture(progressive)), bounded(1)));
}

TEST(MemoryBound, RowsHeldToBeTurnedUprightAreBounded) {
    testing::JpegFixture turned;
    turned.width = 40;
    turned.height = 30;
    for (const int orientation : {1, 2, 3, 6}) {
        SCOPED_TRACE(orientation);
        turned.app1 = {'E', 'x', 'i', 'f', 0, 0};
        const Bytes exif = testing::exif_block(orientation);
        turned.app1.insert(turned.app1.end(), exif.begin(), exif.end());
        const ByteString file = as_bytes(testing::write_jpeg_fixture(turned));
        // As stored or mirrored, each row goes on as it comes; the others hold the 40 x 30
        // stored, at 4 bytes a pixel.
        const Read<Picture> read = decode_jpeg(file, bounded(40 * 30 * 4 - 1));
        if (orientation <= 2) {
            EXPECT_TRUE(read);
        } else {
            expect_too_large(read, {"JPEG", "40", "30", "4800", "4799"});
        }
        EXPECT_TRUE(decode_jpeg(file, bounded(40 * 30 * 4)));
    }
}

TEST(MemoryBound, AGifsFrameHeldWholeIsBounded) {
    testing::GifPlan plan;
    plan.global_table = {ega_colours.begin(), ega_colours.end()};
    plan.numbers.assign(8 * 4, 3);
    const ByteString one = as_bytes(testing::make_gif(plan));
    expect_too_large(decode_gif(one, bounded(31)), {"GIF", "8", "4", "32", "31"});
    EXPECT_TRUE(decode_gif(one, bounded(32)));
    // A later frame of an animation is composed on the screen's numbers besides.
    plan.more_frames.push_back({});
    plan.more_frames.back().numbers.assign(8 * 4, 5);
    const ByteString two = as_bytes(testing::make_gif(plan));
    EXPECT_TRUE(decode_gif(two, bounded(32)));
    DecodeOptions second = bounded(63);
    second.frame = 1;
    expect_too_large(decode_gif(two, second), {"GIF", "8", "4", "64", "63"});
    second.most_held_bytes = 64;
    EXPECT_TRUE(decode_gif(two, second));
}

// An interlaced RGBA PNG of 16 bits a sample, every pixel one colour, written pass by pass.
Bytes flat_interlaced_png(std::uint32_t width, std::uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    auto chunk = [&](const char* tag, const Bytes& data) {
        testing::append_be(out, static_cast<std::uint32_t>(data.size()), 4);
        Bytes tagged(tag, tag + 4);
        tagged.insert(tagged.end(), data.begin(), data.end());
        out.insert(out.end(), tagged.begin(), tagged.end());
        testing::append_be(out, static_cast<std::uint32_t>(crc32(0, tagged.data(), tagged.size())),
                           4);
    };
    Bytes header;
    testing::append_be(header, width, 4);
    testing::append_be(header, height, 4);
    header.insert(header.end(), {16, 6, 0, 0, 1});
    chunk("IHDR", header);
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    z_stream z{};
    deflateInit(&z, 1);
    Bytes compressed(1 << 20);
    Bytes idat;
    auto feed = [&](Bytes& in, int flush) {
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        do {
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
            deflate(&z, flush);
            idat.insert(
                idat.end(), compressed.begin(),
                compressed.begin() + static_cast<std::ptrdiff_t>(compressed.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in != 0));
    };
    for (const auto& pass : passes) {
        const std::uint32_t columns = width > static_cast<std::uint32_t>(pass[0])
                                          ? (width - pass[0] + pass[2] - 1) / pass[2]
                                          : 0;
        const std::uint32_t rows = height > static_cast<std::uint32_t>(pass[1])
                                       ? (height - pass[1] + pass[3] - 1) / pass[3]
                                       : 0;
        if (columns == 0) continue;
        Bytes row(1 + 8 * std::size_t{columns}, 0x40);
        row[0] = 0;
        for (std::uint32_t y = 0; y < rows; ++y) feed(row, Z_NO_FLUSH);
    }
    Bytes none;
    feed(none, Z_FINISH);
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return out;
}

TEST(MemoryBound, TheFitRefusesWhatWouldNotFitIn64MiBAndKeepsWhatDoes) {
    // 2048 rows of 4096 x 8 bytes are 64 MiB held for the passes: one row more does not fit.
    ScreenRequest request;
    const ScreenPicture over = screen_picture(as_bytes(flat_interlaced_png(4096, 2049)), request);
    ASSERT_FALSE(over.picture);
    EXPECT_EQ(over.picture.refusal().code, RefusalCode::picture_too_large_for_memory);
    EXPECT_EQ(over.picture.refusal().values,
              (std::vector<std::string>{"PNG", "4096", "2049", std::to_string(4096ull * 8 * 2049),
                                        std::to_string(fit_held_bytes)}));
    const ScreenPicture just = screen_picture(as_bytes(flat_interlaced_png(4096, 2048)), request);
    ASSERT_TRUE(just.picture);
    EXPECT_EQ(just.picture->width(), 320);
    EXPECT_EQ(just.picture->height(), 200);
    // Kept at its own size, the picture is the job: the decode is not bounded by the fit's.
    request.fit = ScreenFit::keep_size;
    const ScreenPicture kept = screen_picture(as_bytes(flat_interlaced_png(4096, 2049)), request);
    ASSERT_TRUE(kept.picture);
    EXPECT_EQ(kept.picture->height(), 2049);
}

}  // namespace
}  // namespace titleimport
