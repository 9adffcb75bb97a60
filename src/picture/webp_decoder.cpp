#include "picture/webp_decoder.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "picture/decoder_support.h"
#include "picture/exif_orientation.h"
#include "picture/orientation_turn.h"

namespace titleimport {

namespace {

// libwebp's objects, each freed by its own call.
struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demux = std::unique_ptr<WebPDemuxer, DemuxDeleter>;
struct AnimationDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using Animation = std::unique_ptr<WebPAnimDecoder, AnimationDeleter>;

Refusal out_of_memory(std::int64_t width, std::int64_t height) {
    return {RefusalCode::picture_too_many_pixels,
            {"picture", std::to_string(width), std::to_string(height),
             std::to_string(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)),
             "what memory holds"}};
}

Refusal refusal_of(VP8StatusCode status, std::int64_t width, std::int64_t height) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return out_of_memory(width, height);
        case VP8_STATUS_BITSTREAM_ERROR:
            return Refusal{RefusalCode::webp_damaged};
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return Refusal{RefusalCode::webp_unsupported};
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return Refusal{RefusalCode::cut_short, {"WebP", "inside its pixels"}};
        default:
            return Refusal{RefusalCode::webp_refused, {std::to_string(static_cast<int>(status))}};
    }
}

// The container taken apart: its canvas, frames and chunks.
struct Container {
    Demux demux;
    WebPData data{};
    std::int64_t width = 0;
    std::int64_t height = 0;
    int frames = 0;
    bool animated = false;
    // The frame asked for (from 1), within the file's bytes.
    WebPIterator frame{};
    bool frame_found = false;

    ~Container() {
        if (frame_found) WebPDemuxReleaseIterator(&frame);
    }
};

// The header phases: the container, the limits, the frame's features, the EXIF orientation. A
// file cut short before its first frame is whole is a refusal here.
Read<Done> read_container(const ByteString& file, const DecodeOptions& options,
                          Container& container, PictureFacts& facts) {
    container.data = {file.data(), file.size()};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    container.demux.reset(WebPDemuxPartial(&container.data, &state));
    if (state == WEBP_DEMUX_PARSING_HEADER) {
        return Refusal{RefusalCode::cut_short, {"WebP", "inside its header chunks"}};
    }
    if (!container.demux || state == WEBP_DEMUX_PARSE_ERROR) {
        // The demuxer checks each frame's header: the decoder's own reading says what is wrong.
        WebPBitstreamFeatures features;
        const VP8StatusCode status = WebPGetFeatures(file.data(), file.size(), &features);
        if (status != VP8_STATUS_OK) return refusal_of(status, 0, 0);
        return Refusal{RefusalCode::webp_container};
    }
    WebPDemuxer* demux = container.demux.get();
    container.width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    container.height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    container.frames = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    container.animated = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    if (Read<Done> size = check_picture_size(container.width, container.height, options.limits);
        !size) {
        return size.refusal();
    }
    // A file cut short keeps only its whole frames: a frame past them is not there.
    if (state != WEBP_DEMUX_DONE) {
        return Refusal{RefusalCode::cut_short, {"WebP", "inside its pixels"}};
    }
    if (container.frames < 1) {
        return Refusal{RefusalCode::cut_short, {"WebP", "before its first frame"}};
    }
    if (options.frame < 0 || options.frame >= container.frames) {
        return Refusal{RefusalCode::frame_past_last,
                       {"WebP", std::to_string(static_cast<std::int64_t>(options.frame) + 1),
                        std::to_string(container.frames)}};
    }
    container.frame_found = WebPDemuxGetFrame(demux, options.frame + 1, &container.frame) != 0;
    if (!container.frame_found) return Refusal{RefusalCode::webp_container};

    WebPBitstreamFeatures features;
    const VP8StatusCode status =
        WebPGetFeatures(container.frame.fragment.bytes, container.frame.fragment.size, &features);
    if (status != VP8_STATUS_OK) return refusal_of(status, container.width, container.height);

    facts.format = PictureFormat::webp;
    facts.width = container.width;
    facts.height = container.height;
    facts.frames = container.frames;
    facts.frame = options.frame;
    const bool alpha =
        features.has_alpha != 0 || (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ALPHA_FLAG) != 0;
    facts.layout = WebpFacts{features.format == 2, alpha, container.animated};
    WebPChunkIterator exif;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &exif) != 0) {
        const ExifOrientation read = read_exif_orientation({exif.chunk.bytes, exif.chunk.size});
        WebPDemuxReleaseChunkIterator(&exif);
        if (read.fault) facts.warnings.push_back(*read.fault);
        facts.orientation = read.orientation;
        facts.turned = options.upright && read.orientation != 1;
    }
    // libwebp's resampler reduces a still picture; an animation's frames are composed at full
    // size.
    if (!container.animated) {
        facts.decoded_scale =
            reduced_decode_scale(options, container.width, container.height,
                                 facts.turned && orientation_swaps_sides(facts.orientation));
    }
    return Done{};
}

