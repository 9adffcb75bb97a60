/*
 * Writes GIF files block by block, with an LZW encoder that can also produce unusual streams.
 * Colour numbers are first put in storage order, then turned into LZW codes, packed into bits and
 * cut into sub-blocks. The encoder tracks the decoder's table size beside its own table, because
 * code widths must follow what the decoder knows at that point. Ready-made LZW data can replace
 * the encoder's output for the first image.
 */
#include "support/gif_writer.h"

#include <bit>
#include <map>

namespace titleimport::testing {

namespace {

// Collects codes of varying width into bytes, the first code in the lowest bits. The count of bits
// written tells when a new byte is needed; bits unused in the last byte stay zero.
class BitPacker {
  public:
    void put(unsigned code, unsigned width) {
        for (unsigned i = 0; i < width; ++i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if (code >> i & 1) bytes_.back() |= static_cast<std::uint8_t>(1u << (bits_ % 8));
            ++bits_;
        }
    }
    Bytes take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
    std::uint64_t bits_ = 0;
};

void append_table(Bytes& out, const std::vector<Rgb>& table) {
    for (const Rgb& c : table) out.insert(out.end(), {c.red, c.green, c.blue});
}

// The size field of a table: 2^(field + 1) entries.
std::uint8_t table_field(const std::vector<Rgb>& table) {
    // Finds the smallest field whose table holds the entries: 16 entries give 3, since 2 << 3 is
    // 16. The entries are written without padding, so a table needs a power of two of them, from 2
    // to 256.
    unsigned field = 0;
    while ((2u << field) < table.size()) ++field;
    return static_cast<std::uint8_t>(field);
}

}  // namespace

Bytes pack_codes(const std::vector<std::pair<unsigned, unsigned>>& codes_and_widths) {
    BitPacker packer;
    for (const auto& [code, width] : codes_and_widths) packer.put(code, width);
    return packer.take();
}

Bytes lzw_encode(const std::vector<std::uint8_t>& numbers, const LzwPlan& plan,
                 std::vector<unsigned>* codes_written) {
    // Colour numbers must be below the clear code, or they would be taken for control codes. With
    // a minimum code size of 2, colours are 0 to 3, clear is 4, end is 5 and the first table entry
    // is 6.
    const unsigned clear = 1u << plan.min_code_size;
    const unsigned end = clear + 1;
    BitPacker packer;
    std::map<std::pair<unsigned, std::uint8_t>, unsigned> table;
    unsigned next = end + 1;
    // The decoder reads each code at the width its own table asks for. Its table gains an
    // entry with every code but the first after a clear, so it is followed here on its own.
    unsigned decoder_next = end + 1;
    bool first_after_clear = true;
    // Picks the width from the decoder's next free entry: with a minimum code size of 8, codes
    // take 9 bits while that entry is 258 to 511 and 10 bits from 512. The cap of 12 holds once
    // the table is full at 4096. The width is settled before a clear resets the count, so the
    // clear code itself still goes out at the old width.
    auto put = [&](unsigned code) {
        const unsigned width = std::min(
            12u,
            std::max(plan.min_code_size + 1, static_cast<unsigned>(std::bit_width(decoder_next))));
        packer.put(code, width);
        if (codes_written) codes_written->push_back(code);
        if (code == clear) {
            decoder_next = end + 1;
            first_after_clear = true;
        } else if (code != end) {
            if (!first_after_clear && decoder_next < 4096) ++decoder_next;
            first_after_clear = false;
        }
    };
    auto reset = [&] {
        put(clear);
        table.clear();
        next = end + 1;
    };
    if (plan.clear_first) put(clear);
    unsigned data_codes = 0;
    std::size_t i = 0;
    while (i < numbers.size()) {
        // Follows the longest sequence already in the table, one number at a time. For 1, 1, 1
        // with a minimum code size of 2, the first pass writes 1 and stores the pair (1, 1) as 6;
        // the second finds that pair and writes 6.
        unsigned code = numbers[i++];
        while (i < numbers.size()) {
            const auto found = table.find({code, numbers[i]});
            if (found == table.end()) break;
            code = found->second;
            ++i;
        }
        put(code);
        ++data_codes;
        // The number that broke the match is stored as the new entry's last one but not consumed:
        // it starts the next code. Entries stop at 4095, the largest 12-bit code.
        if (i < numbers.size() && next < 4096) table[{code, numbers[i]}] = next++;
        // The count includes data codes only and runs on across clears. A clear can also follow
        // the last data code, just before the end code.
        if (plan.clear_every != 0 && data_codes % plan.clear_every == 0) {
            reset();
        } else if (plan.clear_when_full && next == 4096) {
            reset();
        }
    }
    if (plan.end_code) put(end);
    return packer.take();
}

namespace {

// A Graphic Control Extension: disposal, the transparency flag and index.
void append_control(Bytes& out, std::optional<std::uint8_t> transparent, std::uint8_t disposal) {
    // The flags byte holds the disposal from bit 2 up and the transparency flag in bit 0: disposal
    // 2 with a transparent colour gives 9.
    out.insert(out.end(),
               {0x21, 0xF9, 4, static_cast<std::uint8_t>(disposal << 2 | (transparent ? 1 : 0)), 0,
                0, transparent.value_or(0), 0});
}

// An image: its descriptor, local table and LZW data of `numbers` (or `data`), in sub-blocks.
void append_image(Bytes& out, const GifPlan& plan, const GifFramePlan& frame,
                  const std::optional<Bytes>& data) {
    out.push_back(0x2C);
    append_le(out, frame.left, 2);
    append_le(out, frame.top, 2);
    append_le(out, frame.width, 2);
    append_le(out, frame.height, 2);
    const bool local = !frame.local_table.empty();
    // An interlaced frame with a local table of 4 colours gives 0x80 | 0x40 | 1 = 0xC1.
    out.push_back(static_cast<std::uint8_t>((local ? 0x80 : 0) | (frame.interlaced ? 0x40 : 0) |
                                            (local ? table_field(frame.local_table) : 0)));
    append_table(out, frame.local_table);
    std::vector<std::uint8_t> stored;
    // Rows are given as displayed and stored in four passes: a frame 4 rows high is stored as rows
    // 0, 2, 1, 3. The copying happens even when `data` replaces the result, so an interlaced frame
    // needs its width * height numbers either way.
    if (frame.interlaced) {
        const std::size_t w = frame.width;
        static constexpr unsigned starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (unsigned y = starts[pass]; y < frame.height; y += steps[pass]) {
                stored.insert(stored.end(), frame.numbers.begin() + static_cast<long>(y * w),
                              frame.numbers.begin() + static_cast<long>((y + 1) * w));
            }
        }
    } else {
        stored = frame.numbers;
    }
    out.push_back(static_cast<std::uint8_t>(plan.lzw.min_code_size));
    const Bytes lzw = data ? *data : lzw_encode(stored, plan.lzw);
    // The sub-block size must be 1 to 255: its length goes into one byte, and the loop advances by
    // it.
    for (std::size_t at = 0; at < lzw.size(); at += plan.sub_block) {
        const std::size_t n = std::min<std::size_t>(plan.sub_block, lzw.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), lzw.begin() + static_cast<long>(at),
                   lzw.begin() + static_cast<long>(at + n));
    }
    // An empty sub-block ends the image data.
    if (plan.terminator) out.push_back(0);
}

}  // namespace

