#include "colour/colour_rule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/kernel_path.h"

#if TITLEIMPORT_AVX2_KERNELS
#include <immintrin.h>
#endif

#include "colour/ega_colours.h"
#include "colour/linear_light.h"
#include "colour/oklab_kernel.h"
#include "colour/pixel_packing.h"
#include "util/large_buffer.h"

namespace titleimport {

namespace {

// Each channel's table gives a set of bits, bit k standing for EGA colour k, so the AND leaves the
// colours that are near on red, green and blue at once. Zero means no EGA colour is near.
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

// The table: every colour's number, two to a byte (the odd colour in the high half), in cells of
// 4 x 4 x 4 colours, each cell's colours red, then green, then blue within it: a cell is 32 bytes,
// so that a photo's colours share cache lines.
constexpr std::size_t colour_count = std::size_t{1} << 24;
constexpr std::size_t cell_colours = 64;

inline std::uint32_t cell_of(std::uint32_t colour) {
    return (colour >> 6 & 0x3F000) | (colour >> 4 & 0xFC0) | (colour >> 2 & 0x3F);
}

inline std::uint32_t place_in_cell(std::uint32_t colour) {
    return (colour >> 12 & 0x30) | (colour >> 6 & 0xC) | (colour & 3);
}

inline std::uint32_t table_index(std::uint32_t colour) {
    return cell_of(colour) << 6 | place_in_cell(colour);
}

// Which EGA colours may be a cube's colours' nearest: a colour number when it is one for them
// all; otherwise the candidates among all 16 (for colours with chroma) and among the greys (for
// those without), each nearer than every colour left out, over all the cube.
struct CubeVerdict {
    int number = -1;
    std::uint16_t coloured = 0xFFFF, grey = 0;
    bool may_be_coloured = true, may_be_grey = true;
};

constexpr std::uint16_t grey_mask = 1u << 0 | 1u << 7 | 1u << 8 | 1u << 15;

// The rule, colour by colour, for the 64 colours of the cell from `first` (0xRRGGBB, each a
// multiple of 4), into the cell's 32 bytes of the table. Written as plain loops over arrays,
// compiled once for every processor and once with AVX2: the same operations in the same order as
// none_rule_colour (whose chroma weight of 1 multiplies exactly, and is left out), so the same
// bits. The EGA colours the verdict leaves out are farther than a candidate for every colour of
// the cell, so they are never nearest, nor tie.
[[gnu::always_inline]] inline void divide_cell_body(std::uint32_t first, const CubeVerdict& verdict,
                                                    std::uint8_t* out) {
    constexpr std::size_t n = cell_colours;
    const float* linear = srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    // The cell's 4 values of each channel come in by table first, so that the arithmetic below
    // is one vector loop.
    float red[n], green[n], blue[n];
    unsigned near[n];
    {
        const std::uint32_t first_red = first >> 16 & 0xFF, first_green = first >> 8 & 0xFF,
                            first_blue = first & 0xFF;
        float levels[3][4];
        unsigned masks[3][4];
        for (std::uint32_t step = 0; step < 4; ++step) {
            levels[0][step] = linear[first_red + step];
            levels[1][step] = linear[first_green + step];
            levels[2][step] = linear[first_blue + step];
            masks[0][step] = ega_near_masks.red[first_red + step];
            masks[1][step] = ega_near_masks.green[first_green + step];
            masks[2][step] = ega_near_masks.blue[first_blue + step];
        }
        for (std::size_t i = 0; i < n; ++i) {
            red[i] = levels[0][i >> 4], green[i] = levels[1][i >> 2 & 3],
            blue[i] = levels[2][i & 3];
            near[i] = masks[0][i >> 4] & masks[1][i >> 2 & 3] & masks[2][i & 3];
        }
    }
    float lightness[n], a[n], b[n];
    for (std::size_t i = 0; i < n; ++i) {
        const Oklab lab = oklab_kernel::oklab_of_linear(red[i], green[i], blue[i]);
        lightness[i] = lab.lightness, a[i] = lab.a, b[i] = lab.b;
    }
    auto nearest_of = [&](unsigned candidates, std::uint8_t* best) {
        float best_distance[n];
        for (std::size_t i = 0; i < n; ++i) best_distance[i] = 1e30f, best[i] = 0;
        for (; candidates != 0; candidates &= candidates - 1) {
            const int k = __builtin_ctz(candidates);
            const Oklab ega = spaces.oklab[static_cast<std::size_t>(k)];
            for (std::size_t i = 0; i < n; ++i) {
                const float dl = lightness[i] - ega.lightness;
                const float da = a[i] - ega.a;
                const float db = b[i] - ega.b;
                const float distance = dl * dl + (da * da + db * db);
                const bool nearer = distance < best_distance[i];
                best_distance[i] = nearer ? distance : best_distance[i];
                best[i] = nearer ? static_cast<std::uint8_t>(k) : best[i];
            }
        }
    };
    std::uint8_t best[n], grey[n];
    if (verdict.may_be_coloured) nearest_of(verdict.coloured, best);
    // A colour with hardly any chroma takes the nearest of the four greys instead.
    if (verdict.may_be_grey) nearest_of(verdict.grey, grey);
    std::uint8_t number[n];
    if (!verdict.may_be_grey) {
        for (std::size_t i = 0; i < n; ++i) number[i] = best[i];
    } else if (!verdict.may_be_coloured) {
        for (std::size_t i = 0; i < n; ++i) number[i] = grey[i];
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const bool neutral = a[i] * a[i] + b[i] * b[i] < neutral_chroma_squared;
            number[i] = neutral ? grey[i] : best[i];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (near[i] != 0) number[i] = static_cast<std::uint8_t>(__builtin_ctz(near[i]));
    }
    for (std::size_t i = 0; i < n / 2; ++i) {
        out[i] = static_cast<std::uint8_t>(number[2 * i] | number[2 * i + 1] << 4);
    }
}

void divide_cell_portable(std::uint32_t first, const CubeVerdict& verdict, std::uint8_t* out) {
    divide_cell_body(first, verdict, out);
}

#if TITLEIMPORT_AVX2_KERNELS
[[gnu::target("avx2")]] void divide_cell_avx2(std::uint32_t first, const CubeVerdict& verdict,
                                              std::uint8_t* out) {
    divide_cell_body(first, verdict, out);
}
#endif

// Telling a cube of one EGA colour without working out its colours. Over the box of linear light
// that a cube of colours spans, OKLab is p(x) = M2 cbrt(M1 x), smooth while the cone responses
// M1 x are positive (everywhere but black). By the mean value theorem, a linear function of p
// (an axis of p, or the difference between the squared distances to EGA colours j and k) strays
// from its value at the box's middle by at most the sum, over the channels, of its largest
// |derivative| in the box times half the box's width. Its derivative is a sum over the cone
// responses of constants times cbrt'(l) = 1 / (3 cbrt(l)^2), and that is bounded from its value
// at the middle: (l_middle / l)^(2/3) lies between l_middle / l_high and l_middle / l_low, the
// box's corners bounding every response (M1 is positive).
//
// The kernel's OKLab of a colour is within 4e-6 of p of its linear light (float rounding; cube
// roots within 3e-7, see oklab_test), and p at the middle is taken here with the kernel's cube
// root, within 2e-6; together they move a difference of squared distances (each below 2) by less
// than 3e-5. So a colour is nearer k than j in the kernel's floats wherever it is nearer by 1e-4
// here, and a or b keep their side of the greys' bound when 1e-5 clear of it. The slopes' bounds
// are widened by 1e-5 for the same cube roots.
constexpr double root_widening = 1e-5;
constexpr double lab_widening = 1e-5;
constexpr double distance_margin = 1e-4;

struct CellBounds {
    std::array<std::array<double, 3>, 16> ega{};  // OKLab, in doubles
    // d p[axis] / d x[channel] = sum over r of slope[axis][channel][r] / cbrt(l_r)^2
    std::array<std::array<std::array<double, 3>, 3>, 3> slope{};
    // d (D_j - D_k) / d x[channel] = sum over r of difference_slope[k][j][channel][r] / cbrt(l_r)^2
    std::array<std::array<std::array<std::array<double, 3>, 3>, 16>, 16> difference_slope{};
};

const CellBounds& cell_bounds() {
    static const CellBounds bounds = [] {
        CellBounds made;
        const EgaColourSpaces& spaces = ega_colour_spaces();
        for (std::size_t k = 0; k < 16; ++k) {
            made.ega[k] = {spaces.oklab[k].lightness, spaces.oklab[k].a, spaces.oklab[k].b};
        }
        for (std::size_t axis = 0; axis < 3; ++axis) {
            for (std::size_t channel = 0; channel < 3; ++channel) {
                for (std::size_t r = 0; r < 3; ++r) {
                    made.slope[axis][channel][r] =
                        static_cast<double>(oklab_kernel::cone_root_to_oklab[axis][r]) *
                        static_cast<double>(oklab_kernel::linear_to_cone[r][channel]) / 3.0;
                }
            }
        }
        // D_j - D_k = sum over axes of -2 p (e_j - e_k) + e_j^2 - e_k^2.
        for (std::size_t k = 0; k < 16; ++k) {
            for (std::size_t j = 0; j < 16; ++j) {
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    for (std::size_t r = 0; r < 3; ++r) {
                        double sum = 0;
                        for (std::size_t axis = 0; axis < 3; ++axis) {
                            sum += -2.0 * (made.ega[j][axis] - made.ega[k][axis]) *
                                   made.slope[axis][channel][r];
                        }
                        made.difference_slope[k][j][channel][r] = sum;
                    }
                }
            }
        }
        return made;
    }();
    return bounds;
}

using Triple = std::array<double, 3>;

Triple cone_of(const Triple& linear) {
    Triple cone{};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t channel = 0; channel < 3; ++channel) {
            cone[r] +=
                static_cast<double>(oklab_kernel::linear_to_cone[r][channel]) * linear[channel];
        }
    }
    return cone;
}

