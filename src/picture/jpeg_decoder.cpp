#include "picture/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

// After <cstddef> and <cstdio>: libjpeg's header uses size_t and FILE undeclared.
#include <jpeglib.h>
// After jpeglib.h, whose jconfig.h says which decoders (and so which message codes) exist.
#include <jerror.h>

namespace titleimport {

namespace {

constexpr long libjpeg_memory_floor = 64L << 20;
constexpr long libjpeg_memory_per_file_byte = 64;
constexpr int largest_scan_count = 1000;
// The fewest bits a Huffman-coded 8 x 8 block takes: a 1-bit DC code and a 1-bit end of block.
constexpr std::uint64_t huffman_pixels_per_byte = 64 * 8 / 2;

// What libjpeg may allocate for a file of this size.
// libjpeg takes it as a long, which holds only 32 bits on Windows and in WebAssembly.
long memory_cap(const ByteString& file) {
    const std::uint64_t bytes = std::min<std::uint64_t>(file.size(), std::uint64_t{1} << 32);
    const std::uint64_t cap = static_cast<std::uint64_t>(libjpeg_memory_floor) +
                              bytes * static_cast<std::uint64_t>(libjpeg_memory_per_file_byte);
    return static_cast<long>(
        std::min<std::uint64_t>(cap, static_cast<std::uint64_t>(std::numeric_limits<long>::max())));
}

enum class Failure { none, error, damaged, scans, memory };

// Everything the decoding frame touches. It lives outside the frame, so libjpeg's longjmp
// skips no destructor; libjpeg's structures are plain C.
struct JpegFrame {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    jmp_buf jump;
    Failure failure = Failure::none;
    char message[JMSG_LENGTH_MAX] = {};
    bool ended_early = false;  // libjpeg met the end of the file and made up an end marker
    std::vector<std::string>* warnings = nullptr;
};

JpegFrame& frame_of(j_common_ptr info) {
    return *static_cast<JpegFrame*>(info->client_data);
}

extern "C" void jpeg_decoder_error(j_common_ptr info) {
    JpegFrame& frame = frame_of(info);
    (*info->err->format_message)(info, frame.message);
    const int code = info->err->msg_code;
    frame.failure = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY ? Failure::memory
                                                                                : Failure::error;
    std::longjmp(frame.jump, 1);
}

// A warning that the pixels are not what the file meant.
bool damages_pixels(int code) {
    return code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE ||
           code == JWRN_MUST_RESYNC || code == JWRN_NOT_SEQUENTIAL ||
           code == JWRN_BOGUS_PROGRESSION;
}

extern "C" void jpeg_decoder_message(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    JpegFrame& frame = frame_of(info);
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    if (info->err->msg_code == JWRN_JPEG_EOF) frame.ended_early = true;
    if (damages_pixels(info->err->msg_code)) {
        std::memcpy(frame.message, message, sizeof message);
        frame.failure = Failure::damaged;
        std::longjmp(frame.jump, 1);
    }
    try {
        std::string words = std::string("libjpeg: ") + message;
        std::vector<std::string>& warnings = *frame.warnings;
        if (warnings.size() < 8 &&
            std::find(warnings.begin(), warnings.end(), words) == warnings.end()) {
            warnings.push_back(std::move(words));
        }
    } catch (...) {
        // A warning lost for want of memory changes no pixel.
    }
}

extern "C" void jpeg_decoder_progress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    JpegFrame& frame = frame_of(info);
    const int scans = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
    if (scans > largest_scan_count) {
        frame.failure = Failure::scans;
        std::longjmp(frame.jump, 1);
    }
}

// round(a * b / 255), exact for 8-bit values.
std::uint32_t product_255(std::uint32_t a, std::uint32_t b) {
    return (a * b + 127) / 255;
}

const char* colour_space_name(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return "greyscale";
        case JCS_YCbCr:
            return "YCbCr colour";
        case JCS_RGB:
            return "RGB colour";
        case JCS_CMYK:
            return "CMYK";
        case JCS_YCCK:
            return "YCCK";
        default:
            return "unknown";
    }
}

