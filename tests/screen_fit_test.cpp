/*
 * Checks how a picture of any size becomes the game's 320 x 200 screen: a plan is made from the
 * size, the mode and the kind of picture, then carried out and put into words. Small builders make
 * pictures from a function of x and y, and readers turn results back into plain vectors, which are
 * compared with tables, a pixel-by-pixel reckoning, ImageMagick or stored checksums. Later tests
 * run the same fit over rows as they stream by, and over a whole file, and demand the result of
 * the picture held in memory. Random pictures come from generators with constant seeds, so a
 * failure comes back on the next run.
 */
#include "picture/screen_fit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "colour/linear_light.h"
#include "kit/report_words.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "picture/screen_picture.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using Kind = ScreenPlan::Kind;

// What the fit must carry over from the picture it is given.
const std::vector<PictureWarning> test_warnings = {
    {PictureWarningCode::library_said, {"the test", "made by the test"}}};

// Calls colour once for each pixel, row by row from the top and left to right. Tests pass
// functions that draw from a random generator, so this order is part of what they get: another
// order would give other pictures and break the stored checksums.
Picture true_colour(std::int64_t width, std::int64_t height,
                    const std::function<std::uint32_t(std::int64_t, std::int64_t)>& colour) {
    std::vector<std::uint32_t> colours;
    colours.reserve(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) colours.push_back(colour(x, y));
    }
    Picture picture = Picture::of_colours(width, height, std::move(colours));
    // Put on here so that any fit of a true colour picture can be checked to hand its warnings on.
    // The indexed builder sets none.
    picture.facts.warnings = test_warnings;
    return picture;
}

// Since all its pixels are alike, a flat picture passes for an enlargement whenever its size is a
// whole multiple of 320 x 200. Tests that want such a picture filtered must pick another size or
// put something in it.
Picture flat(std::int64_t width, std::int64_t height, std::uint32_t colour) {
    return true_colour(width, height, [=](std::int64_t, std::int64_t) { return colour; });
}

// Numbers are taken as they come and not held against the palette. Tests rely on that to make
// pixels past its end, which show as black.
Picture indexed(std::int64_t width, std::int64_t height, const std::vector<Rgb>& palette,
                const std::function<std::uint8_t(std::int64_t, std::int64_t)>& number) {
    ByteString numbers;
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) numbers.append_byte(number(x, y));
    }
    return Picture::of_numbers({width, height, true, palette}, std::move(numbers));
}

// Red goes in bits 16 to 23, green in 8 to 15 and blue in the lowest eight, so {0x12, 0x34, 0x56}
// gives 0x123456. Red and green are widened to 32 bits before they are shifted.
std::uint32_t packed(Rgb c) {
    return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}

// A copy in a vector, so that a test can add colours after the EGA ones.
std::vector<Rgb> ega_palette() {
    return {ega_colours.begin(), ega_colours.end()};
}

// A picture's colours, whatever it holds.
std::vector<std::uint32_t> colours_of(const Picture& picture) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        // Each row is written straight into its own stretch of the one buffer, so pixel (x, y)
        // ends up at y * width + x, the index that callers work with.
        picture.read_colours(y, &out[static_cast<std::size_t>(y * picture.width())]);
    }
    return out;
}

// An indexed picture's colour numbers.
std::vector<std::uint8_t> numbers_of(const Picture& picture) {
    // Only for a picture that holds numbers: callers ask indexed() first, or build the picture
    // with a palette themselves.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_numbers(y, &out[static_cast<std::size_t>(y * picture.width())]);
    }
    return out;
}

// Every pixel of `picture` is `inside` within the rectangle and black outside; the first one
// that is not, in words.
std::string first_stray(const Picture& picture, std::int64_t left, std::int64_t top,
                        std::int64_t right, std::int64_t bottom, std::uint32_t inside) {
    const std::vector<std::uint32_t> colours = colours_of(picture);
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        for (std::int64_t x = 0; x < picture.width(); ++x) {
            // Right and bottom are the first column and row outside, so the whole screen is 0, 0,
            // 320, 200 and an empty bar needs no special case.
            const bool in = x >= left && x < right && y >= top && y < bottom;
            const std::uint32_t want = in ? inside : 0;
            const std::uint32_t got = colours[static_cast<std::size_t>(y * picture.width() + x)];
            if (got != want) {
                std::ostringstream words;
                words << "(" << x << ", " << y << ") is " << std::hex << got << ", not " << want;
                return words.str();
            }
        }
    }
    // An empty string means no stray was found. Comparing with "" instead of testing a bool makes
    // a failure print the pixel and both colours.
    return "";
}

// One row of the table. Left and top are negative when part of the scaled picture is cut off,
// because its corner then lies outside the screen. For kinds other than scaled the four numbers
// are zeros that are not compared.
struct GeometryCase {
    std::int64_t width, height;
    ScreenFit mode;
    Kind kind;
    // The scaled picture's size and where its top left corner goes.
    std::int64_t scaled_width, scaled_height, left, top;
    const char* report;
};

