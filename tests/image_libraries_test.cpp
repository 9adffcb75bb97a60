// The image libraries every build links (the system's, or those built from Debian's sources for
// Windows and the web): each one works with the headers it was built with, libpng writes and reads
// back every kind of PNG, libjpeg-turbo compresses and decompresses, libwebp encodes, decodes and
// takes its container apart, and each library's error exit comes back to the caller through
// setjmp, as the decoders will use it, with nothing printed.
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A deterministic, busy pattern: every byte value, runs and steps, so a filter or a bit-depth
// slip changes the result.
Bytes pattern(std::size_t count, unsigned seed) {
    Bytes bytes(count);
    std::uint32_t state = 2463534242u ^ seed;
    // Three bytes in seven follow a ramp and the other four take the low byte of a xorshift state.
    // With seed 3 the first bytes are 3, 40 and 77. The state moves on at each step, used or not,
    // so the same seed gives the same bytes on each run.
    for (std::size_t i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<unsigned char>((i % 7 < 3) ? (i * 37 + seed) : state);
    }
    return bytes;
}

TEST(ImageLibraries, EachLibraryIsTheOneItsHeadersDescribe) {
    // The function answers for the library that was linked and the macro for the header that was
    // compiled in, so a mixed pair shows here.
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
    EXPECT_EQ(png_access_version_number(), static_cast<png_uint_32>(PNG_LIBPNG_VER));
    // libjpeg checks the caller's version and structure size when an object is made.
    jpeg_decompress_struct decompress{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before the object is created, because creation reports a
    // mismatch through it. This is libjpeg's standard manager, whose error exit ends the process,
    // so a mismatch would stop the test program here.
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    EXPECT_EQ(JPEG_LIB_VERSION, 62);  // the 6b API that Debian's libjpeg62-turbo has
}

TEST(ImageLibraries, ZlibCompressesAndRestoresBytes) {
    const Bytes original = pattern(100000, 3);
    // The largest size that this much input can compress to. compress2 takes it as the room
    // available and overwrites it with the length used.
    uLongf packed_size = compressBound(original.size());
    Bytes packed(packed_size);
    ASSERT_EQ(compress2(packed.data(), &packed_size, original.data(), original.size(), 9), Z_OK);
    EXPECT_LT(packed_size, original.size());
    Bytes restored(original.size());
    uLongf restored_size = restored.size();
    // Passes packed_size and not packed.size(), since the buffer is longer than the stream in it.
    ASSERT_EQ(uncompress(restored.data(), &restored_size, packed.data(), packed_size), Z_OK);
    EXPECT_EQ(restored_size, original.size());
    EXPECT_EQ(restored, original);
    // A damaged stream is an error code, not a crash.
    packed[packed_size / 2] ^= 0x55;
    // The variable is room on the way in and length on the way out, so it is set afresh for this
    // call.
    restored_size = restored.size();
    // A changed byte may break the stream itself or just the output; in the second case the
    // Adler-32 checksum at the stream's end tells.
    EXPECT_NE(uncompress(restored.data(), &restored_size, packed.data(), packed_size), Z_OK);
}

// ---- libpng -------------------------------------------------------------------------------

struct PngCase {
    const char* name;
    int colour_type;
    int bit_depth;
    bool interlaced;
    png_uint_32 width;
    png_uint_32 height;
};

// Samples to a pixel as PNG stores them. A palette picture has one, the index, however many
// colours its palette gives; the default stands for RGBA.
int channels_of(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
    }
}

std::size_t row_bytes_of(const PngCase& c) {
    // Rounds the bits up to whole bytes: 37 pixels of 1 bit take 5 bytes, and 21 pixels of 2 bits
    // are 42 bits, so 6 bytes. The round trip relies on this being equal to libpng's own row
    // length.
    return (static_cast<std::size_t>(c.width) * channels_of(c.colour_type) * c.bit_depth + 7) / 8;
}

// What an error exit leaves: libpng's message, and a jump back to the caller's setjmp.
struct PngFailure {
    char message[200];
};

