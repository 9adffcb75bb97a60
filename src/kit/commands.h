#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "kit/kit.h"
#include "kit/kit_files.h"
#include "picture/screen_fit.h"

namespace titleimport {

// The commands, each with its file names (defaults filled in) and options. Each returns
// its exit status.

// Adjustments given to check are not applied (it reports the file as it is); it says so.
// `frame`: which frame of an animation (0 is the first). A focus given to it is reported as fix
// --fill would use it. `upright`: a photo turned upright as its camera recorded (false:
// --as-stored).
int run_check(const Kit& kit, const std::string& file, const Adjustments& adjustments = {},
              int frame = 0, const ScreenFocus& focus = {}, bool upright = true);

struct FixRequest {
    std::string input;
    std::string output;
    bool force = false;                     // replace an existing OUTPUT
    bool keep_numbers = false;              // an indexed picture keeps its colour numbers
    bool in_place = false;                  // OUTPUT is INPUT, replaced whole by the fixed picture
    ScreenFit screen_fit = ScreenFit::fit;  // how a picture of another size meets the screen
    ScreenFocus focus;                      // under fill, the part of the picture kept
    DitherMode dither = DitherMode::automatic;
    int strength = default_diffusion_strength;  // diffusion's, in percent
    int frame = 0;                              // which frame of an animation (0 is the first)
    // The colour kernels' code path; every path gives the same bytes (tests run each).
    KernelPath path = best_kernel_path();
    // Applied to the colours before they are chosen (not with keep_numbers).
    Adjustments adjustments;
    bool upright = true;  // a photo turned upright as its camera recorded (false: --as-stored)
};
int run_fix(const Kit& kit, const FixRequest& request);

// What fix makes of request.input, in memory: its colour numbers and the report's lines on what
// was read and how its colours were made. Complains (ending "nothing was written") and returns
// false when it cannot.
struct FixedTitle {
    // Set by the caller: the numbers go straight into `bitmap`, row by row, and `numbers` stays
    // empty (a picture of numbers as large as the input's pixels is not needed to write one).
    bool into_bitmap = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> numbers;  // 0..15, one a pixel, top row first
    std::optional<TitleBitmap> bitmap;
    std::vector<std::string> lines;
};
bool make_fixed_title(const Kit& kit, const FixRequest& request, FixedTitle& title);

struct PreviewRequest {
    FixRequest fix;  // its input is the preview's FILE; the options are fix's for other pictures
    std::string output;
    bool force = false;
    int pixel_width = 5;  // a pixel of the game's 4:3 screen, in the PNG's pixels
    int pixel_height = 6;
};
int run_preview(const Kit& kit, const PreviewRequest& request);

// The colour numbers preview shows for request.input (the archive's title, the numbers the
// import takes from a bitmap, or what fix makes of any other picture, with request's options)
// and the report's lines on how they were read. Complains and returns false when it cannot.
struct PreviewTitle {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<std::uint8_t> numbers;  // 0..15, one a pixel, top row first
    std::vector<std::string> lines;
};
bool read_preview_title(const Kit& kit, const FixRequest& request, PreviewTitle& title);

struct ExportRequest {
    std::string archive;
    std::string output;
    bool force = false;
};
int run_export(const Kit& kit, const ExportRequest& request);

}  // namespace titleimport
