#include "colour/pattern_dither.h"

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
constexpr float spread_cost = 0.1f;

}  // namespace

const std::array<std::array<std::uint8_t, 8>, 8> bayer_matrix = make_bayer();

PatternDither::PatternDither() : slots_(new Slot[slot_count]) {}

PatternDither::Mix PatternDither::mix_of(std::uint32_t colour) {
    colour &= 0xFFFFFF;
    if (const int exact = exact_ega_colour(colour); exact >= 0) {
        const auto number = static_cast<std::uint8_t>(exact);
        return {number, number, 0};
    }
    const float* linear = srgb_to_linear_table();
    const EgaColourSpaces& spaces = ega_colour_spaces();
    const float red = linear[colour >> 16], green = linear[colour >> 8 & 0xFF],
                blue = linear[colour & 0xFF];
    const Oklab target = oklab_kernel::oklab_of_linear(red, green, blue);
    // A single colour first: it wins every tie against a mix.
    const int nearest = nearest_ega_in_oklab(target);
    Mix best{static_cast<std::uint8_t>(nearest), static_cast<std::uint8_t>(nearest), 0};
    float best_cost =
        squared_oklab_distance(target, spaces.oklab[static_cast<std::size_t>(nearest)]);
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t j = i + 1; j < 16; ++j) {
            // The share of j that brings the mix nearest the colour in linear light, in 64ths.
            const float dr = spaces.red[j] - spaces.red[i], dg = spaces.green[j] - spaces.green[i],
                        db = spaces.blue[j] - spaces.blue[i];
            const float along = (red - spaces.red[i]) * dr + (green - spaces.green[i]) * dg +
                                (blue - spaces.blue[i]) * db;
            const float length = dr * dr + dg * dg + db * db;
            const float share = along / length;
            if (!(share > 0.0f && share < 1.0f)) continue;
            const int sixty_fourths = static_cast<int>(share * 64.0f + 0.5f);
            if (sixty_fourths <= 0 || sixty_fourths >= 64) continue;
            const float t = static_cast<float>(sixty_fourths) * (1.0f / 64.0f);
            const Oklab mix = oklab_kernel::oklab_of_linear(
                spaces.red[i] + dr * t, spaces.green[i] + dg * t, spaces.blue[i] + db * t);
            const float balance = t > 0.5f ? t - 0.5f : 0.5f - t;
            const float cost = squared_oklab_distance(target, mix) +
                               spread_cost *
                                   squared_oklab_distance(spaces.oklab[i], spaces.oklab[j]) *
                                   (balance + 0.5f);
            if (cost < best_cost) {
                best_cost = cost;
                best = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j),
                        static_cast<std::uint8_t>(sixty_fourths)};
            }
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
