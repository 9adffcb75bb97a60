#include "colour/ega_colours.h"

#include <gtest/gtest.h>

namespace titleimport {
namespace {

struct ColourCase {
    Rgb colour;
    int is;       // ega_colour_of
    int becomes;  // nearest_ega_colour
};

TEST(EgaColours, TheColourRule) {
    const ColourCase cases[] = {
        {{0x00, 0x00, 0x00}, 0, 0},
        {{0xAA, 0x55, 0x00}, 6, 6},  // brown, the one colour off the 00/AA grid
        {{0xFF, 0xFF, 0xFF}, 15, 15},
        {{0xA8, 0x54, 0x00}, 6, 6},  // 6-bit VGA values
        {{0x54, 0xFC, 0xFC}, 11, 11},
        {{0xA8, 0xA8, 0xA8}, 7, 7},
        {{0x08, 0x08, 0xB2}, 1, 1},   // 8 off on every side: still the colour
        {{0x09, 0x00, 0xAA}, -1, 1},  // 9 off: only the nearest
        {{0xAA, 0x00, 0xA1}, -1, 5},
        {{0xC0, 0x80, 0x40}, -1, 12},  // a tan: nearer light red (6259) than brown (6429)
        {{0x00, 0x00, 0x55}, -1, 0},   // as far from 0 as from 1: the lower number
        {{0x55, 0x55, 0xAA}, -1, 8},   // as far from 8 as from 9
        {{0xFF, 0x80, 0x80}, -1, 12},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.colour.red} << "," << int{c.colour.green} << ","
                                          << int{c.colour.blue});
        EXPECT_EQ(ega_colour_of(c.colour), c.is);
        EXPECT_EQ(nearest_ega_colour(c.colour), c.becomes);
    }
}

TEST(EgaColours, EveryColourIsItselfAndNothingElseIsWithinTheTolerance) {
    // Sample the whole cube on a coarse grid: a colour is an EGA colour exactly when every
    // channel is within 8 of that colour's, checked here against the table directly.
    for (int red = 0; red < 256; red += 3) {
        for (int green = 0; green < 256; green += 5) {
            for (int blue = 0; blue < 256; blue += 7) {
                const Rgb colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                 static_cast<std::uint8_t>(blue)};
                int expected = -1;
                for (int k = 0; k < 16; ++k) {
                    const Rgb ega = ega_colours[static_cast<std::size_t>(k)];
                    if (std::abs(red - ega.red) <= 8 && std::abs(green - ega.green) <= 8 &&
                        std::abs(blue - ega.blue) <= 8) {
                        expected = k;
                    }
                }
                ASSERT_EQ(ega_colour_of(colour), expected) << red << "," << green << "," << blue;
            }
        }
    }
}

}  // namespace
}  // namespace titleimport
