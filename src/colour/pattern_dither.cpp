#include "colour/pattern_dither.h"

#include <algorithm>
#include <cmath>

#include "colour/colour_rule.h"
#include "colour/linear_light.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

namespace {

constexpr auto make_bayer() {
    // The recursive construction: M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1].
    std::array<std::array<std::uint8_t, 8>, 8> matrix{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int value = 0;
            for (int bit = 0; bit < 3; ++bit) {
                // The finest bit of the place gives the most significant digit.
                const int bx = x >> bit & 1, by = y >> bit & 1;
                value = value * 4 + (bx ^ by) * 2 + by;
            }
            matrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(value);
        }
    }
    return matrix;
}

// How much a mix of two far colours costs, against its error, in squared OKLab distance.
// At 0.1 a flat dark green (#2D5A2D) became flat grey and lost its hue: the pair that holds it
// (green with grey) cost more than grey's error. bench/quality.py measured 0.03 better on both
// blurred colour differences, the mean colour and butteraugli at 1:1 for every kind, at about 2 %
// on the 5 x 6 screen, where the finer patterns show as texture.
constexpr float spread_cost = 0.03f;

}  // namespace

const std::array<std::array<std::uint8_t, 8>, 8> bayer_matrix = make_bayer();

PatternDither::PatternDither() : slots_(new Slot[slot_count]) {}

namespace {

constexpr std::size_t pair_count = 16 * 15 / 2;

// The 120 pairs of EGA colours, i < j in order: their first colour and the step to the second
// in linear light, the step's squared length, and the cost of mixing them. `by_least` lists them
// by the least any mix of theirs costs (half the spread cost, at an even mix), so that a search
// may stop at the first pair that cannot beat the best found.
struct Pairs {
    std::array<std::uint8_t, pair_count> first{}, second{}, by_least{};
    std::array<float, pair_count> red{}, green{}, blue{}, dr{}, dg{}, db{}, length{}, spread{},
        least{};
    // Each pair's mix at each share, 1 to 63 64ths (0 and 64 are single colours), in OKLab:
    // made once, by the same arithmetic a colour's own search would use.
    std::array<std::array<Oklab, 63>, pair_count> mixes{};
};

// On the heap: the mixes are 90 KB, too much for a small stack (the page's).
std::unique_ptr<const Pairs> make_pairs() {
    auto made = std::make_unique<Pairs>();
    Pairs& pairs = *made;
    const EgaColourSpaces& spaces = ega_colour_spaces();
    std::size_t p = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t j = i + 1; j < 16; ++j, ++p) {
            pairs.first[p] = static_cast<std::uint8_t>(i);
            pairs.second[p] = static_cast<std::uint8_t>(j);
            pairs.red[p] = spaces.red[i], pairs.green[p] = spaces.green[i];
            pairs.blue[p] = spaces.blue[i];
            pairs.dr[p] = spaces.red[j] - spaces.red[i];
            pairs.dg[p] = spaces.green[j] - spaces.green[i];
            pairs.db[p] = spaces.blue[j] - spaces.blue[i];
            pairs.length[p] =
                pairs.dr[p] * pairs.dr[p] + pairs.dg[p] * pairs.dg[p] + pairs.db[p] * pairs.db[p];
            pairs.spread[p] =
                spread_cost * squared_oklab_distance(spaces.oklab[i], spaces.oklab[j]);
            pairs.least[p] = pairs.spread[p] * 0.5f;
            for (std::int32_t n = 1; n < 64; ++n) {
                const float t = static_cast<float>(n) * (1.0f / 64.0f);
                pairs.mixes[p][static_cast<std::size_t>(n - 1)] = oklab_kernel::oklab_of_linear(
                    pairs.red[p] + pairs.dr[p] * t, pairs.green[p] + pairs.dg[p] * t,
                    pairs.blue[p] + pairs.db[p] * t);
            }
        }
    }
    for (std::size_t q = 0; q < pair_count; ++q) pairs.by_least[q] = static_cast<std::uint8_t>(q);
    std::stable_sort(
        pairs.by_least.begin(), pairs.by_least.end(),
        [&](std::uint8_t a, std::uint8_t b) { return pairs.least[a] < pairs.least[b]; });
    return made;
}