// A cube of colours, `side` codes a side from (red, green, blue), as a box of linear light.
struct Cube {
    Cube(std::uint32_t first_red, std::uint32_t first_green, std::uint32_t first_blue,
         std::uint32_t cube_side)
        : red(first_red), green(first_green), blue(first_blue), side(cube_side) {
        const float* linear = srgb_to_linear_table();
        low = {linear[red], linear[green], linear[blue]};
        high = {linear[red + side - 1], linear[green + side - 1], linear[blue + side - 1]};
        for (std::size_t channel = 0; channel < 3; ++channel) {
            middle[channel] = (low[channel] + high[channel]) * 0.5;
            half[channel] = (high[channel] - low[channel]) * 0.5;
        }
        middle_cone = cone_of(middle);
        for (std::size_t r = 0; r < 3; ++r) {
            middle_root[r] =
                static_cast<double>(oklab_kernel::cube_root(static_cast<float>(middle_cone[r])));
        }
    }

    std::uint32_t red, green, blue, side;
    Triple low, high, middle, half, middle_cone, middle_root;
};

// Bounds of 1 / cbrt(l)^2 over a cube, for each cone response l; none when the cube holds
// black.
struct RootSlopes {
    Triple least{}, most{};
    bool bounded = false;
};

RootSlopes root_slopes(const Cube& cube) {
    RootSlopes slopes;
    const Triple low_cone = cone_of(cube.low), high_cone = cone_of(cube.high);
    for (std::size_t r = 0; r < 3; ++r) {
        if (!(low_cone[r] > 0) || !(cube.middle_root[r] > 0)) return slopes;
        const double at_middle = 1 / (cube.middle_root[r] * cube.middle_root[r]);
        slopes.least[r] = at_middle * (cube.middle_cone[r] / high_cone[r]) * (1 - root_widening);
        slopes.most[r] = at_middle * (cube.middle_cone[r] / low_cone[r]) * (1 + root_widening);
    }
    slopes.bounded = true;
    return slopes;
}

