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
#include <optional>
#include <string>
#include <vector>

// After <cstddef> and <cstdio>: libjpeg's header uses size_t and FILE undeclared.
#include <jpeglib.h>
// After jpeglib.h, whose jconfig.h says which decoders (and so which message codes) exist.
#include <jerror.h>

#include "picture/decoder_support.h"
#include "picture/exif_orientation.h"
#include "picture/orientation_turn.h"

namespace titleimport {

namespace {

constexpr long libjpeg_memory_floor = 64L << 20;
constexpr long libjpeg_memory_per_file_byte = 64;
constexpr int largest_scan_count = 1000;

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
    std::vector<PictureWarning>* warnings = nullptr;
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
        PictureWarning warning{PictureWarningCode::library_said, {"libjpeg", message}};
        std::vector<PictureWarning>& warnings = *frame.warnings;
        if (warnings.size() < 8 &&
            std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
            warnings.push_back(std::move(warning));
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

JpegColourSpace colour_space_of(J_COLOR_SPACE space) {
    switch (space) {
        case JCS_GRAYSCALE:
            return JpegColourSpace::grey;
        case JCS_RGB:
            return JpegColourSpace::rgb;
        case JCS_CMYK:
            return JpegColourSpace::cmyk;
        case JCS_YCCK:
            return JpegColourSpace::ycck;
        default:
            return JpegColourSpace::ycbcr;
    }
}

// What a decode needs between the header and the pixels, and makes as it goes.
struct JpegWork {
    JpegWork(const DecodeOptions& decode_options, UprightSink* rows)
        : options(decode_options), sink(rows) {}

    const DecodeOptions& options;
    UprightSink* sink;  // none: the header only
    int scale = 1;      // decoded at 1 / scale
    bool grey = false;
    bool cmyk = false;
    bool inverted = false;  // Adobe's CMYK: 255 - ink
    std::size_t width = 0;
    std::size_t row_count_at_once = 1;
    // Up to four rows at once, as libjpeg hands them: colour numbers (greys), CMYK, or colours.
    std::vector<std::uint8_t> sample_rows;
    std::vector<std::uint32_t> colour_rows;
    PictureShape shape;
    PictureFacts facts;
    Refusal refusal;
};

constexpr std::size_t most_rows_at_once = 4;

// The orientation in the first APP1 marker that holds an EXIF block.
ExifOrientation exif_orientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr;
         marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
            return read_exif_orientation({marker->data, marker->data_length});
        }
    }
    return {};
}

// The C++ work between the header and the pixels, called inside the frame but never across a
// libjpeg call.
void plan(JpegFrame& frame, JpegWork& work) {
    jpeg_decompress_struct& info = frame.info;
    const std::int64_t width = info.image_width, height = info.image_height;
    if (Read<Done> size = check_picture_size(width, height, work.options.limits); !size) {
        work.refusal = size.refusal();
        return;
    }
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            work.grey = true;
            info.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            // Four bytes a pixel straight into 0xRRGGBB words.
            info.out_color_space =
                std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            work.cmyk = true;
            work.inverted = info.saw_Adobe_marker != 0;
            info.out_color_space = JCS_CMYK;
            break;
        default:
            work.refusal = {RefusalCode::jpeg_colour_space,
                            {"unknown (" + std::to_string(info.num_components) + "-component)"}};
            return;
    }
    PictureFacts& facts = work.facts;
    facts.format = PictureFormat::jpeg;
    facts.width = width;
    facts.height = height;
    facts.layout = JpegFacts{colour_space_of(info.jpeg_color_space), work.cmyk && work.inverted,
                             info.progressive_mode != 0, info.arith_code != 0};
    const ExifOrientation exif = exif_orientation(info);
    if (exif.fault) facts.warnings.push_back(*exif.fault);
    facts.orientation = exif.orientation;
    facts.turned = work.options.upright && exif.orientation != 1;
    // libjpeg's reduced IDCTs: output_width = ceil(image_width / scale), as the rule counts.
    work.scale = reduced_decode_scale(work.options, width, height,
                                      facts.turned && orientation_swaps_sides(exif.orientation));
    facts.decoded_scale = work.scale;
}

// The coefficients libjpeg holds whole for a progressive picture: every block of every
// component, the blocks of a component rounded up to its sampling factors, 64 of 2 bytes each.
std::uint64_t progressive_coefficient_bytes(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const std::uint64_t across = component.h_samp_factor > 0 ? component.h_samp_factor : 1;
        const std::uint64_t down = component.v_samp_factor > 0 ? component.v_samp_factor : 1;
        blocks += (component.width_in_blocks + across - 1) / across * across *
                  ((component.height_in_blocks + down - 1) / down * down);
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}

