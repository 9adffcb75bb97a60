#pragma once

#include <cstdint>
#include <vector>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// One picture for libwebp's encoder, and (in an animation) where and how it goes on the canvas.
struct WebpFrame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width x height x 4, not premultiplied, top row first
    bool lossless = false;
    int quality = 80;
    std::uint32_t left = 0;  // even, as the format stores half of it
    std::uint32_t top = 0;
    bool blend = true;                   // over the canvas, or in place of it
    bool dispose_to_background = false;  // the frame's rectangle cleared after it is shown
};

// Pixels of edges, gradients and noise; with `alpha`, every alpha from clear to opaque.
std::vector<std::uint8_t> webp_test_pixels(std::uint32_t width, std::uint32_t height, bool alpha,
                                           std::uint32_t seed);

// A still WebP, written by libwebp's encoder (lossless frames keep the colours under alpha 0);
// with an EXIF block, in the extended (VP8X) container with an EXIF chunk.
Bytes write_webp(const WebpFrame& frame, const Bytes& exif = {});

// An animation on a canvas: VP8X, ANIM (a background colour, which readers leave transparent)
// and an ANMF chunk a frame, each holding what libwebp's encoder made of it.
Bytes write_animated_webp(std::uint32_t canvas_width, std::uint32_t canvas_height,
                          const std::vector<WebpFrame>& frames);

}  // namespace titleimport::testing
