#include "picture_seed_corpus.h"

#include <png.h>

#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/exif_fixture.h"
#include "support/gif_writer.h"
#include "support/ilbm_writer.h"
#include "support/jpeg_fixture.h"
#include "support/pcx_writer.h"
#include "support/png_fixture.h"
#include "support/webp_writer.h"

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
    // Photos that say how the camera held them: an EXIF block in a JPEG's APP1, a PNG's eXIf.
    JpegFixture turned;
    turned.width = 11, turned.height = 6;
    const Bytes exif = exif_block(6);
    turned.app1 = {'E', 'x', 'i', 'f', 0, 0};
    turned.app1.insert(turned.app1.end(), exif.begin(), exif.end());
    seeds.emplace_back("jpeg-exif-6.jpg", write_jpeg_fixture(turned));
    seeds.emplace_back(
        "png-exif-8.png",
        with_png_chunk(write_fixture({{"", PNG_COLOR_TYPE_RGB, 8, false, false}, 9, 5}), "eXIf",
                       exif_block(8, true)));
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
    // WebP: lossy, lossless with alpha, an EXIF orientation, an animation of placed frames.
    WebpFrame webp;
    webp.width = 13, webp.height = 7;
    webp.rgba = webp_test_pixels(13, 7, false, 1);
    seeds.emplace_back("webp-lossy.webp", write_webp(webp));
    seeds.emplace_back("webp-lossy-exif.webp", write_webp(webp, exif_block(5)));
    webp.lossless = true;
    webp.rgba = webp_test_pixels(13, 7, true, 2);
    seeds.emplace_back("webp-lossless-alpha.webp", write_webp(webp));
    WebpFrame placed = webp;
    placed.width = 6, placed.height = 4, placed.left = 4, placed.top = 2;
    placed.rgba = webp_test_pixels(6, 4, true, 3);
    placed.lossless = false;
    placed.dispose_to_background = true;
    seeds.emplace_back("webp-animated.webp", write_animated_webp(13, 7, {webp, placed, webp}));
    std::vector<Rgb> colours;
    for (int i = 0; i < 256; ++i) {
        colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)});
    }
    auto numbers = [](std::size_t count, int modulo) {
        std::vector<std::uint8_t> out(count);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % modulo);
        return out;
    };
    GifPlan gif;
    gif.screen_width = 12, gif.screen_height = 6, gif.frame_width = 10, gif.frame_height = 5;
    gif.left = 1, gif.top = 1;
    gif.global_table.assign(colours.begin(), colours.begin() + 16);
    gif.numbers = numbers(50, 16);
    gif.lzw.min_code_size = 4;
    seeds.emplace_back("gif-global.gif", make_gif(gif));
    gif.interlaced = true;
    gif.transparent = 3;
    gif.lzw.clear_every = 7;
    seeds.emplace_back("gif-interlaced-transparent.gif", make_gif(gif));
    gif.local_table.assign(colours.begin(), colours.begin() + 256);
    gif.numbers = numbers(50, 256);
    gif.lzw.min_code_size = 8;
    gif.version = "87a";
    gif.second_frame = true;
    seeds.emplace_back("gif-local-87a.gif", make_gif(gif));

    PcxPlan pcx;
    pcx.width = 13, pcx.height = 5;
    pcx.numbers = numbers(65, 256);
    pcx.extended_palette = colours;
    seeds.emplace_back("pcx-8-bit.pcx", make_pcx(pcx));
    pcx.extended_palette.reset();
    pcx.header_palette.assign(colours.begin(), colours.begin() + 16);
    pcx.bits = 1, pcx.planes = 4;
    pcx.numbers = numbers(65, 16);
    seeds.emplace_back("pcx-4-planes.pcx", make_pcx(pcx));
    pcx.planes = 1;
    pcx.numbers = numbers(65, 2);
    seeds.emplace_back("pcx-1-bit.pcx", make_pcx(pcx));
    pcx.bits = 8, pcx.planes = 3;
    pcx.numbers.clear();
    pcx.samples = numbers(65 * 3, 256);
    seeds.emplace_back("pcx-24-bit.pcx", make_pcx(pcx));

    IlbmPlan ilbm;
    ilbm.width = 20, ilbm.height = 3, ilbm.planes = 4, ilbm.game_form_length = false;
    ilbm.even_rows = true;
    ilbm.numbers = numbers(60, 16);
    Bytes cmap;
    for (int i = 0; i < 16; ++i)
        cmap.insert(cmap.end(), {colours[i].red, colours[i].green, colours[i].blue});
    ilbm.before_body.emplace_back("CMAP", cmap);
    seeds.emplace_back("lbm-ilbm.lbm", make_ilbm(ilbm));
    ilbm.compression = 1;
    ilbm.masking = 1;
    seeds.emplace_back("lbm-ilbm-byterun1-masked.lbm", make_ilbm(ilbm));
    seeds.emplace_back("lbm-pbm-start.lbm",
                       Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '});
    seeds.emplace_back("archive-start", Bytes{'S', 'L', 'I', 'B', 0, 0});
    return seeds;
}

}  // namespace titleimport::testing
