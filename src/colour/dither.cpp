/*
 * Turns a picture's colours into EGA colour numbers, picking the dithering mode first when none
 * was asked for. AsDrawnLook takes rows from the top and gathers a few counts, from which choice()
 * gives a first verdict; choose_dither feeds it from a picture that can be read by row. The
 * dither_picture overloads end in dither_rows, which starts from that verdict or from one handed
 * in. It then holds the picture whole, to search or to compare three modes by the eye model, or
 * streams it through one row buffer. The pixel limit is applied before anything of picture size is
 * allocated.
 */
#include "colour/dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "colour/colour_rule.h"
#include "colour/diffusion.h"
#include "colour/eye_model.h"
#include "colour/pattern_dither.h"
#include "colour/search_dither.h"

namespace titleimport {

// The views point at string literals, so they stay valid for the whole run. parse_dither_mode
// compares against these same words, so a word changed here changes what is accepted too.
std::string_view dither_mode_name(DitherMode mode) {
    switch (mode) {
        case DitherMode::automatic:
            return "auto";
        case DitherMode::none:
            return "none";
        case DitherMode::diffusion:
            return "diffusion";
        case DitherMode::pattern:
            return "pattern";
        case DitherMode::search:
            return "search";
    }
    // Reached only by a value that is none of the enumerators.
    return "auto";
}

// The match is exact, case included; any other word, the empty one too, gives nullopt. A new mode
// must be added to this list as well as to dither_mode_name, or its word is not recognised.
std::optional<DitherMode> parse_dither_mode(std::string_view name) {
    for (DitherMode mode : {DitherMode::automatic, DitherMode::none, DitherMode::diffusion,
                            DitherMode::pattern, DitherMode::search}) {
        if (name == dither_mode_name(mode)) return mode;
    }
    return std::nullopt;
}

namespace {
// No colour can equal this mark, because take_row cuts colours to 24 bits before they reach the
// set.
constexpr std::uint32_t empty_slot = 0xFFFFFFFF;
}  // namespace

// slots_ has no initialiser of its own, so it must be filled here before the first add. A negative
// width gives empty rows.
AsDrawnLook::AsDrawnLook(std::int64_t width, std::int64_t height) : width_(width), height_(height) {
    slots_.fill(empty_slot);
    row_.resize(static_cast<std::size_t>(std::max<std::int64_t>(width, 0)));
    above_.resize(row_.size());
}

// The product wraps at 32 bits and its top 9 bits pick one of the 512 slots: colour 0 starts at
// slot 0, colour 1 at slot 316. A taken slot leads to the next one, wrapping by a mask that needs
// a power-of-two size. The probing ends because take_row stops adding at 257 colours, so there are
// free slots left.
void AsDrawnLook::add(std::uint32_t colour) {
    std::size_t slot = (colour * 0x9E3779B1u) >> 23;
    while (slots_[slot] != empty_slot) {
        if (slots_[slot] == colour) return;
        slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = colour;
    ++count_;
}

void AsDrawnLook::take_row(const std::uint32_t* colours) {
    if (!wants_rows()) return;
    const std::size_t width = row_.size();
    const bool below_first = y_ > 0;
    ++y_;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t colour = colours[x] & 0xFFFFFF;
        row_[x] = colour;
        if (!full()) add(colour);
        if (all_ega_ && exact_ega_colour(colour) < 0) all_ega_ = false;
        // The verdict is now settled and choice() ignores the flat counts of a full set, so the
        // rest of the row can go unread. The half-written row does no harm: wants_rows() is false
        // from here on, so it is not compared with a later one.
        if (!all_ega_ && full()) break;
        if (below_first && x > 0) {
            flat_ += colour == row_[x - 1] && colour == above_[x];
            ++compared_;
        }
    }
    // This row becomes the upper neighbour of the next one without a copy; the old one is
    // overwritten.
    row_.swap(above_);
}

// The order of the tests matters. EGA colours come first, since the tolerance lets a picture of
// more than 256 distinct colours still count as EGA; a picture without pixels ends there too. The
// share of flat pixels rounds down: 3 flat of the 8 compared in a 5 x 3 figure is 37 percent,
// short of 50, so that figure goes on to the sprite test.
DitherChoice AsDrawnLook::choice() const {
    DitherChoice choice;
    choice.distinct_colours = count_;
    choice.width = width_;
    choice.height = height_;
    if (!full()) {
        // A picture too thin to have neighbours on both sides counts as flat.
        choice.flat_percent = compared_ == 0 ? 100 : static_cast<int>(flat_ * 100 / compared_);
    }
    if (all_ega_) {
        choice.mode = DitherMode::none;
        choice.reason = DitherChoice::Reason::all_ega_colours;
    } else if (!full() && choice.flat_percent >= drawn_art_flat_percent) {
        choice.mode = DitherMode::none;
        choice.reason = DitherChoice::Reason::few_colours;
    } else if (choice.distinct_colours <= sprite_colours && width_ <= sprite_width &&
               height_ <= sprite_height) {
        choice.mode = DitherMode::none;
        choice.reason = DitherChoice::Reason::sprite;
    } else if (!full()) {
        choice.mode = DitherMode::search;
        choice.reason = DitherChoice::Reason::few_colours_not_flat;
    } else {
        choice.mode = DitherMode::search;
        choice.reason = DitherChoice::Reason::many_colours;
    }
    return choice;
}

// A mode that was asked for is returned without reading the picture, so the counts and the size
// stay 0. For `automatic`, reading stops at the row that settles the verdict.
DitherChoice choose_dither(const ColourRows& picture, DitherMode asked) {
    if (asked != DitherMode::automatic) {
        DitherChoice choice;
        choice.mode = asked;
        choice.reason = DitherChoice::Reason::asked;
        return choice;
    }
    AsDrawnLook look(picture.width, picture.height);
    std::vector<std::uint32_t> row(
        static_cast<std::size_t>(std::max<std::int64_t>(picture.width, 0)));
    for (std::int64_t y = 0; y < picture.height && look.wants_rows(); ++y) {
        picture.read(y, row.data());
        look.take_row(row.data());
    }
    return look.choice();
}

namespace {

// One mode's numbers for a picture held whole, and how many pixels kept their EGA colour.
std::uint64_t dither_whole(const std::vector<std::uint32_t>& colours, std::int64_t width,
                           std::int64_t height, DitherMode mode, const DiffusionSettings& diffusion,
                           std::uint8_t* numbers) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::uint64_t exact = 0;
    switch (mode) {
        case DitherMode::automatic:
        case DitherMode::none: {
            ColourRuleTable rule(colours.size());
            for (std::int64_t y = 0; y < height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w;
                exact += rule.match_with(diffusion.path, colours.data() + at, w, numbers + at);
            }
            break;
        }
        case DitherMode::diffusion: {
            // One diffuser serves the whole picture, rows in order from the top, because it
            // carries error from each row to the next.
            ErrorDiffuser diffuser(width, colours.size(), diffusion);
            for (std::int64_t y = 0; y < height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w;
                exact += diffuser.diffuse_row(colours.data() + at, numbers + at);
            }
            break;
        }
        case DitherMode::pattern: {
            PatternDither pattern;
            for (std::int64_t y = 0; y < height; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * w;
                exact += pattern.dither_row(y, colours.data() + at, w, numbers + at);
            }
            break;
        }
        case DitherMode::search: {
            // Only the strength and the code path are taken over from the diffusion settings.
            SearchSettings search;
            search.strength = diffusion.strength;
            search.path = diffusion.path;
            exact = search_dither(colours.data(), width, height, search, numbers);
            break;
        }
    }
    return exact;
}

// The eye model's error as the report gives it: the root of the mean, in hundredths.
int error_in_hundredths(double mean_square) {
    return static_cast<int>(std::sqrt(mean_square) * 100.0 + 0.5);
}

// Into `numbers` (width x height), or a row at a time to `write_row`.
DitherOutcome dither_rows(const ColourRows& picture, DitherMode mode,
                          const DiffusionSettings& diffusion,
                          const std::optional<DitherChoice>& as_drawn, std::uint64_t search_limit,
                          std::uint8_t* numbers, const NumberRows* write_row) {
    DitherOutcome outcome;
    outcome.choice =
        mode == DitherMode::automatic && as_drawn ? *as_drawn : choose_dither(picture, mode);
    if (mode != DitherMode::automatic) outcome.choice.mode = mode;
    // An empty picture still gets its choice, but nothing is written and no row callback is made.
    if (picture.width <= 0 || picture.height <= 0) return outcome;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::uint64_t pixel_count =
        static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height);
    // Counted from the picture being dithered, while the choice's width and height may be those of
    // the picture as drawn.
    outcome.choice.pixels = pixel_count;
    DitherChoice& choice = outcome.choice;
    const bool looking =
        mode == DitherMode::automatic && choice.reason != DitherChoice::Reason::all_ega_colours;
    // Only search and the comparison need the whole picture, so a diffusion or pattern that was
    // asked for passes at any size. Drawn art over the limit falls to the branch below and gets
    // `none`.
    if (pixel_count > search_limit &&
        (choice.mode == DitherMode::search || (looking && !choice.drawn_art()))) {
        // Too large to hold the search's planes, or to compare: error diffusion, row by row.
        choice.mode = DitherMode::diffusion;
        choice.search_handed_over = true;
        if (looking) choice.look = DitherChoice::Look::too_large;
    } else if (looking && pixel_count > search_limit) {
        choice.mode = DitherMode::none;
        choice.look = DitherChoice::Look::too_large;
    }
    const bool whole = choice.mode == DitherMode::search ||
                       (looking && choice.look != DitherChoice::Look::too_large);
    if (whole) {
        // Held whole: the search works on the whole picture, and the look compares three.
        std::vector<std::uint32_t> colours(static_cast<std::size_t>(pixel_count));
        for (std::int64_t y = 0; y < picture.height; ++y)
            picture.read(y, colours.data() + static_cast<std::size_t>(y) * width);
        // Without a buffer from the caller the numbers are gathered here, to be handed out by row
        // at the end.
        std::vector<std::uint8_t> own(numbers ? 0 : colours.size());
        std::uint8_t* out = numbers ? numbers : own.data();
        if (!looking) {
            outcome.exact_pixels = dither_whole(colours, picture.width, picture.height,
                                                DitherMode::search, diffusion, out);
        } else {
            const DitherMode modes[3] = {DitherMode::none, DitherMode::pattern, DitherMode::search};
            std::vector<std::uint8_t> results[3];
            std::uint64_t exact[3];
            double errors[3];
            const std::vector<float> linear = linear_picture(colours.data(), colours.size());
            SearchSettings search;
            search.strength = diffusion.strength;
            // One model, built with the strength the search runs at, measures the three results,
            // so their errors can be compared.
            const EyeModel model(linear.data(), picture.width, picture.height,
                                 search_eye_model(search));
            for (int m = 0; m < 3; ++m) {
                results[m].resize(colours.size());
                exact[m] = dither_whole(colours, picture.width, picture.height, modes[m], diffusion,
                                        results[m].data());
                errors[m] = model.error_of(results[m].data());
            }
            // The rounded errors are only for the report; the choice below compares the unrounded
            // mean squares.
            choice.none_error = error_in_hundredths(errors[0]);
            choice.pattern_error = error_in_hundredths(errors[1]);
            choice.search_error = error_in_hundredths(errors[2]);
            // The nearest; a tie goes to the calmer mode, in the order none, pattern, search.
            int best = 0;
            for (int m = 1; m < 3; ++m)
                if (errors[m] < errors[best]) best = m;
            // The errors are mean squares while the margin is meant for their roots, so it is
            // applied twice: 110 * 110 / 100 = 121 against 100. With a nearest error of 4.00 (root
            // 2.0), `none` is kept up to 4.84 (root 2.2). The test also holds when `none` is
            // itself the nearest.
            if (choice.drawn_art() &&
                errors[0] * 100.0 <= errors[best] * (100.0 + drawn_art_margin_percent) *
                                         (100.0 + drawn_art_margin_percent) / 100.0) {
                best = 0;
                choice.look = DitherChoice::Look::drawn_art_flat;
            } else {
                choice.look = DitherChoice::Look::nearest;
            }
            choice.mode = modes[best];
            std::copy(results[best].begin(), results[best].end(), out);
            outcome.exact_pixels = exact[best];
        }
        // Rows can go out only now, once the winner is known.
        if (write_row) {
            for (std::int64_t y = 0; y < picture.height; ++y)
                (*write_row)(y, out + static_cast<std::size_t>(y) * width);
        }
        return outcome;
    }
    std::vector<std::uint32_t> row(width);
    std::vector<std::uint8_t> row_numbers(numbers ? 0 : width);
    // Reads each row into the shared buffer before calling the kernel, which finds its colours
    // there through its capture. Without a caller's buffer, `out` is the same row of numbers each
    // time, so write_row must be done with it before returning.
    auto each_row = [&](auto&& kernel) {
        for (std::int64_t y = 0; y < picture.height; ++y) {
            picture.read(y, row.data());
            std::uint8_t* out =
                numbers ? numbers + static_cast<std::size_t>(y) * width : row_numbers.data();
            outcome.exact_pixels += kernel(y, out);
            if (write_row) (*write_row)(y, out);
        }
    };
    // A choice of search has already returned from the whole-picture branch above.
    switch (choice.mode) {
        case DitherMode::automatic:
        case DitherMode::search:
        case DitherMode::none: {
            ColourRuleTable rule(pixel_count);
            each_row([&](std::int64_t, std::uint8_t* out) {
                return rule.match_with(diffusion.path, row.data(), width, out);
            });
            break;
        }
        case DitherMode::diffusion: {
            ErrorDiffuser diffuser(picture.width, pixel_count, diffusion);
            each_row([&](std::int64_t, std::uint8_t* out) {
                return diffuser.diffuse_row(row.data(), out);
            });
            break;
        }
        case DitherMode::pattern: {
            PatternDither pattern;
            each_row([&](std::int64_t y, std::uint8_t* out) {
                return pattern.dither_row(y, row.data(), width, out);
            });
            break;
        }
    }
    return outcome;
}

}  // namespace

