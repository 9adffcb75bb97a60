// titlekit writes the same bytes on every system: the real program's fix and check over a table
// of pictures (every format, indexed and true colour, several sizes, damaged files) and options,
// each output compared through a digest with the digest recorded in this file.
//
// The digests were recorded on Linux x86-64 (g++ 12, glibc, Debian's libpng, libjpeg-turbo and
// zlib). They are the expectation on every system, Windows under Wine and any other: the
// program's output depends only on its input and options, never on the C library, the width of
// long, text-mode streams or the processor path, so a digest that differs anywhere is a fault
// of the program, not of the table. The fixtures' own digests are recorded too, so a difference
// in how a fixture was made (libpng's or libjpeg's writer) shows as that and not as the
// program's.
//
// To record them again (after a deliberate change of the program's output), run
//   TITLEKIT_RECORD_DIGESTS=1 build/tests/titleimport_tests --gtest_filter='*SameBytes*'
// and replace `recorded` and `recorded_dithers` below with the rows it prints (in that order):
// it checks nothing then. Under Wine the same command prints the Windows program's rows, to
// compare with these line by line.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colour/dither.h"
#include "picture/picture.h"
#include "picture/png_writer.h"
#include "support/bitmap_fixture.h"
#include "support/bmp_writer.h"
#include "support/exif_fixture.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/webp_writer.h"

namespace titleimport {
namespace {

using testing::Bytes;

// 64-bit FNV-1a: enough to tell outputs apart, and ours, so nothing outside the test decides it.
std::uint64_t digest(const Bytes& bytes) {
    // The starting value is also the digest of no bytes at all, 0xcbf29ce484222325 in hexadecimal.
    // That is why it fills the standard error column wherever a run printed no errors, and the
    // output column where a picture was refused. It must not be confused with 0, which stands for
    // a file that was not written.
    std::uint64_t hash = 14695981039346656037u;
    for (const std::uint8_t byte : bytes) {
        // The byte is mixed in before the multiplication, which is what makes this the 1a form of
        // the hash. Swapping the two steps gives a different function, and every row recorded
        // below would have to be made again.
        hash ^= byte;
        // The product is meant to overflow: unsigned arithmetic on a 64-bit type wraps modulo 2 to
        // the 64th, so the result is defined and the same on every system, whatever the width of
        // long.
        hash *= 1099511628211u;
    }
    return hash;
}

// --- The pictures, made by integer arithmetic only, so they are the same everywhere. ---

std::uint32_t next(std::uint32_t& seed) {
    // A linear congruential step that wraps modulo 2 to the 32nd. The seed is taken by reference,
    // so each call moves the caller's generator on, and the number of calls made so far decides
    // every later value. One call more or less in a picture maker therefore changes all the pixels
    // after it.
    seed = seed * 1103515245u + 12345u;
    // Only the upper half is handed out, 0 to 65535, because the low bits of such a generator
    // repeat quickly; the lowest one merely alternates. A seed of 1 becomes 1103527590, and the
    // call returns 16838.
    return seed >> 16;
}

// Brings a sum back into 0 to 255 before it is narrowed. A plain cast would wrap instead, so that
// 256 became 0 and a bright pixel turned dark. It takes a signed 64-bit value because the sums
// here can fall below zero as well as exceed 255.
std::uint8_t clamp_byte(std::int64_t value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// A photo-like picture, 0xRRGGBB a pixel: a sky gradient, a sun with a soft edge, a hill with a
// textured slope, and grain on everything.
std::vector<std::uint32_t> photo(std::int64_t width, std::int64_t height, std::uint32_t seed) {
    // Pixels are appended row by row from the top, so pixel (x, y) ends at y * width + x, the
    // layout the other helpers count on. The seed is a copy, so the same three arguments give the
    // same picture each time; changing any formula here changes the fixtures and hence their
    // recorded digests.
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(width * height));
    // For 640x480 the sun is centred at (480, 120) with a radius of 480 / 7 + 1 = 69. The added 1
    // keeps the radius above zero for heights under 7, since its square is a divisor in the soft
    // edge below.
    const std::int64_t sun_x = width * 3 / 4, sun_y = height / 4, sun_r = height / 7 + 1;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            // The multiplication comes before the division, as the other way round x / width would
            // be 0 for every column. Red climbs from 40 to 189 at most across the picture, green
            // climbs down the rows from 80 towards 199, and blue falls from 230 towards 141.
            std::int64_t r = 40 + x * 150 / width, g = 80 + y * 120 / height,
                         b = 230 - y * 90 / height;
            // The squared distance is compared with the squared radius, so no square root and no
            // floating point is needed and the rounding cannot vary between systems.
            const std::int64_t d2 = (x - sun_x) * (x - sun_x) + (y - sun_y) * (y - sun_y);
            // Twice the squared radius is the limit, so the soft edge ends at about 1.41 times the
            // radius. Outside it the sky is left untouched.
            if (d2 < sun_r * sun_r * 2) {
                // The weight of the sun's colour out of 256: full inside the radius, then falling
                // linearly with the squared distance. With radius 69 its square is 4761; at
                // distance 80 the squared distance is 6400, 6400 * 256 / 4761 is 344, and the
                // weight is 512 - 344 = 168. At the outer limit it is down to 1, so there is no
                // visible rim.
                const std::int64_t t = d2 < sun_r * sun_r ? 256 : 512 - d2 * 256 / (sun_r * sun_r);
                // Each channel moves from the sky's value towards the sun's by t / 256. At t = 256
                // the result is exactly 250, 215 and 110. A difference may be negative, as for
                // blue, and integer division then rounds towards zero, which C++ fixes for all
                // compilers.
                r += (250 - r) * t / 256;
                g += (215 - g) * t / 256;
                b += (110 - b) * t / 256;
            }
            // The top edge of the hill in this column. The remainder is taken first and then
            // halved, so at 480 rows it is 288 plus 0 to 40. Adding 1 to height / 6 keeps the
            // remainder's divisor from being zero in pictures of fewer than 6 rows.
            const std::int64_t ridge =
                height * 3 / 5 + (x * x / (width + 1)) % (height / 6 + 1) / 2;
            // Below the ridge all three channels are set afresh, so the hill covers both the sky
            // and any part of the sun that reaches down there. The row of the ridge itself still
            // belongs to the sky.
            if (y > ridge) {
                // Diagonal stripes, since x + y is constant along a diagonal: five pixels of each
                // of three shades, then round again. At x + y = 12 the stripe is 2, at 15 it is 0.
                const std::int64_t stripe = ((x + y) / 5) % 3;
                // Red also grows with the depth below the ridge. The slope's channels stay well
                // inside the byte range, so clamping matters here less than in the sun.
                r = 60 + stripe * 18 + (y - ridge) * 40 / height;
                g = 110 - stripe * 10;
                b = 40 + (x * 30 / width);
            }
            // One draw for each pixel, outside the branches above, so the grain at a place depends
            // only on the seed and the pixel's position and not on whether it is sky or hill. The
            // conversion to a signed type comes before the subtraction; the result runs from -6 to
            // 6 and is the same for all three channels.
            const std::int64_t grain = static_cast<std::int64_t>(next(seed) % 13) - 6;
            // Grain can push a channel out of range: the sun's red of 250 with a grain of 6 gives
            // 256, which the clamp holds at 255. The top eight bits of the result stay zero, and
            // the helpers that take red as c >> 16 without a mask depend on that.
            out.push_back(std::uint32_t{clamp_byte(r + grain)} << 16 |
                          std::uint32_t{clamp_byte(g + grain)} << 8 | clamp_byte(b + grain));
        }
    }
    return out;
}

// A picture of every pixel `factor` x `factor` times.
std::vector<std::uint32_t> enlarged(const std::vector<std::uint32_t>& colours, std::int64_t width,
                                    std::int64_t height, std::int64_t factor) {
    // `width` and `height` are those of the small picture, and `colours` must hold that many
    // pixels. The result is width * factor across, so the caller has to pass the enlarged size on
    // by itself, as 320x200 by 3 is passed on as 960x600.
    std::vector<std::uint32_t> out;
    // Both divisions round down, so each source pixel is met `factor` times along a row and on
    // `factor` rows. With width 320 and factor 3, output pixel (7, 4) comes from column 2 of row
    // 1, which is index 1 * 320 + 2 = 322.
    for (std::int64_t y = 0; y < height * factor; ++y)
        for (std::int64_t x = 0; x < width * factor; ++x)
            out.push_back(colours[static_cast<std::size_t>(y / factor * width + x / factor)]);
    return out;
}

// Colour numbers below `count` in bands, blocks and noise, so runs and literal stretches alike.
std::vector<std::uint8_t> numbers(std::int64_t width, std::int64_t height, unsigned count,
                                  std::uint32_t seed) {
    // The callers use `count` for the size of the palette that goes with the numbers, so every
    // number has a colour. The seed is a copy, which keeps the result the same for the same
    // arguments.
    std::vector<std::uint8_t> out;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            // The picture falls into tiles 16 pixels wide and 10 high, and neighbouring tiles take
            // the three patterns in turn. Pixel (20, 5) lies in tile 1 + 0 and gets pattern 1, and
            // the tile below it gets pattern 2. A row thus changes pattern every 16 pixels, which
            // makes an encoder switch between runs and literals.
            const std::int64_t band = (x / 16 + y / 10) % 3;
            // Pattern 0 depends on the row alone, giving runs of equal numbers: with 256 numbers
            // on 200 rows, row 100 is 100 * 256 / 200 = 128 throughout. Pattern 1 changes at every
            // step and gives no runs. Pattern 2 is noise, and it alone moves the generator on. All
            // three stay below `count`.
            const std::uint32_t n = band == 0   ? static_cast<std::uint32_t>(y * count / height)
                                    : band == 1 ? static_cast<std::uint32_t>((x + y) % count)
                                                : next(seed) % count;
            // Nothing is lost by narrowing as long as `count` is at most 256; the calls here use
            // 16 or 256.
            out.push_back(static_cast<std::uint8_t>(n));
        }
    }
    return out;
}

// A palette of `count` colours, none of them an EGA colour, a few within 8 of one.
std::vector<Rgb> palette(unsigned count) {
    // Built from the index alone, without a generator, so a shorter palette is the beginning of a
    // longer one: palette(16) equals the first 16 entries of palette(256).
    std::vector<Rgb> out;
    for (unsigned i = 0; i < count; ++i) {
        // Entries 0, 5, 10 and so on are EGA colours moved a little, which puts colours close to
        // an exact match, but not on it, among the ordinary ones. In a palette of 16 there are
        // four of them.
        if (i % 5 == 0) {
            // The index is reduced to 16 because `i` goes up to 255. Entries 80 apart therefore
            // start from the same EGA colour and come out equal, as 0, 80, 160 and 240 do, so the
            // large palette holds the same colour under several numbers.
            const Rgb ega = ega_colours[i % 16];
            out.push_back(
                {clamp_byte(ega.red + 5), clamp_byte(ega.green - 3), clamp_byte(ega.blue + 7)});
        } else {
            // The remainders keep each channel in a byte before the cast. In blue the remainder
            // binds before the subtraction, so at most 255 is taken from 255 and the unsigned
            // value cannot go below zero. Entry 1 is (37, 91, 242).
            out.push_back({static_cast<std::uint8_t>(i * 37 % 256),
                           static_cast<std::uint8_t>(i * 91 % 256),
                           static_cast<std::uint8_t>(255 - i * 13 % 256)});
        }
    }
    return out;
}

// The colours are in the table's own order, so a number in a fixture is also the EGA number.
// Pictures made with it need no nearer colour looked for: in the recorded rows of
// GifEga320x200Interlaced and Ilbm4Planes320x200 every fix run except the adjusted one gives a
// single file digest.
std::vector<Rgb> ega_table() {
    return {std::begin(ega_colours), std::end(ega_colours)};
}

// These fixtures come from the program's own PNG writer, not from a separate one. A change in
// write_png therefore shows first in the "picture" rows of the PNG cases, before any output is
// considered.
Bytes png(const Picture& picture) {
    const Read<ByteString> written = write_png(picture);
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only stand in a
    // function that returns void. The test goes on after a failure, so the line below must not
    // look into a result that is not there and returns no bytes instead.
    EXPECT_TRUE(written);
    return written ? testing::bytes_of(*written) : Bytes{};
}

// The colours are taken by value and moved on, so a picture made in the call's argument is not
// copied on its way into the Picture. The 640x480 photo of seed 1 goes through here and through
// true_colour_bmp, and the recorded `fix fit` file is the same for both.
Bytes true_colour_png(std::vector<std::uint32_t> colours, std::int64_t width, std::int64_t height) {
    return png(Picture::of_colours(width, height, std::move(colours)));
}

// Inside this function the parameter hides the function of the same name. `table` gives the colour
// for each number, so it has to cover the largest one; the caller asks for 16 numbers and a
// palette of 16.
Bytes indexed_png(const std::vector<std::uint8_t>& numbers, const std::vector<Rgb>& table,
                  std::int64_t width, std::int64_t height) {
    return png(Picture::of_numbers({width, height, true, table},
                                   ByteString(std::span<const std::uint8_t>(numbers))));
}

// The plan takes a pixel as separate red, green and blue values and leaves their order in the file
// to make_bmp. Sizes are signed 32-bit here because the plan's are, while the picture makers count
// in 64 bits.
Bytes true_colour_bmp(const std::vector<std::uint32_t>& colours, std::int32_t width,
                      std::int32_t height) {
    testing::BmpPlan plan;
    plan.bits = 24;
    plan.width = width;
    plan.height = height;
    // Shifts bind tighter than the mask, so green is (c >> 8) & 0xFF. Red needs no mask because
    // the picture makers leave the byte above it zero.
    for (const std::uint32_t c : colours) plan.pixels.push_back({c >> 16, c >> 8 & 0xFF, c & 0xFF});
    return testing::make_bmp(plan);
}

// Five, six and five bits of the photo's red, green and blue.
Bytes bit_fields_bmp(std::int32_t width, std::int32_t height) {
    // With `bits` at 16 the meaning of a pixel rests on the three masks, so these and the shifts
    // that make the samples below have to be changed together.
    testing::BmpPlan plan;
    plan.bits = 16;
    plan.compression = testing::BmpPlan::Compression::bit_fields;
    // The masks for red, green and blue, covering all sixteen bits without a gap or overlap: five
    // bits at the top, six in the middle and five at the bottom.
    plan.masks = {0xF800, 0x07E0, 0x001F};
    plan.width = width;
    plan.height = height;
    // Each channel keeps its highest bits: red loses three, green two and blue three, hence the
    // shifts 16 + 3, 8 + 2 and 0 + 3. The colour 0xFF8040 becomes 31, 32 and 8. The lost bits make
    // this a coarser picture than the photo it was made from.
    for (const std::uint32_t c : photo(width, height, 13))
        plan.pixels.push_back({c >> 19, c >> 10 & 0x3F, c >> 3 & 0x1F});
    return testing::make_bmp(plan);
}

