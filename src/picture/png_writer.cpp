/*
 * Turns pictures into PNG bytes held in memory, either from a whole picture or from palette rows
 * packed by the caller. Both public writers check the sizes, fill a Layout with the palette and
 * row pointers, and hand it to write_layout, which owns the libpng structures and the output. From
 * there write_in_frame sets up libpng and write_rows feeds it the rows, while the callbacks append
 * what libpng produces to the output. A libpng error jumps back into write_in_frame, and
 * write_layout turns it into a refusal, so callers see neither a jump nor a partial file.
 */
#include "picture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace titleimport {

namespace {

// What the writing frame touches; it lives outside the frame, so libpng's longjmp skips no
// destructor.
struct WriteFrame {
    // Borrowed from write_layout, which declares it outside the frame a jump lands in.
    ByteString* out = nullptr;
    bool out_of_memory = false;
    char message[256] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Filled by setjmp in write_in_frame and valid only while that call is running.
    jmp_buf jump;
};

// libpng is C code, so an exception must not pass through it: a failed append becomes a libpng
// error instead.
extern "C" void png_writer_write(png_structp png, png_bytep bytes, size_t count) {
    WriteFrame& frame = *static_cast<WriteFrame*>(png_get_io_ptr(png));
    try {
        frame.out->append({bytes, count});
    } catch (const std::bad_alloc&) {
        // Set before png_error, which does not return; write_layout looks at this flag before the
        // message.
        frame.out_of_memory = true;
        png_error(png, "out of memory");
    }
}

extern "C" void png_writer_flush(png_structp) {}

// libpng requires that its error handler never return, hence the jump. The message is copied
// first, cut to 255 characters, so it can still be read once the png structure is gone.
extern "C" void png_writer_error(png_structp png, png_const_charp message) {
    WriteFrame& frame = *static_cast<WriteFrame*>(png_get_error_ptr(png));
    std::snprintf(frame.message, sizeof frame.message, "%s", message ? message : "an error");
    std::longjmp(frame.jump, 1);
}

extern "C" void png_writer_warning(png_structp, png_const_charp) {}

// What libpng is given: the header's fields, the palette and a pointer to each row as PNG
// holds it (packed numbers, or RGB bytes).
struct Layout {
    png_uint_32 width = 0;
    // Bits a pixel when indexed, bits a channel for RGB, where it stays 8.
    int depth = 8;
    bool indexed = false;
    std::vector<png_color> palette;
    // Not owned: both the pointers and the bytes they point to must last until write_layout
    // returns.
    std::span<const std::uint8_t* const> rows;
};

// Rounds up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2. The product is taken in 64
// bits, so a wide row does not overflow it.
std::size_t row_bytes_of(std::uint64_t width, int depth) {
    return static_cast<std::size_t>((width * static_cast<std::uint64_t>(depth) + 7) / 8);
}

// Below the frame libpng may longjmp to, so that none of its locals outlives a jump.
void write_rows(png_structp png, const Layout& layout) {
    const std::size_t row_bytes =
        layout.indexed ? row_bytes_of(layout.width, layout.depth) : 3 * std::size_t{layout.width};
    for (std::size_t y = 0; y < layout.rows.size(); ++y) {
        const std::uint8_t* row = layout.rows[y];
        if (layout.indexed && y > 0) {
            const std::uint8_t* above = layout.rows[y - 1];
            // Equal pointers settle it without reading the pixels, which helps when the caller
            // shares one row's bytes among several. The comparison covers whole bytes, so
            // differing unused bits at the end only cost the copy, not the picture.
            const bool copy = row == above || std::memcmp(row, above, row_bytes) == 0;
            png_set_filter(png, PNG_FILTER_TYPE_BASE, copy ? PNG_FILTER_UP : PNG_FILTER_NONE);
        }
        png_write_row(png, row);
    }
}

// The one frame libpng may longjmp to: it holds no object with a destructor.
bool write_in_frame(WriteFrame& frame, const Layout& layout, int level) {
    // Returns 0 when the jump is set, and 1 when png_writer_error jumps back. Calls that may fail
    // come after it.
    if (setjmp(frame.jump) != 0) return false;
    png_set_write_fn(frame.png, &frame, png_writer_write, png_writer_flush);
    // Fixed settings: the bytes depend on the picture alone.
    png_set_compression_level(frame.png, level);
    png_set_compression_mem_level(frame.png, 8);
    png_set_compression_strategy(frame.png, Z_DEFAULT_STRATEGY);
    png_set_compression_window_bits(frame.png, 15);
    // A palette row is unfiltered or a copy of the row above, chosen row by row; libpng keeps
    // the row above only if up is among the filters it starts with. On the first row both give
    // the same bytes, and libpng then takes the first it tries, none.
    png_set_filter(frame.png, PNG_FILTER_TYPE_BASE,
                   layout.indexed ? PNG_FILTER_NONE | PNG_FILTER_UP : PNG_ALL_FILTERS);
    const auto height = static_cast<png_uint_32>(layout.rows.size());
    // The header goes in before the palette, because libpng checks the palette's length against
    // the colour type and depth.
    png_set_IHDR(frame.png, frame.info, layout.width, height, layout.depth,
                 layout.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (layout.indexed) {
        png_set_PLTE(frame.png, frame.info, layout.palette.data(),
                     static_cast<int>(layout.palette.size()));
    }
    png_write_info(frame.png, frame.info);
    write_rows(frame.png, layout);
    png_write_end(frame.png, frame.info);
    return true;
}

Refusal refused_size(std::int64_t width, std::int64_t height) {
    return Refusal{
        RefusalCode::png_not_written,
        {"a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels"}};
}

// The output and the frame live here, above the jump, so they are destroyed normally whether or
// not writing succeeds.
Read<ByteString> write_layout(const Layout& layout, int level) {
    ByteString bytes;
    WriteFrame frame;
    frame.out = &bytes;
    frame.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &frame, png_writer_error,
                                        png_writer_warning);
    if (frame.png == nullptr)
        return Refusal{RefusalCode::png_not_written, {"libpng could not start"}};
    frame.info = png_create_info_struct(frame.png);
    if (frame.info == nullptr) {
        png_destroy_write_struct(&frame.png, nullptr);
        return Refusal{RefusalCode::png_not_written, {"libpng could not start"}};
    }
    const bool written = write_in_frame(frame, layout, level);
    // Runs after success and failure alike, before the result is looked at.
    png_destroy_write_struct(&frame.png, &frame.info);
    if (!written) {
        return Refusal{
            RefusalCode::png_not_written,
            {frame.out_of_memory ? "out of memory" : std::string("libpng: ") + frame.message}};
    }
    return bytes;
}

}  // namespace

