// `png_levels [--runs N] FILE...`: the preview PNG of each title at every zlib level, its size
// and the median time to make it (packing, filtering, zlib, libpng), for choosing the level.
// FILE is the title: a 320 x 200 bitmap titlekit writes, or a 1600 x 1200 preview PNG (each
// block of 5 x 6 pixels taken back as one pixel, as the docs' previews are).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "kit/title_png.h"
#include "picture/picture_reader.h"

namespace {

using titleimport::ByteString;

// One title ready to be encoded again. Each entry of `numbers` is an index into ega_colours, and
// read_title leaves 64000 of them on success, the count make_title_png is told to expect.
struct Title {
    std::string name;
    std::vector<std::uint8_t> numbers;  // 320 x 200, top row first
};

// Appends to `title.numbers`, so the caller must pass an empty Title. After false it may be partly
// filled and is to be dropped.
bool read_title(const std::string& path, Title& title) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    const titleimport::Read<titleimport::Picture> picture =
        titleimport::read_picture(ByteString(std::span(bytes.data(), bytes.size())));
    if (!picture) return false;
    // With steps of 1 the sampling below reads each pixel as it stands, since 1 / 2 is 0.
    int step_x = 1, step_y = 1;
    if (picture->width() == 1600 && picture->height() == 1200) {
        step_x = 5;
        step_y = 6;
    } else if (picture->width() != 320 || picture->height() != 200) {
        return false;
    }
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    title.name = path.substr(path.rfind('/') + 1);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture->width()));
    for (int y = 0; y < 200; ++y) {
        // Samples the middle of a block: in a preview, row 199 reads 199 * 6 + 3 = 1197, and
        // column 319 reads 319 * 5 + 2 = 1597, both inside the picture.
        picture->read_colours(y * step_y + step_y / 2, row.data());
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t colour = row[static_cast<std::size_t>(x * step_x + step_x / 2)];
            const auto found =
                std::find_if(titleimport::ega_colours.begin(), titleimport::ega_colours.end(),
                             [colour](titleimport::Rgb ega) {
                                 return (std::uint32_t{ega.red} << 16 |
                                         std::uint32_t{ega.green} << 8 | ega.blue) == colour;
                             });
            // The match is exact, so a single colour outside the palette rejects a picture of the
            // right size.
            if (found == titleimport::ega_colours.end()) return false;
            title.numbers.push_back(
                static_cast<std::uint8_t>(found - titleimport::ega_colours.begin()));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::vector<Title> titles;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number. The floor of 1 keeps `times` from being
            // empty when the median is taken.
            runs = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        Title title;
        // All files are read before any timing, so one bad file ends the run with no table begun.
        if (!read_title(argument, title)) {
            std::fprintf(stderr, "%s: not a 320 x 200 title or its 1600 x 1200 preview\n",
                         argument.c_str());
            return 2;
        }
        titles.push_back(std::move(title));
    }
    if (titles.empty()) {
        std::fprintf(stderr, "usage: png_levels [--runs N] FILE...\n");
        return 2;
    }
    std::printf("%-24s %5s %9s %8s\n", "title", "level", "bytes", "ms");
    for (const Title& title : titles) {
        for (int level = 1; level <= 9; ++level) {
            std::vector<double> times;
            std::size_t size = 0;
            for (int run = 0; run < runs; ++run) {
                const auto start = std::chrono::steady_clock::now();
                const titleimport::Read<ByteString> png =
                    titleimport::make_title_png(320, 200, title.numbers.data(), 5, 6, level);
                // The clock stops before `png` is destroyed, so freeing it is not counted.
                const auto end = std::chrono::steady_clock::now();
                if (!png) return 1;
                size = png->size();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            // Puts only the middle time in its place, without a full sort: index 10 of 21 runs. An
            // even count takes the upper of the two middle times, index 2 of 4.
            std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
            std::printf("%-24s %5d %9zu %8.2f\n", title.name.c_str(), level, size,
                        times[static_cast<std::size_t>(runs / 2)]);
        }
    }
    return 0;
}