// libpng's own writer, of pseudo-random samples: 16-bit channels, alpha, interlacing.
Bytes libpng_fixture(const char* name, int colour_type, int depth, bool interlaced,
                     bool transparency, std::uint32_t width, std::uint32_t height) {
    // The name travels in the variant next to the properties it describes and does not select
    // them: the format is decided by the colour type, depth and two flags, which the caller must
    // keep in step with the name.
    testing::PngFixture fixture;
    fixture.variant = {name, colour_type, depth, interlaced, transparency};
    fixture.width = width;
    fixture.height = height;
    return testing::write_fixture(fixture);
}

// The palette has all 256 entries because the numbers below run over the whole byte. The tiles
// that numbers() makes give the run-length coder long runs in some places and changing pixels in
// others.
Bytes rle8_bmp(std::int32_t width, std::int32_t height) {
    testing::BmpPlan plan;
    plan.bits = 8;
    plan.compression = testing::BmpPlan::Compression::rle8;
    plan.width = width;
    plan.height = height;
    for (const Rgb& c : palette(256)) plan.palette.push_back({c.red, c.green, c.blue});
    // In an 8-bit plan a pixel is its colour number, carried in the first of the three components;
    // the other two are filled with zero.
    for (const std::uint8_t n : numbers(width, height, 256, 3)) plan.pixels.push_back({n, 0, 0});
    return testing::make_bmp(plan);
}

// `colours` must hold width * height pixels, as the size given to the writer is not worked out
// from them. Everything else in the fixture keeps its default, so this is the plain case beside
// the grey progressive and the turned one.
Bytes jpeg(const std::vector<std::uint32_t>& colours, std::uint32_t width, std::uint32_t height) {
    testing::JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    std::vector<std::uint8_t> samples;
    // Three samples a pixel, in the order red, green, blue. The casts keep the low eight bits, so
    // no masks are needed: 0x123456 gives 0x12, 0x34 and 0x56.
    for (const std::uint32_t c : colours) {
        samples.push_back(static_cast<std::uint8_t>(c >> 16));
        samples.push_back(static_cast<std::uint8_t>(c >> 8));
        samples.push_back(static_cast<std::uint8_t>(c));
    }
    return testing::write_jpeg_samples(fixture, samples);
}

// The photo as a JPEG whose EXIF says the camera was held a quarter turn round.
Bytes turned_jpeg(std::uint32_t width, std::uint32_t height) {
    // The size is that of the stored pixels. Turned as the EXIF asks, 640x480 becomes a portrait
    // of 480x640, so fit, fill and stretch have different things to do here; the recorded files
    // differ between the three, while for the unturned photo they are the same.
    testing::JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    // Orientation 6 is the EXIF value for a picture that has to be turned a quarter clockwise to
    // stand upright.
    const Bytes exif = testing::exif_block(6);
    // An APP1 segment is taken for EXIF only if it begins with the letters Exif and two zero
    // bytes; the block itself follows straight after them. Without this prefix the orientation
    // would not be found and the picture would be read as lying on its side.
    fixture.app1 = {'E', 'x', 'i', 'f', 0, 0};
    fixture.app1.insert(fixture.app1.end(), exif.begin(), exif.end());
    std::vector<std::uint8_t> samples;
    for (const std::uint32_t c : photo(width, height, 5)) {
        samples.insert(samples.end(),
                       {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c)});
    }
    return testing::write_jpeg_samples(fixture, samples);
}

// The photo through libwebp's encoder; with alpha, every alpha from clear to opaque across it.
testing::WebpFrame webp_frame(std::uint32_t width, std::uint32_t height, bool lossless, bool alpha,
                              std::uint32_t seed) {
    // `lossless` and `alpha` are independent: the first chooses the encoder's method, the second
    // only the fourth sample of each pixel. The caller may still set the frame's position
    // afterwards, as animated_webp does.
    testing::WebpFrame frame;
    frame.width = width;
    frame.height = height;
    frame.lossless = lossless;
    // The photo comes as one flat list, so the column is counted alongside it; it is needed for
    // nothing but the alpha.
    std::uint32_t x = 0;
    for (const std::uint32_t c : photo(width, height, seed)) {
        // Alpha is 0 in the first column and exactly 255 in the last: in a width of 300, column
        // 299 gives 299 * 255 / 299. Dividing by width - 1 makes it reach 255, and means that a
        // picture with alpha must be at least two pixels wide. Without alpha that division is not
        // evaluated.
        frame.rgba.insert(frame.rgba.end(),
                          {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                           static_cast<std::uint8_t>(c),
                           static_cast<std::uint8_t>(alpha ? x * 255 / (width - 1) : 255)});
        // Back to column 0 at the end of each row, so that every row has the same alpha ramp.
        x = (x + 1) % width;
    }
    return frame;
}

// The first frame is lossy, opaque and fills the canvas; the second is lossless, half the size in
// each direction and partly clear, and lies over the middle of the first. Both kinds of coding and
// the blending are thus present in one file.
Bytes animated_webp(std::uint32_t width, std::uint32_t height) {
    std::vector<testing::WebpFrame> frames = {webp_frame(width, height, false, false, 6),
                                              webp_frame(width / 2, height / 2, true, true, 7)};
    // The WebP container stores a frame's position halved, so only even offsets can be written,
    // and clearing the lowest bit makes them even. The division binds first: 200x120 gives 50 and
    // 30, which are even already, while a width of 300 would turn 75 into 74.
    frames[1].left = width / 4 & ~1u;
    frames[1].top = height / 4 & ~1u;
    return testing::write_animated_webp(width, height, frames);
}

Bytes gif(std::uint16_t width, std::uint16_t height, const std::vector<Rgb>& table, bool interlaced,
          unsigned clear_every) {
    testing::GifPlan plan;
    // The frame is as large as the screen and so covers it completely; no background shows around
    // it.
    plan.screen_width = plan.frame_width = width;
    plan.screen_height = plan.frame_height = height;
    plan.global_table = table;
    // The number of colours comes from the table, so each number has an entry in it. The table's
    // size has to fit the code size chosen below as well.
    plan.numbers = numbers(width, height, static_cast<unsigned>(table.size()), 11);
    // The LZW code size has to hold the largest colour number: 4 bits do for 16 colours, and any
    // larger table gets 8, enough for 256. A table of 17 to 256 colours is covered, but one beyond
    // that would not be.
    plan.lzw.min_code_size = table.size() > 16 ? 8 : 4;
    plan.lzw.clear_every = clear_every;
    plan.interlaced = interlaced;
    return testing::make_gif(plan);
}

// The 256 colours go into the palette that extends the format, since the PCX header itself has
// room for 16 only. The count given to numbers() has to match it.
Bytes indexed_pcx(std::uint16_t width, std::uint16_t height) {
    testing::PcxPlan plan;
    plan.width = width;
    plan.height = height;
    plan.extended_palette = palette(256);
    plan.numbers = numbers(width, height, 256, 5);
    return testing::make_pcx(plan);
}

