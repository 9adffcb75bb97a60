#include "colour/ega_colour_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if TITLEIMPORT_AVX2_KERNELS
#include <immintrin.h>
#endif

#include "colour/ega_colours.h"

namespace titleimport {

namespace {

// The distinct blue values of the EGA colours, lowest first.
constexpr auto blue_levels = [] {
    std::array<int, EgaColourCache::blue_level_count> levels{};
    std::size_t count = 0;
    for (int value = 0; value < 256; ++value) {
        for (const Rgb& colour : ega_colours) {
            if (colour.blue != value) continue;
            if (count < levels.size()) levels[count] = value;
            ++count;
            break;
        }
    }
    if (count != levels.size()) throw "the EGA colours must have exactly four blue levels";
    return levels;
}();

// The blue level of each EGA colour.
constexpr auto level_of_colour = [] {
    std::array<std::size_t, 16> levels{};
    for (std::size_t k = 0; k < ega_colours.size(); ++k) {
        while (blue_levels[levels[k]] != ega_colours[k].blue) ++levels[k];
    }
    return levels;
}();

// Per blue value, its squared distance to each blue level, shifted to sit above the number.
constexpr auto blue_terms = [] {
    std::array<std::array<std::uint32_t, EgaColourCache::blue_level_count>, 256> terms{};
    for (int blue = 0; blue < 256; ++blue) {
        for (std::size_t level = 0; level < blue_levels.size(); ++level) {
            const int distance = blue - blue_levels[level];
            terms[blue][level] = static_cast<std::uint32_t>(distance * distance) << 4;
        }
    }
    return terms;
}();

void match_portable(const EgaColourCache::Candidates* table, const std::uint32_t* colours,
                    std::size_t count, std::uint8_t* numbers, std::uint64_t& exact,
                    std::uint32_t& largest) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = colours[i];
        const unsigned red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
        // 0xRRGGBB: the red-green pair is the colour without its blue byte.
        const EgaColourCache::Candidates& entry = table[colour >> 8 & 0xFFFF];
        const auto& terms = blue_terms[blue];
        const std::uint32_t best = std::min(std::min(entry[0] + terms[0], entry[1] + terms[1]),
                                            std::min(entry[2] + terms[2], entry[3] + terms[3]));
        numbers[i] = static_cast<std::uint8_t>(best & 15);
        const bool is_ega = (ega_near_masks.red[red] & ega_near_masks.green[green] &
                             ega_near_masks.blue[blue]) != 0;
        exact += is_ega;
        largest = std::max(largest, is_ega ? 0 : best >> 4);
    }
}

#if TITLEIMPORT_AVX2_KERNELS

// Unsigned a <= b for each byte.
[[gnu::target("avx2")]] inline __m256i bytes_at_most(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a);
}

// Eight pixels a step: the four candidates of each pixel's red-green pair come in by gathers.
// A channel is near an EGA level when, with 8 added (wrapping), it lies in 0..16, 85..101,
// 170..186 or at 255 (247 + 8); a colour is an EGA colour when all three channels are near one
// and the nearest colour is at most 3 * 8 * 8 away: three near levels that form no EGA colour
// are at least 85 - 8 from every one of them on some channel.
[[gnu::target("avx2")]] void match_avx2(const EgaColourCache::Candidates* table,
                                        const std::uint32_t* colours, std::size_t count,
                                        std::uint8_t* numbers, std::uint64_t& exact,
                                        std::uint32_t& largest) {
    static_assert(ega_tolerance == 8 && blue_levels[1] == 85 && blue_levels[2] == 170 &&
                  blue_levels[3] == 255);
    const __m256i blue_mask = _mm256_set1_epi32(0xFF);
    const __m256i number_mask = _mm256_set1_epi32(15);
    const __m256i rgb_mask = _mm256_set1_epi32(0xFFFFFF);
    const __m256i tolerance_squares = _mm256_set1_epi32(3 * 8 * 8 + 1);
    const __m256i eight = _mm256_set1_epi8(8);
    const __m256i span = _mm256_set1_epi8(16);
    const __m256i level_1 = _mm256_set1_epi8(85), level_2 = _mm256_set1_epi8(-86);  // 170
    const __m256i all_ones = _mm256_set1_epi8(-1);
    // Byte 0 of each 32-bit lane, to the low 4 bytes of each 128-bit half.
    const __m256i first_bytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    __m256i largest_lanes = _mm256_set1_epi32(static_cast<int>(largest));
    std::uint64_t exact_here = 0;
    std::size_t i = 0;
    auto entry = [&](std::size_t k) {
        // 0xRRGGBB: the red-green pair is the colour without its blue byte.
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(table[colours[i + k] >> 8 & 0xFFFF].data()));
    };
    for (; i + 8 <= count; i += 8) {
        const __m256i colour = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i)), rgb_mask);
        // The pairs' candidates, 16 bytes each, loaded whole and turned so that each vector
        // holds one blue level of all eight pixels, in pixel order.
        const __m256i a = _mm256_inserti128_si256(_mm256_castsi128_si256(entry(0)), entry(4), 1);
        const __m256i b = _mm256_inserti128_si256(_mm256_castsi128_si256(entry(1)), entry(5), 1);
        const __m256i c = _mm256_inserti128_si256(_mm256_castsi128_si256(entry(2)), entry(6), 1);
        const __m256i d = _mm256_inserti128_si256(_mm256_castsi128_si256(entry(3)), entry(7), 1);
        const __m256i ab_low = _mm256_unpacklo_epi32(a, b), ab_high = _mm256_unpackhi_epi32(a, b);
        const __m256i cd_low = _mm256_unpacklo_epi32(c, d), cd_high = _mm256_unpackhi_epi32(c, d);
        const __m256i candidates[4] = {
            _mm256_unpacklo_epi64(ab_low, cd_low), _mm256_unpackhi_epi64(ab_low, cd_low),
            _mm256_unpacklo_epi64(ab_high, cd_high), _mm256_unpackhi_epi64(ab_high, cd_high)};
        const __m256i blue = _mm256_and_si256(colour, blue_mask);
        __m256i best = _mm256_set1_epi32(-1);
        for (int level = 0; level < 4; ++level) {
            const __m256i distance = _mm256_sub_epi32(blue, _mm256_set1_epi32(85 * level));
            const __m256i term = _mm256_add_epi32(
                candidates[level], _mm256_slli_epi32(_mm256_mullo_epi32(distance, distance), 4));
            best = _mm256_min_epu32(best, term);
        }
        const __m256i packed =
            _mm256_shuffle_epi8(_mm256_and_si256(best, number_mask), first_bytes);
        const std::uint64_t eight_numbers =
            static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 0)) |
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 4)))
                << 32;
        std::memcpy(numbers + i, &eight_numbers, 8);

        const __m256i shifted = _mm256_add_epi8(colour, eight);
        const __m256i near =
            _mm256_or_si256(_mm256_or_si256(bytes_at_most(shifted, span),
                                            bytes_at_most(_mm256_sub_epi8(shifted, level_1), span)),
                            _mm256_or_si256(bytes_at_most(_mm256_sub_epi8(shifted, level_2), span),
                                            _mm256_cmpeq_epi8(shifted, all_ones)));
        const __m256i all_near = _mm256_cmpeq_epi32(_mm256_and_si256(near, rgb_mask), rgb_mask);
        const __m256i squared = _mm256_srli_epi32(best, 4);
        const __m256i is_ega =
            _mm256_and_si256(all_near, _mm256_cmpgt_epi32(tolerance_squares, squared));
        exact_here += static_cast<unsigned>(__builtin_popcount(
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(is_ega)))));
        largest_lanes = _mm256_max_epu32(largest_lanes, _mm256_andnot_si256(is_ega, squared));
    }
    alignas(32) std::uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), largest_lanes);
    for (std::uint32_t lane : lanes) largest = std::max(largest, lane);
    exact += exact_here;
    if (i < count) match_portable(table, colours + i, count - i, numbers + i, exact, largest);
}

