#include "picture/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace titleimport {

namespace {

// What the writing frame touches; it lives outside the frame, so libpng's longjmp skips no
// destructor.
struct WriteFrame {
    ByteString* out = nullptr;
    bool out_of_memory = false;
    char message[256] = {};
    png_structp png = nullptr;
    png_infop info = nullptr;
    jmp_buf jump;
};

extern "C" void png_writer_write(png_structp png, png_bytep bytes, size_t count) {
    WriteFrame& frame = *static_cast<WriteFrame*>(png_get_io_ptr(png));
    try {
        frame.out->append({bytes, count});
    } catch (const std::bad_alloc&) {
        frame.out_of_memory = true;
        png_error(png, "out of memory");
    }
}

extern "C" void png_writer_flush(png_structp) {}

extern "C" void png_writer_error(png_structp png, png_const_charp message) {
    WriteFrame& frame = *static_cast<WriteFrame*>(png_get_error_ptr(png));
    std::snprintf(frame.message, sizeof frame.message, "%s", message ? message : "an error");
    std::longjmp(frame.jump, 1);
}

extern "C" void png_writer_warning(png_structp, png_const_charp) {}

// The rows in the layout libpng writes: packed numbers, or RGB bytes.
struct Rows {
    int depth = 8;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> pointers;
};

void lay_out(const Picture& picture, Rows& rows) {
    const auto width = static_cast<std::size_t>(picture.width());
    const auto height = static_cast<std::size_t>(picture.height());
    std::size_t row_bytes = 3 * width;
    if (picture.indexed()) {
        const std::vector<Rgb>& palette = picture.palette();
        std::size_t colours = std::min<std::size_t>(palette.size(), 256);
        std::vector<std::uint8_t> numbers(width * height);
        for (std::size_t y = 0; y < height; ++y) {
            picture.read_numbers(static_cast<std::int64_t>(y), numbers.data() + y * width);
        }
        std::uint8_t largest = 0;
        for (const std::uint8_t number : numbers) largest = std::max(largest, number);
        colours = std::max<std::size_t>({colours, std::size_t{largest} + 1, 1});
        rows.depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
        for (std::size_t i = 0; i < colours; ++i) {
            const Rgb entry = i < palette.size() ? palette[i] : Rgb{};
            rows.palette.push_back({entry.red, entry.green, entry.blue});
        }
        row_bytes = (width * static_cast<std::size_t>(rows.depth) + 7) / 8;
        rows.pixels.assign(row_bytes * height, 0);
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* out = rows.pixels.data() + y * row_bytes;
            const std::uint8_t* in = numbers.data() + y * width;
            for (std::size_t x = 0; x < width; ++x) {
                const std::size_t bit = x * static_cast<std::size_t>(rows.depth);
                out[bit / 8] |= static_cast<std::uint8_t>(in[x] << (8 - rows.depth - bit % 8));
            }
        }
    } else {
        rows.pixels.resize(row_bytes * height);
        std::vector<std::uint32_t> line(width);
        for (std::size_t y = 0; y < height; ++y) {
            picture.read_colours(static_cast<std::int64_t>(y), line.data());
            std::uint8_t* out = rows.pixels.data() + y * row_bytes;
            for (std::size_t x = 0; x < width; ++x) {
                out[3 * x] = static_cast<std::uint8_t>(line[x] >> 16);
                out[3 * x + 1] = static_cast<std::uint8_t>(line[x] >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(line[x]);
            }
        }
    }
    rows.pointers.resize(height);
    for (std::size_t y = 0; y < height; ++y) rows.pointers[y] = rows.pixels.data() + y * row_bytes;
}

// The one frame libpng may longjmp to: it holds no object with a destructor.
bool write_in_frame(WriteFrame& frame, const Picture& picture, Rows& rows) {
    if (setjmp(frame.jump) != 0) return false;
    png_set_write_fn(frame.png, &frame, png_writer_write, png_writer_flush);
    // Fixed settings: the bytes depend on the picture alone.
    png_set_compression_level(frame.png, 9);
    png_set_compression_mem_level(frame.png, 8);
    png_set_compression_strategy(frame.png, Z_DEFAULT_STRATEGY);
    png_set_compression_window_bits(frame.png, 15);
    png_set_filter(frame.png, PNG_FILTER_TYPE_BASE,
                   picture.indexed() ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(frame.png, frame.info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), rows.depth,
                 picture.indexed() ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (picture.indexed()) {
        png_set_PLTE(frame.png, frame.info, rows.palette.data(),
                     static_cast<int>(rows.palette.size()));
    }
    png_set_rows(frame.png, frame.info, rows.pointers.data());
    png_write_png(frame.png, frame.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

Read<ByteString> write_png(const Picture& picture) {
    if (picture.width() <= 0 || picture.height() <= 0 || picture.width() > 0x7fffffff ||
        picture.height() > 0x7fffffff) {
        return Refusal{RefusalCode::png_not_written,
                       {"a picture of " + std::to_string(picture.width()) + " x " +
                        std::to_string(picture.height()) + " pixels"}};
    }
    Rows rows;
    ByteString bytes;
    try {
        lay_out(picture, rows);
    } catch (const std::bad_alloc&) {
        return Refusal{RefusalCode::png_not_written, {"out of memory"}};
    }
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
    const bool written = write_in_frame(frame, picture, rows);
    png_destroy_write_struct(&frame.png, &frame.info);
    if (!written) {
        return Refusal{
            RefusalCode::png_not_written,
            {frame.out_of_memory ? "out of memory" : std::string("libpng: ") + frame.message}};
    }
    return bytes;
}

}  // namespace titleimport
