#include "picture/png_decoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "colour/pixel_packing.h"
#include "picture/decoder_support.h"
#include "picture/exif_orientation.h"
#include "picture/orientation_turn.h"
#include "util/byte_text.h"
#include "util/picture_size.h"

namespace titleimport {

namespace {

// Samples and chunk lengths are big-endian; the caller has checked they are there.
std::uint32_t read_u16be(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 8 | bytes[1];
}
std::uint32_t read_u32be(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
// Deflate's best: a length-258 match coded in two bits, 1032 bytes out of each byte in.
constexpr std::uint64_t deflate_largest_ratio = 1032;
// Room for the zlib header, block headers and a tiny picture's rounding.
constexpr std::uint64_t deflate_slack = 4096;

// The compressed pixel bytes the file's IDAT chunks hold, walking the chunks as far as they
// are whole.
std::uint64_t idat_bytes_held(const ByteString& file) {
    std::uint64_t held = 0;
    // The first chunk follows the 8-byte signature. A chunk takes 12 bytes besides its data: a
    // length, a type and a CRC of four bytes each.
    std::size_t at = sizeof png_signature;
    while (at + 12 <= file.size()) {
        const std::uint64_t length = read_u32be(file.data() + at);
        const bool idat = std::memcmp(file.data() + at + 4, "IDAT", 4) == 0;
        // The loop condition guarantees those 12 bytes, so this subtraction cannot wrap.
        const std::uint64_t left = file.size() - at - 12;
        // Counted before the break below, so that a final IDAT that runs past the file's end still
        // adds what is there: one claiming 1000 bytes, with 500 left from its start, adds 488.
        if (idat) held += std::min(length, left);
        if (length > left) break;
        at += static_cast<std::size_t>(12 + length);
    }
    return held;
}

// The orientation in the file's first eXIf chunk whose CRC holds, before or after the pixels (as
// Pillow finds it; libpng itself warns of a chunk whose CRC fails).
ExifOrientation exif_orientation(const ByteString& file) {
    std::size_t at = sizeof png_signature;
    while (at + 12 <= file.size()) {
        const std::uint64_t length = read_u32be(file.data() + at);
        if (length > file.size() - at - 12) break;
        const std::uint8_t* tag = file.data() + at + 4;
        if (std::memcmp(tag, "IEND", 4) == 0) break;
        if (std::memcmp(tag, "eXIf", 4) == 0) {
            const auto size = static_cast<std::size_t>(length);
            const uLong crc = crc32(0, tag, static_cast<uInt>(4 + size));
            if (crc == read_u32be(tag + 4 + size)) return read_exif_orientation({tag + 4, size});
        }
        at += static_cast<std::size_t>(12 + length);
    }
    return {};
}

// The ancillary chunks libpng knows, each name with its 0, as libpng takes them.
constexpr png_byte ignored_chunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
    "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

// How far decoding got. decode_png reads it after a failure: an error in `header` or `pixels`
// refuses the file, one in `after_pixels` costs only a warning.
enum class Stage { header, pixels, after_pixels };

// What the decoding frame reads from and writes to. It lives outside the frame, so libpng's
// longjmp skips no destructor.
struct PngFrame {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    Stage stage = Stage::header;
    bool cut_short = false;
    char message[256] = {};
    std::vector<PictureWarning>* warnings = nullptr;

    png_structp png = nullptr;
    png_infop info = nullptr;
    // Filled by setjmp in decode_in_frame and valid only while that call is running.
    jmp_buf jump;
};

extern "C" void png_decoder_read(png_structp png, png_bytep out, size_t count) {
    PngFrame& frame = *static_cast<PngFrame*>(png_get_io_ptr(png));
    // Comparing with what remains, instead of adding `count` to the position, cannot overflow.
    // png_error does not return, so the copy below runs only when all the bytes are there.
    if (count > frame.size - frame.position) {
        frame.cut_short = true;
        png_error(png, "the file ends");
    }
    std::memcpy(out, frame.data + frame.position, count);
    frame.position += count;
}

extern "C" void png_decoder_error(png_structp png, png_const_charp message) {
    PngFrame& frame = *static_cast<PngFrame*>(png_get_error_ptr(png));
    // The text goes into a fixed array, cut to 255 characters if need be, so nothing is allocated
    // just before the jump.
    std::snprintf(frame.message, sizeof frame.message, "%s", message ? message : "an error");
    // libpng requires its error handler not to return; this lands in decode_in_frame's setjmp
    // branch.
    std::longjmp(frame.jump, 1);
}

extern "C" void png_decoder_warning(png_structp png, png_const_charp message) {
    PngFrame& frame = *static_cast<PngFrame*>(png_get_error_ptr(png));
    try {
        frame.warnings->push_back(
            {PictureWarningCode::library_said, {"libpng", message ? message : "a warning"}});
    } catch (...) {
        // A warning lost for want of memory changes no pixel.
    }
}

std::uint8_t round_16(std::uint32_t value) {
    // Adding 32767, half the divisor rounded down, makes the division round to nearest: 128 gives
    // 0 and 129 gives 1. The largest sum, 16744192, fits 32 bits.
    return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

// What the header says, once libpng has checked it.
struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colour_type = 0;
    bool interlaced = false;
    // Bytes in one full-width row of samples, without the filter byte that precedes it in the
    // compressed data.
    std::size_t row_bytes = 0;
    // tRNS: the palette's alphas, or the one transparent grey or RGB value at stored depth.
    bool has_transparency = false;
    std::vector<std::uint8_t> palette_alpha;
    std::uint32_t transparent_grey = 0;
    std::uint32_t transparent_rgb[3] = {};
};

// One stored row (as libpng gives it: unpacked by nothing, 16-bit samples big-endian) to a row
// of colour numbers (grey and palette pictures) or of colours.
void convert_row(const PngLayout& layout, const std::uint8_t* row, std::uint8_t* numbers,
                 std::uint32_t* colours) {
    const std::size_t width = layout.width;
    const int depth = layout.depth;
    switch (layout.colour_type) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: {
            std::uint8_t* out = numbers;
            const bool grey = layout.colour_type == PNG_COLOR_TYPE_GRAY;
            const bool keyed = grey && layout.has_transparency;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t value;
                if (depth < 8) {
                    const std::size_t bit = x * static_cast<std::size_t>(depth);
                    const int shift = 8 - depth - static_cast<int>(bit % 8);
                    value = (row[bit / 8] >> shift) & ((1u << depth) - 1);
                } else if (depth == 8) {
                    value = row[x];
                } else {
                    value = read_u16be(row + 2 * x);
                }
                if (keyed && value == layout.transparent_grey) {
                    out[x] = 0;
                } else {
                    out[x] = static_cast<std::uint8_t>(depth == 16 ? round_16(value) : value);
                }
            }
            return;
        }
        case PNG_COLOR_TYPE_RGB: {
            std::uint32_t* out = colours;
            const std::uint32_t* key = layout.transparent_rgb;
            const bool keyed = layout.has_transparency;
            if (depth == 8) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 3 * x;
                    const bool clear = keyed && p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
                    out[x] = clear ? 0 : packed_rgb(p[0], p[1], p[2]);
                }
            } else {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint32_t r = read_u16be(row + 6 * x);
                    const std::uint32_t g = read_u16be(row + 6 * x + 2);
                    const std::uint32_t b = read_u16be(row + 6 * x + 4);
                    const bool clear = keyed && r == key[0] && g == key[1] && b == key[2];
                    out[x] = clear ? 0 : packed_rgb(round_16(r), round_16(g), round_16(b));
                }
            }
            return;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            std::uint32_t* out = colours;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t v;
                if (depth == 8) {
                    v = over_black(row[2 * x], row[2 * x + 1]);
                } else {
                    v = over_black_16(read_u16be(row + 4 * x), read_u16be(row + 4 * x + 2));
                }
                out[x] = packed_rgb(v, v, v);
            }
            return;
        }
        case PNG_COLOR_TYPE_RGB_ALPHA: {
            std::uint32_t* out = colours;
            if (depth == 8) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 4 * x;
                    out[x] = packed_rgb(over_black(p[0], p[3]), over_black(p[1], p[3]),
                                        over_black(p[2], p[3]));
                }
            } else {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 8 * x;
                    const std::uint64_t a = read_u16be(p + 6);
                    out[x] = packed_rgb(over_black_16(read_u16be(p), a),
                                        over_black_16(read_u16be(p + 2), a),
                                        over_black_16(read_u16be(p + 4), a));
                }
            }
            return;
        }
        default:
            return;
    }
}