Bytes make_gif(const GifPlan& plan) {
    Bytes out;
    append_tag(out, "GIF");
    append_tag(out, plan.version);
    append_le(out, plan.screen_width, 2);
    append_le(out, plan.screen_height, 2);
    const bool global = !plan.global_table.empty();
    out.push_back(static_cast<std::uint8_t>((global ? 0x80 : 0) | 0x70 |
                                            (global ? table_field(plan.global_table) : 0)));
    out.push_back(plan.background);
    out.push_back(0);  // aspect
    append_table(out, plan.global_table);
    for (const Bytes& extension : plan.extensions_before) {
        out.insert(out.end(), extension.begin(), extension.end());
    }
    // The control extension comes after the other extensions so that it stands directly before the
    // image it applies to.
    if (plan.transparent || plan.disposal != 0) {
        append_control(out, plan.transparent, plan.disposal);
    }
    GifFramePlan first;
    first.left = plan.left, first.top = plan.top;
    first.width = plan.frame_width, first.height = plan.frame_height;
    first.local_table = plan.local_table;
    first.interlaced = plan.interlaced;
    first.numbers = plan.numbers;
    append_image(out, plan, first, plan.data);
    if (plan.second_frame) {
        // The second image keeps the first one's placement, local table and interlacing, but is
        // filled with colour 1 and has no control extension.
        first.numbers.assign(plan.numbers.size(), 1);
        append_image(out, plan, first, std::nullopt);
    }
    for (const GifFramePlan& frame : plan.more_frames) {
        if (frame.transparent || frame.disposal != 0) {
            append_control(out, frame.transparent, frame.disposal);
        }
        append_image(out, plan, frame, std::nullopt);
    }
    if (plan.trailer) out.push_back(0x3B);
    return out;
}

}  // namespace titleimport::testing
