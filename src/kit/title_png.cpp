#include "kit/title_png.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "colour/ega_colours.h"
#include "kit/output_file.h"
#include "picture/png_writer.h"
#include "util/number_text.h"

namespace titleimport {

Read<Done> write_title_png(const Kit& kit, const std::string& input, const std::string& output,
                           bool force, std::int64_t width, std::int64_t height,
                           const std::uint8_t* numbers, int block_width, int block_height) {
    const std::int64_t out_width = width * block_width, out_height = height * block_height;
    if (static_cast<std::uint64_t>(out_width) * static_cast<std::uint64_t>(out_height) >
        largest_png_pixels) {
        return Refusal{RefusalCode::png_too_large, {number(out_width), number(out_height)}};
    }
    const std::size_t row_width = static_cast<std::size_t>(out_width);
    ByteString screen;
    std::uint8_t* out = screen.append_to_fill(row_width * static_cast<std::size_t>(out_height));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = numbers + static_cast<std::size_t>(y * width);
        std::uint8_t* first = out;
        for (std::int64_t x = 0; x < width; ++x) {
            std::memset(out, row[x] & 15, static_cast<std::size_t>(block_width));
            out += block_width;
        }
        // The block's other rows are copies of its first.
        for (int copy = 1; copy < block_height; ++copy, out += row_width) {
            std::memcpy(out, first, row_width);
        }
    }
    const Picture picture = Picture::of_numbers(
        {out_width, out_height, true, {ega_colours.begin(), ega_colours.end()}}, std::move(screen));
    const Read<ByteString> png = write_png(picture);
    if (!png) return png.refusal();
    const std::span<const std::uint8_t> pieces[] = {png->bytes()};
    return write_output(kit, input, output, force, pieces);
}

std::vector<std::uint8_t> title_screen_rgba(std::int64_t width, std::int64_t height,
                                            const std::uint8_t* numbers, int block_width,
                                            int block_height, std::uint64_t most_pixels) {
    std::vector<std::uint8_t> rgba;
    const std::int64_t out_width = width * block_width, out_height = height * block_height;
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(out_width) * static_cast<std::uint64_t>(out_height) >
            std::min(most_pixels, largest_png_pixels)) {
        return rgba;
    }
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(out_width);
    rgba.resize(row_bytes * static_cast<std::size_t>(out_height));
    std::uint8_t* out = rgba.data();
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = numbers + static_cast<std::size_t>(y * width);
        std::uint8_t* first = out;
        for (std::int64_t x = 0; x < width; ++x) {
            const Rgb colour = ega_colours[row[x] & 15];
            for (int b = 0; b < block_width; ++b, out += 4) {
                out[0] = colour.red;
                out[1] = colour.green;
                out[2] = colour.blue;
                out[3] = 255;
            }
        }
        for (int copy = 1; copy < block_height; ++copy, out += row_bytes) {
            std::memcpy(out, first, row_bytes);
        }
    }
    return rgba;
}

}  // namespace titleimport
