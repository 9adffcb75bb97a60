#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "colour/ega_colours.h"
#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// GIF's LZW, written for the tests independently of the product's decoder: codes grow a bit
// whenever the decoder's next free code reaches the code width, up to 12 bits.
struct LzwPlan {
    unsigned min_code_size = 8;
    bool clear_first = true;       // a clear code before the first code, as most writers do
    unsigned clear_every = 0;      // a clear code after this many data codes (0: never)
    bool clear_when_full = false;  // else the full table is kept (the deferred clear)
    bool end_code = true;
};

// The codes, packed low bit first; `codes_written` (when given) gets every code emitted.
Bytes lzw_encode(const std::vector<std::uint8_t>& numbers, const LzwPlan& plan,
                 std::vector<unsigned>* codes_written = nullptr);
// Codes of the given widths, packed low bit first: for streams no encoder makes.
Bytes pack_codes(const std::vector<std::pair<unsigned, unsigned>>& codes_and_widths);

// A frame after the first, each with its own placement, table and Graphic Control Extension.
struct GifFramePlan {
    std::uint16_t left = 0, top = 0;
    std::uint16_t width = 8, height = 4;
    std::vector<Rgb> local_table;
    std::optional<std::uint8_t> transparent;
    std::uint8_t disposal = 0;  // what follows it: 0 and 1 keep it, 2 clears it, 3 restores
    bool interlaced = false;
    std::vector<std::uint8_t> numbers;  // top row first
};

struct GifPlan {
    const char* version = "89a";
    std::uint16_t screen_width = 8;
    std::uint16_t screen_height = 4;
    std::vector<Rgb> global_table;  // empty: none; else 2, 4, ..., 256 entries
    std::uint8_t background = 0;
    std::optional<std::uint8_t> transparent;  // a Graphic Control Extension with this index
    std::uint8_t disposal = 0;                // the first frame's (a Graphic Control Extension)
    std::vector<Bytes> extensions_before;     // whole extension blocks, written first
    std::uint16_t left = 0, top = 0;
    std::uint16_t frame_width = 8, frame_height = 4;
    std::vector<Rgb> local_table;
    bool interlaced = false;
    std::vector<std::uint8_t> numbers;  // the frame's numbers, top row first, as displayed
    LzwPlan lzw;
    std::optional<Bytes> data;  // LZW data to write instead of encoding `numbers`
    unsigned sub_block = 255;   // bytes a sub-block
    bool terminator = true;
    bool trailer = true;
    bool second_frame = false;  // a second image after the first, which readers pass over
    std::vector<GifFramePlan> more_frames;  // after the first (and the second_frame)
};

Bytes make_gif(const GifPlan& plan);

}  // namespace titleimport::testing
