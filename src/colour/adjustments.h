#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace titleimport {

// Brightness, contrast, saturation and gamma, applied to a picture's colours before its EGA
// colours are chosen. Each works on the stored (sRGB) values, as the editors players know do
// (ImageMagick, GIMP's Levels and Brightness-Contrast, Pillow's ImageEnhance), so a setting means
// what it means there, and equal steps look equal to the eye; in linear light a step of
// brightness would change the shadows far more than the highlights.
//   brightness B, contrast C (-100..100): ImageMagick's -brightness-contrast BxC: each value v in
//     [0, 1] becomes slope v + intercept, slope = tan(pi (C / 100 + 1) / 4), intercept =
//     B / 100 + (100 - B) / 200 (1 - slope). At C = 0, B adds B % of white; B = -100 is black;
//     C = -100 is a flat grey, C = 100 splits at the middle.
//   gamma G (0.1..10): ImageMagick's -gamma and GIMP's Levels: v becomes v^(1 / G); above 1
//     lightens the mid-tones.
//   saturation S (-100..100): Pillow's ImageEnhance.Color with the factor 1 + S / 100: each
//     channel moves away from (or towards) the pixel's luma, L = 0.299 R + 0.587 G + 0.114 B
//     (Rec. 601, as Pillow's greyscale); -100 is that grey, 100 doubles the chroma.
// In that order: brightness and contrast, gamma, then saturation. Every step is in integers or in
// doubles in a fixed order with no library call (the tangent and the power are worked here), so
// the same bits come out on every system; each result is rounded to the nearest 8-bit value.
struct Adjustments {
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int gamma_hundredths = 100;  // the gamma times 100: 10..1000

    static constexpr int lowest = -100;
    static constexpr int highest = 100;
    static constexpr int lowest_gamma_hundredths = 10;
    static constexpr int highest_gamma_hundredths = 1000;

    bool identity() const {
        return brightness == 0 && contrast == 0 && saturation == 0 && gamma_hundredths == 100;
    }
    bool operator==(const Adjustments&) const = default;
};

// The adjustments as a table per channel value and the saturation's integer blend.
class ColourAdjuster {
  public:
    explicit ColourAdjuster(const Adjustments& adjustments);

    // One colour, 0xRRGGBB (higher bits are dropped).
    std::uint32_t adjust(std::uint32_t colour) const;
    void adjust_row(std::uint32_t* colours, std::size_t count) const;

  private:
    std::array<std::uint8_t, 256> curve_{};  // brightness, contrast and gamma
    int saturation_;
};

}  // namespace titleimport