TEST(ScreenFit, BarsBordersAndWordsForEveryShapeAndMode) {
    using enum ScreenFit;
    // Fit reckons with screen pixels 1.2 times as tall as they are wide, as 320 x 200 on a 4:3
    // screen has them. So 3840 x 2160 at 320 columns needs 320 * 2160 / 3840 / 1.2 = 150 rows, and
    // the 50 rows left over put its top at 25. A side that would round to nothing is kept at 1:
    // 4000 x 10 comes to 0.67 of a row and 10 x 4000 to 0.6 of a column.
    const GeometryCase cases[] = {
        // Landscape, portrait, square, the screen's own 4:3 and the extremes.
        {3840, 2160, fit, Kind::scaled, 320, 150, 0, 25,
         "Scaled 3840 x 2160 to 320 x 150 as the game's 4:3 screen shows it, with black bars "
         "above and below."},
        {200, 320, fit, Kind::scaled, 150, 200, 85, 0,
         "Scaled 200 x 320 to 150 x 200 as the game's 4:3 screen shows it, with black bars on "
         "the left and right."},
        {500, 500, fit, Kind::scaled, 240, 200, 40, 0,
         "Scaled 500 x 500 to 240 x 200 as the game's 4:3 screen shows it, with black bars on "
         "the left and right."},
        // 166.67 rows round to 167: 33 rows of bars, the odd one at the bottom.
        {1000, 625, fit, Kind::scaled, 320, 167, 0, 16,
         "Scaled 1000 x 625 to 320 x 167 as the game's 4:3 screen shows it, with black bars "
         "above and below."},
        // 201.6 columns round to 202: the odd column of the bars on the right.
        {420, 500, fit, Kind::scaled, 202, 200, 59, 0,
         "Scaled 420 x 500 to 202 x 200 as the game's 4:3 screen shows it, with black bars on "
         "the left and right."},
        {640, 480, fit, Kind::scaled, 320, 200, 0, 0,
         "Scaled 640 x 480 to 320 x 200 as the game's 4:3 screen shows it, filling the screen."},
        {4000, 10, fit, Kind::scaled, 320, 1, 0, 99,
         "Scaled 4000 x 10 to 320 x 1 as the game's 4:3 screen shows it, with black bars above "
         "and below."},
        {10, 4000, fit, Kind::scaled, 1, 200, 159, 0,
         "Scaled 10 x 4000 to 1 x 200 as the game's 4:3 screen shows it, with black bars on the "
         "left and right."},
        {65535, 1, fit, Kind::scaled, 320, 1, 0, 99,
         "Scaled 65535 x 1 to 320 x 1 as the game's 4:3 screen shows it, with black bars above "
         "and below."},
        {65535, 1, fill, Kind::scaled, 15728400, 200, -7864040, 0,
         "Scaled 65535 x 1 to 15728400 x 200 as the game's 4:3 screen shows it, and kept the "
         "middle 320 columns."},
        {1, 65535, fill, Kind::scaled, 320, 17476000, 0, -8737900,
         "Scaled 1 x 65535 to 320 x 17476000 as the game's 4:3 screen shows it, and kept the "
         "middle 200 rows."},
        {100, 50, fit, Kind::scaled, 320, 133, 0, 33,
         "Scaled 100 x 50 to 320 x 133 as the game's 4:3 screen shows it, with black bars above "
         "and below."},
        // 426.67 columns round to 427: 107 cut, 53 on the left and the odd one on the right.
        {3840, 2160, fill, Kind::scaled, 427, 200, -53, 0,
         "Scaled 3840 x 2160 to 427 x 200 as the game's 4:3 screen shows it, and kept the middle "
         "320 columns."},
        {200, 320, fill, Kind::scaled, 320, 427, 0, -113,
         "Scaled 200 x 320 to 320 x 427 as the game's 4:3 screen shows it, and kept the middle "
         "200 rows."},
        {500, 500, fill, Kind::scaled, 320, 267, 0, -33,
         "Scaled 500 x 500 to 320 x 267 as the game's 4:3 screen shows it, and kept the middle "
         "200 rows."},
        {640, 480, fill, Kind::scaled, 320, 200, 0, 0,
         "Scaled 640 x 480 to 320 x 200 as the game's 4:3 screen shows it, filling the screen."},
        {3840, 2160, stretch, Kind::scaled, 320, 200, 0, 0,
         "Stretched 3840 x 2160 to 320 x 200 to fill the screen, whatever its shape."},
        {200, 320, stretch, Kind::scaled, 320, 200, 0, 0,
         "Stretched 200 x 320 to 320 x 200 to fill the screen, whatever its shape."},
        {4000, 10, stretch, Kind::scaled, 320, 200, 0, 0,
         "Stretched 4000 x 10 to 320 x 200 to fill the screen, whatever its shape."},
        {500, 500, stretch, Kind::scaled, 320, 200, 0, 0,
         "Stretched 500 x 500 to 320 x 200 to fill the screen, whatever its shape."},
        {300, 188, keep_size, Kind::as_it_is, 0, 0, 0, 0, "Kept 300 x 188 at its own size."},
        {200, 320, keep_size, Kind::as_it_is, 0, 0, 0, 0, "Kept 200 x 320 at its own size."},
        {500, 500, keep_size, Kind::as_it_is, 0, 0, 0, 0, "Kept 500 x 500 at its own size."},
        // A flat picture of twice or three times the size is an enlargement, except where the
        // picture keeps its size.
        {640, 400, keep_size, Kind::as_it_is, 0, 0, 0, 0, "Kept 640 x 400 at its own size."},
        {640, 400, fill, Kind::whole_blocks, 0, 0, 0, 0,
         "Reduced 640 x 400 to 320 x 200 by whole 2 x 2 blocks: it is a 320 x 200 picture "
         "enlarged, each block one colour."},
        {960, 600, stretch, Kind::whole_blocks, 0, 0, 0, 0,
         "Reduced 960 x 600 to 320 x 200 by whole 3 x 3 blocks: it is a 320 x 200 picture "
         "enlarged, each block one colour."},
    };
    // A picture of the screen's own size is taken as it is in all four modes, and with the same
    // words. Even keep_size does not answer with its "Kept ... at its own size" here.
    for (const ScreenFit mode : {fit, fill, stretch, keep_size}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const ScreenPlan plan = plan_screen_fit(flat(320, 200, 0xFFFFFF), mode);
        EXPECT_EQ(plan.kind, Kind::as_it_is);
        EXPECT_EQ(describe_screen_plan(plan), "Took 320 x 200 as it is: the game's own size.");
    }
    // A default-made picture plans as as_it_is too, so planning has to cope with one that was
    // given no size or pixels.
    EXPECT_EQ(plan_screen_fit(Picture{}, fit).kind, Kind::as_it_is);
    const std::uint32_t white = 0xFFFFFF;
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << " mode " << static_cast<int>(c.mode));
        const Picture picture = flat(c.width, c.height, white);
        const ScreenPlan plan = plan_screen_fit(picture, c.mode);
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(describe_screen_plan(plan), c.report);
        const FittedPicture fitted = fit_to_screen(picture, plan);
        // The fitted picture carries the plan it was made by, and the words made from that copy
        // must be the same as those from the plan handed in.
        EXPECT_EQ(describe_screen_plan(fitted.plan), c.report);
        EXPECT_EQ(fitted.picture.facts.warnings, test_warnings);
        // A picture kept as it is comes back with its own size, be it smaller or larger than the
        // screen, so the 320 x 200 checks below do not hold for it.
        if (c.kind == Kind::as_it_is) {
            EXPECT_EQ(fitted.picture.width(), c.width);
            EXPECT_EQ(fitted.picture.height(), c.height);
            EXPECT_EQ(colours_of(fitted.picture), colours_of(picture));
            continue;
        }
        // These two end the test on failure, because the rectangles compared below are in
        // coordinates of a 320 x 200 screen.
        ASSERT_EQ(fitted.picture.width(), 320);
        ASSERT_EQ(fitted.picture.height(), 200);
        EXPECT_FALSE(fitted.picture.indexed());
        // White blocks reduce to a white screen without bars. The plan's scaled size and corner
        // are left out, as the table has no values for them in this kind.
        if (c.kind == Kind::whole_blocks) {
            EXPECT_EQ(first_stray(fitted.picture, 0, 0, 320, 200, white), "");
            continue;
        }
        EXPECT_EQ(plan.scaled_width, c.scaled_width);
        EXPECT_EQ(plan.scaled_height, c.scaled_height);
        EXPECT_EQ(plan.left, c.left);
        EXPECT_EQ(plan.top, c.top);
        // White exactly where the picture is, black bars exactly where it is not.
        EXPECT_EQ(first_stray(fitted.picture, std::max<std::int64_t>(0, c.left),
                              std::max<std::int64_t>(0, c.top),
                              std::min<std::int64_t>(320, c.left + c.scaled_width),
                              std::min<std::int64_t>(200, c.top + c.scaled_height), white),
                  "");
    }
}