// Numbers are not masked: one of 2^depth or more would spill into its neighbour's bits at depths
// below 8.
void pack_numbers(const std::uint8_t* numbers, std::size_t count, int depth, std::uint8_t* out) {
    if (depth == 8) {
        std::memcpy(out, numbers, count);
        return;
    }
    if (depth == 4) {
        // Two numbers a byte, an odd last one in the high half: 1, 2, 3 become 0x12, 0x30.
        const std::size_t pairs = count / 2;
        for (std::size_t i = 0; i < pairs; ++i) {
            out[i] = static_cast<std::uint8_t>(numbers[2 * i] << 4 | numbers[2 * i + 1]);
        }
        if (count % 2 != 0) out[pairs] = static_cast<std::uint8_t>(numbers[count - 1] << 4);
        return;
    }
    // Depths 1 and 2 come here, 8 or 4 pixels a byte. At depth 2 the numbers 1, 2, 3 gather to
    // 0x1B, then shift by 2 * (4 - 3) = 2 bits to 0x6C.
    const auto per_byte = static_cast<std::size_t>(8 / depth);
    for (std::size_t start = 0; start < count; start += per_byte) {
        const std::size_t end = std::min(count, start + per_byte);
        unsigned byte = 0;
        for (std::size_t i = start; i < end; ++i) byte = byte << depth | numbers[i];
        // A short last byte keeps its pixels in the highest bits.
        byte <<= static_cast<unsigned>(depth) * (start + per_byte - end);
        *out++ = static_cast<std::uint8_t>(byte);
    }
}