Bytes true_colour_pcx(std::uint16_t width, std::uint16_t height) {
    testing::PcxPlan plan;
    plan.width = width;
    plan.height = height;
    // Three planes of eight bits are how PCX holds true colour, so there is no palette in this
    // plan and `samples` is filled instead of `numbers`.
    plan.planes = 3;
    // The samples go into the plan pixel by pixel, red, green and blue together; parting them into
    // the format's planes is left to make_pcx.
    for (const std::uint32_t c : photo(width, height, 17)) {
        plan.samples.insert(plan.samples.end(),
                            {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
    }
    return testing::make_pcx(plan);
}

// `planes` and `table` have to agree: a number is spread over the planes one bit each, so 4 planes
// go with 16 colours and 8 planes with 256. Nothing here compares the two.
Bytes ilbm(std::int32_t width, std::int32_t height, int planes, const std::vector<Rgb>& table) {
    testing::IlbmPlan plan;
    plan.width = width;
    plan.height = height;
    plan.planes = planes;
    // In ILBM, 1 is the byte-run packing of rows; 0 would be plain bytes. The mixed runs and noise
    // from numbers() exercise both kinds of packet.
    plan.compression = 1;
    plan.game_form_length = false;
    plan.even_rows = true;
    plan.numbers = numbers(width, height, static_cast<unsigned>(table.size()), 23);
    // A CMAP chunk is simply three bytes a colour, red, green, blue, in the order of the colour
    // numbers, so 16 colours make 48 bytes and 256 make 768.
    Bytes cmap;
    for (const Rgb& c : table) cmap.insert(cmap.end(), {c.red, c.green, c.blue});
    // The palette has to come before the BODY chunk, since in an ILBM file the chunks that
    // describe the picture precede its pixels.
    plan.before_body.emplace_back("CMAP", cmap);
    return testing::make_ilbm(plan);
}

// Keeps the beginning of a file, in thousandths of its length. The argument is a copy, so the
// caller's bytes stay whole. A value above 1000 would lengthen the file with zero bytes instead of
// cutting it.
Bytes cut(Bytes bytes, std::size_t keep_per_thousand) {
    // Multiplying first and dividing in whole numbers makes the cut fall at the same byte
    // everywhere: 1234 bytes at 500 leave 617. Where it falls relative to the pixels depends on
    // the file's length, which is why the fixture's own digest matters here too.
    bytes.resize(bytes.size() * keep_per_thousand / 1000);
    return bytes;
}

// One row of the picture table. It holds a recipe rather than the bytes, so listing the tests
// costs nothing and a picture is made only when a test asks for it.
struct PictureCase {
    // It is also the key to the recorded rows, so renaming a picture without renaming its rows
    // leaves every one of its runs without an expectation.
    const char* name;  // letters, digits and underscores: it names the test
    // Set by hand for each case, not worked out from the file. It decides whether the palette-only
    // options are run, and so also how many rows the picture must have in the recorded table.
    bool indexed;      // --keep-numbers applies
    // Called afresh by each test that uses the picture, so it must give the same bytes every time;
    // the makers do, as they keep no state between calls.
    std::function<Bytes()> make;
};

// The table lives inside the function, so it is built on first use and is ready whenever the test
// registration at the end asks for its size. Tests know a picture by its position here, but the
// recorded rows are found by name, so pictures may be put in any order.
const std::vector<PictureCase>& pictures() {
    static const std::vector<PictureCase> cases = {
        {"Bmp4Bit320x200", true,
         [] {
             // A bitmap that already has the form the program writes: in the recorded rows every
             // fix run except the adjusted one gives the digest of the input itself, and it is the
             // one picture for which check exits with 0.
             testing::BitmapFixture fixture = testing::random_bitmap(320, 200, 7);
             return testing::make_bitmap(fixture);
         }},
        {"Bmp8BitRle320x200", true, [] { return rle8_bmp(320, 200); }},
        {"Bmp24BitPhoto640x480", false,
         [] { return true_colour_bmp(photo(640, 480, 1), 640, 480); }},
        {"Bmp16BitBitFields300x180", false, [] { return bit_fields_bmp(300, 180); }},
        {"Png16BitRgbaInterlaced300x180", false,
         [] {
             // The last two flags are interlacing and a transparency chunk. The second is off
             // because PNG does not allow that chunk with a colour type that has an alpha channel
             // of its own.
             return libpng_fixture("rgba-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false,
                                   300, 180);
         }},
        {"Png16BitGreyTransparent64x48", false,
         [] {
             // Here transparency comes from a chunk that names one grey level as clear, the way
             // PNG does it for grey without an alpha channel. It is compared at sixteen bits,
             // before any reduction to eight.
             return libpng_fixture("grey-16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true, 64, 48);
         }},
        {"PngPalette320x200", true,
         [] { return indexed_png(numbers(320, 200, 16, 2), palette(16), 320, 200); }},
        {"PngRgbPhoto640x480", false, [] { return true_colour_png(photo(640, 480, 1), 640, 480); }},
        {"PngRgb3xEnlargement960x600", false,
         [] { return true_colour_png(enlarged(photo(320, 200, 4), 320, 200, 3), 960, 600); }},
        {"PngRgbPortrait200x320", false,
         [] { return true_colour_png(photo(200, 320, 9), 200, 320); }},
        {"JpegPhoto640x480", false, [] { return jpeg(photo(640, 480, 1), 640, 480); }},
        {"JpegGreyProgressive333x250", false,
         [] {
             // Neither side is a multiple of 8, so the last blocks are only partly used: 333 is 41
             // blocks and 5 pixels, 250 is 31 blocks and 2 pixels. The samples come from the
             // fixture writer itself and not from photo().
             testing::JpegFixture fixture;
             fixture.components = 1;
             fixture.progressive = true;
             fixture.width = 333;
             fixture.height = 250;
             return testing::write_jpeg_fixture(fixture);
         }},
        // A phone's portrait, stored on its side; and one the decoder reduces to half for the
        // screen.
        {"JpegPhotoTurned640x480", false, [] { return turned_jpeg(640, 480); }},
        {"JpegPhotoReduced1600x1200", false, [] { return jpeg(photo(1600, 1200, 8), 1600, 1200); }},
        {"WebpLossyPhoto640x480", false,
         [] { return testing::write_webp(webp_frame(640, 480, false, false, 1)); }},
        {"WebpLosslessAlpha300x180", false,
         [] { return testing::write_webp(webp_frame(300, 180, true, true, 2)); }},
        {"WebpLossyReduced1280x960", false,
         [] { return testing::write_webp(webp_frame(1280, 960, false, false, 3)); }},
        {"WebpAnimated200x120", false, [] { return animated_webp(200, 120); }},
        {"GifEga320x200Interlaced", true, [] { return gif(320, 200, ega_table(), true, 0); }},
        {"Gif256Colours150x100", true, [] { return gif(150, 100, palette(256), false, 3000); }},
        {"Pcx8Bit320x200", true, [] { return indexed_pcx(320, 200); }},
        {"Pcx24Bit400x300", false, [] { return true_colour_pcx(400, 300); }},
        {"Ilbm4Planes320x200", true, [] { return ilbm(320, 200, 4, ega_table()); }},
        {"Ilbm8Planes160x100", true, [] { return ilbm(160, 100, 8, palette(256)); }},
        // Damaged: a PNG cut inside its pixels is refused; a JPEG cut short is read with a warning.
        {"DamagedPngCut", false,
         [] { return cut(true_colour_png(photo(640, 480, 1), 640, 480), 600); }},
        {"DamagedJpegCut", false, [] { return cut(jpeg(photo(640, 480, 1), 640, 480), 700); }},
        {"DamagedGifCut", true, [] { return cut(gif(320, 200, ega_table(), true, 0), 500); }},
    };
    // The reference stays valid to the end of the program because the table is static, so tests
    // may keep references to its rows, as the first one does.
    return cases;
}

// The options `fix` is run with (the default is --fit --dither auto --strength 80).
struct OptionCase {
    // Becomes the run's name with "fix " in front, and by that name the recorded row is found. It
    // is plain text for people and is not passed to the program.
    const char* name;
    // Passed to the program as separate words, placed after "fix" and before the file names. A
    // value such as the strength is therefore an element of its own.
    std::vector<std::string> arguments;
    // Pictures without a palette skip these rows, so they have 16 recorded runs where an indexed
    // picture has 18: the fixture, check, the fix runs and the preview.
    bool palette_only;  // only for pictures with a palette
};

const std::vector<OptionCase>& option_cases() {
    // The order matters as well as the content, because each output file is numbered by its place
    // among the runs. For an indexed picture `dither none` writes OUT-8.BMP, and for the others
    // OUT-6.BMP, as two options are skipped. A row put in the middle renumbers the files after it;
    // one added at the end leaves the earlier fix commands as they were recorded.
    static const std::vector<OptionCase> cases = {
        {"fit", {"--fit"}, false},
        {"fill", {"--fill"}, false},
        {"stretch", {"--stretch"}, false},
        {"keep-size", {"--keep-size"}, false},
        {"keep-numbers", {"--keep-numbers"}, true},
        {"keep-numbers keep-size", {"--keep-numbers", "--keep-size"}, true},
        {"dither none", {"--dither", "none"}, false},
        {"dither diffusion", {"--dither", "diffusion"}, false},
        {"dither diffusion strength 35", {"--dither", "diffusion", "--strength", "35"}, false},
        {"dither diffusion keep-size", {"--dither", "diffusion", "--keep-size"}, false},
        {"dither pattern", {"--dither", "pattern"}, false},
        {"dither pattern stretch", {"--dither", "pattern", "--stretch"}, false},
        {"dither search", {"--dither", "search"}, false},
        {"dither search strength 100 keep-size",
         {"--dither", "search", "--strength", "100", "--keep-size"},
         false},
        {"adjusted",
         {"--brightness", "12", "--contrast", "-30", "--saturation", "40", "--gamma", "1.8"},
         false},
    };
    return cases;
}

// What one run gave: its exit status and the digests of its standard output, its standard error
// and the file it wrote (0 when it wrote none).
struct Digests {
    // These are pointers to literals, so they are turned into std::string before being compared;
    // comparing the pointers would only say whether two literals share storage.
    const char* picture;
    const char* run;  // "picture": the fixture's own bytes; "check"; "fix OPTIONS"
    // 0 or 1 in every recorded row. A 1 is an expected answer too: check gives it for most of the
    // pictures and fix for those it refuses. The fixture's own row has 0 here.
    int status;
    // An empty stream and an absent file look different: the first has the digest of no bytes,
    // 0xcbf29ce484222325, the second is 0. A run that starts to write an empty file where it wrote
    // none would therefore be noticed.
    std::uint64_t output, errors, file;
};

// Recorded on Linux x86-64; see the top of this file.
const std::vector<Digests> recorded = {
    {"Bmp4Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "check", 0, 0x51054d1d35867276, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp4Bit320x200", "fix fit", 0, 0x951d0e769984f71a, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix fill", 0, 0x2a0ba5ea7e01a535, 0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix stretch", 0, 0x26c53c85f53e9db4, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-size", 0, 0x2d1c31f0fd1e4abf, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers", 0, 0x0928b3f876d22021, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix keep-numbers keep-size", 0, 0x5791a77dbb6c0046, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither none", 0, 0xc528fd77ab2caba1, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion", 0, 0xebf78e5d84b1e278, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion strength 35", 0, 0x226c138b9bbfdbe8,
     0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither diffusion keep-size", 0, 0xe25c9ffbdc4f8d63, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern", 0, 0xe229a156f611753a, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither pattern stretch", 0, 0x82e338a5ca7155d5, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither search", 0, 0x5030865b31e0dee0, 0xcbf29ce484222325,
     0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix dither search strength 100 keep-size", 0, 0x897783d2e12a465b,
     0xcbf29ce484222325, 0x9e1712fc084f8b88},
    {"Bmp4Bit320x200", "fix adjusted", 0, 0x7cc0b0f30b7abc77, 0xcbf29ce484222325,
     0x6025e15bdbd9c393},
    {"Bmp4Bit320x200", "preview", 0, 0x29de0ba781eb89c3, 0xcbf29ce484222325, 0xdd347f476c67754d},
    {"Bmp8BitRle320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x423043c24d9b9bf5},
    {"Bmp8BitRle320x200", "check", 1, 0x0e483feb918a6233, 0xcbf29ce484222325, 0x0000000000000000},
    {"Bmp8BitRle320x200", "fix fit", 0, 0x98865180d763c383, 0xcbf29ce484222325, 0x278bbd953495e7de},
    {"Bmp8BitRle320x200", "fix fill", 0, 0x6bfafbdfcf387e08, 0xcbf29ce484222325,
     0x278bbd953495e7de},
    {"Bmp8BitRle320x200", "fix stretch", 0, 0xeb4f4e8c0fe664b1, 0xcbf29ce484222325,
     0x278bbd953495e7de},
    {"Bmp8BitRle320x200", "fix keep-size", 0, 0x952c375b613ab656, 0xcbf29ce484222325,
     0x278bbd953495e7de},
    {"Bmp8BitRle320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Bmp8BitRle320x200", "fix dither none", 0, 0x16920d92cd36d355, 0xcbf29ce484222325,
     0x7e8fdc6e5d48140a},
    {"Bmp8BitRle320x200", "fix dither diffusion", 0, 0x6886bf25e21503d6, 0xcbf29ce484222325,
     0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither diffusion strength 35", 0, 0x75ddec782e4d5aea,
     0xcbf29ce484222325, 0xb07c925b1f92916d},
    {"Bmp8BitRle320x200", "fix dither diffusion keep-size", 0, 0x7e3772890a576485,
     0xcbf29ce484222325, 0xfc8a2bff6cb87928},
    {"Bmp8BitRle320x200", "fix dither pattern", 0, 0x8683f7cb79d38f4d, 0xcbf29ce484222325,
     0xa98cd168ddebea83},
    {"Bmp8BitRle320x200", "fix dither pattern stretch", 0, 0xb79a01e9558dc252, 0xcbf29ce484222325,
     0xa98cd168ddebea83},
    {"Bmp8BitRle320x200", "fix dither search", 0, 0xc3df332bf9496326, 0xcbf29ce484222325,
     0x278bbd953495e7de},
    {"Bmp8BitRle320x200", "fix dither search strength 100 keep-size", 0, 0xcf6cd351668c1d01,
     0xcbf29ce484222325, 0x574a2f0322d0710f},
    {"Bmp8BitRle320x200", "fix adjusted", 0, 0x881b9b6584634907, 0xcbf29ce484222325,
     0x207a428c05c65d8e},
    {"Bmp8BitRle320x200", "preview", 0, 0x654ddbd30d0ef1fc, 0xcbf29ce484222325, 0xf3f72f87cd22efe9},
    {"Bmp24BitPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x68bebc1f21a52e73},
    {"Bmp24BitPhoto640x480", "check", 1, 0x844d4eaf8cdf9c96, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp24BitPhoto640x480", "fix fit", 0, 0x94a62f04cb50ffa5, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix fill", 0, 0xac5b43f8252d370a, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix stretch", 0, 0x43cf16764b0e0692, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix keep-size", 0, 0x50aaabb628045863, 0xcbf29ce484222325,
     0xc05bf5f54b45dcc6},
    {"Bmp24BitPhoto640x480", "fix dither none", 0, 0xc7a7da579c247844, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"Bmp24BitPhoto640x480", "fix dither diffusion", 0, 0xb876b06541507c21, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"Bmp24BitPhoto640x480", "fix dither diffusion strength 35", 0, 0x787a6cefb3a89430,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"Bmp24BitPhoto640x480", "fix dither diffusion keep-size", 0, 0xdcbc8cc34f70f755,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"Bmp24BitPhoto640x480", "fix dither pattern", 0, 0x50f5c33f77acbbf0, 0xcbf29ce484222325,
     0xf62618e55242758c},
    {"Bmp24BitPhoto640x480", "fix dither pattern stretch", 0, 0x738c1a387b74a4b0,
     0xcbf29ce484222325, 0xf62618e55242758c},
    {"Bmp24BitPhoto640x480", "fix dither search", 0, 0x130804abefe4cfd1, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"Bmp24BitPhoto640x480", "fix dither search strength 100 keep-size", 0, 0xc478195332d31d80,
     0xcbf29ce484222325, 0xa6df225ef4b26556},
    {"Bmp24BitPhoto640x480", "fix adjusted", 0, 0x87f54bb20a0b38f5, 0xcbf29ce484222325,
     0xa6064920b3d6ea51},
    {"Bmp24BitPhoto640x480", "preview", 0, 0x2cf4e12ab611d96a, 0xcbf29ce484222325,
     0x7fceeda1b9283f50},
    {"Bmp16BitBitFields300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf194695ff17dcea8},
    {"Bmp16BitBitFields300x180", "check", 1, 0x640ded3053d90533, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Bmp16BitBitFields300x180", "fix fit", 0, 0x0948d810a8182480, 0xcbf29ce484222325,
     0x1d77f5b9eb71eeef},
    {"Bmp16BitBitFields300x180", "fix fill", 0, 0x9bc0812bdb96e4be, 0xcbf29ce484222325,
     0xbc6ef4e3feb6ad66},
    {"Bmp16BitBitFields300x180", "fix stretch", 0, 0x6167171e37307dea, 0xcbf29ce484222325,
     0xb841d613f7b2ac14},
    {"Bmp16BitBitFields300x180", "fix keep-size", 0, 0xc4382dc214b3274b, 0xcbf29ce484222325,
     0xdcd125a6bbbf9301},
    {"Bmp16BitBitFields300x180", "fix dither none", 0, 0xf39e098431eedb20, 0xcbf29ce484222325,
     0x1f6c423faea84a56},
    {"Bmp16BitBitFields300x180", "fix dither diffusion", 0, 0x761d8c714cac94a5, 0xcbf29ce484222325,
     0x856224b1f91658e4},
    {"Bmp16BitBitFields300x180", "fix dither diffusion strength 35", 0, 0x9e1f11f0dacc0c0c,
     0xcbf29ce484222325, 0xba586aa00d804c3c},
    {"Bmp16BitBitFields300x180", "fix dither diffusion keep-size", 0, 0x41499b7e967b0530,
     0xcbf29ce484222325, 0xef2e0275330fa961},
    {"Bmp16BitBitFields300x180", "fix dither pattern", 0, 0x486d569b3db4aff4, 0xcbf29ce484222325,
     0x997ceb40685b6280},
    {"Bmp16BitBitFields300x180", "fix dither pattern stretch", 0, 0xb5762f5bc8aca97f,
     0xcbf29ce484222325, 0x422bc924ed4e8840},
    {"Bmp16BitBitFields300x180", "fix dither search", 0, 0x3cbadb4591f533e5, 0xcbf29ce484222325,
     0x1d77f5b9eb71eeef},
    {"Bmp16BitBitFields300x180", "fix dither search strength 100 keep-size", 0, 0x9d0680ab2a186d59,
     0xcbf29ce484222325, 0x90e66e0a3d14c376},
    {"Bmp16BitBitFields300x180", "fix adjusted", 0, 0x51699c9d5b72d01b, 0xcbf29ce484222325,
     0x790e5fc422470613},
    {"Bmp16BitBitFields300x180", "preview", 0, 0x54a7be88a93aad4f, 0xcbf29ce484222325,
     0xe4ea088ee4684736},
    {"Png16BitRgbaInterlaced300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x21c5ff2b74a69063},
    {"Png16BitRgbaInterlaced300x180", "check", 1, 0x964c3e12af70d9c5, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitRgbaInterlaced300x180", "fix fit", 0, 0xbd34a2ee3f7b67cf, 0xcbf29ce484222325,
     0xdb539853f9279924},
    {"Png16BitRgbaInterlaced300x180", "fix fill", 0, 0x1d447571f7670ff7, 0xcbf29ce484222325,
     0x44bb3cf75d683a23},
    {"Png16BitRgbaInterlaced300x180", "fix stretch", 0, 0x409f4695396d8348, 0xcbf29ce484222325,
     0xf134ce7b6d2db136},
    {"Png16BitRgbaInterlaced300x180", "fix keep-size", 0, 0x618923d0e332b592, 0xcbf29ce484222325,
     0x641c1ef46cdd789a},
    {"Png16BitRgbaInterlaced300x180", "fix dither none", 0, 0xd7838510eeb0b9ee, 0xcbf29ce484222325,
     0x6c46a98fe8d7cf30},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion", 0, 0x2c5a8604c350ac13,
     0xcbf29ce484222325, 0xa098e69a6b86b205},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion strength 35", 0, 0xc6d58a9385847dfe,
     0xcbf29ce484222325, 0x2c512d3dbf244700},
    {"Png16BitRgbaInterlaced300x180", "fix dither diffusion keep-size", 0, 0xf43e1ed3834be55c,
     0xcbf29ce484222325, 0x9c00afd07867f802},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern", 0, 0xdd3bd1ba556fd73e,
     0xcbf29ce484222325, 0x8de64bda551c4529},
    {"Png16BitRgbaInterlaced300x180", "fix dither pattern stretch", 0, 0x2c31676b07f21b8b,
     0xcbf29ce484222325, 0xd252d5b5f2122c91},
    {"Png16BitRgbaInterlaced300x180", "fix dither search", 0, 0x32dff206d691500b,
     0xcbf29ce484222325, 0xdb539853f9279924},
    {"Png16BitRgbaInterlaced300x180", "fix dither search strength 100 keep-size", 0,
     0x5b7339ab290adf1d, 0xcbf29ce484222325, 0x73bef3fdfaf6cf34},
    {"Png16BitRgbaInterlaced300x180", "fix adjusted", 0, 0x9e4acfa4d39b8c38, 0xcbf29ce484222325,
     0xac92b099631ddba6},
    {"Png16BitRgbaInterlaced300x180", "preview", 0, 0xa61735811183db96, 0xcbf29ce484222325,
     0x37e5e89ad6f70a33},
    {"Png16BitGreyTransparent64x48", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe55b888fb3713a3d},
    {"Png16BitGreyTransparent64x48", "check", 1, 0xb88139411a12fe30, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Png16BitGreyTransparent64x48", "fix fit", 0, 0xe140f661322026e3, 0xcbf29ce484222325,
     0x7f9814f0ee32587b},
    {"Png16BitGreyTransparent64x48", "fix fill", 0, 0x215069f0f1907568, 0xcbf29ce484222325,
     0x7f9814f0ee32587b},
    {"Png16BitGreyTransparent64x48", "fix stretch", 0, 0x3205d95ae7e6299e, 0xcbf29ce484222325,
     0x7f9814f0ee32587b},
    {"Png16BitGreyTransparent64x48", "fix keep-size", 0, 0x23636804e06f01ac, 0xcbf29ce484222325,
     0xd2c2baad80ef667c},
    {"Png16BitGreyTransparent64x48", "fix dither none", 0, 0x34abaeb35fd2c848, 0xcbf29ce484222325,
     0xfdb1b2a80b6d8d83},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion", 0, 0x8ced65ffd98f894d,
     0xcbf29ce484222325, 0xdc7c3f45079c1275},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion strength 35", 0, 0x31b4b5b6ccc94c24,
     0xcbf29ce484222325, 0xd15ce03f85d69123},
    {"Png16BitGreyTransparent64x48", "fix dither diffusion keep-size", 0, 0x1f498255be112d53,
     0xcbf29ce484222325, 0xd23a8d9acb3ea999},
    {"Png16BitGreyTransparent64x48", "fix dither pattern", 0, 0x518d8b058c65da7c,
     0xcbf29ce484222325, 0xf60b2aa49dd54733},
    {"Png16BitGreyTransparent64x48", "fix dither pattern stretch", 0, 0x485e7e2fad3c5334,
     0xcbf29ce484222325, 0xf60b2aa49dd54733},
    {"Png16BitGreyTransparent64x48", "fix dither search", 0, 0xb9a344333bb72fed, 0xcbf29ce484222325,
     0x7f9814f0ee32587b},
    {"Png16BitGreyTransparent64x48", "fix dither search strength 100 keep-size", 0,
     0x2013262f2635e48e, 0xcbf29ce484222325, 0xa66d35c2a3aa41d0},
    {"Png16BitGreyTransparent64x48", "fix adjusted", 0, 0x27704bdb718d81bd, 0xcbf29ce484222325,
     0x8775a18db39aa626},
    {"Png16BitGreyTransparent64x48", "preview", 0, 0xd3bbfeba719a92d2, 0xcbf29ce484222325,
     0x451985b1c77cd6f1},
    {"PngPalette320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0xf30ce0fa1cb1faa5},
    {"PngPalette320x200", "check", 1, 0xb03737605756afb1, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngPalette320x200", "fix fit", 0, 0xace416e7f67d32f1, 0xcbf29ce484222325, 0x46db2f15c1eb959b},
    {"PngPalette320x200", "fix fill", 0, 0xfad84eccd4646f96, 0xcbf29ce484222325,
     0x46db2f15c1eb959b},
    {"PngPalette320x200", "fix stretch", 0, 0x2755d9b216bd45c3, 0xcbf29ce484222325,
     0x46db2f15c1eb959b},
    {"PngPalette320x200", "fix keep-size", 0, 0x4ac026b204f51b48, 0xcbf29ce484222325,
     0x46db2f15c1eb959b},
    {"PngPalette320x200", "fix keep-numbers", 0, 0x885b1add98f49637, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix keep-numbers keep-size", 0, 0x7de26e091ba355ec, 0xcbf29ce484222325,
     0x9fe7bbdc0c07a574},
    {"PngPalette320x200", "fix dither none", 0, 0xd394a54c0c781d09, 0xcbf29ce484222325,
     0x92e4d6b4816627c6},
    {"PngPalette320x200", "fix dither diffusion", 0, 0xdaf36b64e48be26e, 0xcbf29ce484222325,
     0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither diffusion strength 35", 0, 0xe4fc7e1fcacfc5e2,
     0xcbf29ce484222325, 0x8f8a31e6218d0001},
    {"PngPalette320x200", "fix dither diffusion keep-size", 0, 0xef182fcd31f23f1d,
     0xcbf29ce484222325, 0xc42a4b802da328a1},
    {"PngPalette320x200", "fix dither pattern", 0, 0x15cf1546becf5975, 0xcbf29ce484222325,
     0x2fe4f6c391e7eb3f},
    {"PngPalette320x200", "fix dither pattern stretch", 0, 0x5791692fbeac165a, 0xcbf29ce484222325,
     0x2fe4f6c391e7eb3f},
    {"PngPalette320x200", "fix dither search", 0, 0xe530a0e66b3be502, 0xcbf29ce484222325,
     0x46db2f15c1eb959b},
    {"PngPalette320x200", "fix dither search strength 100 keep-size", 0, 0x2038d05346cfedbd,
     0xcbf29ce484222325, 0xa842dc9d33a78c38},
    {"PngPalette320x200", "fix adjusted", 0, 0xef3c3d447dd75c58, 0xcbf29ce484222325,
     0x22f75d3d679d4319},
    {"PngPalette320x200", "preview", 0, 0x3a0912424694ab96, 0xcbf29ce484222325, 0x645ae73b713c6dd7},
    {"PngRgbPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x129e612dddae60b9},
    {"PngRgbPhoto640x480", "check", 1, 0x77030fa3ab68aeaf, 0xcbf29ce484222325, 0x0000000000000000},
    {"PngRgbPhoto640x480", "fix fit", 0, 0x96973534981e95cc, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix fill", 0, 0xbc9708fdf357e917, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix stretch", 0, 0xbee06d1ac374a6f3, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix keep-size", 0, 0xd4274882d01a75d8, 0xcbf29ce484222325,
     0xc05bf5f54b45dcc6},
    {"PngRgbPhoto640x480", "fix dither none", 0, 0x20902ceba28fcab3, 0xcbf29ce484222325,
     0xf8d0db2606cc8f17},
    {"PngRgbPhoto640x480", "fix dither diffusion", 0, 0x2aeb6d3ef0ce0b20, 0xcbf29ce484222325,
     0x3a1c52c3ac816166},
    {"PngRgbPhoto640x480", "fix dither diffusion strength 35", 0, 0x4ae4b2765f876991,
     0xcbf29ce484222325, 0xd66c7d430d7946c6},
    {"PngRgbPhoto640x480", "fix dither diffusion keep-size", 0, 0xe721420a7159baca,
     0xcbf29ce484222325, 0x019137016cedac89},
    {"PngRgbPhoto640x480", "fix dither pattern", 0, 0xef1575f823254dab, 0xcbf29ce484222325,
     0xf62618e55242758c},
    {"PngRgbPhoto640x480", "fix dither pattern stretch", 0, 0xd9d95be358e2f6e7, 0xcbf29ce484222325,
     0xf62618e55242758c},
    {"PngRgbPhoto640x480", "fix dither search", 0, 0x9f5e5a8abe5db5f0, 0xcbf29ce484222325,
     0xf6d5c65d31ba8d12},
    {"PngRgbPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x5c49ca78e860d927,
     0xcbf29ce484222325, 0xa6df225ef4b26556},
    {"PngRgbPhoto640x480", "fix adjusted", 0, 0x8db03d3a203282f8, 0xcbf29ce484222325,
     0xa6064920b3d6ea51},
    {"PngRgbPhoto640x480", "preview", 0, 0x121f2f4148d238c9, 0xcbf29ce484222325,
     0x7fceeda1b9283f50},
    {"PngRgb3xEnlargement960x600", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe3eb55882124c673},
    {"PngRgb3xEnlargement960x600", "check", 1, 0xab2a78b8d2f73c9e, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgb3xEnlargement960x600", "fix fit", 0, 0x793bba3895e3bb3b, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix fill", 0, 0x51e6c00bc7ca51c0, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix stretch", 0, 0x75d868a8d98099c9, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix keep-size", 0, 0xd343e3d4166f4fe3, 0xcbf29ce484222325,
     0x306a3fb5eb9c0a1b},
    {"PngRgb3xEnlargement960x600", "fix dither none", 0, 0x9b7fd83686a90813, 0xcbf29ce484222325,
     0x38bb31175035db6d},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion", 0, 0x70b46d5d7cb4f034,
     0xcbf29ce484222325, 0x9083b677b80db03f},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion strength 35", 0, 0xcac4c207fb960a9d,
     0xcbf29ce484222325, 0x86b0214e00f69e05},
    {"PngRgb3xEnlargement960x600", "fix dither diffusion keep-size", 0, 0xcb55894a83c841fd,
     0xcbf29ce484222325, 0xa5c9d97426b036ac},
    {"PngRgb3xEnlargement960x600", "fix dither pattern", 0, 0x059338a74c2a3057, 0xcbf29ce484222325,
     0x99cf27edfba8cda6},
    {"PngRgb3xEnlargement960x600", "fix dither pattern stretch", 0, 0x42570eb4ade51f0c,
     0xcbf29ce484222325, 0x99cf27edfba8cda6},
    {"PngRgb3xEnlargement960x600", "fix dither search", 0, 0x6272e1adaa3dccf4, 0xcbf29ce484222325,
     0xb5035afcb1762b66},
    {"PngRgb3xEnlargement960x600", "fix dither search strength 100 keep-size", 0,
     0x0dac9b6fc35b9d32, 0xcbf29ce484222325, 0x306a3fb5eb9c0a1b},
    {"PngRgb3xEnlargement960x600", "fix adjusted", 0, 0xb1cadee1bcd5b365, 0xcbf29ce484222325,
     0x6395d27350117251},
    {"PngRgb3xEnlargement960x600", "preview", 0, 0x58d92ce498b0274a, 0xcbf29ce484222325,
     0xb7939f103b497a10},
    {"PngRgbPortrait200x320", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe08e7fec2c402c75},
    {"PngRgbPortrait200x320", "check", 1, 0xbf209d5d29505c46, 0xcbf29ce484222325,
     0x0000000000000000},
    {"PngRgbPortrait200x320", "fix fit", 0, 0x4936fd52a562a65a, 0xcbf29ce484222325,
     0x86e032d93629a077},
    {"PngRgbPortrait200x320", "fix fill", 0, 0xa2f9a33735d83cd8, 0xcbf29ce484222325,
     0x202c4ec9f90789c8},
    {"PngRgbPortrait200x320", "fix stretch", 0, 0xdb3fbb326f1c8a99, 0xcbf29ce484222325,
     0x824d78d6d6adf242},
    {"PngRgbPortrait200x320", "fix keep-size", 0, 0x74f838f506cd90eb, 0xcbf29ce484222325,
     0xca3edc1d9e7dd923},
    {"PngRgbPortrait200x320", "fix dither none", 0, 0xb4d6843609950046, 0xcbf29ce484222325,
     0x0844fab55004e35c},
    {"PngRgbPortrait200x320", "fix dither diffusion", 0, 0x18fdd9ae57076e73, 0xcbf29ce484222325,
     0xdd578047185e3cbe},
    {"PngRgbPortrait200x320", "fix dither diffusion strength 35", 0, 0xb65d5a1b9c5d0cde,
     0xcbf29ce484222325, 0x834ece63121cbc48},
    {"PngRgbPortrait200x320", "fix dither diffusion keep-size", 0, 0xab19f2ad1f5bc63f,
     0xcbf29ce484222325, 0x230690e474730c27},
    {"PngRgbPortrait200x320", "fix dither pattern", 0, 0x40c83444d8495916, 0xcbf29ce484222325,
     0xf933bcd61b95f791},
    {"PngRgbPortrait200x320", "fix dither pattern stretch", 0, 0xed2efccbbd618d3b,
     0xcbf29ce484222325, 0x2a0d65b49b45bd8a},
    {"PngRgbPortrait200x320", "fix dither search", 0, 0xc7e3a819cd5636e7, 0xcbf29ce484222325,
     0x86e032d93629a077},
    {"PngRgbPortrait200x320", "fix dither search strength 100 keep-size", 0, 0xfea1c999dc0cc456,
     0xcbf29ce484222325, 0xca36fedfd9166dfb},
    {"PngRgbPortrait200x320", "fix adjusted", 0, 0xca96ed7851d4b7ba, 0xcbf29ce484222325,
     0xdb5acbace52e08c0},
    {"PngRgbPortrait200x320", "preview", 0, 0x9d2a9281ef8e8183, 0xcbf29ce484222325,
     0x06102450ce21617e},
    {"JpegPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x95cf594f1d6110dc},
    {"JpegPhoto640x480", "check", 1, 0x32eacb9cf8c9ab55, 0xcbf29ce484222325, 0x0000000000000000},
    {"JpegPhoto640x480", "fix fit", 0, 0x50c8413296a8b019, 0xcbf29ce484222325, 0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix fill", 0, 0x201b0a3f72f8d3be, 0xcbf29ce484222325, 0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix stretch", 0, 0x0e60e7d0459a1100, 0xcbf29ce484222325,
     0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix keep-size", 0, 0x66db1d83d59d4161, 0xcbf29ce484222325,
     0x4559d6f1f83e0131},
    {"JpegPhoto640x480", "fix dither none", 0, 0xe6e79a48f0750e53, 0xcbf29ce484222325,
     0x07603a075f6ff451},
    {"JpegPhoto640x480", "fix dither diffusion", 0, 0xa4c21395661f26a8, 0xcbf29ce484222325,
     0xd43bdcef3814fcd3},
    {"JpegPhoto640x480", "fix dither diffusion strength 35", 0, 0x095ee9655108eb69,
     0xcbf29ce484222325, 0x1ca06208265097de},
    {"JpegPhoto640x480", "fix dither diffusion keep-size", 0, 0x3a4065ff37b12297,
     0xcbf29ce484222325, 0x34404daad1eb28bb},
    {"JpegPhoto640x480", "fix dither pattern", 0, 0x3d3474a743680193, 0xcbf29ce484222325,
     0x8d3c506ee976570a},
    {"JpegPhoto640x480", "fix dither pattern stretch", 0, 0x2cfceafb90e71569, 0xcbf29ce484222325,
     0x8d3c506ee976570a},
    {"JpegPhoto640x480", "fix dither search", 0, 0x55f434b3f1a5bc28, 0xcbf29ce484222325,
     0x954301e0365c2f0d},
    {"JpegPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x2ae327034daba72a,
     0xcbf29ce484222325, 0x2fd99550df1c06ea},
    {"JpegPhoto640x480", "fix adjusted", 0, 0x5848e2fbe180862f, 0xcbf29ce484222325,
     0x6ec20fa14c959a9f},
    {"JpegPhoto640x480", "preview", 0, 0xbebaf421c5892440, 0xcbf29ce484222325, 0x65be09d53087c644},
    {"JpegGreyProgressive333x250", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x659b2bac3cb2dceb},
    {"JpegGreyProgressive333x250", "check", 1, 0xc8e61b00a33b7373, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegGreyProgressive333x250", "fix fit", 0, 0x6099b3943b9c8e31, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix fill", 0, 0x0a769c638cf0dfd6, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix stretch", 0, 0xe818984ebca16764, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix keep-size", 0, 0x9a50c9f68a510ef4, 0xcbf29ce484222325,
     0x0b8fe6676f7fb064},
    {"JpegGreyProgressive333x250", "fix dither none", 0, 0xb928fda9490ccf5f, 0xcbf29ce484222325,
     0xded0a71cd0187c1e},
    {"JpegGreyProgressive333x250", "fix dither diffusion", 0, 0x74a4bff28bd2384c,
     0xcbf29ce484222325, 0x12db8174c701eae9},
    {"JpegGreyProgressive333x250", "fix dither diffusion strength 35", 0, 0x5b49c7632ea3a6e5,
     0xcbf29ce484222325, 0x0d8387db986a41d4},
    {"JpegGreyProgressive333x250", "fix dither diffusion keep-size", 0, 0x17637c06e93a6ff7,
     0xcbf29ce484222325, 0x3e8703dc31e58124},
    {"JpegGreyProgressive333x250", "fix dither pattern", 0, 0x4b4e37b23c2a5197, 0xcbf29ce484222325,
     0x23965134f46b7a94},
    {"JpegGreyProgressive333x250", "fix dither pattern stretch", 0, 0xb93005b844ef304f,
     0xcbf29ce484222325, 0x23965134f46b7a94},
    {"JpegGreyProgressive333x250", "fix dither search", 0, 0x34d5969ef13d6afc, 0xcbf29ce484222325,
     0x8d254d310a20bd7b},
    {"JpegGreyProgressive333x250", "fix dither search strength 100 keep-size", 0,
     0xda63d56bb1c6c98e, 0xcbf29ce484222325, 0x73aaf9ce9be06d19},
    {"JpegGreyProgressive333x250", "fix adjusted", 0, 0x5aeecd6e0d90bf13, 0xcbf29ce484222325,
     0x3165f9074a075927},
    {"JpegGreyProgressive333x250", "preview", 0, 0x936bff1a9a2b1fb4, 0xcbf29ce484222325,
     0x1002959cb8ea69f3},
    {"JpegPhotoTurned640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x4cdde80d18a88c80},
    {"JpegPhotoTurned640x480", "check", 1, 0x739fdc1bc6c75260, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegPhotoTurned640x480", "fix fit", 0, 0x1688bcc3ee333bc2, 0xcbf29ce484222325,
     0x1328c11b8f326bb7},
    {"JpegPhotoTurned640x480", "fix fill", 0, 0xd817753d9c5d4b09, 0xcbf29ce484222325,
     0x25296b852ca52517},
    {"JpegPhotoTurned640x480", "fix stretch", 0, 0x05d578142444b256, 0xcbf29ce484222325,
     0x4a87b1313fe203c1},
    {"JpegPhotoTurned640x480", "fix keep-size", 0, 0x16ae676c1370037a, 0xcbf29ce484222325,
     0xf19f83c734dbeb90},
    {"JpegPhotoTurned640x480", "fix dither none", 0, 0x591e8a4339a30a0a, 0xcbf29ce484222325,
     0x0548c18c6f739850},
    {"JpegPhotoTurned640x480", "fix dither diffusion", 0, 0x31a78d3c3c33df93, 0xcbf29ce484222325,
     0xe44865345e9bc3cb},
    {"JpegPhotoTurned640x480", "fix dither diffusion strength 35", 0, 0xcc2291cafe67b17e,
     0xcbf29ce484222325, 0x56fb007c99168206},
    {"JpegPhotoTurned640x480", "fix dither diffusion keep-size", 0, 0x65cc73c8b74bb91e,
     0xcbf29ce484222325, 0x19068c3453002ffc},
    {"JpegPhotoTurned640x480", "fix dither pattern", 0, 0xac1b10c2c562df3e, 0xcbf29ce484222325,
     0x4c192c27f8bf2f0e},
    {"JpegPhotoTurned640x480", "fix dither pattern stretch", 0, 0xfc98be5d6b97e04e,
     0xcbf29ce484222325, 0xde677ddeffbab828},
    {"JpegPhotoTurned640x480", "fix dither search", 0, 0x32571c798a439bbf, 0xcbf29ce484222325,
     0x1328c11b8f326bb7},
    {"JpegPhotoTurned640x480", "fix dither search strength 100 keep-size", 0, 0x1e0b047750b7a09f,
     0xcbf29ce484222325, 0x50d9b60d26a6526d},
    {"JpegPhotoTurned640x480", "fix adjusted", 0, 0xdb6d19b1f41eca17, 0xcbf29ce484222325,
     0x47021ae34edff8ce},
    {"JpegPhotoTurned640x480", "preview", 0, 0x71054525727253c3, 0xcbf29ce484222325,
     0x23ace6570776dc27},
    {"JpegPhotoReduced1600x1200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x9da7f790a9766ef8},
    {"JpegPhotoReduced1600x1200", "check", 1, 0xc92d939c6cf495ce, 0xcbf29ce484222325,
     0x0000000000000000},
    {"JpegPhotoReduced1600x1200", "fix fit", 0, 0xc5670cdad4a7f5eb, 0xcbf29ce484222325,
     0x9b26e4e87020be88},
    {"JpegPhotoReduced1600x1200", "fix fill", 0, 0x160bc6f1b5c8ba30, 0xcbf29ce484222325,
     0x9b26e4e87020be88},
    {"JpegPhotoReduced1600x1200", "fix stretch", 0, 0x93622b9b42584ac4, 0xcbf29ce484222325,
     0x9b26e4e87020be88},
    {"JpegPhotoReduced1600x1200", "fix keep-size", 0, 0x5b815d1f729a6f48, 0xcbf29ce484222325,
     0x494a2b22d908ae71},
    {"JpegPhotoReduced1600x1200", "fix dither none", 0, 0xae53c5982e79037e, 0xcbf29ce484222325,
     0xd9a6e23e3f7a592b},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion", 0, 0xd31ad2494d498583, 0xcbf29ce484222325,
     0x6c78e5a29add0380},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion strength 35", 0, 0x608b36bd3b36092e,
     0xcbf29ce484222325, 0xea89e239516d1869},
    {"JpegPhotoReduced1600x1200", "fix dither diffusion keep-size", 0, 0xf943521aef7169a3,
     0xcbf29ce484222325, 0x494a2b22d908ae71},
    {"JpegPhotoReduced1600x1200", "fix dither pattern", 0, 0x6707c0b5c983114e, 0xcbf29ce484222325,
     0x88c58bd78412196b},
    {"JpegPhotoReduced1600x1200", "fix dither pattern stretch", 0, 0xc31183ce193751aa,
     0xcbf29ce484222325, 0x88c58bd78412196b},
    {"JpegPhotoReduced1600x1200", "fix dither search", 0, 0x45325428ee2e1d9b, 0xcbf29ce484222325,
     0x9b26e4e87020be88},
    {"JpegPhotoReduced1600x1200", "fix dither search strength 100 keep-size", 0, 0xd28fb9529344b48a,
     0xcbf29ce484222325, 0xf1f373c9b2fb4bab},
    {"JpegPhotoReduced1600x1200", "fix adjusted", 0, 0x0faa8582f20ec0bc, 0xcbf29ce484222325,
     0x1af165a07ebafefd},
    {"JpegPhotoReduced1600x1200", "preview", 0, 0xc9d85cf1d02ba04c, 0xcbf29ce484222325,
     0x20f75a8e15dc7031},
    {"WebpLossyPhoto640x480", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x9d291295d3dbfd78},
    {"WebpLossyPhoto640x480", "check", 1, 0x6acc30148ded695a, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLossyPhoto640x480", "fix fit", 0, 0xbc53782e26aea996, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix fill", 0, 0x6e5f404948c76cf1, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix stretch", 0, 0x1b8d4eea833e01db, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix keep-size", 0, 0x11faa067c44dfc6b, 0xcbf29ce484222325,
     0xa60d2682e7aaf3a5},
    {"WebpLossyPhoto640x480", "fix dither none", 0, 0xe9929eeb3213fba4, 0xcbf29ce484222325,
     0x154511b5ca41a188},
    {"WebpLossyPhoto640x480", "fix dither diffusion", 0, 0x043f25d07abc7285, 0xcbf29ce484222325,
     0x46e7031149c2677d},
    {"WebpLossyPhoto640x480", "fix dither diffusion strength 35", 0, 0x1615110dc42f1cec,
     0xcbf29ce484222325, 0x4c529ede147e6383},
    {"WebpLossyPhoto640x480", "fix dither diffusion keep-size", 0, 0xca1aa047369120c8,
     0xcbf29ce484222325, 0xfc505d7e032a9a86},
    {"WebpLossyPhoto640x480", "fix dither pattern", 0, 0x1dfc7edd09ad57dc, 0xcbf29ce484222325,
     0xbdcd12e18d7c32e9},
    {"WebpLossyPhoto640x480", "fix dither pattern stretch", 0, 0xcd7e3dde4bb2bda2,
     0xcbf29ce484222325, 0xbdcd12e18d7c32e9},
    {"WebpLossyPhoto640x480", "fix dither search", 0, 0xb7608a61f1df41f9, 0xcbf29ce484222325,
     0xbed3798529e70c4f},
    {"WebpLossyPhoto640x480", "fix dither search strength 100 keep-size", 0, 0x9705a18315577261,
     0xcbf29ce484222325, 0x8c27652c3cd14520},
    {"WebpLossyPhoto640x480", "fix adjusted", 0, 0xba673a391610e7c5, 0xcbf29ce484222325,
     0x801326833d8870c8},
    {"WebpLossyPhoto640x480", "preview", 0, 0x49927144f42210b5, 0xcbf29ce484222325,
     0x4e8058c1b78cfbd9},
    {"WebpLosslessAlpha300x180", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x27e91dcfd670aef3},
    {"WebpLosslessAlpha300x180", "check", 1, 0x610a7144176ac61f, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLosslessAlpha300x180", "fix fit", 0, 0xa02e7cc37058cd39, 0xcbf29ce484222325,
     0xbb07bb17bf2f1fc3},
    {"WebpLosslessAlpha300x180", "fix fill", 0, 0x32b5f0056e9cb739, 0xcbf29ce484222325,
     0x983fd0ea97c9e432},
    {"WebpLosslessAlpha300x180", "fix stretch", 0, 0x71379b5e171b5bbc, 0xcbf29ce484222325,
     0xafa3a8124448efca},
    {"WebpLosslessAlpha300x180", "fix keep-size", 0, 0x8e4fa406ddda73e2, 0xcbf29ce484222325,
     0x779159df183eb054},
    {"WebpLosslessAlpha300x180", "fix dither none", 0, 0xf736c2e77959f895, 0xcbf29ce484222325,
     0x948688854b52157c},
    {"WebpLosslessAlpha300x180", "fix dither diffusion", 0, 0x63e3f214b1203542, 0xcbf29ce484222325,
     0xc4f372ce8b134c2c},
    {"WebpLosslessAlpha300x180", "fix dither diffusion strength 35", 0, 0xedb48a1143789c1f,
     0xcbf29ce484222325, 0xad2f284e1e4fe055},
    {"WebpLosslessAlpha300x180", "fix dither diffusion keep-size", 0, 0x18da8806a24e3f26,
     0xcbf29ce484222325, 0x27c6da1eb5c67e8a},
    {"WebpLosslessAlpha300x180", "fix dither pattern", 0, 0x91a9c8f0920d1659, 0xcbf29ce484222325,
     0x9de7fa802c98bbe9},
    {"WebpLosslessAlpha300x180", "fix dither pattern stretch", 0, 0x7d01c80130f36e3f,
     0xcbf29ce484222325, 0x7b3fe0e8a53c5eab},
    {"WebpLosslessAlpha300x180", "fix dither search", 0, 0xfa70eb8f591243de, 0xcbf29ce484222325,
     0xbb07bb17bf2f1fc3},
    {"WebpLosslessAlpha300x180", "fix dither search strength 100 keep-size", 0, 0xb7bbed60eb67be83,
     0xcbf29ce484222325, 0x6856378de1f1e0b0},
    {"WebpLosslessAlpha300x180", "fix adjusted", 0, 0xe5287102547942ca, 0xcbf29ce484222325,
     0xe91c917fdf53ca01},
    {"WebpLosslessAlpha300x180", "preview", 0, 0x9a084a1d0cf4c3dc, 0xcbf29ce484222325,
     0x191833aba91b72b5},
    {"WebpLossyReduced1280x960", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xe844c57f021ba1c9},
    {"WebpLossyReduced1280x960", "check", 1, 0x8b3fab4d9ee4a4aa, 0xcbf29ce484222325,
     0x0000000000000000},
    {"WebpLossyReduced1280x960", "fix fit", 0, 0x50098e2c4ced2c9b, 0xcbf29ce484222325,
     0x29212ed3b1db8226},
    {"WebpLossyReduced1280x960", "fix fill", 0, 0xc5496b44019f1a20, 0xcbf29ce484222325,
     0x29212ed3b1db8226},
    {"WebpLossyReduced1280x960", "fix stretch", 0, 0x69b75710abc1f92c, 0xcbf29ce484222325,
     0x29212ed3b1db8226},
    {"WebpLossyReduced1280x960", "fix keep-size", 0, 0x7f6c562f59d1f047, 0xcbf29ce484222325,
     0x19dd5b93f2f5feb5},
    {"WebpLossyReduced1280x960", "fix dither none", 0, 0x70ca09f15c52598f, 0xcbf29ce484222325,
     0xa6c81a19d8f5ae14},
    {"WebpLossyReduced1280x960", "fix dither diffusion", 0, 0xf72d7c884cdf5b50, 0xcbf29ce484222325,
     0x5837a1d9719c08dc},
    {"WebpLossyReduced1280x960", "fix dither diffusion strength 35", 0, 0xf91460f5922b76c1,
     0xcbf29ce484222325, 0xe1009af8e8e34855},
    {"WebpLossyReduced1280x960", "fix dither diffusion keep-size", 0, 0x919657628df038d5,
     0xcbf29ce484222325, 0x19dd5b93f2f5feb5},
    {"WebpLossyReduced1280x960", "fix dither pattern", 0, 0xf8fed5cec1fc536b, 0xcbf29ce484222325,
     0xf22d0cf7871c8316},
    {"WebpLossyReduced1280x960", "fix dither pattern stretch", 0, 0x51e5a3ed00d277f7,
     0xcbf29ce484222325, 0xf22d0cf7871c8316},
    {"WebpLossyReduced1280x960", "fix dither search", 0, 0x286502d43be5f41c, 0xcbf29ce484222325,
     0x29212ed3b1db8226},
    {"WebpLossyReduced1280x960", "fix dither search strength 100 keep-size", 0, 0xe65697b5a1c8c66b,
     0xcbf29ce484222325, 0xd623f2c73a6b738a},
    {"WebpLossyReduced1280x960", "fix adjusted", 0, 0xba485f5374a77232, 0xcbf29ce484222325,
     0xbea9e1a3be60b028},
    {"WebpLossyReduced1280x960", "preview", 0, 0xa41094bdeccfe59a, 0xcbf29ce484222325,
     0x8d3b1ab91300200c},
    {"WebpAnimated200x120", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x06a70b8c3226e845},
    {"WebpAnimated200x120", "check", 1, 0x697900b847fa9d0c, 0xcbf29ce484222325, 0x0000000000000000},
    {"WebpAnimated200x120", "fix fit", 0, 0x0997d3042c558225, 0xcbf29ce484222325,
     0x75d441c96efeec92},
    {"WebpAnimated200x120", "fix fill", 0, 0xdc9248465f41f510, 0xcbf29ce484222325,
     0xbee339e25811b879},
    {"WebpAnimated200x120", "fix stretch", 0, 0x463047e3aa4c204b, 0xcbf29ce484222325,
     0xd32ab69b69a90a7b},
    {"WebpAnimated200x120", "fix keep-size", 0, 0x658c002129ab2c75, 0xcbf29ce484222325,
     0xfa12da7e951074b8},
    {"WebpAnimated200x120", "fix dither none", 0, 0xed258f83caca18a1, 0xcbf29ce484222325,
     0x6309094c9ff0bf48},
    {"WebpAnimated200x120", "fix dither diffusion", 0, 0x2e9415c15773ccbe, 0xcbf29ce484222325,
     0x0e3f525838f9b670},
    {"WebpAnimated200x120", "fix dither diffusion strength 35", 0, 0xf0c5fafcad4302d3,
     0xcbf29ce484222325, 0xe76df9f20b945325},
    {"WebpAnimated200x120", "fix dither diffusion keep-size", 0, 0xcf5587956f7635c1,
     0xcbf29ce484222325, 0x57c8f4ad68edba47},
    {"WebpAnimated200x120", "fix dither pattern", 0, 0x9e8dee397787a42d, 0xcbf29ce484222325,
     0xff9e3025e1012330},
    {"WebpAnimated200x120", "fix dither pattern stretch", 0, 0xb4d15545db9c7be9, 0xcbf29ce484222325,
     0xb7a7b299375c0e2c},
    {"WebpAnimated200x120", "fix dither search", 0, 0x96dcd2b109366fc6, 0xcbf29ce484222325,
     0x75d441c96efeec92},
    {"WebpAnimated200x120", "fix dither search strength 100 keep-size", 0, 0x7b5337dbb60fa1a4,
     0xcbf29ce484222325, 0x1e67dd8ef7677132},
    {"WebpAnimated200x120", "fix adjusted", 0, 0xe3d6f3684a2231c4, 0xcbf29ce484222325,
     0x8b832effaf368ae8},
    {"WebpAnimated200x120", "preview", 0, 0x79e56850f1ad45f8, 0xcbf29ce484222325,
     0x005b0c0645cbc267},
    {"GifEga320x200Interlaced", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x210db3571090455f},
    {"GifEga320x200Interlaced", "check", 1, 0xe0dd61d5e8d12d8b, 0xcbf29ce484222325,
     0x0000000000000000},
    {"GifEga320x200Interlaced", "fix fit", 0, 0xbeefb469a8024ba3, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix fill", 0, 0x5e82adb45bfe3128, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix stretch", 0, 0x83d24a9a242fb9d1, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-size", 0, 0x36b54a158ecca2f6, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers", 0, 0x56a0b6b0c4fc463e, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix keep-numbers keep-size", 0, 0x874deda3e8ac2299,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither none", 0, 0xfb19309f75035372, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion", 0, 0xc3b3fd325475f43b, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion strength 35", 0, 0x05cd0116e1533a05,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither diffusion keep-size", 0, 0xfd737b060549306a,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern", 0, 0x87e475226e131123, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither pattern stretch", 0, 0x27776e6d220ef6a8,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither search", 0, 0xc1942701b1fedff1, 0xcbf29ce484222325,
     0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix dither search strength 100 keep-size", 0, 0x0f885ee68fe61c96,
     0xcbf29ce484222325, 0x0b2b0c59510b5a31},
    {"GifEga320x200Interlaced", "fix adjusted", 0, 0x563bab19517cb47b, 0xcbf29ce484222325,
     0xca3e3b7c6be5ef6d},
    {"GifEga320x200Interlaced", "preview", 0, 0x1ea9a5f019f66104, 0xcbf29ce484222325,
     0x6c7b60c7584658ce},
    {"Gif256Colours150x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xf31e84cb49d45c70},
    {"Gif256Colours150x100", "check", 1, 0x3ade5a48164dd281, 0xcbf29ce484222325,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix fit", 0, 0x5151ff728165b251, 0xcbf29ce484222325,
     0xff78e92f94299625},
    {"Gif256Colours150x100", "fix fill", 0, 0xe481176d388c4416, 0xcbf29ce484222325,
     0x6c06ae04f80067bb},
    {"Gif256Colours150x100", "fix stretch", 0, 0x65c5f2bbc60781a8, 0xcbf29ce484222325,
     0xc707e69c621ef4b3},
    {"Gif256Colours150x100", "fix keep-size", 0, 0x3823d29a7e1bb677, 0xcbf29ce484222325,
     0x22b8164504e133d4},
    {"Gif256Colours150x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6029783e8780555b,
     0x0000000000000000},
    {"Gif256Colours150x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325,
     0x833629c5469eb86b, 0x0000000000000000},
    {"Gif256Colours150x100", "fix dither none", 0, 0x11ea3b56b27c0d82, 0xcbf29ce484222325,
     0x225f82a16c2a2aa9},
    {"Gif256Colours150x100", "fix dither diffusion", 0, 0xc7e4eeeb507df713, 0xcbf29ce484222325,
     0xfdba4d0cd1b3e133},
    {"Gif256Colours150x100", "fix dither diffusion strength 35", 0, 0xcf83fc847113ee1d,
     0xcbf29ce484222325, 0x86a2f57cc2395323},
    {"Gif256Colours150x100", "fix dither diffusion keep-size", 0, 0x0c57e58d2886d248,
     0xcbf29ce484222325, 0x62b76a652acad34f},
    {"Gif256Colours150x100", "fix dither pattern", 0, 0xf789c1d933dd12ca, 0xcbf29ce484222325,
     0xcad1f5318a13b1e2},
    {"Gif256Colours150x100", "fix dither pattern stretch", 0, 0x35e6304f36ee3fc4,
     0xcbf29ce484222325, 0xbd0df4caf6f2fa30},
    {"Gif256Colours150x100", "fix dither search", 0, 0xb75eb3a37ce930a7, 0xcbf29ce484222325,
     0xff78e92f94299625},
    {"Gif256Colours150x100", "fix dither search strength 100 keep-size", 0, 0x1588a60ffeb85bf0,
     0xcbf29ce484222325, 0x4c898ee14eed3a70},
    {"Gif256Colours150x100", "fix adjusted", 0, 0xac33f18faa8a076b, 0xcbf29ce484222325,
     0x3a529e6f7cbf57b6},
    {"Gif256Colours150x100", "preview", 0, 0x45572c1ddee2443a, 0xcbf29ce484222325,
     0xd4faff93b9ac6158},
    {"Pcx8Bit320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x86efd15fec0b016e},
    {"Pcx8Bit320x200", "check", 1, 0x9d51b3572570d591, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx8Bit320x200", "fix fit", 0, 0xa2f43d2e287bf783, 0xcbf29ce484222325, 0xa49011f67e4a1c4e},
    {"Pcx8Bit320x200", "fix fill", 0, 0x7668e78d2050b208, 0xcbf29ce484222325, 0xa49011f67e4a1c4e},
    {"Pcx8Bit320x200", "fix stretch", 0, 0xf5bd3a3960fe98b1, 0xcbf29ce484222325,
     0xa49011f67e4a1c4e},
    {"Pcx8Bit320x200", "fix keep-size", 0, 0x9f9a2308b252ea56, 0xcbf29ce484222325,
     0xa49011f67e4a1c4e},
    {"Pcx8Bit320x200", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Pcx8Bit320x200", "fix dither none", 0, 0xdacfb0fbff41094b, 0xcbf29ce484222325,
     0xd59b919739c72751},
    {"Pcx8Bit320x200", "fix dither diffusion", 0, 0x691a3a5cd20c9a54, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither diffusion strength 35", 0, 0xa9d0aa1dfa74788c,
     0xcbf29ce484222325, 0xd5ccb8aebe1c6550},
    {"Pcx8Bit320x200", "fix dither diffusion keep-size", 0, 0x6d0cd41098b989d7, 0xcbf29ce484222325,
     0x365a22177c263308},
    {"Pcx8Bit320x200", "fix dither pattern", 0, 0xc7f015d86861e0bf, 0xcbf29ce484222325,
     0x928f1095127c1a86},
    {"Pcx8Bit320x200", "fix dither pattern stretch", 0, 0xc199206d608233b4, 0xcbf29ce484222325,
     0x928f1095127c1a86},
    {"Pcx8Bit320x200", "fix dither search", 0, 0x244a573458b9240c, 0xcbf29ce484222325,
     0xa49011f67e4a1c4e},
    {"Pcx8Bit320x200", "fix dither search strength 100 keep-size", 0, 0xe7868126f6fe3557,
     0xcbf29ce484222325, 0x20f9d925e7034ca4},
    {"Pcx8Bit320x200", "fix adjusted", 0, 0x22aa14ddd9497209, 0xcbf29ce484222325,
     0xf20d069b54a21d32},
    {"Pcx8Bit320x200", "preview", 0, 0xd445c55ae019f1e8, 0xcbf29ce484222325, 0xd542bdd271f29550},
    {"Pcx24Bit400x300", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x1d9c38267253d5e7},
    {"Pcx24Bit400x300", "check", 1, 0x352ee2807b7c14f8, 0xcbf29ce484222325, 0x0000000000000000},
    {"Pcx24Bit400x300", "fix fit", 0, 0xab51905c68c67b2c, 0xcbf29ce484222325, 0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix fill", 0, 0x4424f31f28e24e77, 0xcbf29ce484222325, 0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix stretch", 0, 0xbc436d3bf11861dd, 0xcbf29ce484222325,
     0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix keep-size", 0, 0x96c7d50f1b626a6e, 0xcbf29ce484222325,
     0xc91f25b370fa557b},
    {"Pcx24Bit400x300", "fix dither none", 0, 0x1221ba4507be97ff, 0xcbf29ce484222325,
     0xfa1881be92c71c91},
    {"Pcx24Bit400x300", "fix dither diffusion", 0, 0x1d0bb14385e49d00, 0xcbf29ce484222325,
     0x491915444b5629ef},
    {"Pcx24Bit400x300", "fix dither diffusion strength 35", 0, 0x2e49003f4719d871,
     0xcbf29ce484222325, 0x2897a3abdbf87bc1},
    {"Pcx24Bit400x300", "fix dither diffusion keep-size", 0, 0x982083488c308fd9, 0xcbf29ce484222325,
     0xc130cc50cab28f30},
    {"Pcx24Bit400x300", "fix dither pattern", 0, 0x5cab1e053ad8c223, 0xcbf29ce484222325,
     0xa4e9b7ba1e5bbcee},
    {"Pcx24Bit400x300", "fix dither pattern stretch", 0, 0x51e574cd4d06b03d, 0xcbf29ce484222325,
     0xa4e9b7ba1e5bbcee},
    {"Pcx24Bit400x300", "fix dither search", 0, 0x0b17db081bbd1820, 0xcbf29ce484222325,
     0xe31b89c5e8f0fbfa},
    {"Pcx24Bit400x300", "fix dither search strength 100 keep-size", 0, 0x7518903e15629ce8,
     0xcbf29ce484222325, 0x37ec47a9c8d84c31},
    {"Pcx24Bit400x300", "fix adjusted", 0, 0x1cf41c8465558779, 0xcbf29ce484222325,
     0xd9b30e153db6031e},
    {"Pcx24Bit400x300", "preview", 0, 0x5fbbaf1113336205, 0xcbf29ce484222325, 0x26940b111c77fc50},
    {"Ilbm4Planes320x200", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0xa9325d9db4b9394d},
    {"Ilbm4Planes320x200", "check", 1, 0xba96533e05385899, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm4Planes320x200", "fix fit", 0, 0xf131dba97df533ac, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix fill", 0, 0x8a053e6c3e1106f7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix stretch", 0, 0x854a8733d9531932, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-size", 0, 0xaa04d2e8735f79ad, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers", 0, 0xa1e395ef9bd37dd7, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix keep-numbers keep-size", 0, 0xdea76bfcfd8e6c8c, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither none", 0, 0x6e903ceb5ad564df, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion", 0, 0xcfd683f08e04799e, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion strength 35", 0, 0xee13cd447023b912,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither diffusion keep-size", 0, 0xa4ed15753736120d,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern", 0, 0x618ce76f53e3e758, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither pattern stretch", 0, 0xbb222a8e00e41a53, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither search", 0, 0x46bdcb64e8cf297a, 0xcbf29ce484222325,
     0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix dither search strength 100 keep-size", 0, 0x618641fdbff7d715,
     0xcbf29ce484222325, 0x3fe52e42b9b63ff8},
    {"Ilbm4Planes320x200", "fix adjusted", 0, 0xd4ee392676f1f6fc, 0xcbf29ce484222325,
     0x86fa450920257578},
    {"Ilbm4Planes320x200", "preview", 0, 0xd4e87df103ce32ad, 0xcbf29ce484222325,
     0x2761c02c40ec97b3},
    {"Ilbm8Planes160x100", "picture", 0, 0x0000000000000000, 0x0000000000000000,
     0x33a7a64def63e7e2},
    {"Ilbm8Planes160x100", "check", 1, 0x72544af40c38d2ab, 0xcbf29ce484222325, 0x0000000000000000},
    {"Ilbm8Planes160x100", "fix fit", 0, 0xf17c431b488fffb8, 0xcbf29ce484222325,
     0xc547384a0fc0de89},
    {"Ilbm8Planes160x100", "fix fill", 0, 0xe50861f936d132de, 0xcbf29ce484222325,
     0x2ab6ddf19f0ec787},
    {"Ilbm8Planes160x100", "fix stretch", 0, 0xbcfc0f65ec44c7ec, 0xcbf29ce484222325,
     0x2bcb5cd5cfb4a653},
    {"Ilbm8Planes160x100", "fix keep-size", 0, 0x7d8411c1815f3497, 0xcbf29ce484222325,
     0x46e76fb5a8e28dfb},
    {"Ilbm8Planes160x100", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x0bf79e33062cbf7c,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x833629c5469eb86b,
     0x0000000000000000},
    {"Ilbm8Planes160x100", "fix dither none", 0, 0x962224baf80db9f1, 0xcbf29ce484222325,
     0xe29aad106c0460a8},
    {"Ilbm8Planes160x100", "fix dither diffusion", 0, 0xcb0a024faf85cda6, 0xcbf29ce484222325,
     0xc9e76d235781b584},
    {"Ilbm8Planes160x100", "fix dither diffusion strength 35", 0, 0x9648d8e9bf2caeba,
     0xcbf29ce484222325, 0x4d13a21a25b83248},
    {"Ilbm8Planes160x100", "fix dither diffusion keep-size", 0, 0x1e7526a115bb944a,
     0xcbf29ce484222325, 0xf08e481f38b8b679},
    {"Ilbm8Planes160x100", "fix dither pattern", 0, 0x1016f28cfcb06105, 0xcbf29ce484222325,
     0x2f52fa7e0a70ca10},
    {"Ilbm8Planes160x100", "fix dither pattern stretch", 0, 0xc0e4d46875c228f5, 0xcbf29ce484222325,
     0x391856128d49c375},
    {"Ilbm8Planes160x100", "fix dither search", 0, 0xec432a7191a05266, 0xcbf29ce484222325,
     0xc547384a0fc0de89},
    {"Ilbm8Planes160x100", "fix dither search strength 100 keep-size", 0, 0x5f44d9e631fde4ba,
     0xcbf29ce484222325, 0x789ce946b00a3cdd},
    {"Ilbm8Planes160x100", "fix adjusted", 0, 0xfaef02f4cec0a486, 0xcbf29ce484222325,
     0xc300c742057fb1a2},
    {"Ilbm8Planes160x100", "preview", 0, 0xf0c87b111bc6ff27, 0xcbf29ce484222325,
     0x6d26a74c687115d0},
    {"DamagedPngCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x208122e244bff521},
    {"DamagedPngCut", "check", 1, 0xf1e2ed2965512d79, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedPngCut", "fix fit", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix fill", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix stretch", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither none", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither search", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedPngCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29,
     0x0000000000000000},
    {"DamagedPngCut", "preview", 1, 0xcbf29ce484222325, 0x44f456c2e16d7a29, 0x0000000000000000},
    {"DamagedJpegCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0x0d5af4ff4d030906},
    {"DamagedJpegCut", "check", 1, 0x41fb9ae4e489b689, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedJpegCut", "fix fit", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix fill", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix stretch", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither none", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325,
     0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither search", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedJpegCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701,
     0x0000000000000000},
    {"DamagedJpegCut", "preview", 1, 0xcbf29ce484222325, 0x86eefb0cd37f6701, 0x0000000000000000},
    {"DamagedGifCut", "picture", 0, 0x0000000000000000, 0x0000000000000000, 0xa3950985c70aeb27},
    {"DamagedGifCut", "check", 1, 0xc833e8f3b2cdfd55, 0xcbf29ce484222325, 0x0000000000000000},
    {"DamagedGifCut", "fix fit", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix fill", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix stretch", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix keep-numbers", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix keep-numbers keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither none", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion strength 35", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither diffusion keep-size", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither pattern", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither pattern stretch", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither search", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "fix dither search strength 100 keep-size", 1, 0xcbf29ce484222325,
     0x6a21d6c388f13375, 0x0000000000000000},
    {"DamagedGifCut", "fix adjusted", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375,
     0x0000000000000000},
    {"DamagedGifCut", "preview", 1, 0xcbf29ce484222325, 0x6a21d6c388f13375, 0x0000000000000000},
};

// Read from the environment, so one built test program can either check or record. Unset and empty
// both mean checking; any other value means recording, the text 0 included.
bool recording() {
    const char* value = std::getenv("TITLEKIT_RECORD_DIGESTS");
    return value != nullptr && *value != '\0';
}

// Gives a digest in just the form of the tables above, so that printed rows can be pasted in and a
// failure message can be searched for there.
std::string hex64(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    // Takes four bits at a time from the top down, sixteen digits in all, so leading zeros are
    // kept: 0xa5 comes out as 0x00000000000000a5. The shift binds before the mask. Writing the
    // digits by hand avoids stream flags and format letters that depend on the width of long.
    for (int shift = 60; shift >= 0; shift -= 4) out += digits[value >> shift & 0xF];
    return out;
}

// The parameter is a position in pictures(), not the row itself, which keeps the parameter a plain
// number that GoogleTest can print.
class SameBytes : public ::testing::TestWithParam<std::size_t> {};

// Works in two stages: all runs for one picture are made and collected in `got`, and only then are
// they either printed or compared. A difference in one run therefore does not stop the others from
// being made, and recording and checking go through exactly the same commands.
TEST_P(SameBytes, FixAndCheckWriteTheRecordedBytes) {
    const PictureCase& picture = pictures()[GetParam()];
    // The recorded rows of this picture by the name of the run. The pointers go into the constant
    // table, which outlives the test. Should a run be listed twice, the later row wins.
    std::map<std::string, const Digests*> expected;
    for (const Digests& row : recorded)
        if (std::string(row.picture) == picture.name) expected[row.run] = &row;

    // A new folder for each test, so pictures do not see each other's files. The command lines
    // name only files such as IN and OUT-2.BMP, so the folder's path, which is not the same each
    // time, never stands among the arguments.
    testing::ScratchFolder folder;
    const Bytes input = picture.make();
    // The name has no extension, so the format can only be told from the bytes. The same bytes are
    // digested below as the fixture's own row.
    folder.put("IN", input);
    // Like Digests, but it owns the name of the run, since that is put together here and is not a
    // literal.
    struct Row {
        std::string run;
        int status;
        std::uint64_t output, errors, file;
    };
    std::vector<Row> got;
    // The fixture's row comes first and is not a run: status, output and errors are plain zeros,
    // as in the recorded table, and only the file column says anything. If this row differs, the
    // input was made differently, and the differences in the rows after it may follow from that.
    got.push_back({"picture", 0, 0, 0, digest(input)});

    // Runs the program once and appends one row to `got`. The row is added whatever the status,
    // because a refusal and its message are recorded behaviour as much as a written picture is.
    const auto run = [&](const std::string& name, const std::vector<std::string>& arguments,
                         const std::string& output_file) {
        testing::RunOptions options;
        options.arguments = arguments;
        const testing::RunResult result = testing::run_titlekit(folder.path(), options);
        // An empty name means that the command writes no file, and it is tested first so that the
        // folder is not searched for it. A file that is missing gives 0 and is no failure in
        // itself: a refused picture is recorded that way.
        const std::uint64_t file =
            output_file.empty() || !testing::file_exists(folder / output_file)
                ? 0
                : digest(folder.get(output_file));
        got.push_back(
            {name, result.exit_status, digest(result.output), digest(result.errors), file});
        // Only 0 and 1 are answers the program gives in this table; anything else, such as the
        // status after a crash, is reported at once together with the text of standard error,
        // because later only a digest of that text would be left. While recording, it is not
        // reported and shows in the printed status instead.
        if (!recording() && result.exit_status != 0 && result.exit_status != 1) {
            ADD_FAILURE() << name << ": exit status " << result.exit_status
                          << std::string(result.errors.begin(), result.errors.end());
        }
    };
    // The status is expected to be 1 for most pictures. No output file is named, so this row's
    // file column must be 0.
    run("check", {"check", "IN"}, "");
    for (const OptionCase& option : option_cases()) {
        // This must follow the same rule as the recorded table: a run made here without a row
        // there, or the other way round, fails the test.
        if (option.palette_only && !picture.indexed) continue;
        std::vector<std::string> arguments = {"fix"};
        arguments.insert(arguments.end(), option.arguments.begin(), option.arguments.end());
        // Each run has a file name of its own, taken from the number of rows so far; the first fix
        // writes OUT-2.BMP, after the rows for the fixture and check. With a shared name, a run
        // that wrote nothing would be credited with the file of the one before.
        const std::string output = std::string("OUT-") + std::to_string(got.size()) + ".BMP";
        // Input and output come last, after the options, so a finished command reads fix --dither
        // none IN OUT-8.BMP.
        arguments.insert(arguments.end(), {"IN", output});
        // The name given here has to be spelled as in the recorded table, "fix " and the option's
        // name, or the row will not be found.
        run(std::string("fix ") + option.name, arguments, output);
    }
    // The PNG writer's bytes too: the preview as the game's screen shows it.
    run("preview", {"preview", "IN", "OUT.PNG"}, "OUT.PNG");

    // Recording ends the test here, before anything is compared, since the table is about to be
    // replaced and may not match.
    if (recording()) {
        for (const Row& row : got) {
            // Prints the row as a line of C++ with its indentation, braces and trailing comma.
            // Every row stands on one line, however long, whereas the table above has its long
            // rows broken in two.
            std::cout << "    {\"" << picture.name << "\", \"" << row.run << "\", " << row.status
                      << ", " << hex64(row.output) << ", " << hex64(row.errors) << ", "
                      << hex64(row.file) << "},\n";
        }
        return;
    }
    // The loop below goes from the runs to the recorded rows, so it cannot notice a row whose run
    // no longer exists; comparing the counts does. It is not fatal, so the single differences are
    // still listed.
    EXPECT_EQ(expected.size(), got.size()) << "rows recorded for " << picture.name;
    for (const Row& row : got) {
        // Adds the picture and the run to every failure in this turn of the loop, because the
        // digests alone do not say which command they belong to.
        SCOPED_TRACE(std::string(picture.name) + ", " + row.run);
        const auto found = expected.find(row.run);
        // A run without a row, as after adding an option or a picture, is reported and passed
        // over, so the remaining rows are still compared and `want` below always refers to a real
        // row.
        if (found == expected.end()) {
            ADD_FAILURE() << "no digest recorded";
            continue;
        }
        const Digests& want = *found->second;
        EXPECT_EQ(row.status, want.status);
        // The digests are compared as text rather than as numbers so that a failure shows them the
        // way the table writes them.
        EXPECT_EQ(hex64(row.output), hex64(want.output)) << "standard output";
        EXPECT_EQ(hex64(row.errors), hex64(want.errors)) << "standard error";
        // This column has two meanings, and the message says which applies. A failure for the
        // fixture points to the code that made the input; a failure for the file alone, with the
        // fixture right, points to the program.
        EXPECT_EQ(hex64(row.file), hex64(want.file))
            << (row.run == "picture" ? "the fixture itself" : "the file written");
    }
}

// check says which mode fix would use and why; fix, by default, says which it used. They must be
// the same words: one routine chooses for both, on the same picture.
TEST(SameBytesStory, CheckStatesTheModeAndReasonFixUses) {
    // Gives the rest of the line that begins with `start`, or an empty string when there is no
    // such line. The text is a copy of the output's bytes, so it can be searched as a string.
    const auto said_after = [](const Bytes& output, const std::string& start) {
        const std::string text(output.begin(), output.end());
        // The newline in front makes the words count only at the beginning of a line and not in
        // the middle of another sentence. It also means that the very first line of the output is
        // not considered.
        const std::size_t at = text.find("\n" + start);
        if (at == std::string::npos) return std::string();
        // `at` is the newline, so 1 is added to step over it and then the length of `start`. In
        // "A", newline, "Dithering: used pattern" the newline is at 1, `start` has 16 characters,
        // and the answer begins at 1 + 1 + 16 = 18.
        const std::size_t from = at + 1 + start.size();
        // The second argument is a length, hence the subtraction. If no newline follows, find
        // gives npos and the length becomes enormous, which substr cuts down to the end of the
        // text.
        return text.substr(from, text.find('\n', from) - from);
    };
    // Counts the pictures whose mode was really compared. Without it the test would pass even if
    // check never stated a mode and every picture took the branch for nothing to choose.
    std::size_t stated = 0;
    // One test over the whole table instead of one for each picture, because the count at the end
    // needs all of them together.
    for (const PictureCase& picture : pictures()) {
        SCOPED_TRACE(picture.name);
        // Made anew for each picture, so the fixed names IN and OUT.BMP never meet a file left by
        // the picture before.
        testing::ScratchFolder folder;
        folder.put("IN", picture.make());
        testing::RunOptions options;
        options.arguments = {"check", "IN"};
        const testing::RunResult check = testing::run_titlekit(folder.path(), options);
        // The same options object with only the arguments replaced, so both commands run under
        // equal conditions. No option is given to fix, because check speaks of what happens by
        // default.
        options.arguments = {"fix", "IN", "OUT.BMP"};
        const testing::RunResult fix = testing::run_titlekit(folder.path(), options);
        // The two commands introduce the mode with different words, and everything after them up
        // to the end of the line has to agree, the reason included. These openings are part of the
        // program's wording; if one changes, it has to be changed here too.
        const std::string would = said_after(check.output, "By default it would use ");
        const std::string used = said_after(fix.output, "Dithering: used ");
        if (would.empty()) {
            // Nothing to choose: every pixel keeps its colour, the game shows it as painted, or
            // neither program reads it.
            const std::string text(check.output.begin(), check.output.end());
            // Silence from check is accepted only with a reason: one of two sentences in its
            // output, or a fix that failed. Anything else means that check left out a statement it
            // should have made, and its whole output is shown.
            EXPECT_TRUE(text.find("pixels kept their colour exactly.") != std::string::npos ||
                        text.find("The game shows it as painted.") != std::string::npos ||
                        fix.exit_status != 0)
                << text;
            continue;
        }
        ++stated;
        // If fix says nothing about dithering, `used` is empty while `would` is not, so that is a
        // failure as well and not a silent match.
        EXPECT_EQ(would, used);
    }
    // A lower bound and not an exact number, so pictures can be added to the table without
    // touching it, while a change that silences check for many of them still fails.
    EXPECT_GE(stated, 12u) << "check states the mode for the photos and most drawn pictures";
}

// Makes one test for each position in the table; the end of the range is exclusive, so a picture
// added to the table is tested without a change here. The prefix goes in front of the suite's
// name.
INSTANTIATE_TEST_SUITE_P(Pictures, SameBytes, ::testing::Range<std::size_t>(0, pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The picture's name replaces the number in the test's name, so a
                             // single picture can be picked with a filter. GoogleTest accepts only
                             // letters, digits and underscores there and needs each name once,
                             // which binds the names in the table.
                             return std::string(pictures()[info.param].name);
                         });

// Until `fix --dither` exists, the dithering itself over a table of pictures and modes, on
// every kernel path this processor has: the numbers it makes, recorded on Linux x86-64 as
// above, must be the same under Wine and from the portable and the AVX2 paths alike.
struct DitherPicture {
    // Finds the rows in recorded_dithers and ends the test's name, so it is bound by the same
    // rules as the names of the first table.
    const char* name;
    // These must agree with what `make` returns, exactly width * height colours: the test copies
    // rows out of that list by these numbers and sizes its result by them, with no check in
    // between.
    std::int64_t width, height;
    std::function<std::vector<std::uint32_t>()> make;
};

const std::vector<DitherPicture>& dither_pictures() {
    // The photo and its enlargement share one seed and so are the same picture at two sizes. The
    // automatic mode answers them differently: the recorded choice is 4 for the small one and 3
    // for the threefold one.
    static const std::vector<DitherPicture> cases = {
        {"Photo320x200", 320, 200, [] { return photo(320, 200, 4); }},
        {"Photo3xEnlargement960x600", 960, 600,
         [] { return enlarged(photo(320, 200, 4), 320, 200, 3); }},
        // Every hue and lightness once, as smooth ramps: where diffusion's error runs longest.
        {"Ramps256x128", 256, 128,
         [] {
             // Red rises along the upper half's rows and falls along the lower half's, green grows
             // by 2 a row, and blue runs along the row and starts 3 further on each one, wrapping
             // at 256. Pixel (10, 70) has red 255 - 10 = 245, green 140 and blue 10 + 210 = 220,
             // which is 0xF58CDC.
             std::vector<std::uint32_t> out;
             for (std::uint32_t y = 0; y < 128; ++y)
                 for (std::uint32_t x = 0; x < 256; ++x)
                     out.push_back((y < 64 ? x : 255 - x) << 16 | (y * 2) << 8 | (x + y * 3) % 256);
             return out;
         }},
        {"Drawn256Colours320x200", 320, 200,
         [] {
             // The numbers are turned into colours at once, because the dithering is given colours
             // and not a palette. What remains of the drawing is that large parts repeat a limited
             // set of colours, unlike the photo with its grain.
             const std::vector<Rgb> table = palette(256);
             std::vector<std::uint32_t> out;
             for (const std::uint8_t n : numbers(320, 200, 256, 31))
                 out.push_back(std::uint32_t{table[n].red} << 16 | table[n].green << 8 |
                               table[n].blue);
             return out;
         }},
    };
    return cases;
}

// The modes, and a strength for diffusion (0: the default). When `fix --dither` exists, the
// same modes go into option_cases above.
struct DitherCase {
    // Has to match the `mode` text in recorded_dithers, where the rows are looked up by it. Two
    // cases can share a mode and differ in strength, so the mode alone would not tell them apart.
    const char* name;
    DitherMode mode;
    // Since 0 stands for leaving the setting alone, a strength of 0 itself cannot be asked for
    // through this table.
    int strength;
};

// The automatic mode stands beside the ones it can choose from, so its rows can be read against
// theirs: for Photo320x200 it has the same digest as "search", and for the enlargement the same as
// "pattern".
constexpr DitherCase dither_cases[] = {
    {"auto", DitherMode::automatic, 0},          {"none", DitherMode::none, 0},
    {"diffusion", DitherMode::diffusion, 0},     {"diffusion 100", DitherMode::diffusion, 100},
    {"diffusion 35", DitherMode::diffusion, 35}, {"pattern", DitherMode::pattern, 0},
    {"search", DitherMode::search, 0},           {"search 100", DitherMode::search, 100},
};

// One row serves every kernel path, which is how the paths are held to the same result: there is
// no room in the table for a difference between them.
struct DitherDigests {
    const char* picture;
    const char* mode;
    // Stored as a plain number, so giving the enumerators of DitherMode other values makes these
    // rows wrong even where the pictures are unchanged. For every case but "auto" it repeats the
    // mode that was asked for.
    int chosen;             // the mode used (DitherMode's value)
    // The same for all modes of a picture, as it depends on the colours and not on the dithering.
    // The enlargement shows it: each pixel of the small photo is there nine times, and 9 * 22 is
    // the 198 recorded.
    std::uint64_t exact;    // pixels that kept their EGA colour
    // Taken over one byte a pixel, row by row, with no file format around them, so a difference
    // here lies in the dithering and not in a writer.
    std::uint64_t numbers;  // the digest of the colour numbers
};

// Recorded on Linux x86-64 (both kernel paths gave them); see the top of this file.
const std::vector<DitherDigests> recorded_dithers = {
    {"Photo320x200", "auto", 4, 22, 0xca7abfc531e3a753},
    {"Photo320x200", "none", 1, 22, 0x390a936f57938a31},
    {"Photo320x200", "diffusion", 2, 22, 0x503691d4ca8611f8},
    {"Photo320x200", "diffusion 100", 2, 22, 0x04c425168382c9f9},
    {"Photo320x200", "diffusion 35", 2, 22, 0xf28b15b29a54dc51},
    {"Photo320x200", "pattern", 3, 22, 0x06d3ba9ede26342d},
    {"Photo320x200", "search", 4, 22, 0xca7abfc531e3a753},
    {"Photo320x200", "search 100", 4, 22, 0x7a2b2868a4b1d656},
    {"Photo3xEnlargement960x600", "auto", 3, 198, 0xce636d1892d6dc99},
    {"Photo3xEnlargement960x600", "none", 1, 198, 0x2b003423e9d52359},
    {"Photo3xEnlargement960x600", "diffusion", 2, 198, 0x098803d84357ce16},
    {"Photo3xEnlargement960x600", "diffusion 100", 2, 198, 0x19c0d18a410db1df},
    {"Photo3xEnlargement960x600", "diffusion 35", 2, 198, 0xda0fcfb3d10075d0},
    {"Photo3xEnlargement960x600", "pattern", 3, 198, 0xce636d1892d6dc99},
    {"Photo3xEnlargement960x600", "search", 4, 198, 0xce636d1892d6dc99},
    {"Photo3xEnlargement960x600", "search 100", 4, 198, 0xce636d1892d6dc99},
    {"Ramps256x128", "auto", 4, 95, 0x09cc0dc9d319131e},
    {"Ramps256x128", "none", 1, 95, 0x4cc145e2a8fb7db4},
    {"Ramps256x128", "diffusion", 2, 95, 0x2e93665b20409618},
    {"Ramps256x128", "diffusion 100", 2, 95, 0x35325d79e0bab3de},
    {"Ramps256x128", "diffusion 35", 2, 95, 0x648abe67e17edf8c},
    {"Ramps256x128", "pattern", 3, 95, 0x8389eff14b42ef46},
    {"Ramps256x128", "search", 4, 95, 0x09cc0dc9d319131e},
    {"Ramps256x128", "search 100", 4, 95, 0x4c8520d3e4347e58},
    {"Drawn256Colours320x200", "auto", 4, 13111, 0xc4aec8c2a1dbaeda},
    {"Drawn256Colours320x200", "none", 1, 13111, 0xdb36d09af872e19b},
    {"Drawn256Colours320x200", "diffusion", 2, 13111, 0x2242f7e0b00e701e},
    {"Drawn256Colours320x200", "diffusion 100", 2, 13111, 0xd922f47aafbf66db},
    {"Drawn256Colours320x200", "diffusion 35", 2, 13111, 0xb68fddb0e0f54590},
    {"Drawn256Colours320x200", "pattern", 3, 13111, 0x683484bdfbf51e4d},
    {"Drawn256Colours320x200", "search", 4, 13111, 0xc4aec8c2a1dbaeda},
    {"Drawn256Colours320x200", "search 100", 4, 13111, 0x6cb8ab9873e8e29c},
};

// A suite of its own, separate from SameBytes, since its parameter counts positions in
// dither_pictures() and the two tables differ in length.
class SameBytesDither : public ::testing::TestWithParam<std::size_t> {};

// Calls the dithering directly instead of running the program, which makes it possible to choose
// the kernel path. Each mode is run on each available path, and all of them are compared with the
// one recorded row.
TEST_P(SameBytesDither, EveryModeOnEveryPathGivesTheRecordedNumbers) {
    const DitherPicture& picture = dither_pictures()[GetParam()];
    // Made once and read by every run below. The row reader refers to this vector and does not
    // copy it, so it has to live as long as `rows` does.
    const std::vector<std::uint32_t> colours = picture.make();
    // The picture is offered as its size and a function that fills in one row on request. Row y
    // starts at y * width in the flat list, and exactly one row's width is copied, so `out` must
    // have room for that many colours.
    const ColourRows rows{picture.width, picture.height, [&](std::int64_t y, std::uint32_t* out) {
                              std::copy_n(colours.begin() + y * picture.width, picture.width, out);
                          }};
    // The portable path is always tested, and the AVX2 one is added only where the processor has
    // it, as its instructions could not be executed elsewhere. On such a machine the test passes
    // on the portable path alone.
    std::vector<KernelPath> paths = {KernelPath::portable};
    if (kernel_path_available(KernelPath::avx2)) paths.push_back(KernelPath::avx2);
    // Counts the comparisons really made, for the check after the loops.
    std::size_t compared = 0;
    for (const DitherCase& c : dither_cases) {
        // Looked up once for each mode, before the paths, because the expectation does not depend
        // on the path. It stays null when no row has both names, which is dealt with below so that
        // recording works with an empty table too.
        const DitherDigests* want = nullptr;
        for (const DitherDigests& row : recorded_dithers)
            if (std::string(row.picture) == picture.name && std::string(row.mode) == c.name)
                want = &row;
        for (const KernelPath path : paths) {
            // Names the path as well as the picture and mode, since a failure on one path only
            // points to that kernel, while the same failure on both points to the code they share
            // or to the picture.
            SCOPED_TRACE(std::string(picture.name) + ", " + c.name +
                         (path == KernelPath::avx2 ? ", AVX2" : ", portable"));
            // New settings in every turn, so a strength set for one case cannot carry over to the
            // next, and a case without one gets the default.
            DitherSettings settings;
            settings.mode = c.mode;
            if (c.strength != 0) settings.strength = c.strength;
            settings.path = path;
            // One byte for each pixel, filled by dither_picture through the bare pointer, so the
            // size has to be right beforehand. The name hides the function numbers() inside this
            // loop.
            Bytes numbers(static_cast<std::size_t>(picture.width * picture.height));
            const DitherOutcome outcome = dither_picture(rows, settings, numbers.data());
            // The mode that was carried out, which under the automatic mode is the result of a
            // choice. It is made a plain number so that it can be printed and compared with the
            // table.
            const int chosen = static_cast<int>(outcome.choice.mode);
            if (recording()) {
                // The table has one row for a mode, so only the portable path prints it; printing
                // for both would give every row twice. The AVX2 path is still run while recording,
                // but its result is not looked at.
                if (path == KernelPath::portable) {
                    std::cout << "    {\"" << picture.name << "\", \"" << c.name << "\", " << chosen
                              << ", " << outcome.exact_pixels << ", " << hex64(digest(numbers))
                              << "},\n";
                }
                continue;
            }
            // Reported for each path and passed over; `compared` is not raised, so the count at
            // the end differs as well.
            if (want == nullptr) {
                ADD_FAILURE() << "no digest recorded";
                continue;
            }
            ++compared;
            // Checked before the numbers because it explains them: if the automatic mode chose
            // differently, the digest will differ too, and the choice is the thing to look at.
            EXPECT_EQ(chosen, want->chosen) << "the mode used";
            EXPECT_EQ(outcome.exact_pixels, want->exact);
            // One digest stands for the whole picture, so a failure says that some pixel differs
            // but not which or how many.
            EXPECT_EQ(hex64(digest(numbers)), hex64(want->numbers));
        }
    }
    // There are eight cases, so 8 comparisons on the portable path alone and 16 with AVX2. While
    // recording nothing is compared and the count stays 0, so the check is left out then.
    if (!recording()) {
        EXPECT_EQ(compared, std::size(dither_cases) * paths.size());
    }
}

// The prefix is the same as for the first suite, which is allowed because the suite's own name
// follows it and keeps the tests apart. The range follows the table's length by itself.
INSTANTIATE_TEST_SUITE_P(Pictures, SameBytesDither,
                         ::testing::Range<std::size_t>(0, dither_pictures().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The names are taken from this suite's own table; using pictures()
                             // here would compile just as well but would label the tests with
                             // unrelated pictures.
                             return std::string(dither_pictures()[info.param].name);
                         });

}  // namespace
}  // namespace titleimport