#endif

}  // namespace

EgaColourCache::EgaColourCache(std::uint64_t pixel_count)
    : by_red_green_(new Candidates[std::size_t{1} << 16]) {
    if (pixel_count < large_picture) return;
    for (unsigned red = 0; red < 256; ++red) fill_red(red);
    all_done_ = true;
}

void EgaColourCache::fill_red(unsigned red) {
    // Each colour's value for all 256 greens, in a loop the compiler vectorises; the nearest is
    // kept per level. The distance sits above the number: the smaller value is the nearer
    // colour, then the lower number.
    std::array<std::array<std::uint32_t, 256>, blue_level_count> nearest;
    for (auto& level : nearest) level.fill(0xFFFFFFFF);
    for (std::size_t k = 0; k < ega_colours.size(); ++k) {
        const int dr = static_cast<int>(red) - ega_colours[k].red;
        const int green_of_k = ega_colours[k].green;
        std::array<std::uint32_t, 256>& slots = nearest[level_of_colour[k]];
        for (int green = 0; green < 256; ++green) {
            const int dg = green - green_of_k;
            const std::uint32_t value =
                static_cast<std::uint32_t>(dr * dr + dg * dg) << 4 | static_cast<std::uint32_t>(k);
            slots[static_cast<std::size_t>(green)] =
                std::min(slots[static_cast<std::size_t>(green)], value);
        }
    }
    for (std::size_t green = 0; green < 256; ++green) {
        Candidates& entry = by_red_green_[std::size_t{red} << 8 | green];
        for (std::size_t level = 0; level < blue_level_count; ++level) {
            entry[level] = nearest[level][green];
        }
    }
    red_done_[red] = true;
}

void EgaColourCache::match(const std::uint32_t* colours, std::size_t count, std::uint8_t* numbers,
                           ColourMatchCounts& counts) {
    match_with(best_kernel_path(), colours, count, numbers, counts);
}

void EgaColourCache::match_with(KernelPath path, const std::uint32_t* colours, std::size_t count,
                                std::uint8_t* numbers, ColourMatchCounts& counts) {
    if (!all_done_) {
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned red = colours[i] >> 16 & 0xFF;
            if (!red_done_[red]) fill_red(red);
        }
    }
    std::uint64_t exact = 0;
    std::uint32_t largest = static_cast<std::uint32_t>(counts.largest_squared_distance);
#if TITLEIMPORT_AVX2_KERNELS
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        match_avx2(by_red_green_.get(), colours, count, numbers, exact, largest);
    } else {
        match_portable(by_red_green_.get(), colours, count, numbers, exact, largest);
    }
#else
    (void)path;
    match_portable(by_red_green_.get(), colours, count, numbers, exact, largest);
#endif
    counts.exact_pixels += exact;
    counts.approximated_pixels += count - exact;
    counts.largest_squared_distance = static_cast<int>(largest);
}

}  // namespace titleimport
