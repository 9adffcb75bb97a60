/*
 * Finds which 4-bit values occur in packed pixel bytes, counts them, and rewrites them through a
 * 16-entry table. Finding and rewriting each have a portable loop and, where compiled in, an AVX2
 * loop that takes 32 bytes a step and leaves the last 0 to 31 bytes to the portable one. The
 * functions ending in _with choose between the two from the path they are given, and the plain
 * ones pass them the best path. Counting has a portable form only. Nothing is kept between calls.
 */
#include "bitmap/nibble_kernels.h"

#if TITLEIMPORT_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace titleimport {

namespace {

// Marking bytes seen has no dependency between iterations, unlike counting them; four tables
// keep stores to the same byte apart.
std::uint16_t used_nibbles_portable(const std::uint8_t* pixels, std::size_t count) {
    std::uint8_t seen[4][256] = {};
    const std::size_t quads = count / 4;
    for (std::size_t i = 0; i < quads; ++i) {
        seen[0][pixels[4 * i]] = 1;
        seen[1][pixels[4 * i + 1]] = 1;
        seen[2][pixels[4 * i + 2]] = 1;
        seen[3][pixels[4 * i + 3]] = 1;
    }
    for (std::size_t i = 4 * quads; i < count; ++i) seen[0][pixels[i]] = 1;
    unsigned used = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (seen[0][byte] | seen[1][byte] | seen[2][byte] | seen[3][byte]) {
            // Bytes are split into nibbles only here, once per distinct byte value: 0x3A sets bits
            // 3 and 10, adding 0x0408.
            used |= 1u << (byte >> 4) | 1u << (byte & 15);
        }
    }
    return static_cast<std::uint16_t>(used);
}

void renumber_nibbles_portable(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                               const std::array<std::uint8_t, 16>& numbers) {
    // A byte table takes one lookup a byte, but costs 256 entries to build: short rows (and
    // the vector path's tails) go nibble by nibble.
    constexpr std::size_t worth_a_table = 1024;
    if (count < worth_a_table) {
        for (std::size_t i = 0; i < count; ++i) {
            // Both lookups read from[i] before to[i] is written, so renumbering in place works.
            // With numbers[1] = 4 and numbers[2] = 7, byte 0x12 becomes 0x47. A number of 16 or
            // more on the right would spill into the left pixel.
            to[i] = static_cast<std::uint8_t>(numbers[from[i] >> 4] << 4 | numbers[from[i] & 15]);
        }
        return;
    }
    std::uint8_t byte_map[256];
    for (unsigned byte = 0; byte < 256; ++byte) {
        byte_map[byte] = static_cast<std::uint8_t>(numbers[byte >> 4] << 4 | numbers[byte & 15]);
    }
    for (std::size_t i = 0; i < count; ++i) to[i] = byte_map[from[i]];
}

#if TITLEIMPORT_AVX2_KERNELS

// A byte shuffle looks up 32 nibbles at once in a 16-entry table.
[[gnu::target("avx2")]] std::uint16_t used_nibbles_avx2(const std::uint8_t* pixels,
                                                        std::size_t count) {
    // Nibble n sets bit n of the low table's byte (n < 8) or bit n - 8 of the high one's.
    const __m256i low_bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,
                                              1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    // The shuffle looks up within each 128-bit half on its own, so both tables hold their 16
    // entries twice.
    const __m256i high_bits =
        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0,
                         0, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i seen_low = _mm256_setzero_si256();
    __m256i seen_high = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i));
        const __m256i right = _mm256_and_si256(bytes, nibble);
        // AVX2 has no shift of single bytes. The 16-bit shift drags bits of the neighbouring byte
        // into the upper nibble, and the mask clears them; it also keeps every index below 16,
        // since an index with its top bit set would look up zero.
        const __m256i left = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
        seen_low = _mm256_or_si256(seen_low, _mm256_or_si256(_mm256_shuffle_epi8(low_bits, right),
                                                             _mm256_shuffle_epi8(low_bits, left)));
        seen_high =
            _mm256_or_si256(seen_high, _mm256_or_si256(_mm256_shuffle_epi8(high_bits, right),
                                                       _mm256_shuffle_epi8(high_bits, left)));
    }
    alignas(32) std::uint8_t low[32];
    alignas(32) std::uint8_t high[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(low), seen_low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high), seen_high);
    // Fewer than 32 bytes never enter the loop: both accumulators are still zero and the portable
    // scan supplies the whole answer. An empty input gives 0.
    unsigned used = i < count ? used_nibbles_portable(pixels + i, count - i) : 0;
    // The 32 lanes are folded into one set. Nibble 10 was marked as bit 2 of a high byte, and the
    // shift by 8 puts it back at bit 10.
    for (int lane = 0; lane < 32; ++lane) used |= unsigned{low[lane]} | unsigned{high[lane]} << 8;
    return static_cast<std::uint16_t>(used);
}