// libpng requires that an error handler does not return. The text is copied first, into the
// caller's PngFailure, because the jump leads to the code that destroys the png structure.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // Cuts a long message to fit and ends it with a null. The fixed format keeps a percent sign in
    // the message from being read as a directive.
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's own handler, which would print warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    // libpng hands over the file in pieces of its own choosing, so each is added at the end; the
    // caller's vector must be empty at the start.
    out->insert(out->end(), data, data + size);
}

// There is nothing to flush in memory, but a function has to be given: for a null one libpng uses
// its default, which treats the I/O pointer as a FILE.
void on_png_flush(png_structp) {}

struct PngInput {
    const Bytes* bytes;
    // The next byte to read. It never passes the size of bytes, which the subtraction in
    // on_png_read depends on.
    std::size_t at;
};

void on_png_read(png_structp png, png_bytep data, png_size_t size) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding size to the position, so a large size cannot
    // wrap round. png_error does not return, so the copy below runs only when enough bytes remain.
    if (size > in->bytes->size() - in->at) {
        png_error(png, "the file ends early");
    }
    std::memcpy(data, in->bytes->data() + in->at, size);
    in->at += size;
}

// Only plain data lives in these functions' frames between setjmp and a possible longjmp; the
// vectors they fill belong to the caller.
bool write_png(const PngCase& c, const Bytes& pixels, Bytes& out, PngFailure& failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(c.height);
    for (png_uint_32 y = 0; y < c.height; ++y) {
        // libpng's row type is not const, though writing only reads the rows.
        rows[y] = const_cast<png_bytep>(pixels.data() + y * row_bytes_of(c));
    }
    // Comes before the first call that can raise an error. setjmp gives 0 at first and 1 when
    // on_png_error jumps back, so the cleanup here serves both a failed info structure and a later
    // error.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, on_png_write, on_png_flush);
    png_set_IHDR(png, info, c.width, c.height, c.bit_depth, c.colour_type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        // All 256 entries are filled, but only 1 << bit_depth are written: 4 for a 2-bit picture.
        // A PNG palette may not have more entries than its bit depth can index.
        png_color palette[256];
        for (int i = 0; i < 256; ++i) {
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                          static_cast<png_byte>(i * 7)};
        }
        png_set_PLTE(png, info, palette, 1 << c.bit_depth);
        // Alpha for the first three palette entries; the format makes those without a value
        // opaque. Three fit even the smallest palette here, which has 4.
        png_byte alpha[3] = {0, 128, 255};
        png_set_tRNS(png, info, alpha, 3, nullptr);
    }
    png_write_info(png, info);
    if (c.interlaced) {
        png_set_interlace_handling(png);
    }
    // An interlaced picture is written in seven passes over the rows, so all the row pointers must
    // be ready beforehand.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct PngHeader {
    png_uint_32 width, height;
    int bit_depth, colour_type, interlace;
    int palette_entries, transparent_entries;
};

bool read_png(const Bytes& file, PngHeader& header, Bytes& pixels, PngFailure& failure) {
    // Lives in this frame while libpng holds a pointer to it, so the reading structure must be
    // destroyed before the function returns.
    PngInput input{&file, 0};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, on_png_read);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.bit_depth, &header.colour_type,
                 &header.interlace, nullptr, nullptr);
    png_colorp palette = nullptr;
    // png_get_PLTE leaves the count alone when the file has no palette, so without this 0 the
    // header would keep whatever the caller had there. The tRNS count below is set for the same
    // reason.
    header.palette_entries = 0;
    png_get_PLTE(png, info, &palette, &header.palette_entries);
    png_bytep alpha = nullptr;
    header.transparent_entries = 0;
    png_get_tRNS(png, info, &alpha, &header.transparent_entries, nullptr);
    // The tests' pictures are small; a decoder bounds the size before this.
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    // Takes its full size before the row pointers are made. Growing it afterwards could move the
    // data and leave them pointing at freed memory.
    pixels.assign(row_bytes * header.height, 0);
    rows.resize(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) {
        rows[y] = pixels.data() + y * row_bytes;
    }
    // No conversion is asked for, so the rows come back in the file's own depth and layout and
    // compare directly with what was written.
    png_set_interlace_handling(png);
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so damage or a missing end behind the pixels is an error too. The
    // null says that data from later chunks is not wanted.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Three of these leave a last byte partly used: 37 pixels of 1 bit leave 5 bits in it, 21 of 2