// Under fill the focus moves the cut along the side that is cut, and nothing else: the point it
// names is brought as near the middle of the screen as the picture's edges allow, halves towards
// the top left as the centre's odd pixel is.
TEST(ScreenFit, TheFocusChoosesThePartKeptUnderFill) {
    // The focus counts in thousandths of the scaled picture, and the cut is focus * size / 1000
    // less half the screen, held between 0 and the surplus. For 427 columns and a focus of 400
    // that is 170.8 - 160 = 10.8, so 11 columns go on the left. Left and top are that cut with its
    // sign turned.
    const struct {
        std::int64_t width, height;
        ScreenFocus focus;
        std::int64_t left, top;
    } cases[] = {
        // 427 x 200: 107 columns to cut.
        {3840, 2160, {500, 500}, -53, 0},
        {3840, 2160, {0, 0}, 0, 0},
        {3840, 2160, {1000, 1000}, -107, 0},
        {3840, 2160, {0, 1000}, 0, 0},
        {3840, 2160, {400, 500}, -11, 0},   // 170.8 - 160 = 10.8
        {3840, 2160, {450, 0}, -32, 0},     // 32.15
        {3840, 2160, {700, 500}, -107, 0},  // 138.9, past the right edge
        {3840, 2160, {374, 500}, 0, 0},     // 159.7 - 160: at the left edge, not past it
        // 370 x 200: 50 to cut; 6.5 and 43.5 take their half towards the left.
        {370, 240, {450, 500}, -6, 0},
        {370, 240, {550, 500}, -43, 0},
        {370, 240, {500, 500}, -25, 0},
        // 320 x 427: 227 rows to cut.
        {200, 320, {500, 0}, 0, 0},
        {200, 320, {500, 1000}, 0, -227},
        {200, 320, {0, 250}, 0, -7},  // 106.75 - 100 = 6.75
        {200, 320, {1000, 500}, 0, -113},
        // The widest picture: 15728400 columns, and a tenth of a percent is 15728 of them.
        {65535, 1, {1, 500}, -15568, 0},
        {65535, 1, {1000, 500}, -15728080, 0},
        // Nothing cut: the whole picture, wherever the focus.
        {640, 480, {0, 1000}, 0, 0},
        {640, 480, {1000, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " focus "
                                          << c.focus.across << ", " << c.focus.down);
        const Picture picture = flat(c.width, c.height, 0xFFFFFF);
        const ScreenPlan plan =
            plan_screen_fit(picture, ScreenFit::fill, PictureKind::photo, c.focus);
        // The same fill without a focus, which cuts evenly. It gives the scaled size to compare
        // with, as a focus may move the picture but not resize it.
        const ScreenPlan centred = plan_screen_fit(picture, ScreenFit::fill);
        EXPECT_EQ(plan.kind, Kind::scaled);
        EXPECT_EQ(plan.left, c.left);
        EXPECT_EQ(plan.top, c.top);
        // The plan keeps the focus as it was asked for, even where the edge stopped the picture
        // from following it.
        EXPECT_EQ(plan.focus, c.focus);
        EXPECT_EQ(plan.scaled_width, centred.scaled_width);
        EXPECT_EQ(plan.scaled_height, centred.scaled_height);
        // The other shapes, and a picture that is taken whole, do not move with it.
        for (const ScreenFit mode : {ScreenFit::fit, ScreenFit::stretch, ScreenFit::keep_size}) {
            ScreenPlan moved = plan_screen_fit(picture, mode, PictureKind::photo, c.focus);
            // A plan records the focus also in modes that do not use it. Setting it back to the
            // default leaves the words to be compared with those of a plan made without one.
            moved.focus = {};
            EXPECT_EQ(moved.left, plan_screen_fit(picture, mode).left);
            EXPECT_EQ(moved.top, plan_screen_fit(picture, mode).top);
            EXPECT_EQ(describe_screen_plan(moved),
                      describe_screen_plan(plan_screen_fit(picture, mode)));
        }
    }
    // The two opposite corners are the strongest pull a focus can have, and still a picture
    // reduced by blocks or taken as it is stays of that kind.
    for (const ScreenFocus focus : {ScreenFocus{0, 0}, ScreenFocus{1000, 1000}}) {
        const ScreenPlan blocks =
            plan_screen_fit(flat(640, 400, 0x102030), ScreenFit::fill, PictureKind::photo, focus);
        EXPECT_EQ(blocks.kind, Kind::whole_blocks);
        EXPECT_EQ(
            plan_screen_fit(flat(320, 200, 0), ScreenFit::fill, PictureKind::photo, focus).kind,
            Kind::as_it_is);
    }
    // The words say which part was kept, and keep the centre's as they were.
    EXPECT_EQ(describe_screen_plan(plan_screen_fit(flat(3840, 2160, 0), ScreenFit::fill,
                                                   PictureKind::photo, {400, 0})),
              "Scaled 3840 x 2160 to 427 x 200 as the game's 4:3 screen shows it, and kept the "
              "320 columns nearest the focus at 40 % across: 11 cut on the left, 96 on the "
              "right.");
    // Only the direction that is cut counts for the words: across is at its middle here, so the
    // focus of 0 down goes unmentioned.
    EXPECT_EQ(describe_screen_plan(plan_screen_fit(flat(3840, 2160, 0), ScreenFit::fill,
                                                   PictureKind::photo, {500, 0})),
              "Scaled 3840 x 2160 to 427 x 200 as the game's 4:3 screen shows it, and kept the "
              "middle 320 columns.");
    EXPECT_EQ(describe_screen_plan(plan_screen_fit(flat(200, 320, 0), ScreenFit::fill,
                                                   PictureKind::photo, {0, 1000})),
              "Scaled 200 x 320 to 320 x 427 as the game's 4:3 screen shows it, and kept the "
              "200 rows nearest the focus at 100 % down: 227 cut at the top, 0 at the bottom.");
    // Tenths of a percent appear only when there are any: 333 is given as 33.3 %, where 400 above
    // is plain 40 %. The cut is 427 * 0.333 - 100 = 42.19, so 42 rows at the top and the other 185
    // of the 227 at the bottom.
    EXPECT_EQ(describe_screen_plan(plan_screen_fit(flat(200, 320, 0), ScreenFit::fill,
                                                   PictureKind::photo, {500, 333})),
              "Scaled 200 x 320 to 320 x 427 as the game's 4:3 screen shows it, and kept the "
              "200 rows nearest the focus at 33.3 % down: 42 cut at the top, 185 at the bottom.");
}

// The part kept is that part of the whole picture scaled: the same pixels, at the columns the
// plan names, and no other.
TEST(ScreenFit, ThePartKeptIsThatPartOfTheWholeScaledPicture) {
    // Noise has no two columns alike, so a cut that is wrong by a single column shows up as a
    // large difference. In a smooth picture it could pass unseen.
    std::mt19937 random(28);
    const Picture noise =
        true_colour(1283, 911, [&](std::int64_t, std::int64_t) { return random() & 0xFFFFFF; });
    ScreenPlan whole = plan_screen_fit(noise, ScreenFit::fill);
    // The numbers 338 and 18 used further down stand on this width: 18 is the surplus over 320
    // columns.
    ASSERT_EQ(whole.scaled_width, 338);
    // Making the plan's own width that of the scaled picture, and its left side 0, has the fit
    // return all 338 columns with nothing cut. The cut versions are then looked for inside that
    // result.
    whole.width = whole.scaled_width;
    whole.left = 0;
    const std::vector<std::uint32_t> all = colours_of(fit_to_screen(noise, whole).picture);
    // How far the kept picture is from the whole one's columns from `cut`: the largest and the
    // mean difference of a channel.
    auto apart = [&](const std::vector<std::uint32_t>& kept, std::int64_t cut) {
        int largest = 0;
        double total = 0;
        for (std::int64_t y = 0; y < 200; ++y) {
            for (std::int64_t x = 0; x < 320; ++x) {
                const std::uint32_t a = kept[static_cast<std::size_t>(y * 320 + x)];
                // The whole picture has 338 columns to a row where the kept one has 320, hence the
                // two strides. The cut must lie between 0 and 18: at 18 the last pixel read is 199
                // * 338 + 319 + 18 = 67599, the last one there is.
                const std::uint32_t b = all[static_cast<std::size_t>(y * 338 + x + cut)];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = std::abs(static_cast<int>(a >> shift & 0xFF) -
                                           static_cast<int>(b >> shift & 0xFF));
                    largest = std::max(largest, d);
                    total += d;
                }
            }
        }
        // The mean is taken over the three channels of all 64000 pixels.
        return std::pair{largest, total / (3 * 320 * 200)};
    };
    // These give cuts of 0, 9, 16 and 18 columns: both edges, the centre and a place off the
    // centre, where 338 * 0.52 - 160 = 15.76 rounds to 16.
    for (const int across : {0, 500, 520, 1000}) {
        SCOPED_TRACE(across);
        const ScreenPlan plan =
            plan_screen_fit(noise, ScreenFit::fill, PictureKind::photo, {across, 500});
        const std::vector<std::uint32_t> kept = colours_of(fit_to_screen(noise, plan).picture);
        const std::int64_t cut = -plan.left;
        // The sums may run in another order for another width: 1 apart at most.
        EXPECT_LE(apart(kept, cut).first, 1);
        for (const std::int64_t other : {cut - 1, cut + 1}) {
            // The columns on either side must fit clearly worse, which proves that the small
            // difference above is no accident of the picture. At a cut of 0 or 18 one neighbour
            // would lie outside the whole picture and is passed over.
            if (other >= 0 && other <= 18) {
                EXPECT_GT(apart(kept, other).second, 4);
            }
        }
    }
}

// Filter weights that do not add up to one, or a trip through linear light that does not return to
// its starting value, would move a flat colour by a shade. Nothing else in such a picture can hide
// that, so the comparison is exact and takes in the bars as well.
TEST(ScreenFit, AFlatColourStaysExactlyThatColour) {
    std::vector<std::uint32_t> colours;
    for (const Rgb& c : ega_colours) colours.push_back(packed(c));
    // Values close to black, to white and to the middle, unequal channels, and one with a single
    // channel lit, so that each channel has to survive by itself.
    for (std::uint32_t c : {0x010203u, 0x7F8081u, 0xFEFEFEu, 0x123456u, 0xC0FFEEu, 0x0000FFu}) {
        colours.push_back(c);
    }
    // None of these sizes is a whole multiple of 320 x 200. A flat picture of such a size would be
    // reduced by blocks and never reach the filter.
    const struct {
        std::int64_t width, height;
        ScreenFit mode;
    } shapes[] = {
        {1000, 700, ScreenFit::fit},     // reduced
        {61, 47, ScreenFit::fit},        // enlarged
        {333, 250, ScreenFit::fill},     // a little of each, cut
        {4000, 10, ScreenFit::stretch},  // reduced across, enlarged down: across first
        {7, 3000, ScreenFit::stretch},
    };
    for (const auto& shape : shapes) {
        for (const std::uint32_t colour : colours) {
            SCOPED_TRACE(::testing::Message() << shape.width << " x " << shape.height << " colour "
                                              << std::hex << colour);
            const ScreenPlan plan =
                plan_screen_fit(flat(shape.width, shape.height, colour), shape.mode);
            const FittedPicture fitted =
                fit_to_screen(flat(shape.width, shape.height, colour), plan);
            // The plan's corner may lie off the screen and its far edge beyond it, so the
            // rectangle is first cut down to the part that shows.
            EXPECT_EQ(
                first_stray(fitted.picture, std::max<std::int64_t>(0, plan.left),
                            std::max<std::int64_t>(0, plan.top),
                            std::min<std::int64_t>(320, plan.left + plan.scaled_width),
                            std::min<std::int64_t>(200, plan.top + plan.scaled_height), colour),
                "");
        }
    }
}

