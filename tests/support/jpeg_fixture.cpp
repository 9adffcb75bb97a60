/*
 * Encodes small JPEG files in memory through libjpeg, from given samples or from a generated
 * pattern. Both entry points share one routine and differ only in where its rows come from. The
 * generated pattern uses a fixed seed, so equal settings give equal input to the encoder.
 */
#include "support/jpeg_fixture.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstddef> and <cstdio>: libjpeg's header uses size_t and FILE undeclared.
#include <jpeglib.h>

namespace titleimport::testing {

namespace {

// `samples` null: edges and noise. libjpeg's default error handler exits on an error, which
// these settings never meet.
Bytes write_jpeg(const JpegFixture& fixture, const std::vector<std::uint8_t>* samples) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = fixture.width;
    info.image_height = fixture.height;
    info.input_components = fixture.components;
    info.in_color_space = fixture.components == 1   ? JCS_GRAYSCALE
                          : fixture.components == 4 ? JCS_CMYK
                                                    : JCS_RGB;
    // The defaults depend on the input colour space, so it must be set first. They also overwrite
    // earlier choices, so quality, progression and arithmetic coding are set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, fixture.quality, TRUE);
    if (fixture.components == 4) {
        jpeg_set_colorspace(&info, fixture.ycck ? JCS_YCCK : JCS_CMYK);
        // Setting the colour space switches the Adobe marker on for CMYK and YCCK, so the
        // fixture's choice must come after it.
        info.write_Adobe_marker = fixture.adobe_marker ? TRUE : FALSE;
    }
    if (fixture.progressive) jpeg_simple_progression(&info);
    info.arith_code = fixture.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts extra markers only between the start of compression and the first scanline.
    if (!fixture.app1.empty()) {
        jpeg_write_marker(&info, JPEG_APP0 + 1, fixture.app1.data(),
                          static_cast<unsigned int>(fixture.app1.size()));
    }
    const std::size_t row_size = fixture.width * static_cast<std::size_t>(fixture.components);
    std::vector<unsigned char> row(row_size);
    std::uint32_t seed = 99;
    while (info.next_scanline < info.image_height) {
        if (samples != nullptr) {
            const std::size_t start = info.next_scanline * row_size;
            // Too short a sample vector makes at() throw instead of reading past its end.
            for (std::size_t i = 0; i < row_size; ++i) row[i] = samples->at(start + i);
        }
        for (std::size_t i = 0; i < row_size && samples == nullptr; ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::size_t x = i / static_cast<std::size_t>(fixture.components);
            // Cells of 4 x 4 pixels alternate between a horizontal ramp and noise. The seed
            // advances for every sample, in ramp cells too.
            row[i] = static_cast<unsigned char>((x / 4 + info.next_scanline / 4) % 2 ? seed >> 16
                                                                                     : x * 9);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and size are final only after compression finishes, and destroying the compressor
    // does not free the buffer, so it is copied and then freed here.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

}  // namespace

Bytes write_jpeg_fixture(const JpegFixture& fixture) {
    return write_jpeg(fixture, nullptr);
}

Bytes write_jpeg_samples(const JpegFixture& fixture, const std::vector<std::uint8_t>& samples) {
    return write_jpeg(fixture, &samples);
}

}  // namespace titleimport::testing
