#pragma once

#include <optional>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "picture/import_reading.h"
#include "picture/picture.h"
#include "picture/screen_fit.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// The picture the game gets of a file: read by its content, looked at as drawn, fitted to the
// screen. fix, check and preview all take it from here, so that they tell one story.

// The most a decode may hold at once beyond the file when the picture is fitted to the screen
// (DecodeOptions::most_held_bytes): the fit itself holds a few rows.
inline constexpr std::uint64_t fit_held_bytes = std::uint64_t{64} << 20;

struct ScreenRequest {
    ScreenFit fit = ScreenFit::fit;
    // The picture's colour numbers are to be kept as they are: it must have a palette, and the
    // fit must not mix its colours.
    bool keep_numbers = false;
    // Under fill, the part of the picture kept.
    ScreenFocus focus;
    // Plan the picture under fill with the focus too (check's word on what fix --fill keeps).
    bool plan_fill_too = false;
    // The mode asked: automatic has the picture looked at as drawn.
    DitherMode dither = DitherMode::automatic;
    // Applied to the colours before they are looked at and chosen (the fit works on the colours
    // as read); not with keep_numbers.
    Adjustments adjustments;
    DecodeOptions decode;
};

struct ScreenPicture {
    // What was read: the decoder's facts, none when the file is no picture titlekit reads. A
    // bitmap only titleimport reads (its odd fields refused by the decoder) is a BMP of its size
    // with no layout, and `import` says how it was read.
    std::optional<PictureFacts> read;
    std::optional<ImportVerdict> import;
    // The picture as read had a palette.
    bool indexed = false;
    // How the picture meets the screen. A bitmap only titleimport reads is taken as it is, so
    // that fix gives the numbers the import would put into the archive.
    ScreenPlan plan;
    // plan_fill_too: the plan under fill with the focus, as a photo is fitted.
    std::optional<ScreenPlan> fill_plan;
    // auto's look at the picture as read (adjusted), before the fit, whose blends at the edges of
    // flat areas are not the artist's colours: made for automatic, and for the fit, which
    // enlarges drawn art by whole pixels.
    DitherChoice as_drawn;
    // The picture the game gets, its colours adjusted (its facts those read), or why there is
    // none: the file is no picture titlekit reads, or what was asked cannot be made of it.
    Read<Picture> picture = Refusal{};
};

// In steps: the file read by its content (a BMP, or anything that is no other picture, through
// the BMP decoder, which reads rows where they lie, with titleimport's own reading behind it),
// the request checked against what was read, the look as drawn, the plan, the fit, the
// adjustments.
ScreenPicture screen_picture(ByteString file, const ScreenRequest& request);

// Whether the game's format holds a title of that size: each side at most 65535, the width once
// padded to a multiple of 8 (title_too_wide, title_too_high).
Read<Done> check_title_size(std::int64_t width, std::int64_t height);

// The screen's picture in the EGA colours, each row to `rows` as it is made, and the mode used
// and why: as asked, or for automatic by the look as drawn and then by what looks nearest the
// picture on the screen. check and fix both take theirs from here, on the same picture.
// `search_limit`: as DitherSettings's.
DitherOutcome dither_screen(const ScreenPicture& screen, DitherMode asked, int strength,
                            KernelPath path, std::uint64_t search_limit, const NumberRows& rows);

}  // namespace titleimport