// A 320 x 200 picture of colour numbers 0..19 (past the EGA colours, so keep-numbers matters).
Picture random_title(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Rgb> palette = ega_palette();
    // With the sixteen EGA colours these make twenty entries, so every number drawn below has a
    // colour of its own. The four differ only in green: 0, 40, 80 and 120.
    for (int i = 0; i < 4; ++i) palette.push_back({0x12, static_cast<std::uint8_t>(i * 40), 0x80});
    return indexed(320, 200, palette, [&](std::int64_t, std::int64_t) {
        return static_cast<std::uint8_t>(random() % 20);
    });
}

// Every pixel becomes a block of k x k, and the form is kept: numbers stay numbers with the same
// palette, colours stay colours. That lets a test see whether a reduction keeps the form as well.
Picture enlarged(const Picture& small, std::int64_t k) {
    const std::int64_t width = small.width();
    if (small.indexed()) {
        const std::vector<std::uint8_t> numbers = numbers_of(small);
        return indexed(width * k, small.height() * k, small.palette(),
                       [&](std::int64_t x, std::int64_t y) {
                           // The division has to come before the multiplication to find the source
                           // row. With k = 2 and 320 columns, (5, 3) reads 3 / 2 * 320 + 5 / 2 =
                           // 322, which is column 2 of row 1.
                           return numbers[static_cast<std::size_t>(y / k * width + x / k)];
                       });
    }
    const std::vector<std::uint32_t> colours = colours_of(small);
    return true_colour(width * k, small.height() * k, [&](std::int64_t x, std::int64_t y) {
        return colours[static_cast<std::size_t>(y / k * width + x / k)];
    });
}

// A title enlarged by 2, 3 or 4 has to come back pixel for pixel in each of the modes that fill or
// fit the screen. For an indexed title this means its numbers and palette, and not just colours
// that look the same, since the game's numbers may matter to whoever imports it.
TEST(ScreenFit, AnEnlargementOfATitleComesBackExactly) {
    const Picture title = random_title(7);
    // The same title by colours alone, to show that blocks are recognised without a palette and
    // that the result then has none either.
    const Picture true_title = Picture::of_colours(320, 200, colours_of(title));
    for (const std::int64_t k : {2, 3, 4}) {
        for (const ScreenFit mode : {ScreenFit::fit, ScreenFit::fill, ScreenFit::stretch}) {
            SCOPED_TRACE(::testing::Message() << k << "x, mode " << static_cast<int>(mode));
            const Picture big = enlarged(title, k);
            EXPECT_TRUE(is_block_enlargement(big, k));
            const FittedPicture fitted = fit_to_screen(big, mode);
            const std::string size = std::to_string(320 * k) + " x " + std::to_string(200 * k);
            const std::string block = std::to_string(k) + " x " + std::to_string(k);
            EXPECT_EQ(describe_screen_plan(fitted.plan),
                      "Reduced " + size + " to 320 x 200 by whole " + block +
                          " blocks: it is a 320 x 200 picture enlarged, each "
                          "block one colour.");
            // Reading numbers is only right for an indexed picture, so the test ends here if the
            // palette was lost.
            ASSERT_TRUE(fitted.picture.indexed());
            EXPECT_EQ(fitted.picture.width(), 320);
            EXPECT_EQ(fitted.picture.height(), 200);
            EXPECT_EQ(fitted.picture.palette(), title.palette());
            EXPECT_EQ(numbers_of(fitted.picture), numbers_of(title));
            const FittedPicture from_true = fit_to_screen(enlarged(true_title, k), mode);
            EXPECT_FALSE(from_true.picture.indexed());
            EXPECT_EQ(colours_of(from_true.picture), colours_of(true_title));
        }
    }
}

// Being an enlargement is all or nothing: a single pixel that differs from its block sends the
// whole picture through the filter. Each place tried is one that a check looking only at some
// rows, or stopping early, could pass over.
TEST(ScreenFit, ANearEnlargementIsScaledAsDrawn) {
    const Picture title = random_title(8);
    // One pixel off in a block's first row, in its later rows, in the last block, in the middle.
    const std::int64_t odd_pixels[][2] = {{1, 0}, {0, 1}, {639, 399}, {320, 201}, {5, 0}};
    for (const auto& odd : odd_pixels) {
        SCOPED_TRACE(::testing::Message() << odd[0] << ", " << odd[1]);
        std::vector<std::uint8_t> numbers = numbers_of(enlarged(title, 2));
        const std::size_t at = static_cast<std::size_t>(odd[1] * 640 + odd[0]);
        // One up, and round to 0 after 19: another number than before in every case, and still one
        // that the palette has.
        numbers[at] = static_cast<std::uint8_t>((numbers[at] + 1) % 20);
        const Picture big = indexed(640, 400, title.palette(), [&](std::int64_t x, std::int64_t y) {
            return numbers[static_cast<std::size_t>(y * 640 + x)];
        });
        EXPECT_FALSE(is_block_enlargement(big, 2));
        const FittedPicture fitted = fit_to_screen(big, ScreenFit::fit);
        // Taken as drawn with square pixels: 640 x 400 is 16:10, so bars.
        EXPECT_EQ(describe_screen_plan(fitted.plan),
                  "Scaled 640 x 400 to 320 x 167 as the game's 4:3 screen shows it, with black "
                  "bars above and below.");
        // The filter mixes neighbouring colours into ones that the palette need not hold, so a
        // scaled result is given by colours even when its source had numbers.
        EXPECT_FALSE(fitted.picture.indexed());
    }
    // A wallpaper of a size an enlargement could have.
    std::mt19937 random(3);
    // 1920 x 1200 is exactly six times the screen both ways, but noise has no blocks of one
    // colour. The size alone must not decide.
    const Picture wallpaper =
        true_colour(1920, 1200, [&](std::int64_t, std::int64_t) { return random() & 0xFFFFFF; });
    EXPECT_EQ(describe_screen_plan(plan_screen_fit(wallpaper, ScreenFit::fit)),
              "Scaled 1920 x 1200 to 320 x 167 as the game's 4:3 screen shows it, with black "
              "bars above and below.");
}

