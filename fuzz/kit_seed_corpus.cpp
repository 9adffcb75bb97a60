/*
 * Builds the starting inputs for the fuzz targets as pairs of a name and a file's bytes, from
 * valid pictures in many layouts to files with one field spoiled or the end cut off. Bitmaps are
 * described by a BmpPlan, given pixels by fill and turned into bytes by make_bmp; archives come
 * from reference_archive, or from an ILBM form wrapped by make_archive. Random content comes from
 * fixed seeds, and for bitmaps added through the add helper the seed is the position in the list,
 * so putting a new one in the middle changes the content of those after it.
 */
#include "kit_seed_corpus.h"

#include <functional>
#include <random>

#include "support/bmp_writer.h"
#include "support/ilbm_writer.h"
#include "support/reference_archive.h"

namespace titleimport::testing {

namespace {

using Compression = BmpPlan::Compression;

void fill(BmpPlan& plan, std::uint32_t seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so the same plan and seed produce
    // the same pixels on any platform.
    std::mt19937 random(seed);
    const std::size_t count = static_cast<std::size_t>(plan.width * plan.height);
    // A palette set by the caller is kept, which lets a plan ask for one that is too short or too
    // long for its bits.
    if (plan.bits <= 8 && plan.palette.empty()) {
        for (std::size_t i = 0; i < (std::size_t{1} << plan.bits); ++i) {
            plan.palette.push_back({static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(random()),
                                    static_cast<std::uint8_t>(random())});
        }
    }
    plan.pixels.clear();
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (plan.bits <= 8) {
            // A new number is drawn about one time in three, which leaves runs of around three
            // equal pixels for the run-length encodings to pack.
            if (random() % 3 == 0) run = static_cast<std::uint32_t>(random() % (1u << plan.bits));
            plan.pixels.push_back({run, 0, 0});
        } else {
            std::array<std::uint32_t, 3> pixel{};
            for (std::size_t c = 0; c < 3; ++c) {
                // The mask is moved down to bit 0 to give the channel's range: 0x07E0 becomes
                // 0x3F, so values run from 0 to 63. The test for zero ends the loop on an empty
                // mask, whose channel is then 0.
                std::uint32_t mask = plan.bits == 24 ? 0xFF : plan.masks[c];
                while (mask != 0 && (mask & 1) == 0) mask >>= 1;
                pixel[c] = static_cast<std::uint32_t>(random()) & mask;
            }
            plan.pixels.push_back(pixel);
        }
    }
}

// Works on its own copy, so one base file serves many damaged ones. The value is written low byte
// first, and bytes that would fall past the end are dropped.
Bytes with_field(Bytes file, std::size_t at, std::uint32_t value, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) {
        if (at + static_cast<std::size_t>(i) < file.size()) {
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    return file;
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> bmp_seed_corpus() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](std::string name, BmpPlan plan) {
        // The plan is a copy, so the caller can change its own and add it again without the pixels
        // made here.
        fill(plan, static_cast<std::uint32_t>(seeds.size()));
        seeds.emplace_back(std::move(name), make_bmp(plan));
    };
    for (std::uint32_t header : {12u, 40u, 52u, 56u, 108u, 124u}) {
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            // The 12-byte header belongs to the oldest bitmap form, which has no 16-bit or 32-bit
            // pixels.
            if (header == 12 && (bits == 16 || bits == 32)) continue;
            BmpPlan plan;
            plan.info_header_size = header;
            plan.bits = bits;
            // An odd width makes rows need padding at every depth here but 32: 13 pixels take 39
            // bytes at 24 bits, padded to 40.
            plan.width = 13;
            plan.height = 4;
            // Of the depths listed, 24 alone divides by 3, so the 24-bit pictures are the top-down
            // ones. The 12-byte header is left out because its height has no sign to mark the
            // order.
            plan.top_down = header != 12 && bits % 3 == 0;
            if (bits == 16) plan.masks = {0x7C00, 0x03E0, 0x001F};
            add("header-" + std::to_string(header) + "-bits-" + std::to_string(bits), plan);
        }
    }
    for (bool four : {false, true}) {
        for (bool top_down : {false, true}) {
            BmpPlan plan;
            plan.bits = four ? 4 : 8;
            plan.compression = four ? Compression::rle4 : Compression::rle8;
            plan.width = 37;
            plan.height = 5;
            // The format does not allow run-length pictures to be top-down, so these seeds cover
            // that combination as well as the regular one.
            plan.top_down = top_down;
            add(std::string(four ? "rle4" : "rle8") + (top_down ? "-top-down" : "-bottom-up"),
                plan);
        }
    }
    // Hand-made streams with every escape, and hostile ones.
    const std::pair<const char*, Bytes> streams[] = {
        {"every-escape", {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 0, 1, 5, 0, 1}},
        {"run-past-the-row", {255, 1, 255, 2, 0, 0, 2, 3, 0, 1}},
        {"delta-outside", {0, 2, 255, 255, 2, 5, 0, 1}},
        {"no-end-code", {4, 2, 0, 0, 4, 3}},
        {"absolute-cut-short", {0, 200, 1, 2, 3}},
        {"delta-cut-short", {1, 6, 0, 2, 1}},
    };
    for (const auto& [name, stream] : streams) {
        // The same bytes mean different things at the two depths. In every-escape, 0, 3, 1, 2, 3,
        // 0 is three literal pixels and a pad byte in RLE8; in RLE4 the three pixels fit in 1, 2,
        // and the 3, 0 after them is a run.
        for (bool four : {false, true}) {
            BmpPlan plan;
            plan.bits = four ? 4 : 8;
            plan.compression = four ? Compression::rle4 : Compression::rle8;
            plan.width = 6;
            plan.height = 4;
            plan.rle_data = stream;
            add(std::string(four ? "rle4-" : "rle8-") + name, plan);
        }
    }
    struct Fields {
        const char* name;
        int bits;
        std::array<std::uint32_t, 3> masks;
    };
    for (const Fields& fields :
         {Fields{"565", 16, {0xF800, 0x07E0, 0x001F}}, Fields{"444", 16, {0x0F00, 0x00F0, 0x000F}},
          Fields{"bgr", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}},
          Fields{"ten-bits", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}}}) {
        // With a 40-byte header the masks follow the header, while the 56-byte one holds them
        // inside, so both places are covered.
        for (std::uint32_t header : {40u, 56u}) {
            BmpPlan plan;
            plan.info_header_size = header;
            plan.bits = fields.bits;
            plan.compression = Compression::bit_fields;
            plan.masks = fields.masks;
            plan.width = 7;
            plan.height = 3;
            add(std::string("bit-fields-") + fields.name + "-" + std::to_string(header), plan);
        }
    }
    {
        BmpPlan plan;
        plan.bits = 4;
        // Two entries for 4-bit pixels: fill still draws numbers up to 15, so many pixels point
        // past the palette.
        plan.palette = {{1, 2, 3}, {200, 100, 50}};
        plan.colours_used = 2;
        add("short-palette", plan);
        // Forty entries are more than the 16 that 4 bits can number.
        plan.palette.assign(40, {9, 9, 9});
        plan.colours_used = 40;
        add("long-palette", plan);
    }
    {
        BmpPlan plan;
        // 320 * 200 is 64000 pixels, just under the 65536 that the harness lets the decoders take.
        plan.width = 320;
        plan.height = 200;
        plan.bits = 4;
        add("title-320x200", plan);
    }
    // Headers that have broken decoders before, on a plain 8-bit picture.
    BmpPlan plain;
    plain.bits = 8;
    plain.width = 8;
    plain.height = 2;
    fill(plain, 1);
    const Bytes base = make_bmp(plain);
    // In size-overflowing both sides are 65536, whose product is 2^32 and becomes 0 in 32 bits. In
    // height-int-min the height is -2^31, which has no positive counterpart in 32 bits. The bit
    // count is written as two bytes because the compression field starts right after it, at 30.
    const std::pair<const char*, Bytes> damaged[] = {
        {"width-huge", with_field(base, 18, 0x7FFFFFFF)},
        {"height-int-min", with_field(base, 22, 0x80000000)},
        {"size-overflowing", with_field(with_field(base, 18, 0x10000), 22, 0x10000)},
        {"offset-in-header", with_field(base, 10, 20)},
        {"offset-past-end", with_field(base, 10, 0xFFFFFFF0)},
        {"header-size-huge", with_field(base, 14, 0xFFFFFFFF)},
        {"colours-used-huge", with_field(base, 46, 0xFFFFFFFF)},
        {"bits-zero", with_field(base, 28, 0, 2)},
        {"rle8-with-no-data", with_field(base, 30, 1)},
        {"bit-fields-on-8-bits", with_field(base, 30, 3)},
        {"cut-in-header", Bytes(base.begin(), base.begin() + 30)},
        {"cut-in-pixels", Bytes(base.begin(), base.end() - 3)},
    };
    for (const auto& [name, file] : damaged) seeds.emplace_back(name, file);
    return seeds;
}