// How far a function of the colour whose derivatives are sum_r coefficient[channel][r] /
// cbrt(l_r)^2 strays over the cube from its value at the middle.
double stray_of(const std::array<std::array<double, 3>, 3>& coefficient, const Cube& cube,
                const RootSlopes& slopes) {
    double stray = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        double least = 0, most = 0;
        for (std::size_t r = 0; r < 3; ++r) {
            const double c = coefficient[channel][r];
            least += c * (c > 0 ? slopes.least[r] : slopes.most[r]);
            most += c * (c > 0 ? slopes.most[r] : slopes.least[r]);
        }
        stray += std::max(-least, most) * cube.half[channel];
    }
    return stray;
}

// What every colour of the cube is, as far as can be shown at once. `slopes` hold over the
// cube (they may be a larger cube's).
CubeVerdict cube_verdict(const Cube& cube, const RootSlopes& slopes) {
    CubeVerdict verdict;
    verdict.grey = grey_mask;
    // Within the tolerance: the whole cube is one EGA colour when each channel's mask is the
    // same all along it; no colour is one when the channels share no bit at all.
    unsigned any_red = 0, any_green = 0, any_blue = 0;
    unsigned all_red = 0xFFFF, all_green = 0xFFFF, all_blue = 0xFFFF;
    for (std::uint32_t i = 0; i < cube.side; ++i) {
        any_red |= ega_near_masks.red[cube.red + i], all_red &= ega_near_masks.red[cube.red + i];
        any_green |= ega_near_masks.green[cube.green + i],
            all_green &= ega_near_masks.green[cube.green + i];
        any_blue |= ega_near_masks.blue[cube.blue + i],
            all_blue &= ega_near_masks.blue[cube.blue + i];
    }
    if (const unsigned any = any_red & any_green & any_blue; any != 0) {
        const bool same = any_red == all_red && any_green == all_green && any_blue == all_blue;
        if (same) verdict.number = __builtin_ctz(any);
        return verdict;
    }
    if (!slopes.bounded) return verdict;
    const CellBounds& bounds = cell_bounds();
    Triple middle_lab{}, stray{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (std::size_t r = 0; r < 3; ++r) {
            middle_lab[axis] += static_cast<double>(oklab_kernel::cone_root_to_oklab[axis][r]) *
                                cube.middle_root[r];
        }
        stray[axis] = stray_of(bounds.slope[axis], cube, slopes);
    }
    // The greys' bound, over the box of a and b.
    double chroma_least = 0, chroma_most = 0;
    for (const std::size_t axis : {std::size_t{1}, std::size_t{2}}) {
        const double least = middle_lab[axis] - stray[axis] - lab_widening;
        const double most = middle_lab[axis] + stray[axis] + lab_widening;
        const double nearest_zero = least > 0 ? least : most < 0 ? most : 0;
        chroma_least += nearest_zero * nearest_zero;
        chroma_most += std::max(least * least, most * most);
    }
    const double bound = static_cast<double>(neutral_chroma_squared);
    verdict.may_be_grey = chroma_least < bound;
    verdict.may_be_coloured = chroma_most >= bound;
    // Of the candidates, the one nearest the middle, and those that cannot be shown farther than
    // it over all the cube: first by the axes' strays, which is quick, and where that is not
    // enough by the difference's own.
    std::array<double, 16> distance{};
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double d = middle_lab[axis] - bounds.ega[k][axis];
            distance[k] += d * d;
        }
    }
    auto candidates_of = [&](unsigned among) {
        std::size_t nearest = static_cast<std::size_t>(__builtin_ctz(among));
        for (unsigned rest = among; rest != 0; rest &= rest - 1) {
            const std::size_t k = static_cast<std::size_t>(__builtin_ctz(rest));
            if (distance[k] < distance[nearest]) nearest = k;
        }
        unsigned kept = 1u << nearest;
        for (unsigned rest = among & ~kept; rest != 0; rest &= rest - 1) {
            const std::size_t j = static_cast<std::size_t>(__builtin_ctz(rest));
            const double clear = distance[j] - distance[nearest] - distance_margin;
            double change = 0;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                change +=
                    2 * stray[axis] * std::abs(bounds.ega[j][axis] - bounds.ega[nearest][axis]);
            }
            if (clear > change) continue;
            if (clear <= stray_of(bounds.difference_slope[nearest][j], cube, slopes)) {
                kept |= 1u << j;
            }
        }
        return static_cast<std::uint16_t>(kept);
    };
    if (verdict.may_be_coloured) verdict.coloured = candidates_of(0xFFFF);
    if (verdict.may_be_grey) verdict.grey = candidates_of(grey_mask);
    const std::uint16_t only = verdict.may_be_coloured ? verdict.coloured : verdict.grey;
    if (verdict.may_be_coloured != verdict.may_be_grey && (only & (only - 1)) == 0) {
        verdict.number = __builtin_ctz(only);
    }
    return verdict;
}