// Drawn art is enlarged by whole pixels: nearest neighbour, centred in black bars.
TEST(ScreenFit, DrawnArtIsEnlargedByWholePixels) {
    // The factors say how many screen pixels across and down one source pixel becomes. Where
    // report is null the words are not compared.
    struct Case {
        std::int64_t width, height;
        std::int64_t across, down;  // the factors
        const char* report;
    };
    // Across and down are counted apart, as screen pixels are not square. For 5 x 3 the widest is
    // 320 / 5 = 64, and 64 / 1.2 = 53.3 makes 53 down, so 159 rows. For 32 x 32 six rows is the
    // most that fits, and seven across comes nearest to 6 * 1.2 = 7.2.
    const Case cases[] = {
        // Shapes kept exactly (6 x 5 is 1.2 down for 1 across) or as nearly as whole pixels do.
        {5, 3, 64, 53,
         "Enlarged 5 x 3 by whole pixels, each 64 x 53 of the game's, to 320 x 159 as the game's "
         "4:3 screen shows it, with black bars above and below: drawn art stays crisp."},
        {14, 25, 10, 8,
         "Enlarged 14 x 25 by whole pixels, each 10 x 8 of the game's, to 140 x 200 as the "
         "game's 4:3 screen shows it, with black bars on the left and right: drawn art stays "
         "crisp."},
        {32, 32, 7, 6,
         "Enlarged 32 x 32 by whole pixels, each 7 x 6 of the game's, to 224 x 192 as the "
         "game's 4:3 screen shows it, with black bars around it: drawn art stays crisp."},
        {64, 40, 5, 4, nullptr},
        {1, 1, 240, 200, nullptr},
        {160, 100, 2, 2, nullptr},
        {300, 10, 1, 1,
         "Kept 300 x 10 pixel for pixel as drawn art, with black bars around it: whole pixels "
         "keep it crisp."},
        {320, 100, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto [across, down] = whole_pixel_factors(c.width, c.height);
        EXPECT_EQ(across, c.across);
        EXPECT_EQ(down, c.down);
        // No pair that fits is at least as large both ways and nearer the shape.
        for (std::int64_t a = across; a * c.width <= 320; ++a) {
            // Begins at the chosen factors, so only pairs at least as large both ways are tried. A
            // smaller pair may well be nearer the shape and is no failure.
            for (std::int64_t d = down; d * c.height <= 200; ++d) {
                if (a == across && d == down) continue;
                // 6 * down / across is 5 when a source pixel looks square on the 4:3 screen, so
                // the distance from 5 measures how far the shape is off. For 32 x 32 the chosen 7
                // x 6 is off by 0.14 and 8 x 6 by 0.5. The comparison is strict, so a larger pair
                // that is just as near fails the test too.
                EXPECT_GT(std::abs(6.0 * double(d) / double(a) - 5.0),
                          std::abs(6.0 * double(down) / double(across) - 5.0))
                    << a << " x " << d;
            }
        }
        // The seed comes from the size, so each sprite has its own noise and no case depends on
        // those before it.
        std::mt19937 random(unsigned(c.width * 1000 + c.height));
        const Picture sprite = true_colour(c.width, c.height, [&](std::int64_t, std::int64_t) {
            // Seven colours from 0x102030 to 0xEEFF0E and none of them black, so a sprite pixel
            // can't be taken for a bar.
            return std::uint32_t(random() % 7) * 0x252525u + 0x102030u;
        });
        const ScreenPlan plan = plan_screen_fit(sprite, ScreenFit::fit, PictureKind::drawn_art);
        EXPECT_EQ(plan.kind, Kind::whole_pixels);
        if (c.report) {
            EXPECT_EQ(describe_screen_plan(plan), c.report);
        }
        // Black is number 1 here and number 0 is a dark grey. Bars that look for black and bars
        // that take number 0 therefore give different numbers, and the two plans below can be told
        // apart.
        const Picture indexed_sprite =
            indexed(c.width, c.height, {{9, 9, 9}, {0, 0, 0}, {200, 100, 50}},
                    [&](std::int64_t x, std::int64_t y) { return std::uint8_t((x * 3 + y) % 3); });
        const FittedPicture fitted = fit_to_screen(sprite, plan);
        ScreenPlan numbered_plan =
            plan_screen_fit(indexed_sprite, ScreenFit::fit, PictureKind::drawn_art);
        const FittedPicture numbers = fit_to_screen(indexed_sprite, numbered_plan);
        // From here on the bars take number 0 whatever colour it has. The earlier result was made
        // before this change, so one plan serves for both.
        numbered_plan.bars_in_number_zero = true;
        const FittedPicture kept = fit_to_screen(indexed_sprite, numbered_plan);
        ASSERT_EQ(fitted.picture.width(), 320);
        ASSERT_EQ(fitted.picture.height(), 200);
        ASSERT_TRUE(numbers.picture.indexed());
        ASSERT_TRUE(kept.picture.indexed());
        // The sources' pixels, whole.
        std::vector<std::uint32_t> source_colours(std::size_t(c.width * c.height));
        std::vector<std::uint8_t> source_numbers(source_colours.size());
        for (std::int64_t y = 0; y < c.height; ++y) {
            sprite.read_colours(y, &source_colours[std::size_t(y * c.width)]);
            indexed_sprite.read_numbers(y, &source_numbers[std::size_t(y * c.width)]);
        }
        // The oracle: the source pixel under each screen pixel, black (number 1, the palette's
        // black, or 0 when the numbers are kept) outside.
        const std::int64_t left = (320 - c.width * across) / 2;
        // Whole division puts an odd row of the bars at the bottom: for 5 x 3 the bars take 41
        // rows, 20 above and 21 below.
        const std::int64_t top = (200 - c.height * down) / 2;
        std::vector<std::uint32_t> colour_row(320);
        std::vector<std::uint8_t> number_row(320), kept_row(320);
        for (std::int64_t y = 0; y < 200; ++y) {
            fitted.picture.read_colours(y, colour_row.data());
            numbers.picture.read_numbers(y, number_row.data());
            kept.picture.read_numbers(y, kept_row.data());
            for (std::int64_t x = 0; x < 320; ++x) {
                // Division rounds towards zero, so without the test for a negative offset the
                // columns just left of the sprite would count as its first. With 32 x 32 the left
                // side is 48, and column 47 would give -1 / 7 = 0.
                const std::int64_t sx = x - left < 0 ? -1 : (x - left) / across;
                const std::int64_t sy = y - top < 0 ? -1 : (y - top) / down;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.width && sy < c.height;
                // Outside the sprite this index means nothing and may have wrapped round. It is
                // used only where inside is true.
                const std::size_t at = std::size_t(sy * c.width + sx);
                // Ends the test at the first wrong pixel, as a shifted sprite would otherwise
                // report thousands.
                ASSERT_EQ(colour_row[std::size_t(x)], inside ? source_colours[at] : 0u)
                    << x << "," << y;
                ASSERT_EQ(number_row[std::size_t(x)], inside ? source_numbers[at] : 1)
                    << x << "," << y;
                ASSERT_EQ(kept_row[std::size_t(x)], inside ? source_numbers[at] : 0)
                    << x << "," << y;
            }
        }
    }
    // A photo of the same size keeps the filter; drawn art larger than the screen, or under
    // another mode than fit, is filtered too.
    EXPECT_EQ(plan_screen_fit(flat(32, 32, 0x123456), ScreenFit::fit).kind, Kind::scaled);
    // One column wider than the screen, so not even a factor of 1 fits.
    EXPECT_EQ(
        plan_screen_fit(flat(321, 100, 0x123456), ScreenFit::fit, PictureKind::drawn_art).kind,
        Kind::scaled);
    EXPECT_EQ(plan_screen_fit(flat(32, 32, 0x123456), ScreenFit::fill, PictureKind::drawn_art).kind,
              Kind::scaled);
    // A palette without black gives the bars the first number past its end, which shows black.
    const Picture no_black =
        indexed(4, 4, {{9, 9, 9}, {200, 100, 50}}, [](auto, auto) { return std::uint8_t(1); });
    const FittedPicture past_end =
        fit_to_screen(no_black, plan_screen_fit(no_black, ScreenFit::fit, PictureKind::drawn_art));
    std::vector<std::uint8_t> top_row(static_cast<std::size_t>(past_end.picture.width()));
    past_end.picture.read_numbers(0, top_row.data());
    // At 60 x 50 a pixel the 4 x 4 picture becomes 240 x 200, which leaves a bar of 40 columns on
    // the left, and the first pixel of the top row lies in it. The picture holds nothing but
    // number 1, so the 2, the palette's length, can only come from the bar.
    EXPECT_EQ(top_row[0], 2);
}

TEST(ScreenFit, FiltersInLinearLight) {
    // A 1-pixel black and white checkerboard halved is half the light: 188 in sRGB, where
    // averaging the sRGB values would give 128.
    const Picture board = true_colour(
        640, 480, [](std::int64_t x, std::int64_t y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
    // 640 x 480 has the screen's own 4:3 shape and fills it without bars, so there is no black but
    // the board's own.
    const FittedPicture fitted = fit_to_screen(board, ScreenFit::fit);
    ASSERT_EQ(fitted.picture.width(), 320);
    ASSERT_EQ(fitted.picture.height(), 200);
    EXPECT_EQ(linear_to_srgb(0.5f), 188);
    // The rows and columns at the edges are weighted to one side: inside them, 188 everywhere.
    const std::vector<std::uint32_t> fitted_colours = colours_of(fitted.picture);
    // Leaves off two rows and columns on each side, 320 - 4 by 200 - 4, and makes a picture of the
    // rest so that the search for strays can be used on it.
    const Picture inside = true_colour(316, 196, [&](std::int64_t x, std::int64_t y) {
        return fitted_colours[static_cast<std::size_t>((y + 2) * 320 + x + 2)];
    });
    // 0xBC is 188, the value that half the light was shown to have above.
    EXPECT_EQ(first_stray(inside, 0, 0, 316, 196, 0xBCBCBC), "");
}

// The filter must work from what the numbers show and never from the numbers themselves. The same
// picture is therefore scaled once with its palette and once by its colours, and the two results
// must agree exactly.
TEST(ScreenFit, AnIndexedPictureScalesAsItsColoursDo) {
    std::mt19937 random(11);
    const Picture numbers = indexed(700, 500, ega_palette(), [&](std::int64_t, std::int64_t) {
        return static_cast<std::uint8_t>(random() % 17);  // 16 is past the palette: black
    });
    // A number past the palette has already turned black here, so the comparison also fails if the
    // fit shows such a number in another way.
    const Picture colours =
        Picture::of_colours(numbers.width(), numbers.height(), colours_of(numbers));
    for (const ScreenFit mode : {ScreenFit::fit, ScreenFit::fill, ScreenFit::stretch}) {
        EXPECT_EQ(colours_of(fit_to_screen(numbers, mode).picture),
                  colours_of(fit_to_screen(colours, mode).picture));
    }
}

// What ImageMagick makes of `picture` resized to width x height in linear light with its
// Mitchell filter, then the crop at (left, top) of crop_width x crop_height.
std::vector<std::uint32_t> imagemagick_resize(const Picture& picture, std::int64_t width,
                                              std::int64_t height, std::int64_t left,
                                              std::int64_t top, std::int64_t crop_width,
                                              std::int64_t crop_height) {
    testing::ScratchFolder folder;
    // A binary PPM: the letters P6, the size and the largest value as text, then three bytes for
    // each pixel in the order red, green, blue, with nothing between rows.
    const std::string header = "P6\n" + std::to_string(picture.width()) + " " +
                               std::to_string(picture.height()) + "\n255\n";
    testing::Bytes file(header.begin(), header.end());
    for (std::uint32_t c : colours_of(picture)) {
        file.insert(file.end(), {static_cast<std::uint8_t>(c >> 16),
                                 static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
    folder.put("in.ppm", file);
    // The order of the options is the order of the work: to linear light, resize, crop, and back
    // to sRGB only at the end. The exclamation mark forces the exact size, which would otherwise
    // be altered to keep the shape, and +repage drops the offset that the crop leaves behind. Left
    // and top are written after a plus sign, so they must not be negative.
    const std::string command = "cd '" + folder.path() +
                                "' && /usr/bin/convert in.ppm -colorspace RGB -filter Mitchell "
                                "-resize " +
                                std::to_string(width) + "x" + std::to_string(height) + "! -crop " +
                                std::to_string(crop_width) + "x" + std::to_string(crop_height) +
                                "+" + std::to_string(left) + "+" + std::to_string(top) +
                                " +repage -colorspace sRGB -depth 8 out.ppm";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const testing::Bytes out = folder.get("out.ppm");
    const std::string expected_header =
        "P6\n" + std::to_string(crop_width) + " " + std::to_string(crop_height) + "\n255\n";
    std::vector<std::uint32_t> colours;
    // The pixels are found by the length of the header, so this holds only if the file begins with
    // exactly the expected text. A file of another length is reported, and the empty result then
    // stops the caller at its size check.
    if (out.size() !=
        expected_header.size() + 3 * static_cast<std::size_t>(crop_width * crop_height)) {
        ADD_FAILURE() << "ImageMagick wrote " << out.size() << " bytes";
        return colours;
    }
    for (std::size_t at = expected_header.size(); at + 2 < out.size(); at += 3) {
        colours.push_back(std::uint32_t{out[at]} << 16 | std::uint32_t{out[at + 1]} << 8 |
                          out[at + 2]);
    }
    return colours;
}

TEST(ScreenFit, ScalesAsImageMagickDoesInLinearLight) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    // The same full path as in the command, so what is looked for is the program that will be run.
    if (::access("/usr/bin/convert", X_OK) != 0) {
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    }
    // Smooth gradients, sharp edges and fine stripes: what a photo and a drawing hold.
    auto scene = [](std::int64_t width, std::int64_t height) {
        return true_colour(width, height, [=](std::int64_t x, std::int64_t y) {
            // Red and green run from 40 to at most 219, so neither can spill into the channel next
            // to it when they are packed.
            const std::uint32_t red = static_cast<std::uint32_t>(40 + x * 180 / width);
            const std::uint32_t green = static_cast<std::uint32_t>(40 + y * 180 / height);
            const std::uint32_t blue = (x / 7 + y / 5) % 2 ? 200 : 60;
            // Compares squares, which keeps the scene in whole numbers and the same everywhere.
            // The radius is a quarter of the root of the area: for 960 x 540 the limit is 518400 /
            // 16 = 32400, a radius of 180 pixels.
            const bool disc =
                (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) <
                width * height / 16;
            return disc ? 0xD0D0D0u : red << 16 | green << 8 | blue;
        });
    };
    const struct {
        std::int64_t width, height;
        ScreenFit mode;
    } cases[] = {
        {960, 540, ScreenFit::fit},      // reduced, down first
        {1283, 911, ScreenFit::fill},    // reduced and cut
        {90, 71, ScreenFit::fit},        // enlarged
        {3000, 12, ScreenFit::stretch},  // reduced across, enlarged down: across first
        {410, 205, ScreenFit::stretch},  // a little of each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        const Picture picture = scene(c.width, c.height);
        const ScreenPlan plan = plan_screen_fit(picture, c.mode);
        const FittedPicture fitted = fit_to_screen(picture, plan);
        // The part of the scaled picture that shows on the screen. For 1283 x 911 under fill the
        // plan's left is -9, so it starts at screen column 0 and the crop at column 9. With bars
        // it starts at the bar's edge and the crop at 0.
        const std::int64_t left = std::max<std::int64_t>(0, plan.left);
        const std::int64_t top = std::max<std::int64_t>(0, plan.top);
        const std::int64_t width =
            std::min<std::int64_t>(320, plan.left + plan.scaled_width) - left;
        const std::int64_t height =
            std::min<std::int64_t>(200, plan.top + plan.scaled_height) - top;
        const std::vector<std::uint32_t> oracle =
            imagemagick_resize(picture, plan.scaled_width, plan.scaled_height, left - plan.left,
                               top - plan.top, width, height);
        // The loops below index ImageMagick's pixels by this size, so the test can't go on with
        // any other.
        ASSERT_EQ(oracle.size(), static_cast<std::size_t>(width * height));
        int largest = 0;
        double total = 0;
        const std::vector<std::uint32_t> fitted_colours = colours_of(fitted.picture);
        for (std::int64_t y = 0; y < height; ++y) {
            for (std::int64_t x = 0; x < width; ++x) {
                // Positions count from the corner of the visible part: in the fitted picture the
                // bars are added, while ImageMagick's crop has none.
                const std::uint32_t ours =
                    fitted_colours[static_cast<std::size_t>((y + top) * 320 + x + left)];
                const std::uint32_t theirs = oracle[static_cast<std::size_t>(y * width + x)];
                for (int shift = 0; shift < 24; shift += 8) {
                    const int difference = std::abs(static_cast<int>(ours >> shift & 0xFF) -
                                                    static_cast<int>(theirs >> shift & 0xFF));
                    largest = std::max(largest, difference);
                    total += difference;
                }
            }
        }
        // ImageMagick's own round trip through linear light moves some values down by 1 (its
        // 16-bit steps), ours is exact: 1 apart at most, and no shift of the picture.
        EXPECT_LE(largest, 1);
        // The limit on the mean lets many values be 1 off but not nearly all of them, as a general
        // shift in brightness would make them.
        EXPECT_LT(total / (3.0 * static_cast<double>(width * height)), 0.6);
    }
}

// FNV-1a over the colours: these sums were taken on Linux x86-64; the same sums under Wine (the
// Windows build's tests) and in the web build show the same bits come out everywhere.
std::uint64_t fnv(const std::vector<std::uint32_t>& colours) {
    // The 64-bit start value and multiplier of FNV-1a. The product wraps at 64 bits, which is well
    // defined for unsigned numbers and part of the method.
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::uint32_t c : colours) {
        // The bytes are taken lowest first by shifting and not read from memory, so the byte order
        // of the machine does not change the sum. All four are included, so a stray value above
        // the 24 bits of colour would show too.
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ (c >> shift & 0xFF)) * 0x100000001b3;
        }
    }
    return hash;
}

// Compilers and processors may round or reorder floating-point sums differently, and a tolerance
// would hide it. One changed bit in any pixel gives another sum here.
TEST(ScreenFit, TheSameBitsOnEverySystem) {
    // All three pictures draw from this one generator in turn. Their order and sizes are therefore
    // part of the sums: adding a picture between them, or drawing one number more, changes those
    // that follow.
    std::mt19937 random(2026);
    const Picture noise =
        true_colour(1283, 911, [&](std::int64_t, std::int64_t) { return random() & 0xFFFFFF; });
    const Picture thin =
        true_colour(3001, 9, [&](std::int64_t, std::int64_t) { return random() & 0xFFFFFF; });
    const Picture small =
        true_colour(71, 53, [&](std::int64_t, std::int64_t) { return random() & 0xFFFFFF; });
    // The four cases cover a reduction, a reduction that is cut, one that shrinks across while it
    // grows down, and an enlargement. A deliberate change to the filter, its rounding or its order
    // of work needs new sums here.
    EXPECT_EQ(fnv(colours_of(fit_to_screen(noise, ScreenFit::fit).picture)), 204256727887474375u);
    EXPECT_EQ(fnv(colours_of(fit_to_screen(noise, ScreenFit::fill).picture)),
              10787437820198064714u);
    EXPECT_EQ(fnv(colours_of(fit_to_screen(thin, ScreenFit::stretch).picture)),
              17180348867232683299u);
    EXPECT_EQ(fnv(colours_of(fit_to_screen(small, ScreenFit::fit).picture)), 9211626398585312908u);
}

// The fit of a picture's rows as they go by, planned from its size and then from what its
// blocks were, against the fit of the picture held whole.
FittedPicture streamed_fit(const Picture& picture, ScreenFit mode, ScreenFocus focus) {
    // The last argument says whether the picture is an enlargement. That can't be known before the
    // rows have gone by, so the sink starts on a plan that says no and filters from the first row
    // on.
    const ScreenPlan scaled = plan_screen_fit(picture.facts, picture.width(), picture.height(),
                                              mode, PictureKind::photo, focus, false);
    ScreenFitSink sink(scaled, picture.width(), picture.height());
    EXPECT_TRUE(send_rows(picture, sink));
    // Proves that the rows were worked on as they came. A sink that kept the whole picture would
    // give the right pixels too, and the comparison would say nothing about streaming.
    EXPECT_FALSE(sink.held());
    FittedPicture fitted;
    // Only now, with all rows sent, can the sink say whether each block had one colour. The plan
    // is made again with that answer and handed to take, which gives either the blocks or the
    // scaled rows.
    fitted.plan = plan_screen_fit(picture.facts, picture.width(), picture.height(), mode,
                                  PictureKind::photo, focus, sink.block_enlargement());
    fitted.picture = sink.take(fitted.plan, picture.facts);
    return fitted;
}

TEST(ScreenFit, TheStreamedFitIsTheHeldFitByteForByte) {
    struct Case {
        std::int64_t width, height;
        ScreenFit mode;
        ScreenFocus focus;
    };
    // Reduced both ways, enlarged down or across under fill (where the filter runs across
    // first), one pixel past the screen, a side of a few pixels, cuts at the edges.
    const Case cases[] = {
        {4000, 3000, ScreenFit::fit, {}},
        {3000, 4000, ScreenFit::fit, {}},
        {1920, 1080, ScreenFit::fill, {}},
        {1920, 1080, ScreenFit::fill, {0, 500}},
        {1920, 1080, ScreenFit::fill, {1000, 500}},
        {2000, 150, ScreenFit::fill, {300, 500}},
        {150, 2000, ScreenFit::fill, {500, 900}},
        {321, 201, ScreenFit::fit, {}},
        {321, 200, ScreenFit::stretch, {}},
        {320, 201, ScreenFit::fill, {}},
        {7, 1500, ScreenFit::fit, {}},
        {1500, 7, ScreenFit::stretch, {}},
        {5000, 90, ScreenFit::fit, {}},
        {641, 401, ScreenFit::fill, {}},
        {999, 333, ScreenFit::stretch, {}},
    };
    // One generator runs through all the cases, so the noise of a later case depends on the sizes
    // of those before it.
    std::mt19937 random(26);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << ", mode " << static_cast<int>(c.mode)
                     << ", focus " << c.focus.across << "," << c.focus.down);
        const Picture noise = true_colour(c.width, c.height, [&](std::int64_t, std::int64_t) {
            return static_cast<std::uint32_t>(random() & 0xFFFFFF);
        });
        const Picture numbers =
            indexed(c.width, c.height, ega_palette(), [&](std::int64_t x, std::int64_t y) {
                // Small steps with some noise on them, for areas that are nearly but not quite
                // flat. The remainder reaches 16, one past the EGA colours, so black from outside
                // the palette is streamed as well.
                return static_cast<std::uint8_t>((x / 3 + y / 5 + random() % 3) % 17);
            });
        for (const Picture* picture : {&noise, &numbers}) {
            const FittedPicture held = fit_to_screen(
                *picture, plan_screen_fit(*picture, c.mode, PictureKind::photo, c.focus));
            const FittedPicture streamed = streamed_fit(*picture, c.mode, c.focus);
            EXPECT_EQ(streamed.plan, held.plan);
            // Makes sure that the case is about the filter. If a size in the table were planned as
            // blocks, the comparison would pass without testing it.
            EXPECT_EQ(held.plan.kind, Kind::scaled);
            EXPECT_EQ(colours_of(streamed.picture), colours_of(held.picture));
            EXPECT_EQ(streamed.picture.facts.warnings, picture->facts.warnings);
        }
    }
    // Exact enlargements, by numbers and by colours, and ones a pixel off in the last row or
    // the last column: whole blocks or scaled, as the held picture's blocks decide.
    const Picture title = random_title(26);
    for (const std::int64_t k : {2, 3}) {
        for (const bool numbers : {true, false}) {
            for (const int off : {0, 1, 2}) {
                SCOPED_TRACE(::testing::Message()
                             << k << "x, numbers " << numbers << ", off " << off);
                const Picture small =
                    numbers ? title : Picture::of_colours(320, 200, colours_of(title));
                Picture big = enlarged(small, k);
                if (off != 0) {
                    // Off 1 changes the last pixel of row 5 and off 2 the sixth pixel of the last
                    // row: (639, 5) and (5, 399) for twice the size. A sink that closes its check
                    // one row or column early would miss them.
                    const std::int64_t x = off == 1 ? 320 * k - 1 : 5,
                                       y = off == 1 ? 5 : 200 * k - 1;
                    if (numbers) {
                        std::vector<std::uint8_t> all = numbers_of(big);
                        std::uint8_t& n = all[static_cast<std::size_t>(y * 320 * k + x)];
                        // The remainder never gives back the old number: 15 turns into 0 and 19
                        // into 4. The changed pixel is therefore different and within the EGA
                        // colours.
                        n = static_cast<std::uint8_t>((n + 1) % 16);
                        ByteString bytes;
                        for (const std::uint8_t b : all) bytes.append_byte(b);
                        big = Picture::of_numbers(big.shape(), std::move(bytes));
                    } else {
                        std::vector<std::uint32_t> all = colours_of(big);
                        // Flips the lowest bit of each channel, a difference the eye would miss,
                        // to show that a block must match exactly and not just nearly.
                        all[static_cast<std::size_t>(y * 320 * k + x)] ^= 0x010101;
                        big = Picture::of_colours(big.width(), big.height(), std::move(all));
                    }
                }
                for (const ScreenFit mode : {ScreenFit::fit, ScreenFit::fill}) {
                    const FittedPicture held = fit_to_screen(big, mode);
                    const FittedPicture streamed = streamed_fit(big, mode, {});
                    EXPECT_EQ(streamed.plan, held.plan);
                    EXPECT_EQ(held.plan.kind, off == 0 ? Kind::whole_blocks : Kind::scaled);
                    // Both ways must also agree on the form. Numbers and palette are compared only
                    // when there are any, further down.
                    EXPECT_EQ(streamed.picture.indexed(), held.picture.indexed());
                    EXPECT_EQ(colours_of(streamed.picture), colours_of(held.picture));
                    if (held.picture.indexed()) {
                        EXPECT_EQ(numbers_of(streamed.picture), numbers_of(held.picture));
                        EXPECT_EQ(streamed.picture.palette(), held.picture.palette());
                    }
                }
            }
        }
    }
}

