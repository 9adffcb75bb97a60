// What fix makes of a photo when its decoder may reduce it to MARGIN times the fitted size (0: a
// full decode), for bench/decode_scale.py:
//   scaled_fit_driver FILE MARGIN fit|fill|stretch FITTED.ppm AUTO.ppm NONE.ppm
// Writes the picture fitted to the screen (before dithering), then its EGA colours by the default
// mode (chosen on the picture as decoded, as fix chooses) and by `none`, as PPMs; prints the scale
// the decoder took and the mode auto chose.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_fit.h"

using namespace titleimport;

namespace {

// `colours` must hold width * height entries, top row first, because the header promises that many
// pixels. A failed open leaves the stream in a failed state, which the return value reports.
bool write_ppm(const std::string& path, std::int64_t width, std::int64_t height,
               const std::vector<std::uint32_t>& colours) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const std::uint32_t c : colours) {
        // Each cast keeps the low byte, so 0x00AA5500 is written as AA 55 00 and the top byte is
        // dropped.
        const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8),
                             static_cast<char>(c)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

// Reads each row straight into its place in one block, row y starting at y * width.
std::vector<std::uint32_t> colours_of(const Picture& picture) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(picture.pixel_count()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, colours.data() + y * picture.width());
    }
    return colours;
}

// Dithers to one colour number per pixel, then turns the numbers back into colours through
// ega_colours, as a PPM holds no palette.
bool write_dithered(const std::string& path, const Picture& picture, DitherMode mode) {
    std::vector<std::uint8_t> numbers(static_cast<std::size_t>(picture.pixel_count()));
    dither_picture(picture, DitherSettings{mode}, numbers.data());
    std::vector<std::uint32_t> colours;
    for (const std::uint8_t n : numbers) {
        const Rgb c = ega_colours[n];
        colours.push_back(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue);
    }
    return write_ppm(path, picture.width(), picture.height(), colours);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: scaled_fit_driver FILE MARGIN fit|fill|stretch FITTED.ppm AUTO.ppm "
                     "NONE.ppm\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const ByteString file(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size()));
    // Text that is no number gives 0, and so a full decode.
    const double margin = std::strtod(argv[2], nullptr);
    const std::string shape = argv[3];
    // Any word other than fill or stretch is taken as fit.
    const ScreenFit mode = shape == "fill"      ? ScreenFit::fill
                           : shape == "stretch" ? ScreenFit::stretch
                                                : ScreenFit::fit;
    DecodeOptions options;
    // The size is needed before decoding, because the smallest size the decoder may return depends
    // on the plan for the whole picture.
    const Read<PictureFacts> header = describe_picture(file, options);
    if (!header) {
        std::cerr << describe(header.refusal()) << "\n";
        return 1;
    }
    if (margin > 0) {
        const ScreenPlan plan =
            plan_screen_fit(header->seen_width(), header->seen_height(), mode);
        // Rounded up so that the decoder is never asked for less than the margin: 1.5 times a
        // scaled width of 267 is 400.5, which becomes 401. A margin of 0 or less leaves both
        // limits at their defaults.
        options.least_width = static_cast<std::int64_t>(std::ceil(margin * plan.scaled_width));
        options.least_height = static_cast<std::int64_t>(std::ceil(margin * plan.scaled_height));
    }
    const Read<Picture> read = read_picture(file, options);
    if (!read) {
        std::cerr << describe(read.refusal()) << "\n";
        return 1;
    }
    // Must look at `*read`, not at the fitted picture. As the decode may already be reduced,
    // MARGIN can change the mode chosen here as well as the pixels.
    const DitherChoice choice = choose_dither(*read, DitherMode::automatic);
    const int scale = read->facts.decoded_scale;
    // Given the mode and not the earlier plan, which was made from the header's size, while the
    // decoded picture may be smaller.
    const FittedPicture fitted = fit_to_screen(*read, mode);
    const Picture& picture = fitted.picture;
    // Stops at the first file that fails, leaving those already written in place. Both dithered
    // files start from the same fitted picture, so they differ only by mode.
    if (!write_ppm(argv[4], picture.width(), picture.height(), colours_of(picture)) ||
        !write_dithered(argv[5], picture, choice.mode) ||
        !write_dithered(argv[6], picture, DitherMode::none)) {
        std::cerr << "cannot write the PPMs\n";
        return 1;
    }
    // Printed last, and errors go to stderr, so a script reading stdout gets this one line or
    // nothing.
    std::cout << scale << " " << dither_mode_name(choice.mode) << "\n";
    return 0;
}
