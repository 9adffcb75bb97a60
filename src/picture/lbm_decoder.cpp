#include "picture/lbm_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/ilbm_decoder.h"
#include "formats/title_format.h"
#include "picture/own_decoder_support.h"
#include "util/big_endian.h"
#include "util/little_endian.h"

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
    return file.size() >= at + 4 && std::memcmp(file.data() + at, tag.data(), 4) == 0;
}

std::string tag_text(const ByteString& file, std::uint64_t at) {
    std::string text;
    for (std::uint64_t i = 0; i < 4; ++i) {
        const std::uint8_t byte = at + i < file.size() ? file[at + i] : 0;
        text += byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '?';
    }
    return text;
}

}  // namespace

Read<Picture> decode_lbm(const ByteString& file, const PictureLimits& limits) {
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
    IlbmPicture ilbm;
    IlbmChunks chunks;
    if (auto refusal = walk_ilbm_chunks(file, 0, size, true, ilbm, chunks)) return *refusal;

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

    // The BMHD and the BODY.
    if (auto refusal = read_ilbm_bmhd(file, limits.largest_pixel_count, most_planes, ilbm)) {
        return *refusal;
    }
    if (auto refusal = check_picture_size(ilbm.width, ilbm.height, limits)) return *refusal;
    if (auto refusal = read_ilbm_body(file, chunks, ilbm)) return *refusal;

    // The palette.
    Picture picture;
    picture.width = ilbm.width;
    picture.height = ilbm.height;
    picture.indexed = true;
    picture.numbers = ilbm.all_numbers();
    const unsigned colours = 1u << planes;
    if (chunks.cmap_at) {
        for (std::uint64_t i = 0; i < cmap_entries; ++i) {
            const std::uint64_t at = *chunks.cmap_at + 3 * i;
            picture.palette.push_back({file[at], file[at + 1], file[at + 2]});
        }
    } else {
        picture.palette = grey_palette(colours);
    }

    // What was read.
    std::string text = chunky ? "a PBM of " : "an ILBM of ";
    text += number(static_cast<std::uint64_t>(ilbm.width)) + " x " +
            number(static_cast<std::uint64_t>(ilbm.height)) + ", ";
    if (chunky) {
        text += "8 bits a pixel";
    } else {
        text += number(static_cast<std::uint64_t>(planes)) +
                (planes == 1 ? " plane (" : " planes (") + number(colours) + " colours)";
        if (ilbm.masking == has_mask) text += " and a mask";
    }
    text += ilbm.compression == ilbm_byte_run_1 ? ", ByteRun1" : ", uncompressed";
    if (!chunks.cmap_at) text += ", no colour map (read as greys)";
    picture.description = std::move(text);
    return picture;
}

}  // namespace titleimport