PngColourType colour_type_of(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY:
            return PngColourType::grey;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return PngColourType::grey_alpha;
        case PNG_COLOR_TYPE_RGB:
            return PngColourType::rgb;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return PngColourType::rgb_alpha;
        default:
            return PngColourType::palette;
    }
}

// What a decode needs between the header and the pixels, and makes as it goes.
struct PngWork {
    PngWork(const DecodeOptions& decode_options, std::uint64_t idat, UprightSink* rows)
        : options(decode_options), idat_bytes(idat), sink(rows) {}

    const DecodeOptions& options;
    std::uint64_t idat_bytes;
    UprightSink* sink;  // none: the header only
    ExifOrientation exif;
    PngLayout layout;
    PictureShape shape;
    PictureFacts facts;
    std::vector<std::uint8_t> whole;  // a stored row, or every row of an interlaced picture
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> numbers;
    std::vector<std::uint32_t> colours;
    bool failed = false;
    Refusal refusal;
};

// The checks and the facts between the header and the pixels, and the sink's start: C++ work,
// called from inside the frame but never across a libpng call. Leaves a refusal, or none.
Refusal prepare(PngFrame& frame, PngWork& work) {
    png_structp png = frame.png;
    png_infop info = frame.info;
    PngLayout& layout = work.layout;
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.depth = png_get_bit_depth(png, info);
    layout.colour_type = png_get_color_type(png, info);
    layout.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    layout.row_bytes = png_get_rowbytes(png, info);
    const std::int64_t width = layout.width, height = layout.height;
    if (Read<Done> size = check_picture_size(width, height, work.options.limits); !size) {
        return size.refusal();
    }
    // Each row inflates to its filter byte and its samples; fewer compressed bytes than that
    // can describe is a file that claims what it does not hold.
    const std::uint64_t inflated = std::uint64_t{layout.height} * (layout.row_bytes + 1);
    if (inflated > work.idat_bytes * deflate_largest_ratio + deflate_slack) {
        return {RefusalCode::png_data_too_small,
                {std::to_string(width), std::to_string(height), std::to_string(work.idat_bytes)}};
    }

    std::vector<Rgb>& palette = work.shape.palette;
    png_colorp entries = nullptr;
    int entry_count = 0;
    if (layout.colour_type == PNG_COLOR_TYPE_PALETTE &&
        png_get_PLTE(png, info, &entries, &entry_count) != 0) {
        for (int i = 0; i < entry_count; ++i) {
            palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        }
    }
    const std::size_t palette_entries = palette.size();
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_bytep alphas = nullptr;
        int alpha_count = 0;
        png_color_16p key = nullptr;
        png_get_tRNS(png, info, &alphas, &alpha_count, &key);
        layout.has_transparency = true;
        if (layout.colour_type == PNG_COLOR_TYPE_PALETTE && alphas != nullptr) {
            for (int i = 0; i < alpha_count && i < static_cast<int>(palette.size()); ++i) {
                Rgb& entry = palette[static_cast<std::size_t>(i)];
                entry = unpacked_rgb(packed_rgb(over_black(entry.red, alphas[i]),
                                                over_black(entry.green, alphas[i]),
                                                over_black(entry.blue, alphas[i])));
            }
        } else if (key != nullptr) {
            layout.transparent_grey = key->gray;
            layout.transparent_rgb[0] = key->red;
            layout.transparent_rgb[1] = key->green;
            layout.transparent_rgb[2] = key->blue;
        }
    }
    if (layout.colour_type == PNG_COLOR_TYPE_GRAY) {
        palette = grey_ramp(layout.depth >= 8 ? 256 : 1u << layout.depth);
    }

    work.shape.width = width;
    work.shape.height = height;
    work.shape.indexed =
        layout.colour_type == PNG_COLOR_TYPE_GRAY || layout.colour_type == PNG_COLOR_TYPE_PALETTE;
    PictureFacts& facts = work.facts;
    facts.format = PictureFormat::png;
    facts.width = width;
    facts.height = height;
    facts.layout = PngFacts{layout.depth, colour_type_of(layout.colour_type),
                            static_cast<std::uint32_t>(palette_entries), layout.has_transparency,
                            layout.interlaced};
    if (work.exif.fault) facts.warnings.push_back(*work.exif.fault);
    facts.orientation = work.exif.orientation;
    facts.turned = work.options.upright && work.exif.orientation != 1;
    if (work.sink == nullptr) return {};

    if (layout.interlaced) {
        const Read<Done> bounded = check_held_bytes(work.options, "PNG", width, height,
                                                    std::uint64_t{layout.row_bytes} * height);
        if (!bounded) return bounded.refusal();
    }
    // An interlaced picture's passes each cover the whole picture: it is held at its stored
    // depth until the last one, then handed over row by row.
    work.whole.resize(layout.interlaced ? layout.row_bytes * layout.height : layout.row_bytes);
    if (layout.interlaced) {
        work.rows.resize(layout.height);
        for (std::size_t y = 0; y < layout.height; ++y) {
            work.rows[y] = work.whole.data() + y * layout.row_bytes;
        }
    }
    if (work.shape.indexed) {
        work.numbers.resize(layout.width);
    } else {
        work.colours.resize(layout.width);
    }
    work.sink->set_orientation(facts.turned ? facts.orientation : 1);
    if (Read<Done> begun = work.sink->begin(work.shape); !begun) return begun.refusal();
    return {};
}