// bits leave 2, and 19 of 4 bits leave 4. They are the cases that reach the masked comparison in
// the test.
const PngCase png_cases[] = {
    {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, 37, 5},
    {"grey 8-bit, interlaced", PNG_COLOR_TYPE_GRAY, 8, true, 17, 13},
    {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, 9, 4},
    {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 11, 3},
    {"palette 2-bit, tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, 21, 6},
    {"palette 4-bit, tRNS, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, 19, 11},
    {"palette 8-bit, tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, 33, 7},
    {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false, 40, 30},
    {"RGB 16-bit, interlaced", PNG_COLOR_TYPE_RGB, 16, true, 10, 9},
    {"RGBA 8-bit, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 23, 17},
    {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 6, 2},
};

TEST(ImageLibraries, LibpngWritesAndReadsBackEveryKindOfPng) {
    for (const PngCase& c : png_cases) {
        SCOPED_TRACE(c.name);
        const Bytes pixels = pattern(row_bytes_of(c) * c.height, c.width);
        Bytes file;
        PngFailure failure{};
        ASSERT_TRUE(write_png(c, pixels, file, failure)) << failure.message;
        // png_sig_cmp reads 8 bytes, so a shorter file must stop the test here.
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(png_sig_cmp(file.data(), 0, 8), 0);

        PngHeader header{};
        Bytes read;
        ASSERT_TRUE(read_png(file, header, read, failure)) << failure.message;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.bit_depth, c.bit_depth);
        EXPECT_EQ(header.colour_type, c.colour_type);
        EXPECT_EQ(header.interlace, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
        if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
            EXPECT_EQ(header.palette_entries, 1 << c.bit_depth);
            EXPECT_EQ(header.transparent_entries, 3);
        }
        // Unused bits at the end of a packed row are libpng's to fill: compare the pixels only.
        const std::size_t bits =
            static_cast<std::size_t>(c.width) * channels_of(c.colour_type) * c.bit_depth;
        ASSERT_EQ(read.size(), pixels.size());
        for (png_uint_32 y = 0; y < c.height; ++y) {
            const unsigned char* want = pixels.data() + y * row_bytes_of(c);
            const unsigned char* got = read.data() + y * row_bytes_of(c);
            ASSERT_EQ(std::memcmp(want, got, bits / 8), 0) << "row " << y;
            if (bits % 8 != 0) {
                // Keeps the used bits, which PNG puts at the high end: with 37 bits, 5 are left
                // over and the mask is 0xFF << 3, cut to 0xF8.
                const unsigned mask = 0xFFu << (8 - bits % 8) & 0xFFu;
                ASSERT_EQ(want[bits / 8] & mask, got[bits / 8] & mask) << "row " << y;
            }
        }
    }
}

TEST(ImageLibraries, LibpngErrorsComeBackToTheCaller) {
    const PngCase c{"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false, 40, 30};
    Bytes file;
    PngFailure failure{};
    ASSERT_TRUE(write_png(c, pattern(row_bytes_of(c) * c.height, 1), file, failure));

    struct Damage {
        const char* name;
        Bytes file;
        const char* message;  // a part of libpng's words for it
    };
    Bytes bad_crc = file;
    // The signature has 8 bytes, the chunk's length and name 8 more, and IHDR's data 13, so its
    // CRC begins at offset 29.
    bad_crc[8 + 8 + 13] ^= 1;  // the first byte of IHDR's CRC
    // The text expected for this one, "ends early", is from on_png_read, which shows that an error
    // raised inside a callback takes the same way out.
    Bytes truncated(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
    Bytes not_png = file;
    // Byte 1 is the P of the name. libpng says "Not a PNG file" when one of the first four bytes
    // is wrong, and has another message for damage in the last four alone.
    not_png[1] = 'Q';
    Bytes huge = file;
    // IHDR's width: 1000001, past libpng's default limit, with the CRC made right so that only the
    // value is wrong.
    huge[16] = 0x00;
    huge[17] = 0x0F;
    huge[18] = 0x42;
    huge[19] = 0x41;
    // A chunk's CRC covers its name and data but not its length: 4 + 13 = 17 bytes from offset 12.
    // It belongs right behind them, at 29, highest byte first.
    const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    const Damage damages[] = {
        {"a wrong CRC", bad_crc, "CRC"},
        {"half the file", truncated, "ends early"},
        {"no signature", not_png, "Not a PNG file"},
        {"a width past libpng's limit", huge, "Invalid IHDR data"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        PngHeader header{};
        Bytes read;
        // Fresh for each damage, so a message left by the one before cannot satisfy the search
        // below.
        PngFailure read_failure{};
        EXPECT_FALSE(read_png(damage.file, header, read, read_failure));
        EXPECT_NE(std::strstr(read_failure.message, damage.message), nullptr)
            << read_failure.message;
    }
}

// ---- libjpeg-turbo ------------------------------------------------------------------------

struct JpegFailure {
    // Must stay the first member. libjpeg passes back only a pointer to the manager, and the
    // handlers cast it to the whole JpegFailure, which works because both have the same address.
    jpeg_error_mgr manager;
    // Filled by setjmp in compress_jpeg or decompress_jpeg, and usable only until that function
    // returns.
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
};

// libjpeg does not expect this to return. The message is formatted before the jump, while the
// object that holds its parameters still exists.
[[noreturn]] void on_jpeg_error(j_common_ptr object) {
    auto* failure = reinterpret_cast<JpegFailure*>(object->err);
    object->err->format_message(object, failure->message);
    std::longjmp(failure->jump, 1);
}

// Level -1 is a warning about the data (libjpeg goes on); higher levels are trace messages.
void on_jpeg_message(j_common_ptr object, int level) {
    if (level < 0) {
        ++reinterpret_cast<JpegFailure*>(object->err)->warnings;
    }
}

void quiet(JpegFailure& failure) {
    // Has to come first, because it fills in all the handlers and would overwrite the two set
    // below. Both JPEG functions call quiet at their start, so the message and the count belong to
    // the latest call alone.
    jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.emit_message = on_jpeg_message;
    failure.message[0] = '\0';
    failure.warnings = 0;
}

struct JpegCase {
    const char* name;
    int components;  // 1 grey, 3 RGB
    int quality;
    bool progressive;
    JDIMENSION width, height;
    // The most that any one sample may differ from the original, in levels out of 255.
    int largest_error;  // per sample, after the lossy round trip of a smooth picture
};

// A smooth picture, as a photo is: JPEG keeps it within a few levels.
Bytes smooth_picture(const JpegCase& c) {
    Bytes pixels(static_cast<std::size_t>(c.width) * c.height * c.components);
    for (JDIMENSION y = 0; y < c.height; ++y) {
        for (JDIMENSION x = 0; x < c.width; ++x) {
            for (int k = 0; k < c.components; ++k) {
                // A slanted ramp with its own slope for each component. Since x and y stay below
                // the width and height, the quotient stays below 255: at 64 x 48 the last pixel's
                // first component is 424 * 255 / 432 = 250.
                pixels[(static_cast<std::size_t>(y) * c.width + x) * c.components + k] =
                    static_cast<unsigned char>((x * (3 + k) + y * (5 - k)) * 255 /
                                               ((c.width * (3 + k) + c.height * (5 - k))));
            }
        }
    }
    return pixels;
}

bool compress_jpeg(const JpegCase& c, const Bytes& pixels, Bytes& out, JpegFailure& failure) {
    // Zeroed, so that destroying it does no harm if the error comes while it is being created.
    jpeg_compress_struct compress{};
    quiet(failure);
    compress.err = &failure.manager;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&compress);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&compress);
    // As the buffer starts out null, the library allocates it with malloc and replaces it when the
    // picture outgrows it. The caller has to free it.
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = c.width;
    compress.image_height = c.height;
    compress.input_components = c.components;
    compress.in_color_space = c.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses the defaults from the input colour space, so that must be set before. Quality and
    // progression change these defaults and so come after.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, c.quality, TRUE);
    if (c.progressive) {
        jpeg_simple_progression(&compress);
    }
    jpeg_start_compress(&compress, TRUE);
    // The library itself moves next_scanline on as it takes rows, so the loop needs no counter of
    // its own.
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + static_cast<std::size_t>(compress.next_scanline) *
                                                     c.width * c.components);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    // The buffer's final address and size are known only after jpeg_finish_compress, so the copy
    // waits until here and is made before the buffer is freed.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&compress);
    std::free(buffer);
    return true;
}

struct JpegHeader {
    JDIMENSION width, height;
    int components;
    bool progressive;
};

bool decompress_jpeg(const Bytes& file, JpegHeader& header, Bytes& pixels, JpegFailure& failure) {
    jpeg_decompress_struct decompress{};
    quiet(failure);
    decompress.err = &failure.manager;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&decompress);
        return false;
    }
    jpeg_create_decompress(&decompress);
    // The library reads straight from these bytes, so the file must stay unchanged until
    // decompression ends.
    jpeg_mem_src(&decompress, file.data(), static_cast<unsigned long>(file.size()));
    // TRUE makes a file without a picture an error, which is where the "contains no image" message
    // comes from.
    jpeg_read_header(&decompress, TRUE);
    // Reading the header sets the decoding defaults, so this choice would be lost if it came
    // earlier; once decompression has started it is too late.
    decompress.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&decompress);
    // The output sizes are settled by jpeg_start_decompress. Whether the file is progressive is
    // judged by its having several scans, which fits these files because the baseline ones are
    // written in a single scan.
    header = {decompress.output_width, decompress.output_height, decompress.output_components,
              jpeg_has_multiple_scans(&decompress) != 0};
    const std::size_t row_bytes =
        static_cast<std::size_t>(decompress.output_width) * decompress.output_components;
    pixels.assign(row_bytes * decompress.output_height, 0);
    while (decompress.output_scanline < decompress.output_height) {
        JSAMPROW row = pixels.data() + decompress.output_scanline * row_bytes;
        jpeg_read_scanlines(&decompress, &row, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    return true;
}

// Three of the sizes are not multiples of 8 in either direction, so their edge blocks are only
// partly picture. Quality 100 is held to 2 levels and the others to 8.
const JpegCase jpeg_cases[] = {
    {"RGB, quality 90", 3, 90, false, 64, 48, 8},
    {"RGB, quality 90, progressive", 3, 90, true, 61, 37, 8},
    {"grey, quality 75", 1, 75, false, 50, 20, 8},
    {"grey, quality 100, progressive", 1, 100, true, 33, 17, 2},
};

TEST(ImageLibraries, LibjpegCompressesAndDecompresses) {
    for (const JpegCase& c : jpeg_cases) {
        SCOPED_TRACE(c.name);
        const Bytes pixels = smooth_picture(c);
        Bytes file;
        JpegFailure failure{};
        ASSERT_TRUE(compress_jpeg(c, pixels, file, failure)) << failure.message;
        ASSERT_GT(file.size(), 2u);
        // 0xFF, 0xD8 is the marker that starts a JPEG file.
        EXPECT_EQ(file[0], 0xFF);
        EXPECT_EQ(file[1], 0xD8);

        JpegHeader header{};
        Bytes read;
        ASSERT_TRUE(decompress_jpeg(file, header, read, failure)) << failure.message;
        EXPECT_EQ(failure.warnings, 0);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.components, c.components);
        EXPECT_EQ(header.progressive, c.progressive);
        ASSERT_EQ(read.size(), pixels.size());
        int largest = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Both samples become int before the subtraction, so the difference can be negative
            // and abs gives the true distance.
            largest = std::max(largest, std::abs(int{read[i]} - int{pixels[i]}));
        }
        EXPECT_LE(largest, c.largest_error);
    }
}