struct Plan {
    bool grey = false;
    bool cmyk = false;
    bool inverted = false;  // Adobe's CMYK: 255 - ink
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t allocated_rows = 0;
    std::size_t row_count_at_once = 1;
    std::vector<std::uint8_t> cmyk_rows;
    Refusal refusal;
};

// The C++ work between the header and the pixels, called inside the frame but never across a
// libjpeg call.
void plan(JpegFrame& frame, const ByteString& file, const PictureLimits& limits, Plan& out,
          Picture& picture) {
    jpeg_decompress_struct& info = frame.info;
    const std::string width_text = std::to_string(info.image_width);
    const std::string height_text = std::to_string(info.image_height);
    if (info.image_width > limits.largest_side || info.image_height > limits.largest_side) {
        out.refusal = {RefusalCode::picture_side_too_large,
                       {width_text, height_text, std::to_string(limits.largest_side)}};
        return;
    }
    const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
    if (pixels > limits.largest_pixel_count) {
        out.refusal = {RefusalCode::picture_too_many_pixels,
                       {width_text, height_text, std::to_string(pixels),
                        std::to_string(limits.largest_pixel_count)}};
        return;
    }
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            out.grey = true;
            info.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            // Four bytes a pixel straight into the picture's 0xRRGGBB words.
            info.out_color_space =
                std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            out.cmyk = true;
            out.inverted = info.saw_Adobe_marker != 0;
            info.out_color_space = JCS_CMYK;
            break;
        default:
            out.refusal = {RefusalCode::jpeg_colour_space,
                           {"unknown (" + std::to_string(info.num_components) + "-component)"}};
            return;
    }
    out.width = info.image_width;
    out.height = info.image_height;
    picture.width = info.image_width;
    picture.height = info.image_height;
    picture.indexed = out.grey;
    if (out.grey) {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            picture.palette.push_back({v, v, v});
        }
    }
    // Rows are allocated whole when the file could describe them; otherwise they grow as rows
    // arrive, so a small file that claims a vast picture costs only what it really decodes.
    const bool describable = pixels <= file.size() * huffman_pixels_per_byte + 65536;
    out.allocated_rows = describable ? out.height : std::min<std::size_t>(out.height, 16);
    if (out.grey) {
        picture.numbers.append_zeros(out.allocated_rows * out.width);
    } else {
        picture.colours.assign(out.allocated_rows * out.width, 0);
    }
    if (out.cmyk) out.cmyk_rows.resize(4 * out.width * 4);

    std::string description = "a JPEG of " + width_text + " x " + height_text + ", " +
                              colour_space_name(info.jpeg_color_space);
    if (out.cmyk && out.inverted) description += " (Adobe, inverted)";
    description += info.progressive_mode ? ", progressive" : ", sequential";
    if (info.arith_code) description += ", arithmetic-coded";
    picture.description = std::move(description);
}

// Whether every coefficient of every component was sent to its last bit.
bool fully_refined(const jpeg_decompress_struct& info) {
    if (info.coef_bits == nullptr) return true;
    for (int component = 0; component < info.num_components; ++component) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            if (info.coef_bits[component][k] != 0) return false;
        }
    }
    return true;
}

// Room for rows [y, y + count): doubling, so growth costs a constant factor.
void grow_to(Plan& plan, Picture& picture, std::size_t rows_needed) {
    if (rows_needed <= plan.allocated_rows) return;
    const std::size_t rows = std::min(plan.height, std::max(rows_needed, 2 * plan.allocated_rows));
    if (plan.grey) {
        picture.numbers.append_zeros((rows - plan.allocated_rows) * plan.width);
    } else {
        picture.colours.resize(rows * plan.width, 0);
    }
    plan.allocated_rows = rows;
}

// CMYK rows to the picture's colours, ink over white.
void convert_cmyk(const Plan& plan, const std::uint8_t* row, std::uint32_t* out) {
    const std::uint32_t flip = plan.inverted ? 0 : 255;
    for (std::size_t x = 0; x < plan.width; ++x) {
        const std::uint8_t* p = row + 4 * x;
        const std::uint32_t k = p[3] ^ flip;
        out[x] = product_255(p[0] ^ flip, k) << 16 | product_255(p[1] ^ flip, k) << 8 |
                 product_255(p[2] ^ flip, k);
    }
}

