#include "colour/pixel_packing.h"

#include <bit>
#include <cstring>

#if TITLEIMPORT_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace titleimport {

namespace {

// A large picture's rows come from memory no cache holds, and the processor's own prefetching
// stops at every 4 KiB page: asking for the bytes 1.5 KiB ahead keeps them coming (measured on an
// 8192 x 8192 bitmap, read bottom row first: the rows' reading took a third less time).
constexpr std::size_t prefetch_ahead = 1536;

inline void prefetch(const std::uint8_t* at) {
    // As a number: a pointer past the row's end would not be a pointer into it.
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + prefetch_ahead));
}

std::size_t unpack_bgr_portable(const std::uint8_t* bgr, std::size_t count,
                                std::uint32_t* colours) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Blue, green, red read as a little-endian number is 0xRRGGBB: four pixels from three
        // words.
        for (; x + 4 <= count; x += 4) {
            if (x % 16 == 0) prefetch(bgr + 3 * x);
            std::uint32_t word[3];
            std::memcpy(word, bgr + 3 * x, sizeof word);
            colours[x] = word[0] & 0xFFFFFF;
            colours[x + 1] = (word[0] >> 24 | word[1] << 8) & 0xFFFFFF;
            colours[x + 2] = (word[1] >> 16 | word[2] << 16) & 0xFFFFFF;
            colours[x + 3] = word[2] >> 8;
        }
    }
    return x;
}

#if TITLEIMPORT_AVX2_KERNELS
// Eight pixels a step, from two loads of 16 bytes (12 used each): the last step must leave 4
// bytes of the row after its 24.
[[gnu::target("avx2")]] std::size_t unpack_bgr_avx2(const std::uint8_t* bgr, std::size_t count,
                                                    std::uint32_t* colours) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
                                            1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    std::size_t x = 0;
    for (; x + 10 <= count; x += 8) {
        if (x % 16 == 0) prefetch(bgr + 3 * x);
        const std::uint8_t* at = bgr + 3 * x;
        const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(at + 12),
                                                  reinterpret_cast<const __m128i*>(at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + x),
                            _mm256_shuffle_epi8(bytes, spread));
    }
    return x;
}
#endif

}  // namespace

void unpack_bgr_row(const std::uint8_t* bgr, std::size_t count, std::uint32_t* colours,
                    KernelPath path) {
    std::size_t x = 0;
#if TITLEIMPORT_AVX2_KERNELS
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        x = unpack_bgr_avx2(bgr, count, colours);
    } else {
        x = unpack_bgr_portable(bgr, count, colours);
    }
#else
    (void)path;
    x = unpack_bgr_portable(bgr, count, colours);
#endif
    for (; x < count; ++x) {
        const std::uint8_t* p = bgr + 3 * x;
        colours[x] = packed_rgb(p[2], p[1], p[0]);
    }
}

std::vector<Rgb> grey_ramp(unsigned count) {
    std::vector<Rgb> palette;
    palette.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const auto grey = static_cast<std::uint8_t>(count < 2 ? 0 : i * 255 / (count - 1));
        palette.push_back({grey, grey, grey});
    }
    return palette;
}

}  // namespace titleimport