// With no verdict handed in, `automatic` judges the picture it is given.
DitherOutcome dither_picture(const ColourRows& picture, DitherMode mode,
                             const DiffusionSettings& diffusion, std::uint8_t* numbers) {
    return dither_rows(picture, mode, diffusion, std::nullopt, search_pixel_limit, numbers,
                       nullptr);
}

// Diffusion settings other than strength and path keep their defaults. The pointer given to
// write_row is into a buffer that dither_rows owns, so it must not be kept after the call.
DitherOutcome dither_picture(const ColourRows& picture, const DitherSettings& settings,
                             const NumberRows& write_row) {
    DiffusionSettings diffusion;
    diffusion.strength = settings.strength;
    diffusion.path = settings.path;
    return dither_rows(picture, settings.mode, diffusion, settings.as_drawn, settings.search_limit,
                       nullptr, &write_row);
}

// The numbers go straight into the caller's buffer, which must hold width x height of them.
DitherOutcome dither_picture(const ColourRows& picture, const DitherSettings& settings,
                             std::uint8_t* numbers) {
    DiffusionSettings diffusion;
    diffusion.strength = settings.strength;
    diffusion.path = settings.path;
    return dither_rows(picture, settings.mode, diffusion, settings.as_drawn, settings.search_limit,
                       numbers, nullptr);
}

}  // namespace titleimport