Read<ByteString> write_palette_png(std::int64_t width, int depth, std::span<const Rgb> palette,
                                   std::span<const std::uint8_t* const> rows, int level) {
    const auto height = static_cast<std::int64_t>(rows.size());
    // 0x7fffffff is the largest side PNG allows. The depth is tested before it is used as a shift.
    // Row contents are not checked: each row must hold row_bytes_of(width, depth) bytes.
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff ||
        (depth != 1 && depth != 2 && depth != 4 && depth != 8) || palette.empty() ||
        palette.size() > (std::size_t{1} << depth)) {
        return refused_size(width, height);
    }
    Layout layout;
    layout.width = static_cast<png_uint_32>(width);
    layout.depth = depth;
    layout.indexed = true;
    try {
        for (const Rgb entry : palette)
            layout.palette.push_back({entry.red, entry.green, entry.blue});
    } catch (const std::bad_alloc&) {
        return Refusal{RefusalCode::png_not_written, {"out of memory"}};
    }
    layout.rows = rows;
    return write_layout(layout, level);
}

// An indexed picture is read twice, since the depth, and with it the packed row size, is known
// only after the largest number has been found.
Read<ByteString> write_png(const Picture& picture, int level) {
    if (picture.width() <= 0 || picture.height() <= 0 || picture.width() > 0x7fffffff ||
        picture.height() > 0x7fffffff) {
        return refused_size(picture.width(), picture.height());
    }
    const auto width = static_cast<std::size_t>(picture.width());
    const auto height = static_cast<std::size_t>(picture.height());
    std::vector<std::uint8_t> pixels;
    std::vector<const std::uint8_t*> rows;
    Layout layout;
    layout.width = static_cast<png_uint_32>(picture.width());
    layout.indexed = picture.indexed();
    try {
        rows.resize(height);
        if (picture.indexed()) {
            // The fewest bits that hold every number the rows use and every palette entry.
            std::vector<std::uint8_t> numbers(width);
            std::uint8_t largest = 0;
            // Rows a held picture holds are read where they are, the others into `numbers`.
            const auto numbers_of = [&](std::size_t y) {
                // A row that went through `numbers` is valid only until the next call, so each one
                // is used up before another is asked for.
                const std::uint8_t* held = picture.held_numbers(static_cast<std::int64_t>(y));
                if (held != nullptr) return held;
                picture.read_numbers(static_cast<std::int64_t>(y), numbers.data());
                return static_cast<const std::uint8_t*>(numbers.data());
            };
            for (std::size_t y = 0; y < height; ++y) {
                const std::uint8_t* row = numbers_of(y);
                largest = std::max(largest, *std::max_element(row, row + width));
            }
            const std::vector<Rgb>& palette = picture.palette();
            // With 3 palette entries and a largest number of 4, this is max(3, 5, 1) = 5, so the
            // depth is 4 and entries 3 and 4 are written black.
            const std::size_t colours = std::max<std::size_t>(
                {std::min<std::size_t>(palette.size(), 256), std::size_t{largest} + 1, 1});
            layout.depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
            for (std::size_t i = 0; i < colours; ++i) {
                const Rgb entry = i < palette.size() ? palette[i] : Rgb{};
                layout.palette.push_back({entry.red, entry.green, entry.blue});
            }
            const std::size_t row_bytes = row_bytes_of(width, layout.depth);
            // Sized once, before any row pointer is taken: growing it later would leave `rows`
            // dangling.
            pixels.resize(row_bytes * height);
            for (std::size_t y = 0; y < height; ++y) {
                pack_numbers(numbers_of(y), width, layout.depth, pixels.data() + y * row_bytes);
                rows[y] = pixels.data() + y * row_bytes;
            }
        } else {
            const std::size_t row_bytes = 3 * width;
            pixels.resize(row_bytes * height);
            std::vector<std::uint32_t> line(width);
            for (std::size_t y = 0; y < height; ++y) {
                // Each colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; PNG
                // wants them as separate bytes in that order.
                picture.read_colours(static_cast<std::int64_t>(y), line.data());
                std::uint8_t* out = pixels.data() + y * row_bytes;
                for (std::size_t x = 0; x < width; ++x) {
                    out[3 * x] = static_cast<std::uint8_t>(line[x] >> 16);
                    out[3 * x + 1] = static_cast<std::uint8_t>(line[x] >> 8);
                    out[3 * x + 2] = static_cast<std::uint8_t>(line[x]);
                }
                rows[y] = out;
            }
        }
    } catch (const std::bad_alloc&) {
        return Refusal{RefusalCode::png_not_written, {"out of memory"}};
    }
    // The span views the local vector, which outlives the call below.
    layout.rows = rows;
    return write_layout(layout, level);
}

}  // namespace titleimport