// Work done inside the frame that must not leave an exception behind a libjpeg call.
bool safely(void (*work)(JpegFrame&, const ByteString&, const PictureLimits&, Plan&, Picture&),
            JpegFrame& frame, const ByteString& file, const PictureLimits& limits, Plan& out,
            Picture& picture) {
    try {
        work(frame, file, limits, out, picture);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool safely_grow(Plan& out, Picture& picture, std::size_t rows) {
    try {
        grow_to(out, picture, rows);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The one frame that libjpeg may longjmp to: it holds no object with a destructor.
void decode_in_frame(JpegFrame& frame, const ByteString& file, const PictureLimits& limits,
                     Plan& out, Picture& picture) {
    if (setjmp(frame.jump) != 0) return;
    jpeg_decompress_struct& info = frame.info;
    info.err = jpeg_std_error(&frame.errors);
    frame.errors.error_exit = jpeg_decoder_error;
    frame.errors.emit_message = jpeg_decoder_message;
    info.client_data = &frame;
    jpeg_create_decompress(&info);
    info.client_data = &frame;
    info.mem->max_memory_to_use = memory_cap(file);
    frame.progress.progress_monitor = jpeg_decoder_progress;
    info.progress = &frame.progress;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (!safely(plan, frame, file, limits, out, picture)) {
        frame.failure = Failure::memory;
        return;
    }
    if (out.refusal.code != RefusalCode::none) return;
    jpeg_start_decompress(&info);
    // A progressive picture is read whole by now. Coefficients short of their last refinement
    // are what its writer chose, unless the file ended early: then scans are missing.
    if (info.progressive_mode && frame.ended_early && !fully_refined(info)) {
        std::snprintf(frame.message, sizeof frame.message, "the file ends before its last scans");
        frame.failure = Failure::damaged;
        return;
    }
    out.row_count_at_once =
        std::min<std::size_t>(static_cast<std::size_t>(info.rec_outbuf_height), 4);
    JSAMPROW rows[4];
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        const std::size_t count = std::min(out.row_count_at_once, out.height - y);
        if (!safely_grow(out, picture, y + count)) {
            frame.failure = Failure::memory;
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (out.cmyk) {
                rows[i] = out.cmyk_rows.data() + 4 * out.width * i;
            } else if (out.grey) {
                rows[i] = picture.numbers.data() + (y + i) * out.width;
            } else {
                rows[i] = reinterpret_cast<JSAMPROW>(picture.colours.data() + (y + i) * out.width);
            }
        }
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
        for (std::size_t i = 0; i < read && !out.grey; ++i) {
            std::uint32_t* colours = picture.colours.data() + (y + i) * out.width;
            if (out.cmyk) {
                convert_cmyk(out, rows[i], colours);
            } else {
                for (std::size_t x = 0; x < out.width; ++x) colours[x] &= 0xffffff;
            }
        }
    }
    jpeg_finish_decompress(&info);
}

}  // namespace

Read<Picture> decode_jpeg(const ByteString& file, const PictureLimits& limits) {
    Picture picture;
    JpegFrame frame;
    frame.warnings = &picture.warnings;
    Plan out;
    decode_in_frame(frame, file, limits, out, picture);
    // Safe on a structure that jpeg_create_decompress left half made: it checks its memory
    // manager first.
    const std::string width_text = std::to_string(frame.info.image_width);
    const std::string height_text = std::to_string(frame.info.image_height);
    jpeg_destroy_decompress(&frame.info);
    if (out.refusal.code != RefusalCode::none) return out.refusal;
    switch (frame.failure) {
        case Failure::none:
            break;
        case Failure::error:
            return Refusal{RefusalCode::jpeg_refused, {frame.message}};
        case Failure::damaged:
            return Refusal{RefusalCode::jpeg_damaged, {frame.message}};
        case Failure::scans:
            return Refusal{RefusalCode::jpeg_too_many_scans, {std::to_string(largest_scan_count)}};
        case Failure::memory:
            return Refusal{RefusalCode::jpeg_too_much_memory,
                           {width_text, height_text, std::to_string(memory_cap(file))}};
    }
    return picture;
}

}  // namespace titleimport