std::vector<std::pair<std::string, Bytes>> archive_seed_corpus() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (auto [width, height] : {std::pair{8, 1}, std::pair{24, 3}, std::pair{320, 200}}) {
        seeds.emplace_back("import-" + std::to_string(width) + "x" + std::to_string(height),
                           reference_archive(width, height, random_pixels(width, height, 7)));
    }
    auto ilbm = [](std::function<void(IlbmPlan&)> change) {
        IlbmPlan plan;
        // At 21 pixels a plane's row takes 3 bytes, or 4 when rows are made even, so the two row
        // rules give different files.
        plan.width = 21;
        plan.height = 3;
        // The change runs before the numbers are made, because they depend on the size and plane
        // count it may set; with 3 planes they are masked with 7.
        change(plan);
        plan.numbers = random_pixels(plan.width, plan.height, 5);
        for (auto& n : plan.numbers) n = static_cast<std::uint8_t>(n & ((1 << plan.planes) - 1));
        return make_ilbm(plan);
    };
    const std::pair<const char*, Bytes> pictures[] = {
        {"one-plane", ilbm([](IlbmPlan& s) { s.planes = 1; })},
        {"two-planes-even-rows", ilbm([](IlbmPlan& s) { s.planes = 2, s.even_rows = true; })},
        {"three-planes-byte-run", ilbm([](IlbmPlan& s) { s.planes = 3, s.compression = 1; })},
        {"mask-plane", ilbm([](IlbmPlan& s) { s.masking = 1; })},
        {"iff-length-and-chunks", ilbm([](IlbmPlan& s) {
             // The extra chunks have odd lengths, 15 and 3, which IFF pads to an even size, so a
             // reader that skips them must allow for the pad byte.
             s.game_form_length = false;
             s.even_rows = true;
             s.compression = 1;
             s.before_body = {{"CMAP", Bytes(15, 3)}};
             s.after_body = {{"ANNO", Bytes(3, 'x')}};
         })},
    };
    for (const auto& [name, form] : pictures) {
        seeds.emplace_back(std::string("game-") + name, make_archive({{"TITLESCR.LBM", form}}));
        seeds.emplace_back(std::string("plain-") + name,
                           make_archive({{"TITLESCR.LBM", form, false, false}}));
    }
    // The title is the second entry, so a reader that simply took the first would decode the wrong
    // one.
    seeds.emplace_back("three-entries", make_archive({{"A.LBM", Bytes(5, 1)},
                                                      {"TITLESCR.LBM", ilbm([](IlbmPlan&) {})},
                                                      {"C.PAL", Bytes(48, 2)}},
                                                     3));
    Bytes base = reference_archive(16, 2, random_pixels(16, 2, 3));
    const std::pair<const char*, std::pair<std::size_t, std::uint32_t>> damaged[] = {
        {"count-huge", {6, 0xFFFF}},
        {"offset-huge", {24, 0xFFFFFFF0}},
        {"length-huge", {32, 0xFFFFFFFF}},
        {"cunk-length-zero", {42, 0}},
        {"form-length-huge", {52, 0xFFFFFFFF}},
        {"bmhd-length-huge", {64, 0xFFFFFFFF}},
        {"width-huge", {68, 0xFFFFFFFF}},
        {"body-length-huge", {92, 0xFFFFFFFF}},
    };
    // The loop writes low byte first, although the fields inside the FORM are stored high byte
    // first. That makes no difference for the values used there, which are all ones; another value
    // would need its bytes turned round. The write at 68 covers two 16-bit fields, so width and
    // height both become 65535.
    for (const auto& [name, field] : damaged) {
        Bytes file = base;
        for (int i = 0; i < 4; ++i) {
            file[field.first + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(field.second >> (8 * i));
        }
        seeds.emplace_back(name, file);
    }
    // The last five bytes go while the length fields keep their values, so they promise more than
    // the file holds.
    seeds.emplace_back("cut-short", Bytes(base.begin(), base.end() - 5));
    return seeds;
}

}  // namespace titleimport::testing
