#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "kit/command_report.h"
#include "kit/kit.h"
#include "picture/screen_fit.h"

namespace titleimport {

// The command line's sentences, written from the report's facts, all in this one place.

// A command's words: its report's lines for standard output, and its complaint for standard
// error after the program's name (empty when it has none).
struct ReportWords {
    std::vector<std::string> lines;
    std::string complaint;
};
ReportWords words_of(const CommandReport& report);

// Says them on the kit's console.
void say(const Kit& kit, const CommandReport& report);

// "320 x 200"
std::string size_text(std::int64_t width, std::int64_t height);

// The mode and why: "diffusion because the picture has more than 256 colours (a photo); choose
// another with --dither none|pattern". fix says it used it, check that it would.
std::string describe_dither_choice(const DitherChoice& choice);

// "brightness +10, contrast -5, saturation 0, gamma 1.2"
std::string describe_adjustments(const Adjustments& adjustments);

// How a picture meets the screen: "Scaled 3840 x 2160 to 320 x 150 as the game's 4:3 screen
// shows it, with black bars above and below."
std::string describe_screen_plan(const ScreenPlan& plan);

// The archive title's layout: "320 x 200, 4 planes, uncompressed, plane rows of 40 bytes, the
// game's FORM length".
std::string describe_ilbm(const IlbmFacts& ilbm);

// The formats titlekit reads, for the help and the reports: "PNG, JPEG, GIF, ...".
extern const std::string_view readable_formats;

}  // namespace titleimport