// Colour numbers two to a byte, the first in the low half.
inline std::uint8_t twice(int number) {
    return static_cast<std::uint8_t>(number | number << 4);
}

std::uint64_t look_up_portable(const std::uint8_t* table, const std::uint32_t* colours,
                               std::size_t count, std::uint8_t* numbers) {
    std::uint64_t exact = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = table_index(colours[i]);
        numbers[i] = static_cast<std::uint8_t>(table[index >> 1] >> (index & 1) * 4 & 15);
        exact += near_mask(colours[i] & 0xFFFFFF) != 0;
    }
    return exact;
}

#if TITLEIMPORT_AVX2_KERNELS

// Eight colours' numbers, by a gather, in the low byte of each 32-bit lane.
[[gnu::target("avx2")]] inline __m256i table_numbers(const std::uint8_t* table, __m256i colour) {
    // table_index, on every lane.
    const __m256i cell = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(colour, _mm256_set1_epi32(0xFC0000)),
                        _mm256_and_si256(_mm256_slli_epi32(colour, 2), _mm256_set1_epi32(0x3F000))),
        _mm256_and_si256(_mm256_slli_epi32(colour, 4), _mm256_set1_epi32(0xFC0)));
    const __m256i place = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(colour, 12), _mm256_set1_epi32(0x30)),
                        _mm256_and_si256(_mm256_srli_epi32(colour, 6), _mm256_set1_epi32(0xC))),
        _mm256_and_si256(colour, _mm256_set1_epi32(3)));
    const __m256i index = _mm256_or_si256(cell, place);
    const __m256i bytes =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), _mm256_srli_epi32(index, 1), 1);
    const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(index, _mm256_set1_epi32(1)), 2);
    return _mm256_and_si256(_mm256_srlv_epi32(bytes, shift), _mm256_set1_epi32(15));
}

