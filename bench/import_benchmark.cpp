// Throughput of the import's stages, in bytes of pixel input per second.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "bitmap/nibble_kernels.h"
#include "bitmap/title_bitmap_reader.h"
#include "colour/ega_colours.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "planar/planar_converter.h"

namespace titleimport {
namespace {

// Measures the import's stages one by one and then as a chain, each on pixel data of 4 bits a
// pixel whose width and height come from the registered arguments. The kernels and nibble routines
// run on plain buffers, while plane conversion and interleaving run on a WorkArea, which carries
// the result of one stage to the next. Inputs are random bytes from a fixed seed, made before the
// timed loop, so runs can be compared. Rates count the pixel bytes read, not the bytes produced,
// which puts the stages on one scale.
ByteString random_bytes(std::size_t count) {
    std::mt19937_64 random(42);
    ByteString bytes;
    std::uint8_t* out = bytes.append_uninitialised(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(random());
    return bytes;
}

// The bit-by-bit loop the converter started as, for comparison.
void bitwise_convert(const std::uint8_t* input, std::size_t group_count, std::uint8_t* plane0,
                     std::uint8_t* plane1, std::uint8_t* plane2, std::uint8_t* plane3) {
    std::uint8_t* planes[4] = {plane0, plane1, plane2, plane3};
    for (std::size_t group = 0; group < group_count; ++group) {
        // A group is four input bytes, eight pixels, and gives one byte in each of the four
        // planes.
        const std::uint8_t* in = input + 4 * group;
        for (int plane = 0; plane < 4; ++plane) {
            unsigned byte = 0;
            for (int pixel = 0; pixel < 8; ++pixel) {
                // The even pixel sits in the high nibble and the leftmost pixel goes to bit 7. If
                // a group starts with 0x5C, its first two colours are 5 and 12: plane 2 gets both
                // top bits (0xC0), plane 0 only the first (0x80).
                unsigned colour = (in[pixel / 2] >> (pixel % 2 == 0 ? 4 : 0)) & 0xF;
                byte |= ((colour >> plane) & 1u) << (7 - pixel);
            }
            planes[plane][group] = static_cast<std::uint8_t>(byte);
        }
    }
}

using Kernel = void (*)(const std::uint8_t*, std::size_t, std::uint8_t*, std::uint8_t*,
                        std::uint8_t*, std::uint8_t*);

// Fixes the path at compile time, which leaves a function of the Kernel signature;
// convert_groups_with takes the path as an extra argument and would not fit the pointer.
template <KernelPath path>
void kernel_path(const std::uint8_t* input, std::size_t groups, std::uint8_t* plane0,
                 std::uint8_t* plane1, std::uint8_t* plane2, std::uint8_t* plane3) {
    convert_groups_with(path, input, groups, plane0, plane1, plane2, plane3);
}

// The caller says whether the path can run, since a bare function pointer doesn't tell. The return
// has to come before the loop, or an unsupported kernel would be executed.
void BM_Kernel(benchmark::State& state, Kernel kernel, bool available) {
    if (!available) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    // Two pixels a byte: 320 x 200 gives 32,000 bytes, or 8,000 groups. Four planes of 8,000 bytes
    // fill `planes` exactly, laid end to end.
    const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) / 2);
    ByteString input = random_bytes(bytes);
    std::vector<std::uint8_t> planes(bytes);
    std::uint8_t* plane = planes.data();
    const std::size_t groups = bytes / 4;
    for (auto _ : state) {
        kernel(input.data(), groups, plane, plane + groups, plane + 2 * groups, plane + 3 * groups);
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// A work area holding random pixel rows of the benchmark's width and height.
WorkArea picture_of_size(const benchmark::State& state) {
    WorkArea work;
    work.image_width = static_cast<std::int32_t>(state.range(0));
    work.image_height = static_cast<std::int32_t>(state.range(1));
    // One bit a pixel in each plane: 8,000 bytes for 320 x 200, a quarter of the pixel rows.
    work.plane_size = static_cast<std::int32_t>(state.range(0) * state.range(1) / 8);
    work.pixel_rows = random_bytes(static_cast<std::size_t>(state.range(0) * state.range(1) / 2));
    return work;
}

void BM_ConvertToPlanes(benchmark::State& state) {
    WorkArea work = picture_of_size(state);
    for (auto _ : state) {
        convert_to_planes(work, 4, reset_planes | pad_planes);
        benchmark::DoNotOptimize(work.planes[3].data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * work.pixel_rows.size()));
}

void BM_InterleaveBody(benchmark::State& state) {
    WorkArea work = picture_of_size(state);
    // The planes are made once, outside the timing, because only the interleaving is to be
    // measured.
    convert_to_planes(work, 4, reset_planes | pad_planes);
    for (auto _ : state) {
        // Drops the body of the previous iteration so that each one builds its own; this release
        // is part of the measured time.
        work.data_area.release();
        interleave_body(work);
        benchmark::DoNotOptimize(work.data_area.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * work.pixel_rows.size()));
}

// Everything between the loaded file and the archive's bytes: decode, planes, BODY, headers,
// CUNK and directory entry.
void BM_InMemoryImport(benchmark::State& state) {
    const std::int64_t width = state.range(0), height = state.range(1);
    const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(width * height / 2);
    ByteString file;
    std::uint8_t header[118] = {'B', 'M'};
    // Writes a value low byte first, as BMP fields are stored: width 320 becomes 40 01 00 00 in
    // hex.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // The pixels start at 118: 14 bytes of file header, 40 of info header and 16 palette entries
    // of 4 bytes. Fields not set stay 0, among them the compression, where 0 means uncompressed.
    put32(10, 118);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = 4;
    // The EGA palette in its usual order: the common case, which renumbers nothing.
    for (std::size_t n = 0; n < 16; ++n) {
        const Rgb colour = ega_colours[n];
        // A palette entry is stored blue, green, red and a fourth byte that stays 0.
        header[54 + 4 * n] = colour.blue;
        header[55 + 4 * n] = colour.green;
        header[56 + 4 * n] = colour.red;
    }
    file.append(std::span(header));
    // BMP rows are padded to a multiple of 4 bytes. The registered widths give rows of 160 and
    // 4096 bytes, which need no padding; another width might.
    file.append(random_bytes(pixel_bytes));
    for (auto _ : state) {
        // A new work area for each iteration, so setting it up and releasing it count in the time.
        WorkArea work;
        work.console = muted_console();
        work.input_name = ByteString("TITLESCR.BMP");
        work.file_buffer = file;
        // The length is given because the name is filled up to 16 bytes with zeros, at which a
        // plain C string would end.
        start_directory_entry(work, ByteString(std::string_view("TITLESCR.LBM\0\0\0\0", 16)), 0.0f);
        decode_title_bitmap(work, 0, 0, 16);
        convert_bitmap_to_ilbm(work);
        wrap_in_cunk(work);
        finish_directory_entry(work, 0.0f);
        benchmark::DoNotOptimize(work.data_area.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixel_bytes));
}

template <KernelPath path>
void BM_RenumberNibbles(benchmark::State& state) {
    if (!kernel_path_available(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) / 2);
    ByteString input = random_bytes(bytes);
    std::vector<std::uint8_t> output(bytes);
    // Each number from 0 to 15 occurs once, so the table reorders the colours without merging two
    // of them.
    const std::array<std::uint8_t, 16> numbers{0, 8, 4, 6,  12, 2,  10, 14,
                                               1, 9, 5, 13, 3,  11, 7,  15};
    for (auto _ : state) {
        renumber_nibbles_with(path, input.data(), output.data(), bytes, numbers);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <KernelPath path>
void BM_UsedNibbles(benchmark::State& state) {
    if (!kernel_path_available(path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(state.range(0) * state.range(1) / 2);
    ByteString input = random_bytes(bytes);
    // The result is the call's only product here; passing it on keeps the compiler from dropping
    // the work.
    for (auto _ : state) benchmark::DoNotOptimize(used_nibbles_with(path, input.data(), bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Starts without an arrow because the registrations write it. The two sizes are 32,000 and
// 33,554,432 bytes of pixels.
#define SIZES Args({320, 200})->Args({8192, 8192})->Unit(benchmark::kMicrosecond)
BENCHMARK_CAPTURE(BM_Kernel, best, convert_groups, true)->SIZES;
BENCHMARK_CAPTURE(BM_Kernel, portable, kernel_path<KernelPath::portable>, true)->SIZES;
BENCHMARK_CAPTURE(BM_Kernel, avx2, kernel_path<KernelPath::avx2>,
                  kernel_path_available(KernelPath::avx2))
    ->SIZES;
// Registered beside the kernels with the same sizes and input, so its rate can be set directly
// against theirs.
BENCHMARK_CAPTURE(BM_Kernel, bitwise_baseline, bitwise_convert, true)->SIZES;
BENCHMARK(BM_RenumberNibbles<KernelPath::portable>)->SIZES;
BENCHMARK(BM_RenumberNibbles<KernelPath::avx2>)->SIZES;
BENCHMARK(BM_UsedNibbles<KernelPath::portable>)->SIZES;
BENCHMARK(BM_UsedNibbles<KernelPath::avx2>)->SIZES;
BENCHMARK(BM_ConvertToPlanes)->SIZES;
BENCHMARK(BM_InterleaveBody)->SIZES;
BENCHMARK(BM_InMemoryImport)->SIZES;

}  // namespace
}  // namespace titleimport

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
