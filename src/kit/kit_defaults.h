#pragma once

#include <string_view>

#include "bitmap/title_bitmap_name.h"
#include "colour/dither.h"
#include "formats/title_format.h"
#include "picture/screen_fit.h"

namespace titleimport {

// What titlekit takes when it is told nothing else, each named once: the command line, the
// requests and the page (through the web module) read them from here.

// The files the game and titleimport use, where the command line names none.
inline constexpr std::string_view default_bitmap_name = title_bitmap_name;
inline constexpr std::string_view default_archive_name = archive_name;
inline constexpr std::string_view default_preview_name = "TITLESCR.PNG";

inline constexpr DitherMode default_dither_mode = DitherMode::automatic;
inline constexpr int default_strength = default_diffusion_strength;
inline constexpr ScreenFit default_screen_fit = ScreenFit::fit;

// A pixel of the game's 4:3 screen, in the preview's pixels: 320 x 200 becomes 1600 x 1200.
inline constexpr int default_pixel_width = 5;
inline constexpr int default_pixel_height = 6;
// The largest block --pixel takes, on each side.
inline constexpr int largest_pixel_side = 16;

}  // namespace titleimport