// Eight pixels a step. A pixel is an EGA colour exactly when it is within the tolerance of the EGA
// colour of its number, which comes from the number by two permutes; the distances are taken a
// byte at a time, saturating.
[[gnu::target("avx2")]] std::uint64_t look_up_avx2(const std::uint8_t* table,
                                                   const std::uint32_t* colours, std::size_t count,
                                                   std::uint8_t* numbers) {
    std::uint32_t packed_ega[16];
    for (std::size_t k = 0; k < 16; ++k) packed_ega[k] = packed_rgb(ega_colours[k]);
    const __m256i first_eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed_ega));
    const __m256i last_eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(packed_ega + 8));
    const __m256i tolerance = _mm256_set1_epi8(ega_tolerance);
    const __m256i rgb = _mm256_set1_epi32(0xFFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    // Byte 0 of each 32-bit lane, to the low 4 bytes of each 128-bit half.
    const __m256i first_bytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    std::uint64_t exact = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i colour = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
        const __m256i number = table_numbers(table, colour);
        // Numbers 8 to 15 have bit 3 set: moved to each lane's sign, it chooses the last eight.
        const __m256i ega = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(first_eight, number)),
                             _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(last_eight, number)),
                             _mm256_castsi256_ps(_mm256_slli_epi32(number, 28))));
        const __m256i distance =
            _mm256_or_si256(_mm256_subs_epu8(colour, ega), _mm256_subs_epu8(ega, colour));
        const __m256i beyond = _mm256_and_si256(_mm256_subs_epu8(distance, tolerance), rgb);
        exact += static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(beyond, zero))))));
        const __m256i packed = _mm256_shuffle_epi8(number, first_bytes);
        const std::uint64_t eight_numbers =
            static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 0)) |
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_extract_epi32(packed, 4)))
                << 32;
        std::memcpy(numbers + i, &eight_numbers, 8);
    }
    return exact + look_up_portable(table, colours + i, count - i, numbers + i);
}

#endif

}  // namespace

