// Throughput of titlekit fix's stages on true colour, in pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "colour/ega_colour_cache.h"
#include "colour/ega_colours.h"
#include "kit/colour_fixer.h"
#include "kit/title_bitmap.h"
#include "picture/bmp_decoder.h"
#include "util/little_endian.h"

namespace titleimport {
namespace {

// Measures the stages of the colour fix on one picture size, 8192 x 256, whose two constants fix
// the buffers, the bitmap header and the pixel counts alike. The colours are either photo-like or
// noise, made from a fixed seed before timing starts. They go straight into the colour matchers,
// or through an in-memory 24-bit bitmap into the decoder and the row-by-row fix. Comparing the
// cache with the plain search on the same colours shows what the cache gains.
constexpr std::size_t width = 8192;
constexpr std::size_t rows = 256;

// Colours as 0xRRGGBB: smooth gradients with a little noise, as a photo has, or noise, every
// pixel its own colour.
std::vector<std::uint32_t> colours(bool photo) {
    std::mt19937 random(5);
    std::vector<std::uint32_t> out;
    out.reserve(width * rows);
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (!photo) {
                out.push_back(random() & 0xFFFFFF);
                continue;
            }
            auto channel = [&](double value) {
                // Adds noise from -3.5 to 3.5. The waves below stay within 8 and 248, so the sum
                // lies between 4.5 and 251.5. The clamp matters once the amplitudes are raised:
                // converting a negative double to an unsigned type is undefined.
                value += static_cast<double>(random() % 8) - 3.5;
                return static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
            };
            const double fx = static_cast<double>(x), fy = static_cast<double>(y);
            out.push_back(channel(128 + 60 * std::sin(fx / 310) + 60 * std::cos(fy / 24)) << 16 |
                          channel(128 + 60 * std::cos(fx / 170) + 60 * std::sin(fy / 41)) << 8 |
                          channel(128 + 50 * std::sin(fx / 90 + 1) + 60 * std::cos(fy / 13)));
        }
    }
    return out;
}

void BM_ColourCache(benchmark::State& state, bool photo, KernelPath path) {
    if (!kernel_path_available(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const std::vector<std::uint32_t> input = colours(photo);
    std::vector<std::uint8_t> numbers(input.size());
    // The cache is built outside the loop and serves all iterations, so only the first meets it
    // new. The counts start afresh each time.
    EgaColourCache cache;
    for (auto _ : state) {
        ColourMatchCounts counts;
        cache.match_with(path, input.data(), input.size(), numbers.data(), counts);
        benchmark::DoNotOptimize(numbers.data());
        benchmark::DoNotOptimize(counts);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// What the cache replaces: the 16-colour search of the colour rule for every pixel.
void BM_SearchEveryPixel(benchmark::State& state, bool photo) {
    const std::vector<std::uint32_t> input = colours(photo);
    std::vector<std::uint8_t> numbers(input.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < input.size(); ++i) {
            const std::uint32_t c = input[i];
            // Splits 0xRRGGBB into its channels: 0x123456 is searched as red 0x12, green 0x34,
            // blue 0x56. Nothing is kept between pixels, so a repeated colour costs a full search
            // again.
            numbers[i] = static_cast<std::uint8_t>(nearest_ega_colour(
                {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                 static_cast<std::uint8_t>(c)}));
        }
        benchmark::DoNotOptimize(numbers.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// A 24-bit bitmap of the colours, as a file's bytes.
ByteString bitmap_of(const std::vector<std::uint32_t>& input) {
    ByteString file("BM");
    // The whole file's size: 54 header bytes plus 3 for each of the 2,097,152 pixels, 6,291,510 in
    // all.
    file.append(encode_le32(static_cast<std::int64_t>(54 + 3 * input.size())));
    file.append(encode_le32(0));
    file.append(encode_le32(54));
    file.append(encode_le32(40));
    file.append(encode_le32(static_cast<std::int64_t>(width)));
    file.append(encode_le32(static_cast<std::int64_t>(rows)));
    file.append(encode_le16(1));
    file.append(encode_le16(24));
    // Fills the 40-byte info header up to offset 54, where the pixels begin. The zeros include the
    // compression field, which marks the data as uncompressed.
    file.append_zeros(24);
    // Pixels are stored blue first. No row padding is written, which holds only while 3 * width is
    // a multiple of 4, as 24,576 is; a new width must keep to that.
    for (std::uint32_t c : input) {
        const std::uint8_t pixel[3] = {static_cast<std::uint8_t>(c),
                                       static_cast<std::uint8_t>(c >> 8),
                                       static_cast<std::uint8_t>(c >> 16)};
        file.append(std::span(pixel));
    }
    return file;
}

void BM_ReadColours(benchmark::State& state) {
    // Decoded once, before the timing: the loop measures only turning stored rows into colours,
    // with one row buffer used again and again.
    const Read<Picture> decoded = decode_bmp(bitmap_of(colours(true)));
    std::vector<std::uint32_t> row(width);
    for (auto _ : state) {
        for (std::int64_t y = 0; y < static_cast<std::int64_t>(rows); ++y) {
            decoded->read_colours(y, row.data());
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * width * rows));
}

// Everything fix does between reading the file and writing the bitmap.
void BM_FixInMemory(benchmark::State& state, bool photo) {
    const ByteString file = bitmap_of(colours(photo));
    for (auto _ : state) {
        // Decoding belongs to the measured work here, unlike in BM_ReadColours; only building the
        // file stays outside.
        const Read<Picture> decoded = decode_bmp(file);
        const Picture& picture = *decoded;
        TitleBitmap bitmap(picture.width(), picture.height());
        // A new fixer for each iteration, so nothing it gathers carries over to the next, as it
        // can with the cache in BM_ColourCache.
        ColourFixer fixer(picture, false);
        std::vector<std::uint8_t> numbers(width);
        for (std::int64_t y = 0; y < picture.height(); ++y) {
            // One row of numbers is shared by all rows, so set_row must take it before the next
            // fix_row overwrites it.
            fixer.fix_row(y, numbers.data());
            bitmap.set_row(y, numbers.data());
        }
        benchmark::DoNotOptimize(bitmap.pixels().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * width * rows));
}

// Photo and noise are far apart for a cache: neighbouring photo pixels have close colours that
// often recur, while noise draws 2,097,152 pixels from 16,777,216 possible colours and seldom
// repeats one.
BENCHMARK_CAPTURE(BM_ColourCache, photo_portable, true, KernelPath::portable);
BENCHMARK_CAPTURE(BM_ColourCache, photo_avx2, true, KernelPath::avx2);
BENCHMARK_CAPTURE(BM_ColourCache, noise_portable, false, KernelPath::portable);
BENCHMARK_CAPTURE(BM_ColourCache, noise_avx2, false, KernelPath::avx2);
BENCHMARK_CAPTURE(BM_SearchEveryPixel, photo, true);
BENCHMARK_CAPTURE(BM_SearchEveryPixel, noise, false);
BENCHMARK(BM_ReadColours);
BENCHMARK_CAPTURE(BM_FixInMemory, photo, true);
BENCHMARK_CAPTURE(BM_FixInMemory, noise, false);

}  // namespace
}  // namespace titleimport

BENCHMARK_MAIN();
