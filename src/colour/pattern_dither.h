#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace titleimport {

// Ordered dithering that knows the palette: each colour becomes a mix of two EGA colours in
// 64ths, laid out by an 8 x 8 Bayer matrix. The mix is chosen in linear light (the screen mixes
// light) and judged in OKLab, with a small cost for mixing colours far apart (after Yliluoma's
// arbitrary-palette dithering), so a grey is not made of black and white when grey itself is
// near. A pixel's number depends only on its colour and its place modulo 8: a flat colour gives
// the same pattern, of a period dividing 8, wherever it lies. EGA colours stay exact.
class PatternDither {
  public:
    static constexpr int matrix_size = 8;

    // Which two colours, and how many 64ths of the second.
    struct Mix {
        std::uint8_t first = 0;
        std::uint8_t second = 0;
        std::uint8_t share = 0;  // 0 to 64
        bool operator==(const Mix&) const = default;
    };

    PatternDither();

    // The mix for a colour (0xRRGGBB).
    static Mix mix_of(std::uint32_t colour);

    // The numbers of row `y`: `width` colours in. Returns how many were EGA colours and kept them.
    std::uint64_t dither_row(std::int64_t y, const std::uint32_t* colours, std::size_t width,
                             std::uint8_t* numbers);

  private:
    // A colour's mix, from a cache of recent colours (direct-mapped on a hash of the colour).
    Mix cached_mix(std::uint32_t colour);

    struct Slot {
        std::uint32_t key = 0xFFFFFFFF;  // the colour, or all ones when empty
        Mix mix;
    };
    static constexpr std::size_t slot_count = std::size_t{1} << 16;
    std::unique_ptr<Slot[]> slots_;
};

// The 8 x 8 Bayer matrix: each of 0 to 63 once, spread as evenly as a square allows.
extern const std::array<std::array<std::uint8_t, 8>, 8> bayer_matrix;

}  // namespace titleimport