const EgaColourSpaces& ega_colour_spaces() {
    // Built once, at the first call; the language makes other threads wait for it.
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
        // Keep this arithmetic and its order the same as in fill_pair_body: otherwise a colour
        // could get one number in a small picture and another in a large one.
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

void ColourRuleTable::FreeTable::operator()(std::uint8_t* table) const {
    free_buffer(table);
}

ColourRuleTable::ColourRuleTable(std::uint64_t pixel_count)
    : large_(pixel_count >= large_picture) {}

void ColourRuleTable::fill_table(KernelPath path) {
    // 3 bytes more: the AVX2 path reads 4 bytes at a colour's byte.
    table_.reset(allocate_buffer(colour_count / 2 + 3, true));
    std::memset(table_.get() + colour_count / 2, 0, 3);
    auto divide = [&](std::uint32_t first, const CubeVerdict& verdict, std::uint8_t* cell) {
#if TITLEIMPORT_AVX2_KERNELS
        if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
            divide_cell_avx2(first, verdict, cell);
            return;
        }
#endif
        (void)path;
        divide_cell_portable(first, verdict, cell);
    };
    // A cube of one colour is filled at once; any other is taken as its 8 smaller cubes, down to
    // the cells, which are divided. A cell takes the slopes of the cube around it.
    auto fill = [&](auto&& self, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                    std::uint32_t side, const RootSlopes* outer_slopes) -> void {
        const Cube cube(red, green, blue, side);
        const RootSlopes slopes = outer_slopes ? *outer_slopes : root_slopes(cube);
        const CubeVerdict verdict = cube_verdict(cube, slopes);
        if (verdict.number >= 0) {
            const std::uint8_t both = twice(verdict.number);
            // Its cells' rows of blue: side / 4 cells at a time.
            for (std::uint32_t r = red; r < red + side; r += 4) {
                for (std::uint32_t g = green; g < green + side; g += 4) {
                    std::memset(table_.get() + table_index(r << 16 | g << 8 | blue) / 2, both,
                                side / 4 * cell_colours / 2);
                }
            }
            return;
        }
        if (side == 4) {
            divide(red << 16 | green << 8 | blue, verdict,
                   table_.get() + table_index(red << 16 | green << 8 | blue) / 2);
            ++divided_cells_;
            return;
        }
        const std::uint32_t half = side / 2;
        for (std::uint32_t corner = 0; corner < 8; ++corner) {
            self(self, red + (corner >> 2 & 1) * half, green + (corner >> 1 & 1) * half,
                 blue + (corner & 1) * half, half, half == 4 ? &slopes : nullptr);
        }
    };
    constexpr std::uint32_t largest_cube = 16;
    for (std::uint32_t red = 0; red < 256; red += largest_cube) {
        for (std::uint32_t green = 0; green < 256; green += largest_cube) {
            for (std::uint32_t blue = 0; blue < 256; blue += largest_cube) {
                fill(fill, red, green, blue, largest_cube, nullptr);
            }
        }
    }
}

std::uint64_t ColourRuleTable::match(const std::uint32_t* colours, std::size_t count,
                                     std::uint8_t* numbers) {
    return match_with(best_kernel_path(), colours, count, numbers);
}

std::uint64_t ColourRuleTable::match_with(KernelPath path, const std::uint32_t* colours,
                                          std::size_t count, std::uint8_t* numbers) {
    if (!large_) {
        // Neighbouring pixels of a small picture often share a colour.
        std::uint64_t exact = 0;
        std::uint32_t last_colour = 0xFFFFFFFF;
        std::uint8_t last_number = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = colours[i] & 0xFFFFFF;
            if (colour != last_colour) {
                last_colour = colour;
                last_number = static_cast<std::uint8_t>(none_rule_colour(colour));
            }
            numbers[i] = last_number;
            exact += near_mask(colour) != 0;
        }
        return exact;
    }
    if (!table_) fill_table(path);
#if TITLEIMPORT_AVX2_KERNELS
    if (path == KernelPath::avx2 && kernel_path_available(KernelPath::avx2)) {
        return look_up_avx2(table_.get(), colours, count, numbers);
    }
#endif
    return look_up_portable(table_.get(), colours, count, numbers);
}

}  // namespace titleimport
