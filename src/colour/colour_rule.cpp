#include "colour/colour_rule.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "colour/ega_colours.h"
#include "colour/linear_light.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

namespace {

inline unsigned near_mask(std::uint32_t colour) {
    return ega_near_masks.red[colour >> 16 & 0xFF] & ega_near_masks.green[colour >> 8 & 0xFF] &
           ega_near_masks.blue[colour & 0xFF];
}

EgaColourSpaces make_spaces() {
    EgaColourSpaces spaces;
    const float* linear = srgb_to_linear_table();
    for (std::size_t k = 0; k < 16; ++k) {
        spaces.red[k] = linear[ega_colours[k].red];
        spaces.green[k] = linear[ega_colours[k].green];
        spaces.blue[k] = linear[ega_colours[k].blue];
        spaces.oklab[k] =
            oklab_kernel::oklab_of_linear(spaces.red[k], spaces.green[k], spaces.blue[k]);
    }
    return spaces;
}

// The greys in the order of their numbers, so that a tie goes to the lower number.
constexpr int grey_numbers[] = {0, 7, 8, 15};

constexpr float neutral_chroma_squared = neutral_chroma * neutral_chroma;

// The `none` rule's EGA colour for a colour that is no EGA colour.
int nearest_by_rule(const Oklab& colour, float chroma_weight) {
    if (colour.a * colour.a + colour.b * colour.b < neutral_chroma_squared) {
        return nearest_ega_grey(colour, chroma_weight);
    }
    return nearest_ega_in_oklab(colour, chroma_weight);
}

// The 256 blues of one red-green pair, packed two to a byte. Written as plain loops over arrays,
// compiled once for every processor and once with AVX2: the same operations in the same order,
// so the same bits.
[[gnu::always_inline]] inline void fill_pair_body(std::uint32_t red_green, float chroma_weight,
                                                  std::uint8_t* out) {
    const float* linear = srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    const float red = linear[red_green >> 8 & 0xFF], green = linear[red_green & 0xFF];
    float lightness[256], a[256], b[256];
    for (int blue = 0; blue < 256; ++blue) {
        const Oklab colour = oklab_kernel::oklab_of_linear(red, green, linear[blue]);
        lightness[blue] = colour.lightness, a[blue] = colour.a, b[blue] = colour.b;
    }
    float best_distance[256];
    std::uint8_t best[256];
    for (int blue = 0; blue < 256; ++blue) best_distance[blue] = 1e30f, best[blue] = 0;
    for (int k = 0; k < 16; ++k) {
        const Oklab ega = spaces.oklab[static_cast<std::size_t>(k)];
        for (int blue = 0; blue < 256; ++blue) {
            const float dl = lightness[blue] - ega.lightness;
            const float da = a[blue] - ega.a;
            const float db = b[blue] - ega.b;
            const float distance = dl * dl + (da * da + db * db) * chroma_weight;
            const bool nearer = distance < best_distance[blue];
            best_distance[blue] = nearer ? distance : best_distance[blue];
            best[blue] = nearer ? static_cast<std::uint8_t>(k) : best[blue];
        }
    }
    // A colour with hardly any chroma takes the nearest of the four greys instead.
    float grey_distance[256];
    std::uint8_t grey[256];
    for (int blue = 0; blue < 256; ++blue) grey_distance[blue] = 1e30f, grey[blue] = 0;
    for (const int k : grey_numbers) {
        const Oklab ega = spaces.oklab[static_cast<std::size_t>(k)];
        for (int blue = 0; blue < 256; ++blue) {
            const float dl = lightness[blue] - ega.lightness;
            const float da = a[blue] - ega.a;
            const float db = b[blue] - ega.b;
            const float distance = dl * dl + (da * da + db * db) * chroma_weight;
            const bool nearer = distance < grey_distance[blue];
            grey_distance[blue] = nearer ? distance : grey_distance[blue];
            grey[blue] = nearer ? static_cast<std::uint8_t>(k) : grey[blue];
        }
    }
    for (int blue = 0; blue < 256; ++blue) {
        const bool neutral = a[blue] * a[blue] + b[blue] * b[blue] < neutral_chroma_squared;
        best[blue] = neutral ? grey[blue] : best[blue];
    }
    const unsigned red_green_mask =
        ega_near_masks.red[red_green >> 8 & 0xFF] & ega_near_masks.green[red_green & 0xFF];
    if (red_green_mask != 0) {
        for (int blue = 0; blue < 256; ++blue) {
            const unsigned mask = red_green_mask & ega_near_masks.blue[blue];
            if (mask != 0) best[blue] = static_cast<std::uint8_t>(__builtin_ctz(mask));
        }
    }
    for (int pair = 0; pair < 128; ++pair) {
        out[pair] = static_cast<std::uint8_t>(best[2 * pair] | best[2 * pair + 1] << 4);
    }
}

void fill_pair_portable(std::uint32_t red_green, float chroma_weight, std::uint8_t* out) {
    fill_pair_body(red_green, chroma_weight, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void fill_pair_avx2(std::uint32_t red_green, float chroma_weight,
                                            std::uint8_t* out) {
    fill_pair_body(red_green, chroma_weight, out);
}
#endif

std::uint64_t look_up_portable(const std::uint8_t* nibbles, const std::uint32_t* colours,
                               std::size_t count, std::uint8_t* numbers) {
    std::uint64_t exact = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t colour = colours[i] & 0xFFFFFF;
        numbers[i] = static_cast<std::uint8_t>(nibbles[colour >> 1] >> (colour & 1) * 4 & 15);
        exact += near_mask(colour) != 0;
    }
    return exact;
}

#if defined(__x86_64__) && defined(__GNUC__)

// The near masks widened to 32 bits, for gathers.
struct WideNearMasks {
    std::array<std::uint32_t, 256> red{}, green{}, blue{};
};

constexpr WideNearMasks wide_near_masks = [] {
    WideNearMasks wide;
    for (std::size_t value = 0; value < 256; ++value) {
        wide.red[value] = ega_near_masks.red[value];
        wide.green[value] = ega_near_masks.green[value];
        wide.blue[value] = ega_near_masks.blue[value];
    }
    return wide;
}();

// Eight pixels a step: each one's table byte comes in by a gather and its half is shifted out;
// the near masks come in by gathers too.
[[gnu::target("avx2")]] std::uint64_t look_up_avx2(const std::uint8_t* nibbles,
                                                   const std::uint32_t* colours, std::size_t count,
                                                   std::uint8_t* numbers) {
    const __m256i rgb_mask = _mm256_set1_epi32(0xFFFFFF);
    const __m256i byte_mask = _mm256_set1_epi32(0xFF);
    const __m256i fifteen = _mm256_set1_epi32(15);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    // Byte 0 of each 32-bit lane, to the low 4 bytes of each 128-bit half.
    const __m256i first_bytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int* red_masks = reinterpret_cast<const int*>(wide_near_masks.red.data());
    const int* green_masks = reinterpret_cast<const int*>(wide_near_masks.green.data());
    const int* blue_masks = reinterpret_cast<const int*>(wide_near_masks.blue.data());
    std::uint64_t exact = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i colour = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i)), rgb_mask);
        const __m256i bytes = _mm256_i32gather_epi32(reinterpret_cast<const int*>(nibbles),
                                                     _mm256_srli_epi32(colour, 1), 1);
        const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(colour, one), 2);
        const __m256i number = _mm256_and_si256(_mm256_srlv_epi32(bytes, shift), fifteen);
        const __m256i packed = _mm256_shuffle_epi8(number, first_bytes);
        const std::uint64_t eight_numbers =
            static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 0)) |
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 4)))
                << 32;
        std::memcpy(numbers + i, &eight_numbers, 8);
        const __m256i red = _mm256_and_si256(_mm256_srli_epi32(colour, 16), byte_mask);
        const __m256i green = _mm256_and_si256(_mm256_srli_epi32(colour, 8), byte_mask);
        const __m256i blue = _mm256_and_si256(colour, byte_mask);
        const __m256i mask =
            _mm256_and_si256(_mm256_and_si256(_mm256_i32gather_epi32(red_masks, red, 4),
                                              _mm256_i32gather_epi32(green_masks, green, 4)),
                             _mm256_i32gather_epi32(blue_masks, blue, 4));
        const unsigned none_near = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(mask, zero))));
        exact += 8 - static_cast<unsigned>(__builtin_popcount(none_near));
    }
    return exact + look_up_portable(nibbles, colours + i, count - i, numbers + i);
}

