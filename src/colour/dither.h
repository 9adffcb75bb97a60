#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/diffusion.h"
#include "colour/search_dither.h"

namespace titleimport {

// A picture's colours, a row at a time: read(y, out) puts row y's `width` colours (0xRRGGBB)
// in `out`. (The picture floor's Picture gives them through read_colours.)
struct ColourRows {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::function<void(std::int64_t y, std::uint32_t* out)> read;
};

// How a picture's colours become the 16 EGA colours.
enum class DitherMode {
    automatic,  // chosen from the picture: see choose_dither
    none,       // each pixel its own colour by the colour rule
    diffusion,  // error diffusion in linear light
    pattern,    // ordered dithering through a threshold matrix
    search,     // searched for against the eye model (search_dither.h)
};

// The strength of diffusion when none is asked for, in percent: chosen by bench/quality.py
// (see bench/QUALITY.md): less error carried on makes less noise on the screen, where each
// pixel is 5 x 6, at some cost in the colour difference after a blur.
inline constexpr int default_diffusion_strength = 80;

// The words on the command line: "auto", "none", "diffusion", "pattern", "search".
std::string_view dither_mode_name(DitherMode mode);
std::optional<DitherMode> parse_dither_mode(std::string_view name);

// Which mode a picture gets, and why.
struct DitherChoice {
    // What the picture is, as drawn (before it is fitted to the screen).
    enum class Reason {
        asked,            // the mode was given
        all_ega_colours,  // every colour is within the tolerance of an EGA colour: kept exactly
        few_colours,      // at most 256 distinct colours, mostly in flat areas: drawn art
        sprite,           // few colours in a small picture, flat or not: drawn art
        few_colours_not_flat,  // at most 256, but few flat areas: a ramp or a photo
        many_colours,          // more than 256: a photo
    };
    // How `automatic` chose among none, pattern and search by the eye model, on the picture as
    // it is dithered (after the fit).
    enum class Look {
        not_looked,      // asked, or every colour an EGA colour
        nearest,         // the mode whose result the eye model finds nearest the picture
        drawn_art_flat,  // drawn art whose `none` result is within the margin of the nearest
        too_large,       // over search_pixel_limit: not compared; drawn art none, else diffusion
    };
    DitherMode mode = DitherMode::none;  // never automatic
    Reason reason = Reason::asked;
    Look look = Look::not_looked;
    // `search` was asked for, or would have been chosen, for a picture over search_pixel_limit:
    // error diffusion took its place.
    bool search_handed_over = false;
    // Distinct colours of the picture, counted up to 257 ("more than 256").
    int distinct_colours = 0;
    // Of the pixels with a left and an upper neighbour, the percentage equal to both (counted
    // only when the picture has at most 256 colours, else 0).
    int flat_percent = 0;
    // The picture's size (as looked at by `automatic`).
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The pixels dithered (for the words on a handed-over search).
    std::uint64_t pixels = 0;
    // The eye model's errors of none, pattern and search when they were compared (about a
    // CIEDE2000 difference, after the model's filters), in hundredths.
    int none_error = 0, pattern_error = 0, search_error = 0;

