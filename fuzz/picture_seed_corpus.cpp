/*
 * Builds small named picture files in memory, format by format, and returns them in one list.
 * Fixture writers turn short plans into bytes, while the shared `colours` table and the `numbers`
 * lambda supply most of the palettes and pixels. Several plans are changed in place from one seed
 * to the next, so a field set for one file stays in force for the following ones until it is
 * overwritten. Moving or removing a step can therefore change the seeds after it.
 */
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
    // The colour type and bit depth pairs that PNG allows, 15 in all. The 11 without an alpha
    // channel give four files each and the 4 with one give two, so 52 seeds.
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
                    // PNG forbids a tRNS chunk where the pixels already have an alpha channel.
                    if (alpha && transparency) continue;
                    // The type goes in as its number, so an interlaced 4-bit palette file with
                    // transparency is png-type3-4-interlaced-trns.png.
                    const std::string name = "png-type" + std::to_string(type.colour_type) + "-" +
                                             std::to_string(depth) +
                                             (interlaced ? "-interlaced" : "") +
                                             (transparency ? "-trns" : "") + ".png";
                    // Neither 13 nor 7 is a multiple of 8, so at the low bit depths rows end
                    // partway through a byte.
                    seeds.emplace_back(
                        name,
                        write_fixture(
                            {{"", type.colour_type, depth, interlaced, transparency}, 13, 7}));
                }
            }
        }
    }
    // The fixtures are filled by position and fields left out keep their defaults, so the first
    // entry is the default JPEG.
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
    // The sides differ, so a quarter turn shows in the size: orientation 6 makes 11 x 6 into 6 x
    // 11.
    turned.width = 11, turned.height = 6;
    const Bytes exif = exif_block(6);
    // In a JPEG the EXIF data follows this six-byte marker inside APP1; a PNG's eXIf chunk holds
    // the block without it, as in the next seed.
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
        // If the reader or the writer refuses, only the PNG twin is left out; the bitmap is
        // already in the list.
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
    // The size carries over from the lossy seeds; only the coding and the pixels are replaced.
    webp.lossless = true;
    webp.rgba = webp_test_pixels(13, 7, true, 2);
    seeds.emplace_back("webp-lossless-alpha.webp", write_webp(webp));
    WebpFrame placed = webp;
    // The frame covers columns 4 to 9 and rows 2 to 5, inside the 13 x 7 canvas. WebP stores frame
    // offsets halved, so both must be even.
    placed.width = 6, placed.height = 4, placed.left = 4, placed.top = 2;
    placed.rgba = webp_test_pixels(6, 4, true, 3);
    placed.lossless = false;
    placed.dispose_to_background = true;
    seeds.emplace_back("webp-animated.webp", write_animated_webp(13, 7, {webp, placed, webp}));
    std::vector<Rgb> colours;
    for (int i = 0; i < 256; ++i) {
        // Red alone makes the 256 entries distinct. The casts wrap the blue: entry 40 is 40, 215,
        // 24, as 280 - 256 = 24.
        colours.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)});
    }
    // A fixed pattern whose values stay below `modulo`, which must not exceed 256 for them to fit
    // a byte. With 16, position 12 gives (84 + 2) % 16 = 6.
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
    // One number for each pixel of the 10 x 5 frame, not of the 12 x 6 screen, and below 16 to fit
    // both the table and the code size of 4.
    gif.numbers = numbers(50, 16);
    gif.lzw.min_code_size = 4;
    seeds.emplace_back("gif-global.gif", make_gif(gif));
    gif.interlaced = true;
    gif.transparent = 3;
    gif.lzw.clear_every = 7;
    seeds.emplace_back("gif-interlaced-transparent.gif", make_gif(gif));
    // Interlacing, the transparent colour and the clear interval stay from the seed before. The
    // pixels now range over 256 colours, so the code size has to rise to 8 with them.
    gif.local_table.assign(colours.begin(), colours.begin() + 256);
    gif.numbers = numbers(50, 256);
    gif.lzw.min_code_size = 8;
    gif.version = "87a";
    gif.second_frame = true;
    seeds.emplace_back("gif-local-87a.gif", make_gif(gif));
    // Animations: every disposal, frames placed over and past the screen, their own tables.
    for (const std::uint8_t disposal : {0, 1, 2, 3}) {
        // A fresh plan for each disposal, so nothing carries over between the animations.
        GifPlan animation;
        animation.screen_width = 12, animation.screen_height = 6;
        animation.frame_width = 8, animation.frame_height = 4, animation.left = 2;
        animation.global_table.assign(colours.begin(), colours.begin() + 16);
        animation.lzw.min_code_size = 4;
        animation.numbers = numbers(32, 16);
        animation.disposal = disposal;
        GifFramePlan frame;
        // The frame reaches column 13 and row 7 of a 12 x 6 screen, one past it on both sides, so
        // a decoder has to clip it.
        frame.left = 6, frame.top = 3, frame.width = 7, frame.height = 4;
        frame.numbers = numbers(28, 16);
        frame.disposal = disposal;
        frame.transparent = 5;
        // Copies the size, numbers, disposal and transparent colour, then moves the frame to the
        // corner and gives it a table of its own, entries 100 to 115.
        GifFramePlan local = frame;
        local.left = 0, local.top = 0, local.interlaced = true;
        local.local_table.assign(colours.begin() + 100, colours.begin() + 116);
        animation.more_frames = {frame, local};
        seeds.emplace_back("gif-animation-disposal-" + std::to_string(disposal) + ".gif",
                           make_gif(animation));
    }

    PcxPlan pcx;
    pcx.width = 13, pcx.height = 5;
    pcx.numbers = numbers(65, 256);
    pcx.extended_palette = colours;
    seeds.emplace_back("pcx-8-bit.pcx", make_pcx(pcx));
    // The 256-colour palette has to go before the plan is reused for layouts that take their
    // colours from the header.
    pcx.extended_palette.reset();
    pcx.header_palette.assign(colours.begin(), colours.begin() + 16);
    pcx.bits = 1, pcx.planes = 4;
    pcx.numbers = numbers(65, 16);
    seeds.emplace_back("pcx-4-planes.pcx", make_pcx(pcx));
    pcx.planes = 1;
    pcx.numbers = numbers(65, 2);
    seeds.emplace_back("pcx-1-bit.pcx", make_pcx(pcx));
    // Direct colour has no palette numbers, so `numbers` is emptied and `samples` filled instead:
    // 3 for each of the 65 pixels, 195 in all, and 260 with the fourth plane below.
    pcx.bits = 8, pcx.planes = 3;
    pcx.numbers.clear();
    pcx.samples = numbers(65 * 3, 256);
    seeds.emplace_back("pcx-24-bit.pcx", make_pcx(pcx));
    pcx.planes = 4;
    pcx.samples = numbers(65 * 4, 256);
    seeds.emplace_back("pcx-32-bit.pcx", make_pcx(pcx));
    // Stored (encoding 0) and version 3 files of every layout with a header palette.
    const struct {
        const char* name;
        std::uint8_t bits, planes;
    } layouts[] = {{"1-bit", 1, 1},    {"2-bit", 2, 1},    {"4-bit", 4, 1},
                   {"2-planes", 1, 2}, {"3-planes", 1, 3}, {"4-planes", 1, 4}};
    for (const auto& layout : layouts) {
        PcxPlan kind;
        kind.width = 13, kind.height = 5;
        kind.bits = layout.bits, kind.planes = layout.planes;
        kind.header_palette.assign(colours.begin() + 20, colours.begin() + 36);
        // The number range follows from bits times planes: 2 bits in one plane give 4 values, 1
        // bit in three planes gives 8.
        kind.numbers = numbers(65, 1 << (layout.bits * layout.planes));
        kind.encoding = 0;
        seeds.emplace_back(std::string("pcx-stored-") + layout.name + ".pcx", make_pcx(kind));
        // The same picture again, now with encoding 1 and version 3. The third file of each layout
        // differs from this one only in its header palette, 16 default entries.
        kind.encoding = 1;
        kind.version = 3;
        seeds.emplace_back(std::string("pcx-version-3-") + layout.name + ".pcx", make_pcx(kind));
        kind.header_palette.assign(16, Rgb{});
        seeds.emplace_back(std::string("pcx-version-3-blank-") + layout.name + ".pcx",
                           make_pcx(kind));
    }

    IlbmPlan ilbm;
    ilbm.width = 20, ilbm.height = 3, ilbm.planes = 4, ilbm.game_form_length = false;
    // 20 pixels take 3 bytes in a plane, so an even row has 4.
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
    // Replaces the mask plane of the seed before with a transparent colour; the compression and
    // the colour map stay.
    ilbm.masking = 2;
    ilbm.transparent_colour = 3;
    seeds.emplace_back("lbm-ilbm-transparent-colour.lbm", make_ilbm(ilbm));
    // The other kinds: HAM, Extra Half-Brite, deep and direct colour.
    auto chunk_of = [](std::uint32_t value) {
        Bytes data;
        append_be(data, value, 4);
        return data;
    };
    // At most 256 entries, the size of `colours`; each takes 3 bytes, so 64 entries make 192.
    auto cmap_of = [&](std::size_t entries) {
        Bytes data;
        for (std::size_t i = 0; i < entries; ++i) {
            data.insert(data.end(), {colours[i].red, colours[i].green, colours[i].blue});
        }
        return data;
    };
    // The two kinds named no-camg lack the CAMG chunk that states the mode, and differ only in
    // their colour map: 16 entries against 32.
    const struct {
        const char* name;
        int planes;
        std::vector<std::pair<std::string, Bytes>> chunks;
    } kinds[] = {
        {"ham6", 6, {{"CAMG", chunk_of(0x800)}, {"CMAP", cmap_of(16)}}},
        {"ham6-no-camg", 6, {{"CMAP", cmap_of(16)}}},
        {"ham8", 8, {{"CAMG", chunk_of(0x804)}, {"CMAP", cmap_of(64)}}},
        {"ehb", 6, {{"CAMG", chunk_of(0x80)}, {"CMAP", cmap_of(32)}}},
        {"ehb-no-camg", 6, {{"CMAP", cmap_of(32)}}},
        {"24-planes", 24, {}},
        {"32-planes", 32, {}},
        {"direct-colour-5-6-5", 16, {{"DCOL", Bytes{5, 6, 5, 0}}}},
    };
    for (const auto& kind : kinds) {
        IlbmPlan deep;
        deep.width = 21, deep.height = 3, deep.planes = kind.planes;
        deep.game_form_length = false, deep.even_rows = true, deep.compression = 1;
        deep.before_body = kind.chunks;
        for (std::size_t i = 0; i < 63; ++i) {
            // The product is cut to 32 bits, which scatters the 63 values (21 x 3 pixels) over the
            // whole range.
            const std::uint32_t value = static_cast<std::uint32_t>(i * 2654435761u);
            if (kind.planes > 8) {
                deep.values.push_back(value);
            } else {
                // Takes the top bits, so a number always fits its planes: with 6 planes, i = 1
                // gives 2654435761 >> 26 = 39.
                deep.numbers.push_back(static_cast<std::uint8_t>(value >> (32 - kind.planes)));
            }
        }
        seeds.emplace_back(std::string("lbm-ilbm-") + kind.name + ".lbm", make_ilbm(deep));
        // The 24-plane picture is written a second time from the same plan, with a mask and
        // without compression.
        if (kind.planes == 24) {
            deep.masking = 1;
            deep.compression = 0;
            seeds.emplace_back("lbm-ilbm-24-planes-masked.lbm", make_ilbm(deep));
        }
    }
    IlbmPlan pbm;
    pbm.width = 13, pbm.height = 4, pbm.planes = 8, pbm.chunky = true, pbm.compression = 1;
    pbm.game_form_length = false;
    pbm.numbers = numbers(52, 256);
    pbm.before_body.emplace_back("CMAP", cmap_of(256));
    seeds.emplace_back("lbm-pbm.lbm", make_ilbm(pbm));
    // A FORM whose length of 4 covers just its type: the header is complete but no chunk follows.
    seeds.emplace_back("lbm-pbm-start.lbm",
                       Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '});
    // Six bytes that break off right after the opening tag and two zeros, for input that ends
    // inside a header.
    seeds.emplace_back("archive-start", Bytes{'S', 'L', 'I', 'B', 0, 0});
    return seeds;
}

}  // namespace titleimport::testing
