// `decode_floor FILE [RUNS]`: the time titlekit's decoder takes for a PNG or JPEG against the
// library alone decoding the same file into memory (as djpeg and pngtopnm do, without writing),
// medians of RUNS interleaved runs, and their ratio.
// `decode_floor FILE --alone`: the library alone, once, and nothing else, for timing as a process
// (bench/photo_job.py: libpng's row decode).
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// After <cstddef> and <cstdio>: libjpeg's header uses size_t and FILE undeclared.
#include <jpeglib.h>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/picture_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

// libjpeg alone: the default RGB output, every row into one buffer.
std::size_t jpeg_alone(const std::vector<unsigned char>& file) {
    // info is zeroed before any field is used. The library fills in its state step by step, so the
    // calls below must keep their order: error handler, create, source, header, start, rows,
    // finish, destroy.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // jpeg_std_error fills errors with the default handlers and returns its address, so errors has
    // to live as long as info. It is set before jpeg_create_decompress because that call can
    // already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The source keeps a pointer into file instead of a copy, so the bytes must stay in place
    // until decoding ends.
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size is known only after jpeg_start_decompress. A row of 100 pixels takes 300
    // bytes with three components and 100 bytes for a greyscale file.
    const std::size_t row_size = std::size_t{info.output_width} * info.output_components;
    std::vector<unsigned char> pixels(row_size * info.output_height);
    // jpeg_read_scanlines advances output_scanline itself, which both moves the row address and
    // ends the loop.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + info.output_scanline * row_size;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels.size();
}

// The read position that libpng hands back to read_from. The file is borrowed, not owned.
struct Reader {
    const std::vector<unsigned char>* file;
    std::size_t at;
};

// libpng calls this for each piece it needs and expects exactly count bytes. Advancing at makes
// the next call continue where this one stopped.
extern "C" void read_from(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    std::copy_n(reader->file->data() + reader->at, count, out);
    reader->at += count;
}

// libpng alone: the stored rows, every row into one buffer.
std::size_t png_alone(const std::vector<unsigned char>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    png_set_read_fn(png, &reader, read_from);
    png_read_info(png, info);
    // Gives 7 passes for an interlaced file and 1 otherwise. It has to come before
    // png_read_update_info, which settles the row size used below.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_size = png_get_rowbytes(png, info);
    const std::size_t height = png_get_image_height(png, info);
    std::vector<unsigned char> pixels(row_size * height);
    // Every pass goes over all rows again and fills in more of their pixels, so the buffer must
    // keep its contents from one pass to the next.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t y = 0; y < height; ++y)
            png_read_row(png, pixels.data() + y * row_size, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels.size();
}

// libpng alone, row by row into one row (an interlaced picture into all of them): what a decoder
// that hands each row on must do at least.
std::size_t png_rows_alone(const std::vector<unsigned char>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    png_set_read_fn(png, &reader, read_from);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t row_size = png_get_rowbytes(png, info);
    const std::size_t height = png_get_image_height(png, info);
    std::vector<unsigned char> pixels(passes > 1 ? row_size * height : row_size);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t y = 0; y < height; ++y)
            png_read_row(png, pixels.data() + (passes > 1 ? y * row_size : 0), nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return row_size * height;
}

// Sorts its own copy, so the caller's times keep their order. Nine values give the one at index 4;
// an even count gives the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_floor FILE [RUNS]\n");
        return 2;
    }
    std::ifstream stream(argv[1], std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(stream), {}};
    const bool jpeg = file.size() > 2 && file[0] == 0xff && file[1] == 0xd8;
    if (argc > 2 && std::string(argv[2]) == "--alone") {
        return (jpeg ? jpeg_alone(file) : png_rows_alone(file)) > 0 ? 0 : 1;
    }
    const int runs = argc > 2 ? std::stoi(argv[2]) : 9;
    std::vector<double> alone_times;
    std::vector<double> ours_times;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        const std::size_t bytes = jpeg ? jpeg_alone(file) : png_alone(file);
        alone_times.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        const titleimport::Read<titleimport::Picture> read =
            titleimport::read_picture(titleimport::ByteString(std::span(file.data(), file.size())));
        ours_times.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!read || bytes == 0) {
            std::fprintf(stderr, "%s: %s\n", argv[1],
                         read ? "the library read nothing" : describe(read.refusal()).c_str());
            return 1;
        }
        if (run == 0) std::printf("%s\n", describe_picture(read->facts).c_str());
    }
    const double alone = median(alone_times);
    const double ours = median(ours_times);
    std::printf("library alone %.1f ms, titlekit %.1f ms, ratio %.3f (medians of %d)\n", alone,
                ours, ours / alone, runs);
    return 0;
}
