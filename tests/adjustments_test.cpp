#include "colour/adjustments.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/report_words.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

// Every grey, the ramps of each channel and of each pair, and a spread of colours between.
std::vector<std::uint32_t> test_colours() {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t v = 0; v < 256; ++v) {
        colours.insert(colours.end(), {v * 0x010101u, v << 16, v << 8, v, v * 0x010100u,
                                       v * 0x000101u, v * 0x010001u});
    }
    std::uint32_t state = 99;
    while (colours.size() < 256 * 16) {
        state = state * 1103515245u + 12345u;
        colours.push_back(state >> 8 & 0xFFFFFF);
    }
    return colours;
}

// The colours as a PPM of 256 columns, through `tool` (a shell command reading in.ppm and
// writing out.ppm in the folder), read back.
std::vector<std::uint32_t> through_peer(const std::vector<std::uint32_t>& colours,
                                        const std::string& tool) {
    testing::ScratchFolder folder;
    const std::size_t rows = colours.size() / 256;
    const std::string header = "P6\n256 " + std::to_string(rows) + "\n255\n";
    testing::Bytes file(header.begin(), header.end());
    for (std::uint32_t c : colours) {
        file.insert(file.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
    folder.put("in.ppm", file);
    const std::string command = "cd '" + folder.path() + "' && " + tool;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const testing::Bytes out = folder.get("out.ppm");
    std::vector<std::uint32_t> result;
    if (out.size() != header.size() + 3 * colours.size()) {
        ADD_FAILURE() << tool << " wrote " << out.size() << " bytes";
        return result;
    }
    for (std::size_t at = header.size(); at + 2 < out.size(); at += 3) {
        result.push_back(std::uint32_t{out[at]} << 16 | std::uint32_t{out[at + 1]} << 8 |
                         out[at + 2]);
    }
    return result;
}

// How far ours and the peer's are apart: the largest difference of a channel, and the share of
// channels that differ at all.
struct Apart {
    int largest = 0;
    double differing = 0;
};

Apart compare(const std::vector<std::uint32_t>& colours, const ColourAdjuster& adjuster,
              const std::vector<std::uint32_t>& theirs) {
    Apart apart;
    if (theirs.size() != colours.size()) return {999, 1};
    int differing = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t ours = adjuster.adjust(colours[i]);
        for (int shift = 0; shift < 24; shift += 8) {
            const int difference =
                std::abs(int(ours >> shift & 0xFF) - int(theirs[i] >> shift & 0xFF));
            apart.largest = std::max(apart.largest, difference);
            differing += difference != 0;
        }
    }
    apart.differing = differing / (3.0 * double(colours.size()));
    return apart;
}

TEST(Adjustments, NoneGivenChangesNoColour) {
    const Adjustments none;
    EXPECT_TRUE(none.identity());
    const ColourAdjuster adjuster(none);
    for (std::uint32_t colour = 0; colour < (1u << 24); ++colour) {
        ASSERT_EQ(adjuster.adjust(colour), colour) << std::hex << colour;
    }
}

TEST(Adjustments, TheirEndsAndWords) {
    const std::uint32_t colour = 0x4080C0;
    EXPECT_EQ(ColourAdjuster({-100, 0, 0, 100}).adjust(colour), 0x000000u);
    EXPECT_EQ(ColourAdjuster({100, 0, 0, 100}).adjust(colour), 0xFFFFFFu);
    // Contrast -100 is a flat middle grey; 100 splits at the middle.
    EXPECT_EQ(ColourAdjuster({0, -100, 0, 100}).adjust(colour), 0x808080u);
    EXPECT_EQ(ColourAdjuster({0, 100, 0, 100}).adjust(colour), 0x00FFFFu);  // 0x80 is past it
    // Saturation -100 is the pixel's luma as Pillow's greyscale has it; +100 doubles the
    // distance from it.
    const std::uint32_t luma = (0x40 * 19595 + 0x80 * 38470 + 0xC0 * 7471 + 0x8000) >> 16;
    EXPECT_EQ(ColourAdjuster({0, 0, -100, 100}).adjust(colour), luma * 0x010101u);
    const std::uint32_t grey = (0x70 * 19595 + 0x80 * 38470 + 0x90 * 7471 + 0x8000) >> 16;
    EXPECT_EQ(ColourAdjuster({0, 0, 100, 100}).adjust(0x708090),
              (2 * 0x70 - grey) << 16 | (2 * 0x80 - grey) << 8 | (2 * 0x90 - grey));
    // Gamma leaves black and white, and 2 takes the middle up by the square root.
    for (int gamma : {10, 45, 220, 1000}) {
        const ColourAdjuster adjuster({0, 0, 0, gamma});
        EXPECT_EQ(adjuster.adjust(0x000000), 0x000000u) << gamma;
        EXPECT_EQ(adjuster.adjust(0xFFFFFF), 0xFFFFFFu) << gamma;
    }
    EXPECT_EQ(ColourAdjuster({0, 0, 0, 200}).adjust(0x404040), 0x808080u);  // sqrt(64/255) 255
    EXPECT_EQ(describe_adjustments({12, -5, 0, 220}),
              "brightness +12, contrast -5, saturation 0, gamma 2.2");
    EXPECT_EQ(describe_adjustments({0, 0, -100, 45}),
              "brightness 0, contrast 0, saturation -100, gamma 0.45");
    EXPECT_EQ(describe_adjustments({0, 0, 0, 1000}),
              "brightness 0, contrast 0, saturation 0, gamma 10");
}

TEST(Adjustments, BrightnessContrastAndGammaAsImageMagick) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (::access("/usr/bin/convert", X_OK) != 0) {
        GTEST_SKIP() << "ImageMagick (/usr/bin/convert) is not installed";
    }
    const std::vector<std::uint32_t> colours = test_colours();
    const struct {
        Adjustments adjustments;
        std::string option;
    } cases[] = {
        // (At a brightness of an odd number of tens every value lands on a half, which each
        // side rounds its own way: 32 and -45 do not.)
        {{32, 0, 0, 100}, "-brightness-contrast 32x0"},
        {{-45, 0, 0, 100}, "-brightness-contrast -45x0"},
        {{0, 40, 0, 100}, "-brightness-contrast 0x40"},
        {{0, -70, 0, 100}, "-brightness-contrast 0x-70"},
        {{20, -35, 0, 100}, "-brightness-contrast 20x-35"},
        {{-60, 85, 0, 100}, "-brightness-contrast -60x85"},
        {{0, 0, 0, 220}, "-gamma 2.2"},
        {{0, 0, 0, 45}, "-gamma 0.45"},
        {{0, 0, 0, 10}, "-gamma 0.1"},
        {{0, 0, 0, 1000}, "-gamma 10"},
        {{15, 25, 0, 150}, "-brightness-contrast 15x25 -gamma 1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const Apart apart =
            compare(colours, ColourAdjuster(c.adjustments),
                    through_peer(colours, "/usr/bin/convert in.ppm " + c.option + " out.ppm"));
        // ImageMagick rounds to its 16-bit steps first, then to 8 bits: 1 apart at most, rarely.
        EXPECT_LE(apart.largest, 1);
        EXPECT_LT(apart.differing, 0.02);
    }
}

TEST(Adjustments, SaturationAsPillowsColour) {
    TITLEIMPORT_SKIP_WITHOUT(shell_tools);
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Pillow for /usr/bin/python3 (python3-pil) is not installed";
    }
    const std::vector<std::uint32_t> colours = test_colours();
    for (int saturation : {-100, -60, -15, 30, 100}) {
        SCOPED_TRACE(saturation);
        const std::string factor = std::to_string(1 + saturation / 100.0);
        const Apart apart =
            compare(colours, ColourAdjuster({0, 0, saturation, 100}),
                    through_peer(colours,
                                 "/usr/bin/python3 -c \"from PIL import Image, ImageEnhance; "
                                 "ImageEnhance.Color(Image.open('in.ppm')).enhance(" +
                                     factor + ").save('out.ppm')\""));
        // Pillow cuts the blend's fraction off where we round it: 1 apart at most.
        EXPECT_LE(apart.largest, 1);
    }
}

}  // namespace
}  // namespace titleimport