TEST(ImageLibraries, LibjpegErrorsComeBackToTheCallerAndWarningsAreCounted) {
    const JpegCase c{"RGB", 3, 90, false, 64, 48, 8};
    Bytes file;
    JpegFailure failure{};
    ASSERT_TRUE(compress_jpeg(c, smooth_picture(c), file, failure)) << failure.message;

    // Without its end marker the picture decodes whole, with a warning.
    Bytes no_end(file.begin(), file.end() - 2);
    JpegHeader header{};
    Bytes read;
    // decompress_jpeg clears the failure first, so the warnings counted here come from this file
    // and not from the compression above.
    ASSERT_TRUE(decompress_jpeg(no_end, header, read, failure)) << failure.message;
    EXPECT_GT(failure.warnings, 0);
    EXPECT_EQ(read.size(), std::size_t{64} * 48 * 3);

    struct Damage {
        const char* name;
        Bytes file;
        const char* message;  // a part of libjpeg's words for it
    };
    Bytes not_jpeg = file;
    // Turns the start marker 0xFF, 0xD8 into the end marker 0xFF, 0xD9.
    not_jpeg[1] = 0xD9;
    // The first 20 bytes are the start marker and the whole 18-byte JFIF segment. The memory
    // source then supplies an end marker of its own, so the library sees a well-formed file that
    // has no picture in it.
    const Damage damages[] = {
        {"no start marker", not_jpeg, "Not a JPEG file"},
        {"only the first 20 bytes", Bytes(file.begin(), file.begin() + 20), "contains no image"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        JpegFailure read_failure{};
        EXPECT_FALSE(decompress_jpeg(damage.file, header, read, read_failure));
        EXPECT_NE(std::strstr(read_failure.message, damage.message), nullptr)
            << read_failure.message;
    }
}

TEST(ImageLibraries, LibwebpEncodesDecodesAndTakesItsContainerApart) {
    // The decoder, the encoder and the demuxer are one release.
    EXPECT_EQ(WebPGetDecoderVersion(), WebPGetEncoderVersion());
    EXPECT_EQ(WebPGetDecoderVersion(), WebPGetDemuxVersion());
    const int width = 37, height = 21;
    Bytes rgba(4 * width * height);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Colour depends on the column and the channel alone and reaches 36 * 5 + 2 * 20 = 220, so
        // nothing wraps. Alpha is 255 throughout, because the lossless encoder may change the
        // colour of fully transparent pixels and the exact comparison would then fail.
        rgba[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : (i / 4 % width) * 5 + i % 4 * 20);
    }
    for (const bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        std::uint8_t* encoded = nullptr;
        const std::size_t size =
            lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, 4 * width, &encoded)
                     : WebPEncodeRGBA(rgba.data(), width, height, 4 * width, 90, &encoded);
        // The encoders return 0 when they fail.
        ASSERT_GT(size, 0u);
        const WebPData data{encoded, size};
        // The demuxer works on the encoded bytes without copying them, so they may be freed only
        // after it is deleted.
        WebPDemuxer* demux = WebPDemux(&data);
        ASSERT_NE(demux, nullptr);
        EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH), static_cast<std::uint32_t>(width));
        EXPECT_EQ(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT), 1u);
        WebPDemuxDelete(demux);
        int read_width = 0, read_height = 0;
        std::uint8_t* decoded = WebPDecodeRGBA(encoded, size, &read_width, &read_height);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(read_width, width);
        EXPECT_EQ(read_height, height);
        int largest = 0;
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            largest = std::max(largest, std::abs(int{decoded[i]} - int{rgba[i]}));
        }
        // Lossless must give back the exact samples; lossy at quality 90 may be up to 24 levels
        // off.
        EXPECT_LE(largest, lossless ? 0 : 24);
        // Both buffers were allocated inside libwebp, so they go back through its own function.
        WebPFree(decoded);
        WebPFree(encoded);
        // A damaged file is refused with a status, and nothing printed.
        WebPBitstreamFeatures features;
        // The raw pixels stand in for the damaged file: they begin with 0, 20, 40, 255 where a
        // WebP file has RIFF.
        EXPECT_NE(WebPGetFeatures(rgba.data(), 64, &features), VP8_STATUS_OK);
    }
}

}  // namespace
