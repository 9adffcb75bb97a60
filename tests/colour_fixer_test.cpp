#include "kit/colour_fixer.h"

#include <gtest/gtest.h>

#include "kit/refusal_words.h"
#include "picture/bmp_decoder.h"
#include "support/bmp_writer.h"

namespace titleimport {
namespace {

using testing::BmpPlan;

// The colour rule as fix applies it, for a picture with a palette and for true colour alike.
struct RuleCase {
    std::array<std::uint8_t, 3> colour;
    std::uint8_t number;
    bool exact;
};

constexpr RuleCase rule[] = {
    {{0x00, 0x00, 0x00}, 0, true},   {{0xAA, 0x55, 0x00}, 6, true},  // brown
    {{0xA8, 0x54, 0x00}, 6, true},                                   // brown in 6-bit VGA values
    {{0x54, 0xFC, 0xFC}, 11, true},   // light cyan in 6-bit VGA values
    {{0x08, 0x08, 0xB2}, 1, true},    // 8 off on every channel: still blue
    {{0x09, 0x00, 0xAA}, 1, false},   // 9 off: the nearest, 81 away
    {{0xC0, 0x80, 0x40}, 12, false},  // a tan: light red (6259) is nearer than brown (6429)
    {{0x00, 0x00, 0x55}, 0, false},   // as far from 0 as from 1 (7225): the lower number
    {{0x55, 0x55, 0xAA}, 8, false},   // as far from 8 as from 9
    {{0xFF, 0x80, 0x80}, 12, false},
};

BmpPlan plan_of(bool indexed) {
    BmpPlan plan;
    plan.width = static_cast<std::int32_t>(std::size(rule));
    plan.height = 1;
    plan.bits = indexed ? 8 : 24;
    for (std::uint32_t i = 0; i < std::size(rule); ++i) {
        const auto& c = rule[i].colour;
        if (indexed) {
            plan.palette.push_back(c);
            plan.pixels.push_back({i, 0, 0});
        } else {
            plan.pixels.push_back({c[0], c[1], c[2]});
        }
    }
    return plan;
}

TEST(ColourFixer, AppliesTheColourRuleToPalettesAndTrueColourAlike) {
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "palette" : "true colour");
        const Read<Picture> decoded = decode_bmp(ByteString(testing::make_bmp(plan_of(indexed))));
        ASSERT_TRUE(decoded) << describe(decoded.refusal());
        ColourFixer fixer(*decoded, false);
        std::vector<std::uint8_t> numbers(std::size(rule));
        fixer.fix_row(0, numbers.data());
        for (std::size_t i = 0; i < std::size(rule); ++i) {
            EXPECT_EQ(numbers[i], rule[i].number) << "entry " << i;
        }
        const ColourMatchCounts counts = fixer.counts();
        EXPECT_EQ(counts.exact_pixels, 5u);
        EXPECT_EQ(counts.approximated_pixels, 5u);
        EXPECT_EQ(counts.largest_squared_distance, 7225);
    }
}

TEST(ColourFixer, KeepsNumbersWhenAskedAndMakesNumbersPastThePaletteBlack) {
    BmpPlan plan = plan_of(true);
    plan.palette.resize(4);  // numbers 4 to 9 have no entry
    plan.colours_used = 4;
    const Read<Picture> decoded = decode_bmp(ByteString(testing::make_bmp(plan)));
    ASSERT_TRUE(decoded) << describe(decoded.refusal());
    std::vector<std::uint8_t> numbers(std::size(rule));

    ColourFixer kept(*decoded, true);
    kept.fix_row(0, numbers.data());
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(kept.uses()[9], 1u);

    ColourFixer fixed(*decoded, false);
    fixed.fix_row(0, numbers.data());
    EXPECT_EQ(numbers, (std::vector<std::uint8_t>{0, 6, 6, 11, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fixed.counts().exact_pixels, 10u);
}

}  // namespace
}  // namespace titleimport
