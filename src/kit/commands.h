#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "kit/command_report.h"
#include "kit/kit.h"
#include "kit/kit_defaults.h"
#include "kit/title_bitmap.h"
#include "picture/screen_fit.h"
#include "util/byte_string.h"
#include "util/kernel_path.h"

namespace titleimport {

// The commands, each given its request (file names with the defaults filled in, and options),
// each returning its exit status and its report. They write nothing to the console: the caller
// says the report (report_words.h).

struct CheckRequest {
    std::string file;
    // Taken as fix takes them and not applied: check reports the file as it is, and says so.
    Adjustments adjustments;
    int frame = 0;  // which frame of an animation (0 is the first)
    // Said as fix --fill would use it: the part of the picture it keeps.
    ScreenFocus focus;
    bool upright = true;  // a photo turned upright as its camera recorded (false: --as-stored)
};
CommandResult run_check(const Kit& kit, const CheckRequest& request);

// What fix makes of a picture; preview shows a picture the same way.
struct TitleOptions {
    bool keep_numbers = false;  // an indexed picture keeps its colour numbers
    ScreenFit screen_fit = default_screen_fit;
    ScreenFocus focus;  // under fill, the part of the picture kept
    DitherMode dither = default_dither_mode;
    int strength = default_strength;  // diffusion's, in percent
    int frame = 0;                    // which frame of an animation (0 is the first)
    // The colour kernels' code path; every path gives the same bytes (tests run each).
    KernelPath path = best_kernel_path();
    // Applied to the colours before they are chosen (not with keep_numbers).
    Adjustments adjustments;
    bool upright = true;  // a photo turned upright as its camera recorded (false: --as-stored)
};

struct FixRequest {
    std::string input;
    std::string output;
    bool force = false;     // replace an existing OUTPUT
    bool in_place = false;  // OUTPUT is INPUT, a bitmap replaced whole by the fixed picture
    TitleOptions title;
};
CommandResult run_fix(const Kit& kit, const FixRequest& request);

// What fix makes of `input`, in memory: its colour numbers, straight into a bitmap row by row
// (fix: a picture of numbers as large as the input's pixels is not needed to write one), or one
// a pixel (preview). `report` gets what was read and made, or the refusal; false when refused.
// `bitmaps_only` refuses any other picture (in_place_not_a_bitmap) before it is decoded.
enum class TitleForm { bitmap, numbers };
struct MadeTitle {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<TitleBitmap> bitmap;  // TitleForm::bitmap
    std::vector<std::uint8_t> numbers;  // TitleForm::numbers: 0..15, top row first
};
bool make_title(const Kit& kit, const std::string& input, const TitleOptions& options,
                TitleForm form, MadeTitle& title, CommandReport& report, bool bitmaps_only = false);
// The same, of a file already read.
bool make_title_of(const Kit& kit, ByteString file, const TitleOptions& options, TitleForm form,
                   MadeTitle& title, CommandReport& report, bool bitmaps_only = false);

struct PreviewRequest {
    std::string input;  // FILE
    std::string output;
    bool force = false;
    int pixel_width = default_pixel_width;  // a pixel of the game's screen, in the PNG's pixels
    int pixel_height = default_pixel_height;
    TitleOptions title;  // for a picture that is neither the game's archive nor its bitmap
};
CommandResult run_preview(const Kit& kit, const PreviewRequest& request);

// The colour numbers preview shows for request.input (the archive's title, the numbers the
// import takes from a bitmap, or what fix makes of any other picture, with request's options),
// and in `report` how they were read; false when refused.
bool read_preview_title(const Kit& kit, const PreviewRequest& request, MadeTitle& title,
                        CommandReport& report);

struct ExportRequest {
    std::string archive;
    std::string output;
    bool force = false;
};
CommandResult run_export(const Kit& kit, const ExportRequest& request);

}  // namespace titleimport
