#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace titleimport {

// A model of how far a picture of EGA colours looks from the picture it stands for, on the
// game's 4:3 screen: each pixel seen as 5 wide and 6 tall, so a row is 1.2 times as far from the
// next as a column and every filter is that much shorter down than across.
//
// A difference in linear light (the screen mixes light) is taken to three channels at each
// pixel: lightness, chroma and hue, each CIELAB's difference divided by CIEDE2000's weighting
// function (S_L, S_C, S_H) at the colour around the pixel, the picture blurred by the colour
// filter: linearised there and not at the pixel's own colour, which would make a black pixel
// in a dark area count as a vast difference and crush shadows to black. Lightness is seen
// nearly per pixel (a narrow filter), chroma and hue only at lower frequencies (a wider one),
// hue weighted apart from chroma. The error is the sum over the picture of each channel's
// filtered difference squared, plus a share of each pixel's own difference squared (so that a
// grey is not made of colours and a thin pale line gets no confetti).
//
// Every number comes from plain float arithmetic in a fixed order, with no library function
// whose last bit a C library decides: the filters are binomial (exact rationals for a Gaussian),
// the cube roots and the hue's cosines worked from the colour's own coordinates.
struct EyeModelSettings {
    // The binomial filters' orders (a variance of order / 4 pixels squared), across and down.
    int lightness_across = 2, lightness_down = 1;
    int colour_across = 12, colour_down = 8;
    // Lightness is also seen through the colour filter, this many times over: the mean
    // lightness of an area matters more than the pixel's own closeness.
    float lightness_mean_weight = 3.0f;
    // How much each channel counts.
    float lightness_weight = 1.0f;
    float chroma_weight = 1.0f;
    float hue_weight = 1.0f;
    // How much each pixel's own difference counts beside the filtered one: lightness; hue and
    // chroma, which keep a colour from being made of its opposites (a pale brown of brown and
    // cyan: confetti), and more chroma where the colour around the pixel is nearly grey (fading
    // out by `grey_chroma`, in CIELAB units), so that a grey is made of greys.
    float own_lightness = 0.0f;
    float own_hue = 0.005f;
    float own_chroma = 0.02f;
    float own_grey_chroma = 0.1f;
    float grey_chroma = 8.0f;
};

// The channels of the model.
inline constexpr int eye_channels = 3;  // lightness, chroma, hue

// A filter of the model, as the DBS search uses it: the autocorrelation of a channel's filter
// (what the error at one pixel does to the squared filtered error at another), a sum of
// separable parts, and the same as a table of (2 * radius_x + 1) x (2 * radius_y + 1), rows
// top first.
struct EyeKernel {
    struct Part {
        std::vector<float> across, down;  // odd lengths, centred
        float factor = 1;
    };
    std::vector<Part> parts;
    int radius_x = 0, radius_y = 0;
    std::vector<float> taps;
    float at(int dx, int dy) const {
        return taps[static_cast<std::size_t>((dy + radius_y) * (2 * radius_x + 1) + dx + radius_x)];
    }
    float centre() const { return at(0, 0); }
};

// The taps of a binomial filter of `order`: C(order, k) / 2^order, k = 0 ... order, its tails
// below 1/500 of the centre cut off and the rest scaled to sum to 1.
std::vector<float> binomial_taps(int order);

// `taps` correlated with themselves: the taps of a filter applied after its mirror.
std::vector<float> autocorrelation(const std::vector<float>& taps);

// A part of a kernel: the autocorrelation of a binomial filter across and down, times `factor`.
EyeKernel::Part eye_kernel_part(int order_across, int order_down, float factor);
// The kernel of its parts, with its table.
EyeKernel eye_kernel(std::vector<EyeKernel::Part> parts);

// A kernel applied to a plane (zero outside it), each part across and then down, the parts
// added in order; into `out`, whose rows are `out_stride` apart.
void filter_plane(const float* plane, std::int64_t width, std::int64_t height,
                  const EyeKernel& kernel, float* out, std::size_t out_stride);

// The model's view of a picture: per pixel its colour in linear light and the rows that take a
// difference in linear light to the three channels.
class EyeModel {
  public:
    // `linear`: the picture in linear light, 3 floats a pixel, rows top first.
    EyeModel(const float* linear, std::int64_t width, std::int64_t height,
             const EyeModelSettings& settings = {});

    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    const EyeModelSettings& settings() const { return settings_; }
    // Pixel i's 3 x 3 rows: channel c of a difference d is rows[3c] d0 + rows[3c+1] d1 + ....
    const float* rows(std::size_t i) const { return rows_.data() + 9 * i; }
    // Pixel i's own share on each channel.
    const float* own(std::size_t i) const { return own_.data() + 3 * i; }
    // The channels' kernels.
    EyeKernel lightness_kernel() const;
    EyeKernel colour_kernel() const;

    // The model's error of a picture of EGA colour numbers against this one: the mean over the
    // pixels of the filtered squared difference (about the square of a CIEDE2000 difference).
    double error_of(const std::uint8_t* numbers) const;

    // The model's rows and own shares for one colour in linear light (the colour around a
    // pixel).
    struct Local {
        std::array<float, 9> rows;
        std::array<float, 3> own;
    };
    static Local local_at(float red, float green, float blue, const EyeModelSettings& settings);

  private:
    std::int64_t width_, height_;
    EyeModelSettings settings_;
    std::vector<float> linear_;
    std::vector<float> rows_;
    std::vector<float> own_;
};

// A picture blurred by a separable filter, 3 floats a pixel, the edges repeated outward.
std::vector<float> blurred(const float* linear, std::int64_t width, std::int64_t height,
                           const std::vector<float>& across, const std::vector<float>& down);

}  // namespace titleimport
