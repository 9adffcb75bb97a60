#include "command_harness.h"
#include "kit_seed_corpus.h"
#include "picture_seed_corpus.h"

namespace titleimport::testing {

namespace {

// A FORM PBM of 13 x 5, a byte a pixel, rows padded to even lengths, with a palette.
Bytes pbm_seed() {
    constexpr std::uint32_t width = 13, height = 5;
    Bytes bmhd;
    append_be(bmhd, width, 2);
    append_be(bmhd, height, 2);
    append_be(bmhd, 0, 4);
    bmhd.insert(bmhd.end(), {8, 0, 0, 0, 0, 0, 1, 1});
    append_be(bmhd, 320, 2);
    append_be(bmhd, 200, 2);
    Bytes cmap;
    for (std::uint32_t i = 0; i < 256; ++i) {
        cmap.insert(cmap.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                                 static_cast<std::uint8_t>(255 - i)});
    }
    Bytes body;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width + 1; ++x) {
            body.push_back(static_cast<std::uint8_t>(x < width ? (x * 17 + y * 5) % 256 : 0));
        }
    }
    Bytes content;
    append_tag(content, "PBM ");
    for (const auto& [tag, chunk] :
         {std::pair<const char*, const Bytes&>{"BMHD", bmhd}, {"CMAP", cmap}, {"BODY", body}}) {
        append_tag(content, tag);
        append_be(content, static_cast<std::uint32_t>(chunk.size()), 4);
        content.insert(content.end(), chunk.begin(), chunk.end());
    }
    Bytes file;
    append_tag(file, "FORM");
    append_be(file, static_cast<std::uint32_t>(content.size()), 4);
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> command_seed_corpus() {
    // The picture target's seeds hold every format the decoders read; a run of every command is
    // dearer than a decode, so of the bitmap layouts every third.
    std::vector<std::pair<std::string, Bytes>> seeds = picture_seed_corpus();
    const std::vector<std::pair<std::string, Bytes>> bitmaps = bmp_seed_corpus();
    for (std::size_t i = 0; i < bitmaps.size(); i += 3) seeds.push_back(bitmaps[i]);
    for (auto& archive : archive_seed_corpus()) seeds.push_back(std::move(archive));
    seeds.emplace_back("lbm-pbm.lbm", pbm_seed());
    return seeds;
}

}  // namespace titleimport::testing