TEST(ScreenFit, TheStreamedFitHoldsRowsOfAnotherSizeAndMakesUpMissingOnes) {
    // Multiplying by large odd numbers scatters the colours without a generator, so the picture
    // depends on x and y alone.
    const Picture noise = true_colour(900, 700, [](std::int64_t x, std::int64_t y) {
        return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
    });
    const ScreenPlan plan =
        plan_screen_fit(noise.facts, 900, 700, ScreenFit::fit, PictureKind::photo, {}, false);
    // Planned for another size: held whole, as read.
    ScreenFitSink other(plan, 901, 700);
    ASSERT_TRUE(send_rows(noise, other));
    EXPECT_TRUE(other.held());
    // Take hands back the picture as it was sent, although the plan given to it asks for a scaled
    // one. Held sinks leave the fitting to their caller.
    EXPECT_EQ(colours_of(other.take(plan, {})), colours_of(noise));
    // Rows never handed over are black, as a held picture's are.
    std::vector<std::uint32_t> half = colours_of(noise);
    // The comparison picture has its lower 350 rows blackened, which is what the sink is expected
    // to assume for rows that do not come.
    std::fill(half.begin() + 900 * 350, half.end(), 0u);
    const Picture cut = Picture::of_colours(900, 700, half);
    ScreenFitSink sink(plan, 900, 700);
    // Done by hand because send_rows would deliver every row. The shape comes first, then the rows
    // from the top down, and take last.
    ASSERT_TRUE(sink.begin(noise.shape()));
    for (std::int64_t y = 0; y < 350; ++y) sink.take_colours(y, cut.held_colours(y));
    // With half the rows absent the sink must still give an answer, and it must not claim whole
    // blocks.
    EXPECT_FALSE(sink.block_enlargement());
    EXPECT_EQ(colours_of(sink.take(plan, {})), colours_of(fit_to_screen(cut, plan).picture));
}

