/*
 * Builds WebP files for tests: libwebp encodes the pixels, and the container around them is
 * written by hand. Each picture goes through encode(), which yields a complete file. When metadata
 * or animation is wanted, bitstream_chunks() lifts the image chunks out of that file, and they are
 * put behind a new VP8X header and closed by riff(). Chunk order matters to readers: VP8X comes
 * first, ANIM before the frames, and EXIF after the image.
 */
#include "support/webp_writer.h"

#include <webp/encode.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace titleimport::testing {

namespace {

// Lowest byte first, cut to the given count: 639 in 3 bytes is 7F 02 00.
void put_le(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_chunk(Bytes& out, const char* tag, const Bytes& data) {
    out.insert(out.end(), tag, tag + 4);
    put_le(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks start at even offsets, so odd data gets a zero byte that the size field does not
    // count: 5 bytes of data are stored as size 5 and take 14 bytes with the header.
    if (data.size() % 2 != 0) out.push_back(0);
}

Bytes riff(const Bytes& chunks) {
    Bytes out = {'R', 'I', 'F', 'F'};
    // The size covers the WEBP tag and the chunks, but not the 8 bytes of RIFF tag and size before
    // them.
    put_le(out, static_cast<std::uint32_t>(4 + chunks.size()), 4);
    out.insert(out.end(), {'W', 'E', 'B', 'P'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// Three reserved bytes follow the flags. Sizes are stored less one in 24 bits, so width and height
// must be at least 1.
Bytes vp8x(std::uint8_t flags, std::uint32_t width, std::uint32_t height) {
    Bytes data = {flags, 0, 0, 0};
    put_le(data, width - 1, 3);
    put_le(data, height - 1, 3);
    return data;
}

// What libwebp's encoder makes of the frame: a whole file.
Bytes encode(const WebpFrame& frame) {
    WebPConfig config;
    WebPPicture picture;
    if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0) {
        throw std::runtime_error("libwebp's encoder does not start");
    }
    config.lossless = frame.lossless ? 1 : 0;
    config.quality = static_cast<float>(frame.quality);
    // Without exact the encoder may change the colours under fully transparent pixels, and a
    // lossless comparison of all four channels would fail.
    config.exact = frame.lossless ? 1 : 0;
    config.thread_level = 0;
    // Lossless coding works on ARGB and lossy on YUV, so this must be set before the import
    // chooses the buffer to fill.
    picture.use_argb = frame.lossless ? 1 : 0;
    picture.width = static_cast<int>(frame.width);
    picture.height = static_cast<int>(frame.height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool encoded = WebPPictureImportRGBA(&picture, frame.rgba.data(),
                                               static_cast<int>(4 * frame.width)) != 0 &&
                         WebPEncode(&config, &picture) != 0;
    // Both libwebp buffers are released before the result is checked, so a refused frame leaks
    // neither. The bytes are copied out first because the writer owns them.
    WebPPictureFree(&picture);
    Bytes out(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!encoded) throw std::runtime_error("libwebp's encoder refused the frame");
    return out;
}

// The frame's bitstream chunks (ALPH and VP8, or VP8L), without the RIFF header and VP8X.
Bytes bitstream_chunks(const Bytes& file) {
    Bytes out;
    // Skips the RIFF tag, the size and the WEBP tag, 12 bytes in all.
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::uint32_t size = std::uint32_t{file[at + 4]} | std::uint32_t{file[at + 5]} << 8 |
                                   std::uint32_t{file[at + 6]} << 16 |
                                   std::uint32_t{file[at + 7]} << 24;
        // Tag and size, the data, and the pad byte of an odd chunk: a size of 5 gives 14. The
        // sizes are taken as they stand, so this is for whole files from encode().
        const std::size_t whole = 8 + size + size % 2;
        if (std::memcmp(file.data() + at, "VP8X", 4) != 0) {
            out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + whole));
        }
        at += whole;
    }
    return out;
}

bool has_alpha(const WebpFrame& frame) {
    for (std::size_t i = 3; i < frame.rgba.size(); i += 4) {
        if (frame.rgba[i] != 255) return true;
    }
    return false;
}

}  // namespace

std::vector<std::uint8_t> webp_test_pixels(std::uint32_t width, std::uint32_t height, bool alpha,
                                           std::uint32_t seed) {
    std::vector<std::uint8_t> out;
    out.reserve(4 * std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The generator advances on every pixel, used or not, so a pixel's noise depends only
            // on the seed and its position in the scan. The noise is taken from bits 16 to 23
            // because the low bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            // Blocks of 8 by 8 alternate between smooth and noisy like a chessboard; the top left
            // one is smooth.
            const bool noisy = (x / 8 + y / 8) % 2 != 0;
            // Runs from 0 to 255 across the picture: a width of 5 gives 0, 63, 127, 191, 255. A
            // width of 1 divides by 1 instead of 0.
            out.push_back(static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)));
            out.push_back(static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)));
            out.push_back(static_cast<std::uint8_t>(noisy ? seed >> 16 : (x * y) % 256));
            out.push_back(alpha ? static_cast<std::uint8_t>((x * 7 + y * 13) % 256) : 255);
        }
    }
    return out;
}

Bytes write_webp(const WebpFrame& frame, const Bytes& exif) {
    const Bytes file = encode(frame);
    // With no metadata the encoder's own file is returned untouched.
    if (exif.empty()) return file;
    Bytes chunks;
    const std::uint8_t alpha_flag = has_alpha(frame) ? 0x10 : 0;
    // 0x08 announces the EXIF chunk and 0x10 transparency.
    put_chunk(chunks, "VP8X", vp8x(alpha_flag | 0x08, frame.width, frame.height));
    const Bytes image = bitstream_chunks(file);
    chunks.insert(chunks.end(), image.begin(), image.end());
    put_chunk(chunks, "EXIF", exif);
    return riff(chunks);
}

Bytes write_animated_webp(std::uint32_t canvas_width, std::uint32_t canvas_height,
                          const std::vector<WebpFrame>& frames) {
    Bytes chunks;
    // 0x02 marks an animation; 0x10 is set whether or not a frame has transparent pixels.
    put_chunk(chunks, "VP8X", vp8x(0x02 | 0x10, canvas_width, canvas_height));
    Bytes anim;
    put_le(anim, 0xFF2040C0, 4);  // a background colour readers are free to leave transparent
    // A loop count of 0 means repeat for ever.
    put_le(anim, 0, 2);
    put_chunk(chunks, "ANIM", anim);
    for (const WebpFrame& frame : frames) {
        Bytes anmf;
        // The format stores offsets in units of two pixels, so they should be even: 5 is written
        // as 2 and read back as 4.
        put_le(anmf, frame.left / 2, 3);
        put_le(anmf, frame.top / 2, 3);
        put_le(anmf, frame.width - 1, 3);
        put_le(anmf, frame.height - 1, 3);
        put_le(anmf, 100, 3);
        // Bit 1 means do not blend and bit 0 means clear to the background afterwards, so an
        // unblended frame that is disposed of gives 3.
        anmf.push_back(static_cast<std::uint8_t>((frame.blend ? 0 : 2) |
                                                 (frame.dispose_to_background ? 1 : 0)));
        // A frame holds only its image chunks; the file's single VP8X describes the canvas.
        const Bytes image = bitstream_chunks(encode(frame));
        anmf.insert(anmf.end(), image.begin(), image.end());
        put_chunk(chunks, "ANMF", anmf);
    }
    return riff(chunks);
}

}  // namespace titleimport::testing
