#pragma once

#include <string>

#include "kit/kit.h"
#include "picture/screen_fit.h"

namespace titleimport {

// The three commands, each with its file names (defaults filled in) and options. Each returns
// its exit status.

int run_check(const Kit& kit, const std::string& file);

struct FixRequest {
    std::string input;
    std::string output;
    bool force = false;                     // replace an existing OUTPUT
    bool keep_numbers = false;              // an indexed picture keeps its colour numbers
    bool in_place = false;                  // OUTPUT is INPUT, replaced whole by the fixed picture
    ScreenFit screen_fit = ScreenFit::fit;  // how a picture of another size meets the screen
};
int run_fix(const Kit& kit, const FixRequest& request);

struct ExportRequest {
    std::string archive;
    std::string output;
    bool force = false;
};
int run_export(const Kit& kit, const ExportRequest& request);

}  // namespace titleimport