[[gnu::target("avx2")]] void renumber_nibbles_avx2(const std::uint8_t* from, std::uint8_t* to,
                                                   std::size_t count,
                                                   const std::array<std::uint8_t, 16>& numbers) {
    // Rows are renumbered one call each, so the tables must be cheap to set up. Numbers are
    // below 16: shifting 16-bit lanes by 4 moves no bit into the next byte.
    const __m256i right_numbers = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(numbers.data())));
    // The left table holds each number already in the upper nibble, 5 as 0x50, so the two lookups
    // can simply be ORed together.
    const __m256i left_numbers = _mm256_slli_epi16(right_numbers, 4);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i right = _mm256_and_si256(bytes, nibble);
        const __m256i left = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
        const __m256i renumbered = _mm256_or_si256(_mm256_shuffle_epi8(left_numbers, left),
                                                   _mm256_shuffle_epi8(right_numbers, right));
        // All 32 bytes are loaded before any is stored, so `to` may equal `from`. A `to` starting
        // a few bytes after `from` would overwrite bytes that the next step has yet to read.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), renumbered);
    }
    // The tail is under 32 bytes, so it takes the nibble by nibble branch and builds no byte
    // table.
    if (i < count) renumber_nibbles_portable(from + i, to + i, count - i, numbers);
}

#endif

#if TITLEIMPORT_AVX2_KERNELS
// Asking for the path is not enough: AVX2 instructions fault on a processor without them, so
// availability is checked on each call.
bool use_avx2(KernelPath path) {
    return path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2);
}
#endif

}  // namespace

std::uint16_t used_nibbles_with(KernelPath path, const std::uint8_t* pixels, std::size_t count) {
#if TITLEIMPORT_AVX2_KERNELS
    // With the AVX2 kernels compiled out, the path has no effect and the portable scan runs.
    if (use_avx2(path)) return used_nibbles_avx2(pixels, count);
#endif
    (void)path;
    return used_nibbles_portable(pixels, count);
}

void renumber_nibbles_with(KernelPath path, const std::uint8_t* from, std::uint8_t* to,
                           std::size_t count, const std::array<std::uint8_t, 16>& numbers) {
#if TITLEIMPORT_AVX2_KERNELS
    if (use_avx2(path)) return renumber_nibbles_avx2(from, to, count, numbers);
#endif
    (void)path;
    renumber_nibbles_portable(from, to, count, numbers);
}

void count_nibbles(const std::uint8_t* pixels, std::size_t count,
                   std::array<std::uint64_t, 16>& counts) {
    // Bytes are counted first, in four tables so that neighbouring equal bytes do not wait on
    // each other's increments; blocks keep the 32-bit tallies from overflowing.
    constexpr std::size_t block = std::size_t{1} << 30;
    // In a full block each table takes 2^28 increments, far below the 32-bit limit. The tallies
    // start from zero in every block, and the 64-bit totals in `counts` carry over. Those totals
    // are added to, never cleared, so a caller wanting a fresh count must zero them first.
    for (std::size_t start = 0; start < count; start += block) {
        const std::size_t length = count - start < block ? count - start : block;
        const std::uint8_t* bytes = pixels + start;
        std::uint32_t tally[4][256] = {};
        const std::size_t quads = length / 4;
        for (std::size_t i = 0; i < quads; ++i) {
            ++tally[0][bytes[4 * i]];
            ++tally[1][bytes[4 * i + 1]];
            ++tally[2][bytes[4 * i + 2]];
            ++tally[3][bytes[4 * i + 3]];
        }
        // The last 0 to 3 bytes go to the first table; the sum below does not care which table
        // held a byte.
        for (std::size_t i = 4 * quads; i < length; ++i) ++tally[0][bytes[i]];
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint64_t seen =
                std::uint64_t{tally[0][byte]} + tally[1][byte] + tally[2][byte] + tally[3][byte];
            // A byte is two pixels, so it counts twice in all: 0x12 adds to counts[1] and
            // counts[2], while 0x77 adds to counts[7] both times.
            counts[byte >> 4] += seen;
            counts[byte & 15] += seen;
        }
    }
}

std::uint16_t used_nibbles(const std::uint8_t* pixels, std::size_t count) {
    return used_nibbles_with(best_kernel_path(), pixels, count);
}

void renumber_nibbles(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                      const std::array<std::uint8_t, 16>& numbers) {
    renumber_nibbles_with(best_kernel_path(), from, to, count, numbers);
}

}  // namespace titleimport
