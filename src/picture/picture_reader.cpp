/*
 * Picks a decoder by a file's content and passes the work on to it. One table pairs each format
 * with its signature test and its entry points, and the first test that matches decides.
 * Describing, decoding to a sink and reading into a picture then go through the same two gates: a
 * format without the needed entry point is refused, then a frame number that a one-picture format
 * cannot have. No state is kept between calls.
 */
#include "picture/picture_reader.h"

#include <optional>
#include <string>
#include <utility>

#include "picture/bmp_decoder.h"
#include "picture/decoder_support.h"
#include "picture/gif_decoder.h"
#include "picture/jpeg_decoder.h"
#include "picture/lbm_decoder.h"
#include "picture/pcx_decoder.h"
#include "picture/png_decoder.h"
#include "picture/webp_decoder.h"

namespace titleimport {

namespace {

// Each format's entry points, in the order their signatures are tried.
struct Decoder {
    PictureFormat format;
    bool (*sniff)(const ByteString&);
    Read<PictureFacts> (*describe)(const ByteString&, const DecodeOptions&);
    Read<PictureFacts> (*decode)(const ByteString&, const DecodeOptions&, RowSink&);
    bool frames = false;  // the decoder reads DecodeOptions::frame; the others hold one picture
};

bool sniff_archive(const ByteString& file) {
    return bytes_are(file, 0, "SLIB");
}

// ILBM and PBM share one decoder and differ here only in the four-byte type at offset 8, so each
// gets its own format name.
bool sniff_ilbm(const ByteString& file) {
    return sniff_lbm(file) && bytes_are(file, 8, "ILBM");
}

bool sniff_pbm(const ByteString& file) {
    return sniff_lbm(file) && bytes_are(file, 8, "PBM ");
}

// Order matters where a file could pass two tests. The archive's null entry points mark it as
// recognised but not decodable, so callers must test them before calling.
constexpr Decoder decoders[] = {
    {PictureFormat::png, sniff_png, describe_png, decode_png},
    {PictureFormat::jpeg, sniff_jpeg, describe_jpeg, decode_jpeg},
    {PictureFormat::webp, sniff_webp, describe_webp, decode_webp, true},
    {PictureFormat::gif, sniff_gif, describe_gif, decode_gif, true},
    {PictureFormat::bmp, sniff_bmp, describe_bmp, decode_bmp},
    {PictureFormat::ilbm, sniff_ilbm, describe_lbm, decode_lbm},
    {PictureFormat::pbm, sniff_pbm, describe_lbm, decode_lbm},
    {PictureFormat::archive, sniff_archive, nullptr, nullptr},
    {PictureFormat::pcx, sniff_pcx, describe_pcx, decode_pcx},
};

const Decoder* decoder_of(const ByteString& file) {
    for (const Decoder& decoder : decoders) {
        if (decoder.sniff(file)) return &decoder;
    }
    return nullptr;
}

// Why a file no decoder takes is refused.
Refusal no_decoder(const ByteString& file, const Decoder* decoder) {
    // Callers come here with a decoder only when its entry point is null, which in this table
    // means the archive.
    if (decoder != nullptr) return Refusal{RefusalCode::picture_is_archive};
    return Refusal{RefusalCode::not_a_picture, {first_bytes(file)}};
}

// A frame past the first of a format that holds one picture.
std::optional<Refusal> frame_past_the_only_one(const Decoder& decoder,
                                               const DecodeOptions& options) {
    // Formats with `frames` set get the number unchecked and judge it themselves. For the others,
    // frame 1 of a PNG is refused with the values "PNG", "2" and "1": frames count from 0 in the
    // options but from 1 in the refusal.
    if (decoder.frames || options.frame == 0) return std::nullopt;
    return Refusal{
        RefusalCode::frame_past_last,
        {std::string(picture_format_name(decoder.format)), number(options.frame + 1), "1"}};
}

}  // namespace

// An archive is reported as such here, although decoding it is refused.
PictureFormat sniff_picture_format(const ByteString& file) {
    const Decoder* decoder = decoder_of(file);
    return decoder ? decoder->format : PictureFormat::other;
}

std::string_view picture_format_name(PictureFormat format) {
    switch (format) {
        case PictureFormat::bmp:
            return "BMP";
        case PictureFormat::png:
            return "PNG";
        case PictureFormat::jpeg:
            return "JPEG";
        case PictureFormat::webp:
            return "WebP";
        case PictureFormat::gif:
            return "GIF";
        case PictureFormat::pcx:
            return "PCX";
        case PictureFormat::ilbm:
            return "IFF ILBM";
        case PictureFormat::pbm:
            return "IFF PBM";
        case PictureFormat::archive:
            return "the game's archive";
        case PictureFormat::other:
            break;
    }
    return "unknown format";
}

Read<PictureFacts> describe_picture(const ByteString& file, const DecodeOptions& options) {
    const Decoder* decoder = decoder_of(file);
    if (decoder == nullptr || decoder->describe == nullptr) return no_decoder(file, decoder);
    if (const auto refusal = frame_past_the_only_one(*decoder, options)) return *refusal;
    return decoder->describe(file, options);
}

Read<PictureFacts> decode_picture(const ByteString& file, const DecodeOptions& options,
                                  RowSink& sink) {
    const Decoder* decoder = decoder_of(file);
    if (decoder == nullptr || decoder->decode == nullptr) return no_decoder(file, decoder);
    if (const auto refusal = frame_past_the_only_one(*decoder, options)) return *refusal;
    return decoder->decode(file, options, sink);
}

Read<Picture> read_picture(ByteString file, const DecodeOptions& options) {
    const Decoder* decoder = decoder_of(file);
    if (decoder == nullptr || decoder->decode == nullptr) return no_decoder(file, decoder);
    if (const auto refusal = frame_past_the_only_one(*decoder, options)) return *refusal;
    // Moving the file hands its bytes over without a copy, for the picture to keep. `decoder`
    // stays valid, as it points into the static table.
    if (decoder->format == PictureFormat::bmp) return decode_bmp(std::move(file), options);
    return hold_picture(file, options, decoder->decode);
}

}  // namespace titleimport
