#pragma once

#include <string>

#include "picture/picture_facts.h"
#include "picture/screen_fit.h"

namespace titleimport {

// The report's words for what a picture file is, from the facts its decoder found.

// "a PNG of 3840 x 2160, 8-bit RGB with alpha, interlaced"
std::string describe_picture(const PictureFacts& facts);

// A bitmap's layout: "24 bits per pixel, uncompressed, 40-byte header, bottom row first".
std::string describe_bmp_layout(const BmpFacts& bmp);

// The format with its article: "a PNG", "an IFF ILBM", "the game's archive".
std::string format_with_article(PictureFormat format);

// What a decoder put up with: "libjpeg: Premature end of JPEG file".
std::string describe_warning(const PictureWarning& warning);

// "30 % across, 70.5 % down"
std::string describe_focus(const ScreenFocus& focus);

// The report's line on what of `focus` moved nothing in a picture fitted under `mode` by `plan`
// (null when the picture was taken as it is), or "" when it moved all it asked or is the centre.
std::string unused_focus_line(const ScreenFocus& focus, ScreenFit mode, const ScreenPlan* plan);

}  // namespace titleimport