    // Drawn art, as auto takes it: few colours, mostly in flat areas or in a sprite.
    bool drawn_art() const { return reason == Reason::few_colours || reason == Reason::sprite; }
};

// The most distinct colours a picture may have and still count as drawn art.
inline constexpr int drawn_art_colours = 256;
// The least share of its pixels, in percent, that drawn art has equal to both their left and
// upper neighbours. Few colours alone do not make drawn art: a ramp of one channel has at most
// 256. Measured: drawn art 67 to 90 (ImageMagick's logo: 90, netscape: 85, wizard: 67; the
// kit's example title: 72); ramps 0 to 37 (grey, sky, skin tones) and textures 2 (granite:).
inline constexpr int drawn_art_flat_percent = 50;
// How much larger, in percent, the eye model's error of `none` may be than the nearest mode's for
// drawn art to keep `none` (its flat areas then stay flat).
inline constexpr int drawn_art_margin_percent = 10;

// A sprite is too small for flat areas to show (a 5 x 3 figure has 8 pixels with both
// neighbours): a picture of at most sprite_colours colours that the screen can show at least 2 x 2
// times its size is drawn art whatever its share of flat pixels. Sprites have 4 to 32 colours;
// a smooth ramp has more, and a ramp of 32 colours or fewer already shows its steps as drawn.
inline constexpr int sprite_colours = 32;
inline constexpr std::int64_t sprite_width = 160;
inline constexpr std::int64_t sprite_height = 100;

// `asked` as given, or for `automatic` what the picture is, as drawn: a picture whose colours
// are all EGA colours is taken exactly (by the `none` rule, which keeps them); drawn art gets
// `none` unless the look finds otherwise (see dither_picture), anything else `search`.
DitherChoice choose_dither(const ColourRows& picture, DitherMode asked);

// choose_dither's look for `automatic`, a row at a time, top row first: for rows that go by once
// (a decoder's, on their way to the fit). The same verdict as choose_dither on the same rows.
class AsDrawnLook {
  public:
    AsDrawnLook(std::int64_t width, std::int64_t height);
    // Whether another row could change the verdict.
    bool wants_rows() const { return y_ < height_ && (all_ega_ || !full()); }
    // The next row's colours (bits above 0xFFFFFF are ignored), width of them.
    void take_row(const std::uint32_t* colours);
    DitherChoice choice() const;

  private:
    bool full() const { return count_ > drawn_art_colours; }
    void add(std::uint32_t colour);

    std::int64_t width_;
    std::int64_t height_;
    std::int64_t y_ = 0;
    bool all_ega_ = true;
    // Pixels equal to their left and upper neighbours, of those that have both.
    std::uint64_t flat_ = 0, compared_ = 0;
    std::vector<std::uint32_t> row_, above_;
    // Distinct colours, counted up to one past the drawn-art bound, in an open-addressed set.
    std::array<std::uint32_t, 512> slots_;
    int count_ = 0;
};

// Whether `automatic`'s choice took the picture for drawn art (only EGA colours, or few colours
// mostly in flat areas): the screen fit enlarges such a picture by whole pixels.
inline bool taken_for_drawn_art(const DitherChoice& choice) {
    return choice.reason == DitherChoice::Reason::all_ega_colours ||
           choice.reason == DitherChoice::Reason::few_colours ||
           choice.reason == DitherChoice::Reason::sprite;
}

struct DitherSettings {
    DitherMode mode = DitherMode::automatic;
    int strength = default_diffusion_strength;
    // The kernels' code path; every path gives the same numbers.
    KernelPath path = best_kernel_path();
    // For `automatic`: choose_dither's verdict on the picture as drawn, when the picture
    // dithered is that picture fitted to the screen (whose blends are not the artist's colours);
    // without it, the picture dithered is taken as drawn.
    std::optional<DitherChoice> as_drawn = std::nullopt;
    // The most pixels the search takes and automatic compares; a larger picture is handed over
    // (see Look::too_large). Lowered only where the search is too slow to wait for (the fuzz
    // harness, whose sanitizers make a screen's search take seconds).
    std::uint64_t search_limit = search_pixel_limit;
};

struct DitherOutcome {
    DitherChoice choice;
    // Pixels that were EGA colours (within the tolerance) and kept them.
    std::uint64_t exact_pixels = 0;
};

// Turns a picture into colour numbers, width x height of them, rows top first, into `numbers`.
// Reads the picture a row at a time (twice for `automatic`). `automatic` takes an EGA-exact
// picture exactly; otherwise it makes the picture by none, pattern and search and takes the
// result nearest the picture by the eye model (eye_model.h), keeping none for drawn art within
// drawn_art_margin_percent of the nearest. The outcome's choice says which and why.
DitherOutcome dither_picture(const ColourRows& picture, const DitherSettings& settings,
                             std::uint8_t* numbers);

// The same a row at a time: each row's `width` numbers go to write_row(y, numbers) as they are
// made, so a caller that packs them needs no picture of numbers.
using NumberRows = std::function<void(std::int64_t y, const std::uint8_t* numbers)>;
DitherOutcome dither_picture(const ColourRows& picture, const DitherSettings& settings,
                             const NumberRows& write_row);

// The same with the diffusion's other settings given (for measuring them).
DitherOutcome dither_picture(const ColourRows& picture, DitherMode mode,
                             const DiffusionSettings& diffusion, std::uint8_t* numbers);

}  // namespace titleimport
