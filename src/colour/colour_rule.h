#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "colour/oklab.h"
#include "util/kernel_path.h"

namespace titleimport {

// The EGA colours in linear light and in OKLab, by colour number.
struct EgaColourSpaces {
    std::array<float, 16> red{}, green{}, blue{};
    std::array<Oklab, 16> oklab{};
};
const EgaColourSpaces& ega_colour_spaces();

// The EGA colour that `colour` (0xRRGGBB, higher bits ignored) is, within the tolerance of
// ega_colours.h on each of red, green and blue, or -1.
int exact_ega_colour(std::uint32_t colour);

// The EGA colour nearest `colour` in OKLab, ties going to the lower number. With a
// `chroma_weight` above 1 the a and b distances count that many times over: error diffusion
// uses it so that a grey is made of greys and not of two colours whose mean is grey.
int nearest_ega_in_oklab(const Oklab& colour, float chroma_weight = 1.0f);

// Below this chroma in OKLab (the a-b distance from the grey axis) a colour counts as grey. It
// is OKLab's just noticeable difference, and was measured to hold the greys people make: a grey
// photo with grain of 2 levels a channel has 99 % of its pixels below it (0.017), 3 levels 90 %
// (0.014); a warm or cool grey (#908880, #808890) is 0.015; pale tints that are meant (beige
// #E0D8C8, a pale sky #D0E0F0, sepia #706050) are 0.023 to 0.032. Cyan, the EGA colour of least
// chroma, is 0.114: without this, the greys #7F7F7F to #848484 came out cyan.
inline constexpr float neutral_chroma = 0.02f;

// The nearest of the four greys (black, dark grey, light grey, white), measured as
// nearest_ega_in_oklab measures, ties going to the lower number.
int nearest_ega_grey(const Oklab& colour, float chroma_weight = 1.0f);

// The `none` rule: a colour within the tolerance of an EGA colour is that colour; a colour of
// less chroma than neutral_chroma gets the nearest grey; any other gets the EGA colour nearest in
// OKLab, ties going to the lower number.
int none_rule_colour(std::uint32_t colour);

// The `none` rule for the millions of pixels of a photo. A large picture has a table of every
// colour's number (8 MiB), filled whole when it is first matched (a photo meets nearly every part
// of it), in cells of 4 x 4 x 4 colours: most
// cells lie wholly inside the region of one EGA colour, and that is shown for a cell at once by
// bounding OKLab over it (see cube_verdict in colour_rule.cpp); the few that a border crosses
// (about 1 in 9) have each of their 64 colours worked out. A small picture works each colour out
// as met: its few pixels would not repay even that.
class ColourRuleTable {
  public:
    static constexpr std::uint64_t large_picture = std::uint64_t{1} << 20;

    // `pixel_count`: about how many pixels will be matched.
    explicit ColourRuleTable(std::uint64_t pixel_count = large_picture);

    // Gives each of `count` colours its EGA colour number; returns how many of them were EGA
    // colours already (within the tolerance).
    std::uint64_t match(const std::uint32_t* colours, std::size_t count, std::uint8_t* numbers);
    // The same on a given code path; every path gives the same numbers. The table is filled on
    // the path of the first call.
    std::uint64_t match_with(KernelPath path, const std::uint32_t* colours, std::size_t count,
                             std::uint8_t* numbers);

    // How many of the table's cells had each of their colours worked out.
    std::size_t divided_cells() const { return divided_cells_; }

  private:
    void fill_table(KernelPath path);

    struct FreeTable {
        void operator()(std::uint8_t* table) const;
    };
    bool large_;
    std::unique_ptr<std::uint8_t[], FreeTable> table_;
    std::size_t divided_cells_ = 0;
};

}  // namespace titleimport
