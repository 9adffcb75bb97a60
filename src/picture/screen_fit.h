#pragma once

#include <cstdint>

#include "picture/picture.h"

namespace titleimport {

// How a picture of another size than the game's 320 x 200 goes onto its screen. The game shows
// 320 x 200 on a 4:3 screen, so each of its pixels is seen 1.2 times as tall as wide; a picture
// of any other size is taken as drawn with square pixels.
enum class ScreenFit {
    fit,       // scaled to fit the screen as it is seen, its shape kept, black bars beside it
    fill,      // scaled to cover the screen as it is seen, its shape kept, the middle kept
    stretch,   // scaled to 320 x 200 whatever its shape
    keep_size  // its own size
};

inline constexpr std::int64_t screen_width = 320;
inline constexpr std::int64_t screen_height = 200;

// What is done to a picture, worked out before any pixel is scaled, for check and for fix: facts,
// which the kit puts into words.
struct ScreenPlan {
    enum class Kind {
        as_it_is,      // 320 x 200, or any size under keep_size
        whole_blocks,  // an exact k-times enlargement of a 320 x 200 picture, each block taken
        scaled         // resampled in linear light
    };
    Kind kind = Kind::as_it_is;
    ScreenFit mode = ScreenFit::fit;  // as asked
    // The picture's own size, as read.
    std::int64_t source_width = 0;
    std::int64_t source_height = 0;
    std::int64_t block = 1;  // whole_blocks: the side of a block
    // scaled: the picture scaled to scaled_width x scaled_height, its top left corner put at
    // (left, top) of the width x height result: negative where fill cuts it, the rest black.
    std::int64_t scaled_width = 0;
    std::int64_t scaled_height = 0;
    std::int64_t left = 0;
    std::int64_t top = 0;
    // The result's size.
    std::int64_t width = 0;
    std::int64_t height = 0;

    // At least as wide as the 4:3 screen, so that the width decides.
    bool wide() const { return 3 * source_width >= 4 * source_height; }
    // scaled: the picture covers the whole screen, with no bars and nothing cut.
    bool fills_screen() const {
        return scaled_width == screen_width && scaled_height == screen_height;
    }

    bool operator==(const ScreenPlan&) const = default;
};

// The plan for `picture` under `mode`. Reads the pixels only to tell an exact enlargement from
// a picture of the same size, and stops at the first block that is not one colour.
ScreenPlan plan_screen_fit(const Picture& picture, ScreenFit mode);

struct FittedPicture {
    Picture picture;
    ScreenPlan plan;
};

// The picture the game gets: `picture` itself when the plan keeps it (indexed if it was), a
// colour from each block (indexed if it was), or a true-colour picture scaled in linear light
// with the Mitchell-Netravali filter. What was read (its facts) stays. Taken by value, so a
// caller that moves its picture in pays no copy when it is kept.
FittedPicture fit_to_screen(Picture picture, ScreenFit mode);
FittedPicture fit_to_screen(Picture picture, const ScreenPlan& plan);

// Whether every k x k block of `picture` is one colour (number, when indexed).
bool is_block_enlargement(const Picture& picture, std::int64_t k);

}  // namespace titleimport
