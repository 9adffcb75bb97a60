/*
 * Turns colour numbers into a 4-bit palette PNG, enlarging each pixel to a block, and writes it to
 * a file. The writing function checks the enlarged size, has the other build the whole PNG in
 * memory, and passes the bytes to write_output. A refusal from any step goes back to the caller.
 */
#include "kit/title_png.h"

#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "colour/ega_colours.h"
#include "kit/output_file.h"
#include "picture/png_writer.h"
#include "util/number_text.h"

namespace titleimport {

Read<ByteString> make_title_png(std::int64_t width, std::int64_t height,
                                const std::uint8_t* numbers, int block_width, int block_height,
                                int level) {
    const std::int64_t out_width = width * block_width, out_height = height * block_height;
    // The sides are tested first, so a negative one is refused before the casts could make it a
    // huge unsigned number.
    if (width <= 0 || height <= 0 || block_width <= 0 || block_height <= 0 ||
        static_cast<std::uint64_t>(out_width) * static_cast<std::uint64_t>(out_height) >
            largest_png_pixels) {
        return Refusal{RefusalCode::png_not_written,
                       {"a picture of " + std::to_string(out_width) + " x " +
                        std::to_string(out_height) + " pixels"}};
    }
    // Each row of blocks is packed once, at 4 bits a pixel, and stands for all its rows: the
    // writer sends a row the same as the one above as a copy, which zlib takes at almost no
    // cost (a 1600 x 1200 preview is 200 different rows, each 6 times).
    std::vector<std::uint8_t> packed;
    // One pointer per output row, into `packed`, which must keep its size and outlive the PNG
    // writer's call.
    std::vector<const std::uint8_t*> rows;
    try {
        const auto row_width = static_cast<std::size_t>(out_width);
        // Rounds up so that an odd width keeps its last pixel: 5 pixels take 3 bytes.
        const std::size_t row_bytes = (row_width + 1) / 2;
        std::vector<std::uint8_t> wide(row_width);
        packed.resize(row_bytes * static_cast<std::size_t>(height));
        rows.resize(static_cast<std::size_t>(out_height));
        const auto block = static_cast<std::size_t>(block_width);
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint8_t* row = numbers + static_cast<std::size_t>(y * width);
            for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
                // The mask keeps each number within 4 bits; with blocks 3 wide, a 9 becomes 9 9 9.
                std::memset(wide.data() + x * block, row[x] & 15, block);
            }
            std::uint8_t* out = packed.data() + static_cast<std::size_t>(y) * row_bytes;
            pack_numbers(wide.data(), row_width, 4, out);
            for (int copy = 0; copy < block_height; ++copy) {
                // With blocks 6 tall, picture row 2 fills entries 12 to 17, all with the same
                // pointer.
                rows[static_cast<std::size_t>(y * block_height + copy)] = out;
            }
        }
    } catch (const std::bad_alloc&) {
        // Covers the buffers made above; the PNG writer runs outside this try.
        return Refusal{RefusalCode::png_not_written, {"out of memory"}};
    }
    return write_palette_png(out_width, 4, ega_colours, rows, level);
}

Read<Done> write_title_png(const Kit& kit, const std::string& input, const std::string& output,
                           bool force, std::int64_t width, std::int64_t height,
                           const std::uint8_t* numbers, int block_width, int block_height) {
    const std::int64_t out_width = width * block_width, out_height = height * block_height;
    // Checked here too, so that too large a picture gets its own refusal code instead of
    // make_title_png's general one.
    if (static_cast<std::uint64_t>(out_width) * static_cast<std::uint64_t>(out_height) >
        largest_png_pixels) {
        return Refusal{RefusalCode::png_too_large, {number(out_width), number(out_height)}};
    }
    // The PNG is complete before write_output is called, so a refusal here comes before that call.
    const Read<ByteString> png = make_title_png(width, height, numbers, block_width, block_height);
    if (!png) return png.refusal();
    const std::span<const std::uint8_t> pieces[] = {png->bytes()};
    return write_output(kit, input, output, force, pieces);
}

}  // namespace titleimport