Refusal out_of_memory(const PngLayout& layout) {
    return {RefusalCode::picture_too_many_pixels,
            {"picture", std::to_string(layout.width), std::to_string(layout.height),
             std::to_string(std::uint64_t{layout.width} * layout.height), "what memory holds"}};
}

// Returns false when the sink ran out of memory.
bool hand_over_row(PngWork& work, const std::uint8_t* stored, std::size_t y) {
    convert_row(work.layout, stored, work.numbers.data(), work.colours.data());
    try {
        if (work.shape.indexed) {
            work.sink->take_numbers(static_cast<std::int64_t>(y), work.numbers.data());
        } else {
            work.sink->take_colours(static_cast<std::int64_t>(y), work.colours.data());
        }
    } catch (const std::bad_alloc&) {
        work.refusal = out_of_memory(work.layout);
        return false;
    }
    return true;
}

// The one frame that libpng may longjmp to: it holds no object with a destructor.
void decode_in_frame(PngFrame& frame, PngWork& work) {
    if (setjmp(frame.jump) != 0) {
        work.failed = true;
        return;
    }
    png_set_read_fn(frame.png, &frame, png_decoder_read);
    // Our own limits decide, with our words.
    png_set_user_limits(frame.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Only the pixels, the palette and tRNS count: every other chunk is skipped unread (its
    // CRC still checked), so no text, profile or unknown chunk costs memory or time.
    png_set_keep_unknown_chunks(frame.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(frame.png, PNG_HANDLE_CHUNK_NEVER, ignored_chunks,
                                static_cast<int>(sizeof ignored_chunks / 5));
    png_read_info(frame.png, frame.info);
    if (png_get_interlace_type(frame.png, frame.info) != PNG_INTERLACE_NONE) {
        png_set_interlace_handling(frame.png);
    }
    png_read_update_info(frame.png, frame.info);
    const PngLayout& layout = work.layout;
    try {
        work.refusal = prepare(frame, work);
    } catch (const std::bad_alloc&) {
        work.refusal = out_of_memory(layout);
    }
    if (work.refusal.code != RefusalCode::none || work.sink == nullptr) return;

    frame.stage = Stage::pixels;
    if (layout.interlaced) {
        png_read_image(frame.png, work.rows.data());
        for (std::size_t y = 0; y < layout.height; ++y) {
            if (!hand_over_row(work, work.rows[y], y)) return;
        }
    } else {
        for (std::size_t y = 0; y < layout.height; ++y) {
            png_read_row(frame.png, work.whole.data(), nullptr);
            if (!hand_over_row(work, work.whole.data(), y)) return;
        }
    }
    frame.stage = Stage::after_pixels;
    png_read_end(frame.png, nullptr);
}

// The header, or (with a sink) the whole picture.
Read<PictureFacts> read_png(const ByteString& file, const DecodeOptions& options, RowSink* sink) {
    if (!sniff_png(file)) {
        return Refusal{RefusalCode::png_refused, {"it does not start with the PNG signature"}};
    }
    std::optional<UprightSink> upright;
    if (sink != nullptr) upright.emplace(*sink).hold_at_most(options, "PNG");
    PngWork work(options, idat_bytes_held(file), upright ? &*upright : nullptr);
    work.exif = exif_orientation(file);
    PngFrame frame;
    frame.data = file.data();
    frame.size = file.size();
    frame.warnings = &work.facts.warnings;
    frame.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &frame, png_decoder_error,
                                       png_decoder_warning);
    if (frame.png == nullptr) {
        return Refusal{RefusalCode::png_refused, {"libpng could not start"}};
    }
    frame.info = png_create_info_struct(frame.png);
    if (frame.info == nullptr) {
        png_destroy_read_struct(&frame.png, nullptr, nullptr);
        return Refusal{RefusalCode::png_refused, {"libpng could not start"}};
    }
    decode_in_frame(frame, work);
    png_destroy_read_struct(&frame.png, &frame.info, nullptr);

    if (work.refusal.code != RefusalCode::none) return work.refusal;
    if (work.failed && frame.stage != Stage::after_pixels) {
        if (frame.cut_short) {
            return Refusal{RefusalCode::cut_short,
                           {"PNG", frame.stage == Stage::header ? "inside its header chunks"
                                                                : "inside its pixels"}};
        }
        return Refusal{RefusalCode::png_refused, {frame.message}};
    }
    if (work.failed) {
        // Every pixel arrived: what is wrong after them changes none.
        if (frame.cut_short) {
            work.facts.warnings.push_back({PictureWarningCode::png_no_end, {}});
        } else {
            work.facts.warnings.push_back({PictureWarningCode::png_after_pixels, {frame.message}});
        }
    }
    if (upright) {
        try {
            upright->finish();
        } catch (const std::bad_alloc&) {
            return out_of_memory(work.layout);
        }
    }
    return std::move(work.facts);
}

}  // namespace

bool sniff_png(const ByteString& file) {
    return bytes_are(file, 0, {reinterpret_cast<const char*>(png_signature), sizeof png_signature});
}

Read<PictureFacts> describe_png(const ByteString& file, const DecodeOptions& options) {
    return read_png(file, options, nullptr);
}

Read<PictureFacts> decode_png(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    return read_png(file, options, &sink);
}

Read<Picture> decode_png(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_png(f, o, sink);
                        });
}

}  // namespace titleimport
