#pragma once

#include <cstdint>
#include <memory>
#include <utility>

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

// Under fill, the point of the picture that the part kept is centred on, as near as the
// picture's edges allow: in tenths of a percent of its width and of its height, 0 (left, top) to
// 1000 (right, bottom). The centre keeps the middle. It moves the cut only along the side that is
// cut: a picture filling the screen is cut across or down, never both.
struct ScreenFocus {
    static constexpr int centre = 500;
    static constexpr int most = 1000;
    int across = centre;
    int down = centre;

    bool centred() const { return across == centre && down == centre; }
    bool operator==(const ScreenFocus&) const = default;
};

// What is done to a picture, worked out before any pixel is scaled, for check and for fix: facts,
// which the kit puts into words.
struct ScreenPlan {
    enum class Kind {
        as_it_is,      // 320 x 200, or any size under keep_size
        whole_blocks,  // an exact k-times enlargement of a 320 x 200 picture, each block taken
        whole_pixels,  // drawn art enlarged by whole pixels (nearest neighbour), black bars beside
        scaled         // resampled in linear light
    };
    Kind kind = Kind::as_it_is;
    ScreenFit mode = ScreenFit::fit;  // as asked
    // The picture's own size, as read.
    std::int64_t source_width = 0;
    std::int64_t source_height = 0;
    std::int64_t block = 1;  // whole_blocks: the side of a block
    // whole_pixels: each of the picture's pixels becomes pixel_width x pixel_height of the game's.
    std::int64_t pixel_width = 1;
    std::int64_t pixel_height = 1;
    // whole_pixels of a picture with a palette: the bars take colour number 0 whatever the
    // palette says it is (the game shows it black), for a caller that keeps the numbers; else
    // they are black.
    bool bars_in_number_zero = false;
    // scaled and whole_pixels: the picture scaled to scaled_width x scaled_height, its top left
    // corner put at (left, top) of the width x height result: negative where fill cuts it, the rest
    // black.
    std::int64_t scaled_width = 0;
    std::int64_t scaled_height = 0;
    std::int64_t left = 0;
    std::int64_t top = 0;
    // The result's size.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The focus it was planned with; it moved left or top only where fill cuts the picture.
    ScreenFocus focus;

    // At least as wide as the 4:3 screen, so that the width decides.
    bool wide() const { return 3 * source_width >= 4 * source_height; }
    // scaled: the picture covers the whole screen, with no bars and nothing cut.
    bool fills_screen() const {
        return scaled_width == screen_width && scaled_height == screen_height;
    }

    bool operator==(const ScreenPlan&) const = default;
};

// What the caller knows of the picture: drawn art (pixel art, logos: few colours in flat areas,
// or only EGA colours) is enlarged by whole pixels, so it stays crisp; anything else is filtered.
enum class PictureKind { photo, drawn_art };

// The plan for `picture` under `mode`. Reads the pixels only to tell an exact enlargement from
// a picture of the same size, and stops at the first block that is not one colour. Drawn art
// that fits the screen at least pixel for pixel is, under `fit`, enlarged by the largest whole
// factors that fit, chosen so that its shape as the screen shows it (each game pixel 1.2 times
// as tall as wide) is kept as nearly as whole pixels allow; a larger one is reduced by the filter.
// Under `fill`, `focus` chooses the part kept. A picture decoded at a reduced scale (its facts
// say so) is planned at its full size.
ScreenPlan plan_screen_fit(const Picture& picture, ScreenFit mode,
                           PictureKind kind = PictureKind::photo, ScreenFocus focus = {});
// The plan for a picture whose rows went by unheld (decoded `width` x `height`, its facts those
// read): as plan_screen_fit(picture, ...) makes it, `block_enlargement` saying what
// is_block_enlargement found of a size k times 320 x 200.
ScreenPlan plan_screen_fit(const PictureFacts& facts, std::int64_t width, std::int64_t height,
                           ScreenFit mode, PictureKind kind, ScreenFocus focus,
                           bool block_enlargement);
