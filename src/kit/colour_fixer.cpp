/*
 * Turns picture rows into EGA colour numbers and tallies how well the colours matched. An indexed
 * picture goes through a table built once, and its tallies are worked out from the uses of each
 * number when asked for; a true-colour picture goes through a cache, and whether that cache exists
 * tells the two paths apart. Tallies grow with each call, so a row fixed twice counts twice.
 */
#include "kit/colour_fixer.h"

#include <algorithm>

#include "colour/ega_colours.h"

namespace titleimport {

namespace {

// A number past the end of the palette is black.
Rgb colour_of(const std::vector<Rgb>& palette, std::size_t number) {
    return number < palette.size() ? palette[number] : Rgb{};
}

}  // namespace

// Keeps a reference, so the picture must outlive the fixer.
ColourFixer::ColourFixer(const Picture& picture, bool keep_numbers) : picture_(picture) {
    if (picture.indexed()) {
        // Indexed pictures need the rule once per palette entry, not once per pixel.
        const std::vector<Rgb>& palette = picture.palette();
        // All 256 numbers are filled in, also those past the palette's end, so any byte can index
        // the table.
        for (std::size_t n = 0; n < game_numbers_.size(); ++n) {
            game_numbers_[n] = static_cast<std::uint8_t>(
                keep_numbers ? n
                             : static_cast<std::size_t>(nearest_ega_colour(colour_of(palette, n))));
        }
    } else {
        cache_.emplace(picture.pixel_count());
        colours_.resize(static_cast<std::size_t>(picture.width()));
    }
}

void ColourFixer::fix_row(std::int64_t y, std::uint8_t* numbers) {
    const std::size_t width = static_cast<std::size_t>(picture_.width());
    if (cache_) {
        picture_.read_colours(y, colours_.data());
        cache_->match(colours_.data(), width, numbers, true_colour_counts_);
        return;
    }
    picture_.read_numbers(y, numbers);
    for (std::size_t x = 0; x < width; ++x) {
        // Counted before the number is replaced, because counts() looks the picture's own numbers
        // up in its palette.
        ++uses_[numbers[x]];
        numbers[x] = game_numbers_[numbers[x]];
    }
}

ColourMatchCounts ColourFixer::counts() const {
    if (cache_) return true_colour_counts_;
    ColourMatchCounts counts;
    const std::vector<Rgb>& palette = picture_.palette();
    for (std::size_t n = 0; n < uses_.size(); ++n) {
        if (uses_[n] == 0) continue;
        const Rgb colour = colour_of(palette, n);
        if (ega_colour_of(colour) >= 0) {
            counts.exact_pixels += uses_[n];
            continue;
        }
        counts.approximated_pixels += uses_[n];
        const Rgb ega = ega_colours[static_cast<std::size_t>(nearest_ega_colour(colour))];
        counts.largest_squared_distance =
            std::max(counts.largest_squared_distance, squared_distance(colour, ega));
    }
    return counts;
}

}  // namespace titleimport