#endif

}  // namespace

const EgaColourSpaces& ega_colour_spaces() {
    static const EgaColourSpaces spaces = make_spaces();
    return spaces;
}

int exact_ega_colour(std::uint32_t colour) {
    const unsigned mask = near_mask(colour);
    return mask == 0 ? -1 : __builtin_ctz(mask);
}

int nearest_ega_in_oklab(const Oklab& colour, float chroma_weight) {
    const EgaColourSpaces& spaces = ega_colour_spaces();
    int best = 0;
    float best_distance = 1e30f;
    for (int k = 0; k < 16; ++k) {
        const Oklab ega = spaces.oklab[static_cast<std::size_t>(k)];
        const float dl = colour.lightness - ega.lightness;
        const float da = colour.a - ega.a;
        const float db = colour.b - ega.b;
        const float distance = dl * dl + (da * da + db * db) * chroma_weight;
        if (distance < best_distance) best = k, best_distance = distance;
    }
    return best;
}

int nearest_ega_grey(const Oklab& colour, float chroma_weight) {
    const EgaColourSpaces& spaces = ega_colour_spaces();
    int best = 0;
    float best_distance = 1e30f;
    for (const int k : grey_numbers) {
        const Oklab ega = spaces.oklab[static_cast<std::size_t>(k)];
        const float dl = colour.lightness - ega.lightness;
        const float da = colour.a - ega.a;
        const float db = colour.b - ega.b;
        const float distance = dl * dl + (da * da + db * db) * chroma_weight;
        if (distance < best_distance) best = k, best_distance = distance;
    }
    return best;
}