// The plan for a picture of width x height, as its size alone decides it (never whole blocks
// or whole pixels).
ScreenPlan plan_screen_fit(std::int64_t width, std::int64_t height, ScreenFit mode,
                           ScreenFocus focus = {});

// Lets a decoder reduce a picture whose header is `header` (JPEG and WebP decode at 1/2, 1/4 or
// 1/8 of each side) while it keeps at least twice the pixels across and down that the fit under
// `mode` scales it to: the Mitchell filter then still averages two or more decoded pixels under
// each of its own (bench/decode_scale.py measured the quality bench's scores; see the README).
// Nothing is reduced for keep_size, for a picture the fit does not reduce, or for one whose size
// may be an exact enlargement.
void allow_reduced_decode(DecodeOptions& options, const PictureFacts& header, ScreenFit mode);

// How many of `scaled` pixels fill cuts before the `kept` it keeps (the rest are cut after),
// so that the focus (in tenths of a percent of `scaled`) is as near the middle of the part kept
// as the edges allow; halves are taken towards the start, so the centre cuts an odd pixel more
// after than before.
std::int64_t fill_cut(std::int64_t scaled, std::int64_t kept, int focus);

// The whole factors (across, down) for drawn art of width x height under `fit`: of the pairs
// where one factor is the other's nearest in shape (down = across / 1.2, or across = down x 1.2,
// to the nearest), the largest that fits 320 x 200, then the one nearer in shape. {0, 0} when it
// does not fit pixel for pixel.
std::pair<std::int64_t, std::int64_t> whole_pixel_factors(std::int64_t width, std::int64_t height);

struct FittedPicture {
    Picture picture;
    ScreenPlan plan;
};

// The picture the game gets: `picture` itself when the plan keeps it (indexed if it was), a
// colour from each block (indexed if it was), the picture enlarged by whole pixels (indexed if
// it was, and the bars can be given a number), or a true-colour picture scaled in linear light
// with the Mitchell-Netravali filter. What was read (its facts) stays. Taken by value, so a
// caller that moves its picture in pays no copy when it is kept.
FittedPicture fit_to_screen(Picture picture, ScreenFit mode);
FittedPicture fit_to_screen(Picture picture, const ScreenPlan& plan);

// Whether every k x k block of `picture` is one colour (number, when indexed).
bool is_block_enlargement(const Picture& picture, std::int64_t k);

// Fits a picture larger than the screen as its decoder hands the rows over, holding a few of
// them, never the picture: to `scaled`, the plan for its size with no blocks (a scaled plan),
// and when the size is k times 320 x 200, its blocks looked at and taken too, so that the plan
// can be made once every row is in, as plan_screen_fit(picture, ...) makes it. The result is
// fit_to_screen's to the byte. Rows past the last are not looked at; rows never handed over are
// 0, as a held picture's are. Rows of another size than planned for are held whole instead.
class ScreenFitSink final : public RowSink {
  public:
    ScreenFitSink(const ScreenPlan& scaled, std::int64_t width, std::int64_t height);
    ~ScreenFitSink() override;

    Read<Done> begin(const PictureShape& shape) override;
    void take_numbers(std::int64_t y, const std::uint8_t* numbers) override;
    void take_colours(std::int64_t y, const std::uint32_t* colours) override;

    // The picture as begun (a palette's numbers, or colours).
    const PictureShape& shape() const { return shape_; }
    // Whether the rows came at another size than planned for, and were held.
    bool held() const { return holder_ != nullptr; }
    // After the last row: whether each k x k block was one colour (false for any other size).
    bool block_enlargement();
    // The picture for `plan`: the scaled plan begun with, or its whole blocks; or, held(), the
    // picture as read, to be fitted as any held one. `facts` go with it.
    Picture take(const ScreenPlan& plan, PictureFacts facts);

  private:
    struct Work;
    void finish();

    ScreenPlan scaled_;
    std::int64_t width_, height_;
    PictureShape shape_;
    std::unique_ptr<Work> work_;
    std::unique_ptr<PictureHolder> holder_;
};

}  // namespace titleimport