// Once libjpeg has worked out the scaled size: the rows' buffers and the sink's start.
void plan_rows(JpegFrame& frame, JpegWork& work) {
    const jpeg_decompress_struct& info = frame.info;
    if (info.progressive_mode) {
        const Read<Done> bounded =
            check_held_bytes(work.options, "JPEG", info.image_width, info.image_height,
                             progressive_coefficient_bytes(info));
        if (!bounded) {
            work.refusal = bounded.refusal();
            return;
        }
    }
    work.width = info.output_width;
    work.shape = {static_cast<std::int64_t>(info.output_width),
                  static_cast<std::int64_t>(info.output_height), work.grey,
                  work.grey ? grey_ramp(256) : std::vector<Rgb>{}};
    work.sample_rows.resize(most_rows_at_once * work.width * (work.cmyk ? 4 : 1));
    if (!work.grey) work.colour_rows.resize(most_rows_at_once * work.width);
    work.sink->set_orientation(work.facts.turned ? work.facts.orientation : 1);
    if (Read<Done> begun = work.sink->begin(work.shape); !begun) work.refusal = begun.refusal();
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

// CMYK rows to colours, ink over white.
void convert_cmyk(const JpegWork& work, const std::uint8_t* row, std::uint32_t* out) {
    const std::uint32_t flip = work.inverted ? 0 : 255;
    for (std::size_t x = 0; x < work.width; ++x) {
        const std::uint8_t* p = row + 4 * x;
        const std::uint32_t k = p[3] ^ flip;
        out[x] = packed_rgb(product_255(p[0] ^ flip, k), product_255(p[1] ^ flip, k),
                            product_255(p[2] ^ flip, k));
    }
}

// Work done inside the frame that must not leave an exception behind a libjpeg call.
template <typename Work>
bool safely(Work work) {
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The rows libjpeg just made, from y on, to the sink.
void hand_over_rows(JpegWork& work, std::size_t y, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto row = static_cast<std::int64_t>(y + i);
        if (work.grey) {
            work.sink->take_numbers(row, work.sample_rows.data() + i * work.width);
            continue;
        }
        std::uint32_t* colours = work.colour_rows.data() + i * work.width;
        if (work.cmyk) {
            convert_cmyk(work, work.sample_rows.data() + 4 * i * work.width, colours);
        } else {
            for (std::size_t x = 0; x < work.width; ++x) colours[x] &= 0xffffff;
        }
        work.sink->take_colours(row, colours);
    }
}

// The one frame that libjpeg may longjmp to: it holds no object with a destructor.
void decode_in_frame(JpegFrame& frame, const ByteString& file, JpegWork& work) {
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
    // APP1 markers are kept for their EXIF orientation; one holds at most 64 KiB.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    if (!safely([&] { plan(frame, work); })) {
        frame.failure = Failure::memory;
        return;
    }
    if (work.refusal.code != RefusalCode::none || work.sink == nullptr) return;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(work.scale);
    jpeg_calc_output_dimensions(&info);
    if (!safely([&] { plan_rows(frame, work); })) {
        frame.failure = Failure::memory;
        return;
    }
    if (work.refusal.code != RefusalCode::none) return;
    jpeg_start_decompress(&info);
    // A progressive picture is read whole by now. Coefficients short of their last refinement
    // are what its writer chose, unless the file ended early: then scans are missing.
    if (info.progressive_mode && frame.ended_early && !fully_refined(info)) {
        std::snprintf(frame.message, sizeof frame.message, "the file ends before its last scans");
        frame.failure = Failure::damaged;
        return;
    }
    work.row_count_at_once =
        std::min<std::size_t>(static_cast<std::size_t>(info.rec_outbuf_height), most_rows_at_once);
    JSAMPROW rows[most_rows_at_once];
    const std::size_t samples = work.cmyk ? 4 : 1;
    const std::size_t height = info.output_height;
    while (info.output_scanline < info.output_height) {
        const std::size_t y = info.output_scanline;
        const std::size_t count = std::min(work.row_count_at_once, height - y);
        for (std::size_t i = 0; i < count; ++i) {
            rows[i] = work.grey || work.cmyk
                          ? work.sample_rows.data() + samples * work.width * i
                          : reinterpret_cast<JSAMPROW>(work.colour_rows.data() + work.width * i);
        }
        const JDIMENSION read = jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
        if (!safely([&] { hand_over_rows(work, y, read); })) {
            frame.failure = Failure::memory;
            return;
        }
    }
    jpeg_finish_decompress(&info);
}

// The header, or (with a sink) the whole picture.
Read<PictureFacts> read_jpeg(const ByteString& file, const DecodeOptions& options, RowSink* sink) {
    std::optional<UprightSink> upright;
    if (sink != nullptr) upright.emplace(*sink).hold_at_most(options, "JPEG");
    JpegWork work(options, upright ? &*upright : nullptr);
    JpegFrame frame;
    frame.warnings = &work.facts.warnings;
    decode_in_frame(frame, file, work);
    // Safe on a structure that jpeg_create_decompress left half made: it checks its memory
    // manager first.
    const std::string width_text = std::to_string(frame.info.image_width);
    const std::string height_text = std::to_string(frame.info.image_height);
    const std::string pixels_text =
        std::to_string(std::uint64_t{frame.info.image_width} * frame.info.image_height);
    jpeg_destroy_decompress(&frame.info);
    if (work.refusal.code != RefusalCode::none) return work.refusal;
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
    if (upright) {
        try {
            upright->finish();
        } catch (const std::bad_alloc&) {
            return Refusal{RefusalCode::picture_too_many_pixels,
                           {"picture", width_text, height_text, pixels_text, "what memory holds"}};
        }
    }
    return std::move(work.facts);
}

}  // namespace

bool sniff_jpeg(const ByteString& file) {
    return bytes_are(file, 0, "\xff\xd8\xff");
}

Read<PictureFacts> describe_jpeg(const ByteString& file, const DecodeOptions& options) {
    return read_jpeg(file, options, nullptr);
}

Read<PictureFacts> decode_jpeg(const ByteString& file, const DecodeOptions& options,
                               RowSink& sink) {
    return read_jpeg(file, options, &sink);
}

Read<Picture> decode_jpeg(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_jpeg(f, o, sink);
                        });
}

}  // namespace titleimport