int none_rule_colour(std::uint32_t colour) {
    if (const int exact = exact_ega_colour(colour); exact >= 0) return exact;
    const float* linear = srgb_to_linear_table();
    return nearest_by_rule(
        oklab_kernel::oklab_of_linear(linear[colour >> 16 & 0xFF], linear[colour >> 8 & 0xFF],
                                      linear[colour & 0xFF]),
        1.0f);
}

int ColourRuleTable::rule_colour(std::uint32_t colour) const {
    if (const int exact = exact_ega_colour(colour); exact >= 0) return exact;
    const float* linear = srgb_to_linear_table();
    return nearest_by_rule(
        oklab_kernel::oklab_of_linear(linear[colour >> 16 & 0xFF], linear[colour >> 8 & 0xFF],
                                      linear[colour & 0xFF]),
        chroma_weight_);
}

ColourRuleTable::ColourRuleTable(std::uint64_t pixel_count, float chroma_weight)
    : chroma_weight_(chroma_weight) {
    if (pixel_count < large_picture) return;
    // Uninitialised on purpose: the pages are touched only as pairs are filled.
    // 4 bytes more: the AVX2 path reads 4 bytes at a colour's byte.
    nibbles_.reset(new std::uint8_t[(std::size_t{1} << 23) + 4]);
    done_.reset(new bool[std::size_t{1} << 16]());
}

void ColourRuleTable::fill_pair(std::uint32_t red_green, KernelPath path) {
    std::uint8_t* out = nibbles_.get() + (std::size_t{red_green} << 7);
#if defined(__x86_64__) && defined(__GNUC__)
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        fill_pair_avx2(red_green, chroma_weight_, out);
    } else {
        fill_pair_portable(red_green, chroma_weight_, out);
    }
#else
    (void)path;
    fill_pair_portable(red_green, chroma_weight_, out);
#endif
    done_[red_green] = true;
}

std::uint64_t ColourRuleTable::match(const std::uint32_t* colours, std::size_t count,
                                     std::uint8_t* numbers) {
    return match_with(best_kernel_path(), colours, count, numbers);
}

std::uint64_t ColourRuleTable::match_with(KernelPath path, const std::uint32_t* colours,
                                          std::size_t count, std::uint8_t* numbers) {
    std::uint64_t exact = 0;
    if (!nibbles_) {
        // Neighbouring pixels of a small picture often share a colour.
        std::uint32_t last_colour = 0xFFFFFFFF;
        std::uint8_t last_number = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = colours[i] & 0xFFFFFF;
            if (colour != last_colour) {
                last_colour = colour;
                last_number = static_cast<std::uint8_t>(rule_colour(colour));
            }
            numbers[i] = last_number;
            exact += near_mask(colour) != 0;
        }
        return exact;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pair = colours[i] >> 8 & 0xFFFF;
        if (!done_[pair]) fill_pair(pair, path);
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        return look_up_avx2(nibbles_.get(), colours, count, numbers);
    }
#endif
    return look_up_portable(nibbles_.get(), colours, count, numbers);
}

}  // namespace titleimport