const Pairs& pairs() {
    static const std::unique_ptr<const Pairs> made = make_pairs();
    return *made;
}

}  // namespace

PatternDither::Mix PatternDither::mix_of(std::uint32_t colour) {
    colour &= 0xFFFFFF;
    if (const int exact = exact_ega_colour(colour); exact >= 0) {
        const auto number = static_cast<std::uint8_t>(exact);
        return {number, number, 0};
    }
    const float* linear = srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    const Pairs& all = pairs();
    const float red = linear[colour >> 16], green = linear[colour >> 8 & 0xFF],
                blue = linear[colour & 0xFF];
    const Oklab target = oklab_kernel::oklab_of_linear(red, green, blue);
    // The nearest single colour, then every pair that can still beat the best, with the share of
    // the second colour that brings the mix nearest the colour in linear light, in 64ths. The
    // least cost is a true bound in floats too (the squared distance is at least 0, and the spread
    // factor at least a half, both exact), so stopping early gives the same mix as weighing all
    // 120. A single colour wins every tie against a mix, and a pair earlier in order wins a tie
    // against a later one; a pair whose best share is all of one colour cannot win (the single
    // colours are weighed on their own).
    const int nearest = nearest_ega_in_oklab(target);
    Mix best{static_cast<std::uint8_t>(nearest), static_cast<std::uint8_t>(nearest), 0};
    float best_cost =
        squared_oklab_distance(target, spaces.oklab[static_cast<std::size_t>(nearest)]);
    std::size_t best_pair = pair_count;  // none yet: the single colour
    for (const std::uint8_t q : all.by_least) {
        const std::size_t p = q;
        if (all.least[p] > best_cost) break;
        const float along = (red - all.red[p]) * all.dr[p] + (green - all.green[p]) * all.dg[p] +
                            (blue - all.blue[p]) * all.db[p];
        const float share = std::min(std::max(along / all.length[p], 0.0f), 1.0f);
        const std::int32_t sixty_fourths = static_cast<std::int32_t>(share * 64.0f + 0.5f);
        if (sixty_fourths <= 0 || sixty_fourths >= 64) continue;
        const float t = static_cast<float>(sixty_fourths) * (1.0f / 64.0f);
        const float spread = all.spread[p] * (std::abs(t - 0.5f) + 0.5f);
        if (spread > best_cost) continue;  // the distance only adds to it
        const Oklab& mix = all.mixes[p][static_cast<std::size_t>(sixty_fourths - 1)];
        const float cost = squared_oklab_distance(target, mix) + spread;
        if (cost < best_cost || (cost == best_cost && best_pair < pair_count && p < best_pair)) {
            best_cost = cost;
            best_pair = p;
            best = {all.first[p], all.second[p], static_cast<std::uint8_t>(sixty_fourths)};
        }
    }
    return best;
}

PatternDither::Mix PatternDither::cached_mix(std::uint32_t colour) {
    Slot& slot = slots_[(colour * 0x9E3779B1u) >> 16];
    if (slot.key != colour) {
        slot.key = colour;
        slot.mix = mix_of(colour);
    }
    return slot.mix;
}

std::uint64_t PatternDither::dither_row(std::int64_t y, const std::uint32_t* colours,
                                        std::size_t width, std::uint8_t* numbers) {
    const auto& thresholds = bayer_matrix[static_cast<std::size_t>(y & 7)];
    std::uint64_t exact = 0;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t colour = colours[x] & 0xFFFFFF;
        const Mix mix = cached_mix(colour);
        numbers[x] = thresholds[x & 7] < mix.share ? mix.second : mix.first;
        exact += exact_ega_colour(colour) == numbers[x];
    }
    return exact;
}

}  // namespace titleimport
