#include "picture_seed_corpus.h"

#include <png.h>

#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/jpeg_fixture.h"
#include "support/png_fixture.h"

namespace titleimport::testing {

std::vector<std::pair<std::string, Bytes>> picture_seed_corpus() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    const struct {
        int colour_type;
        std::vector<int> depths;
    } png_types[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    for (const auto& type : png_types) {
        for (const int depth : type.depths) {
            for (const bool interlaced : {false, true}) {
                for (const bool transparency : {false, true}) {
                    const bool alpha = type.colour_type & PNG_COLOR_MASK_ALPHA;
                    if (alpha && transparency) continue;
                    const std::string name = "png-type" + std::to_string(type.colour_type) + "-" +
                                             std::to_string(depth) +
                                             (interlaced ? "-interlaced" : "") +
                                             (transparency ? "-trns" : "") + ".png";
                    seeds.emplace_back(
                        name,
                        write_fixture(
                            {{"", type.colour_type, depth, interlaced, transparency}, 13, 7}));
                }
            }
        }
    }
    const struct {
        const char* name;
        JpegFixture fixture;
    } jpegs[] = {
        {"jpeg-baseline.jpg", {}},
        {"jpeg-progressive.jpg", {3, true}},
        {"jpeg-arithmetic.jpg", {3, false, true}},
        {"jpeg-progressive-arithmetic.jpg", {3, true, true}},
        {"jpeg-grey.jpg", {1}},
        {"jpeg-grey-progressive.jpg", {1, true}},
        {"jpeg-cmyk.jpg", {4}},
        {"jpeg-low-quality.jpg", {3, false, false, 10}},
    };
    for (const auto& jpeg : jpegs) seeds.emplace_back(jpeg.name, write_jpeg_fixture(jpeg.fixture));
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const Bytes bitmap = make_bitmap(random_bitmap(24, 6, seed));
        seeds.emplace_back("bmp-" + std::to_string(seed) + ".bmp", bitmap);
        // The same picture through our own PNG writer.
        const Read<Picture> picture =
            read_picture(ByteString(std::span(bitmap.data(), bitmap.size())));
        if (picture) {
            const Read<ByteString> png = write_png(*picture);
            if (png)
                seeds.emplace_back("png-ours-" + std::to_string(seed) + ".png", bytes_of(*png));
        }
    }
    seeds.emplace_back("gif-start.gif",
                       Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0});
    Bytes pcx(128, 0);
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    seeds.emplace_back("pcx-header.pcx", pcx);
    seeds.emplace_back("lbm-start.lbm", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '});
    seeds.emplace_back("archive-start", Bytes{'S', 'L', 'I', 'B', 0, 0});
    return seeds;
}

}  // namespace titleimport::testing