// RGBA rows, not premultiplied, to colours over black, to the sink.
void hand_over_rows(const std::uint8_t* rgba, std::size_t stride, std::int64_t width,
                    std::int64_t height, RowSink& sink) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* p = rgba + static_cast<std::size_t>(y) * stride;
        for (std::size_t x = 0; x < row.size(); ++x, p += 4) {
            row[x] =
                packed_rgb(over_black(p[0], p[3]), over_black(p[1], p[3]), over_black(p[2], p[3]));
        }
        sink.take_colours(y, row.data());
    }
}

// A still picture, at the facts' scale, into a buffer of ours.
Read<Done> decode_still(const Container& container, const PictureFacts& facts,
                        const DecodeOptions& options, RowSink& sink) {
    const int scale = facts.decoded_scale;
    const std::int64_t width = (container.width + scale - 1) / scale;
    const std::int64_t height = (container.height + scale - 1) / scale;
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0) {
        return Refusal{RefusalCode::webp_refused, {"version"}};
    }
    if (scale > 1) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(width);
        config.options.scaled_height = static_cast<int>(height);
    }
    const std::size_t stride = 4 * static_cast<std::size_t>(width);
    if (const Read<Done> bounded = check_held_bytes(
            options, "WebP", container.width, container.height, stride * std::uint64_t(height));
        !bounded) {
        return bounded;
    }
    std::vector<std::uint8_t> rgba;
    try {
        rgba.resize(stride * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return out_of_memory(width, height);
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.data();
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = rgba.size();
    const VP8StatusCode status =
        WebPDecode(container.frame.fragment.bytes, container.frame.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return refusal_of(status, container.width, container.height);
    if (Read<Done> begun = sink.begin({width, height, false, {}}); !begun) return begun;
    hand_over_rows(rgba.data(), stride, width, height, sink);
    return Done{};
}

// Frame `index` of an animation, composed on the canvas by libwebp from every frame before it.
Read<Done> decode_animation_frame(const Container& container, int index,
                                  const DecodeOptions& decode_options, RowSink& sink) {
    // libwebp composes each frame on a canvas of its own and keeps the one before.
    if (const Read<Done> bounded =
            check_held_bytes(decode_options, "WebP", container.width, container.height,
                             8 * static_cast<std::uint64_t>(container.width) *
                                 static_cast<std::uint64_t>(container.height));
        !bounded) {
        return bounded;
    }
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        return Refusal{RefusalCode::webp_refused, {"version"}};
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const Animation decoder(WebPAnimDecoderNew(&container.data, &options));
    if (!decoder) return out_of_memory(container.width, container.height);
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    for (int i = 0; i <= index; ++i) {
        if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) {
            return Refusal{RefusalCode::webp_damaged};
        }
    }
    if (Read<Done> begun = sink.begin({container.width, container.height, false, {}}); !begun) {
        return begun;
    }
    hand_over_rows(canvas, 4 * static_cast<std::size_t>(container.width), container.width,
                   container.height, sink);
    return Done{};
}

// The header, or (with a sink) the whole picture.
Read<PictureFacts> read_webp(const ByteString& file, const DecodeOptions& options, RowSink* sink) {
    Container container;
    PictureFacts facts;
    if (Read<Done> header = read_container(file, options, container, facts); !header) {
        return header.refusal();
    }
    if (sink == nullptr) return facts;
    UprightSink upright(*sink);
    upright.hold_at_most(options, "WebP");
    upright.set_orientation(facts.turned ? facts.orientation : 1);
    try {
        const Read<Done> decoded =
            container.animated ? decode_animation_frame(container, options.frame, options, upright)
                               : decode_still(container, facts, options, upright);
        if (!decoded) return decoded.refusal();
        upright.finish();
    } catch (const std::bad_alloc&) {
        return out_of_memory(container.width, container.height);
    }
    return facts;
}

}  // namespace

bool sniff_webp(const ByteString& file) {
    return bytes_are(file, 0, "RIFF") && bytes_are(file, 8, "WEBP");
}

Read<PictureFacts> describe_webp(const ByteString& file, const DecodeOptions& options) {
    return read_webp(file, options, nullptr);
}

Read<PictureFacts> decode_webp(const ByteString& file, const DecodeOptions& options,
                               RowSink& sink) {
    return read_webp(file, options, &sink);
}

Read<Picture> decode_webp(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_webp(f, o, sink);
                        });
}

}  // namespace titleimport
