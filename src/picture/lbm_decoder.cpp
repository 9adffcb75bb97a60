#include "picture/lbm_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/ilbm_decoder.h"
#include "formats/title_format.h"
#include "picture/decoder_support.h"
#include "util/big_endian.h"

namespace titleimport {

namespace {

// The steps: the FORM and its type, the ILBM reader's chunk walk (which notes the CMAP and
// CAMG), the plane count and display mode, the ILBM reader's BMHD and BODY, then the palette.

constexpr std::string_view pbm_tag = "PBM ";
constexpr std::uint64_t bmhd_planes_at = 8;
constexpr int most_planes = 8;
constexpr int chunky_planes = 8;
constexpr int has_mask = 1;

// Amiga display modes in CAMG.
constexpr std::uint32_t ham_mode = 0x800;
constexpr std::uint32_t extra_half_brite_mode = 0x80;
constexpr int ham_or_ehb_planes = 6;

bool tag_is(const ByteString& file, std::uint64_t at, std::string_view tag) {
    return bytes_are(file, at, tag);
}

// The chunks walked and the BMHD read and checked, before the BODY.
struct LbmHeader {
    PictureFacts facts;
    LbmFacts lbm;
    IlbmPicture ilbm;
    IlbmChunks chunks;
    std::uint64_t cmap_entries = 0;
};

Read<LbmHeader> read_lbm_header(const ByteString& file, const PictureLimits& limits) {
    LbmHeader header;
    IlbmPicture& ilbm = header.ilbm;
    IlbmChunks& chunks = header.chunks;
    // The FORM and its type.
    if (!tag_is(file, 0, form_tag)) return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    if (file.size() < form_header_length) {
        return Refusal(RefusalCode::cut_short, {"FORM", "inside its header"});
    }
    const bool chunky = tag_is(file, 8, pbm_tag);
    if (!chunky && !tag_is(file, 8, ilbm_tag)) {
        return Refusal(RefusalCode::lbm_form_type, {tag_text(file, 8)});
    }
    // The game's FORM length counts its own 8-byte header too: a file of that length is whole.
    // Bytes after the FORM are not the picture's.
    const std::uint64_t form_length = read_u32be_or_zero(file, 4);
    std::uint64_t size =
        form_length == file.size() ? form_length : chunk_header_length + form_length;
    if (size > file.size()) {
        return Refusal(RefusalCode::cut_short,
                       {chunky ? "FORM PBM" : "FORM ILBM",
                        "at " + number(file.size()) + " of its " + number(size) + " bytes"});
    }
    if (size % 2 == 1 && size < file.size()) ++size;  // the pad byte of an odd FORM

    // The chunks.
    if (Read<Done> walked = walk_ilbm_chunks(file, 0, size, true, ilbm, chunks); !walked) {
        return walked.refusal();
    }

    // The plane count and display mode, in words of their own before the ILBM reader's checks.
    const int planes = read_u8_or_zero(file, ilbm.bmhd_at + bmhd_planes_at);
    if (chunky && planes != chunky_planes) {
        return Refusal(RefusalCode::lbm_chunky_planes,
                       {number(static_cast<std::uint64_t>(planes))});
    }
    if (!chunky && (planes < 1 || planes > most_planes)) {
        return Refusal(RefusalCode::lbm_planes, {number(static_cast<std::uint64_t>(planes))});
    }
    const std::uint64_t cmap_entries = std::min<std::uint64_t>(chunks.cmap_length / 3, 256);
    header.cmap_entries = cmap_entries;
    if (!chunky) {
        const bool six_planes_over = planes == ham_or_ehb_planes && chunks.cmap_at;
        if (chunks.camg ? (*chunks.camg & ham_mode) != 0 : six_planes_over && cmap_entries == 16) {
            return Refusal(RefusalCode::lbm_ham);
        }
        if (chunks.camg ? (*chunks.camg & extra_half_brite_mode) != 0
                        : six_planes_over && cmap_entries == 32) {
            return Refusal(RefusalCode::lbm_extra_half_brite);
        }
    }

    // The BMHD.
    if (Read<Done> bmhd = read_ilbm_bmhd(file, limits.largest_pixel_count, most_planes, ilbm);
        !bmhd) {
        return bmhd.refusal();
    }
    if (Read<Done> size = check_picture_size(ilbm.width, ilbm.height, limits); !size) {
        return size.refusal();
    }
    header.lbm = {chunky, planes, ilbm.masking == has_mask, ilbm.compression == ilbm_byte_run_1,
                  chunks.cmap_at.has_value()};
    PictureFacts& facts = header.facts;
    facts.format = chunky ? PictureFormat::pbm : PictureFormat::ilbm;
    facts.width = ilbm.width;
    facts.height = ilbm.height;
    facts.layout = header.lbm;
    return header;
}

}  // namespace

bool sniff_lbm(const ByteString& file) {
    return tag_is(file, 0, form_tag) && (tag_is(file, 8, ilbm_tag) || tag_is(file, 8, pbm_tag));
}

Read<PictureFacts> describe_lbm(const ByteString& file, const DecodeOptions& options) {
    Read<LbmHeader> header = read_lbm_header(file, options.limits);
    if (!header) return header.refusal();
    return std::move(header->facts);
}

Read<PictureFacts> decode_lbm(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    Read<LbmHeader> read = read_lbm_header(file, options.limits);
    if (!read) return read.refusal();
    LbmHeader& header = *read;
    IlbmPicture& ilbm = header.ilbm;
    const IlbmChunks& chunks = header.chunks;

    // The BODY.
    if (Read<Done> body = read_ilbm_body(file, chunks, ilbm); !body) return body.refusal();

    // The palette.
    std::vector<Rgb> palette;
    if (chunks.cmap_at) {
        for (std::uint64_t i = 0; i < header.cmap_entries; ++i) {
            const std::uint64_t at = *chunks.cmap_at + 3 * i;
            palette.push_back({file[at], file[at + 1], file[at + 2]});
        }
    } else {
        palette = grey_ramp(1u << header.lbm.planes);
    }

    // The rows, each as the BODY holds it.
    if (Read<Done> begun = sink.begin({ilbm.width, ilbm.height, true, std::move(palette)});
        !begun) {
        return begun.refusal();
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ilbm.width));
    for (std::int64_t y = 0; y < ilbm.height; ++y) {
        ilbm.read_numbers(y, row.data());
        sink.take_numbers(y, row.data());
    }
    return std::move(header.facts);
}

Read<Picture> decode_lbm(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_lbm(f, o, sink);
                        });
}

}  // namespace titleimport