// screen_picture of a file, against its picture held whole: looked at as drawn, planned and
// fitted as a held picture is, then adjusted.
TEST(ScreenFit, AFileTheFitReducesIsFittedAsItsHeldPictureIs) {
    // Runs three kinds of picture through four requests: noise as a photo, few colours in flat
    // areas, and an enlarged title. Each expected value is worked out again from the picture held
    // whole, by the separate steps of looking, planning, fitting and adjusting.
    std::mt19937 random(27);
    const Picture noise = true_colour(1000, 700, [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::uint32_t>(random() & 0x3F3F3F) +
               static_cast<std::uint32_t>(x / 4 + y / 3);
    });
    // Few colours in flat areas (drawn art), and an exact enlargement of a title.
    const Picture drawn = indexed(700, 450, ega_palette(), [](std::int64_t x, std::int64_t y) {
        // Areas of 40 x 30 pixels in one colour each. At 700 x 450 the picture is larger than the
        // screen, so even when taken for drawn art it has to be filtered.
        return static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
    });
    const Picture blocks = enlarged(random_title(27), 2);
    struct Request {
        ScreenFit fit;
        ScreenFocus focus;
        bool keep_numbers;
        Adjustments adjustments;
    };
    const Request requests[] = {
        {ScreenFit::fit, {}, false, {}},
        {ScreenFit::fill, {200, 800}, false, {}},
        {ScreenFit::stretch, {}, false, {20, -10, -30, 120}},
        {ScreenFit::fit, {}, true, {}},
    };
    for (const Picture* picture : {&noise, &drawn, &blocks}) {
        const Read<ByteString> file = write_png(*picture);
        ASSERT_TRUE(file);
        // The file is read back, and that picture is what everything is compared with. What the
        // reader makes of the file, its layout included, counts here and not what was written.
        const Read<Picture> read = read_picture(*file);
        ASSERT_TRUE(read);
        const bool held_indexed = read->indexed();
        for (const Request& r : requests) {
            SCOPED_TRACE(::testing::Message()
                         << picture->width() << " x " << picture->height() << ", mode "
                         << static_cast<int>(r.fit) << ", numbers kept " << r.keep_numbers);
            ScreenRequest request;
            request.fit = r.fit;
            request.focus = r.focus;
            request.keep_numbers = r.keep_numbers;
            // Asks for the plan under fill next to the one requested, which is compared with its
            // own reckoning below.
            request.plan_fill_too = true;
            request.adjustments = r.adjustments;
            const ScreenPicture screen = screen_picture(*file, request);

            // Numbers can't be kept where the file has none. The request is refused with its own
            // reason, and the rest of the answer is not looked at.
            if (r.keep_numbers && !held_indexed) {
                EXPECT_EQ(screen.picture.refusal().code, RefusalCode::keep_numbers_without_palette);
                continue;
            }
            // Left empty when the adjustments change nothing, so that such a request is expected
            // to keep its palette.
            std::optional<ColourAdjuster> adjuster;
            if (!r.adjustments.identity()) adjuster.emplace(r.adjustments);
            const Picture& held = *read;
            // The choice looks at the picture in its full size but with the adjusted colours. An
            // adjustment can join or part colours, and so change whether the picture counts as
            // drawn art.
            const DitherChoice look =
                choose_dither(ColourRows{held.width(), held.height(),
                                         [&](std::int64_t y, std::uint32_t* out) {
                                             held.read_colours(y, out);
                                             if (adjuster)
                                                 adjuster->adjust_row(
                                                     out, static_cast<std::size_t>(held.width()));
                                         }},
                              DitherMode::automatic);
            EXPECT_EQ(screen.as_drawn.reason, look.reason);
            EXPECT_EQ(screen.as_drawn.distinct_colours, look.distinct_colours);
            EXPECT_EQ(screen.as_drawn.flat_percent, look.flat_percent);
            EXPECT_EQ(screen.as_drawn.width, look.width);
            EXPECT_EQ(screen.as_drawn.height, look.height);
            // The answer about the file is opened on the next line, so the test ends here if there
            // is none.
            ASSERT_TRUE(screen.read);
            EXPECT_EQ(screen.read->layout, held.facts.layout);
            EXPECT_EQ(screen.indexed, held.indexed());
            ScreenPlan plan = plan_screen_fit(
                held, r.fit,
                taken_for_drawn_art(look) ? PictureKind::drawn_art : PictureKind::photo, r.focus);
            // Set by hand because the planning call does not take it. Without it the plans would
            // differ for each request that keeps numbers.
            plan.bars_in_number_zero = r.keep_numbers;
            EXPECT_EQ(screen.plan, plan);
            // Always planned as a photo, however the picture was taken above, as whole pixels are
            // for fit alone.
            EXPECT_EQ(screen.fill_plan,
                      plan_screen_fit(held, ScreenFit::fill, PictureKind::photo, r.focus));
            // Filtering makes colours that have no number, so a request to keep the numbers is
            // refused when the plan scales. The plan itself is still given, as the checks above
            // have shown, and only the picture is withheld.
            if (r.keep_numbers && plan.kind == Kind::scaled) {
                EXPECT_FALSE(screen.picture);
                EXPECT_EQ(screen.picture.refusal().code, RefusalCode::keep_numbers_scaled);
                continue;
            }
            ASSERT_TRUE(screen.picture);
            const Picture fitted = fit_to_screen(held, plan).picture;
            std::vector<std::uint32_t> expected = colours_of(fitted);
            // Adjusting comes after the fit, so the filter works on the file's own colours. The
            // order matters, since mixing adjusted colours would give other values. All pixels go
            // in as one long row, as each is adjusted by itself.
            if (adjuster) adjuster->adjust_row(expected.data(), expected.size());
            EXPECT_EQ(colours_of(*screen.picture), expected);
            // Adjusted colours no longer match the palette, so the picture is then given by
            // colours, even where the fit had kept its numbers.
            EXPECT_EQ(screen.picture->indexed(), fitted.indexed() && !adjuster);
            if (r.keep_numbers) {
                EXPECT_EQ(numbers_of(*screen.picture), numbers_of(fitted));
            }
        }
    }
}

}  // namespace
}  // namespace titleimport
