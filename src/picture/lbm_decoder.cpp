#include "picture/lbm_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "formats/title_format.h"
#include "picture/own_decoder_support.h"
#include "util/big_endian.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

// The steps: the FORM and its type, the chunks (BMHD, CMAP, CAMG, BODY), the sizes and modes,
// the BODY unpacked, then the planes (or chunky bytes) to colour numbers.

constexpr std::string_view pbm_tag = "PBM ";
constexpr std::string_view cmap_tag = "CMAP";
constexpr std::string_view camg_tag = "CAMG";

// BMHD fields, from the start of its data.
constexpr std::uint64_t bmhd_width_at = 0;
constexpr std::uint64_t bmhd_height_at = 2;
constexpr std::uint64_t bmhd_planes_at = 8;
constexpr std::uint64_t bmhd_masking_at = 9;
constexpr std::uint64_t bmhd_compression_at = 10;
constexpr int has_mask = 1;
constexpr int most_planes = 8;
constexpr int chunky_planes = 8;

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

// ByteRun1: a count byte n, then n + 1 bytes as they are (n 0..127), or one byte repeated
// 1 - n times (n -127..-1); -128 does nothing. Fills at most `capacity` bytes, counting what is
// left in the input before every read; returns how many it filled.
std::uint64_t unpack_byte_run_1(const std::uint8_t* in, std::uint64_t size, std::uint8_t* out,
                                std::uint64_t capacity) {
    std::uint64_t at = 0, filled = 0;
    while (at < size && filled < capacity) {
        const int n = static_cast<std::int8_t>(in[at++]);
        if (n >= 0) {
            const std::uint64_t count =
                std::min({static_cast<std::uint64_t>(n) + 1, size - at, capacity - filled});
            std::memcpy(out + filled, in + at, count);
            filled += count;
            at += static_cast<std::uint64_t>(n) + 1;
        } else if (n != -128) {
            if (at >= size) break;
            const std::uint64_t count =
                std::min(static_cast<std::uint64_t>(1 - n), capacity - filled);
            std::memset(out + filled, in[at++], count);
            filled += count;
        }
    }
    return filled;
}

// Each bit of a byte as one byte of a 64-bit word, the leftmost pixel (bit 7) first in memory.
constexpr auto spread_bits = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint64_t spread = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (byte >> (7 - bit) & 1) spread |= std::uint64_t{1} << (8 * bit);
        }
        table[byte] = spread;
    }
    return table;
}();

// Colour numbers from `planes` plane rows of `row_bytes` each, `stored_planes` of them a row.
void planes_to_numbers(const std::uint8_t* rows, std::uint64_t width, std::uint64_t height,
                       int planes, std::uint64_t stored_planes, std::uint64_t row_bytes,
                       std::uint8_t* numbers) {
    std::vector<std::uint64_t> groups((width + 7) / 8);
    for (std::uint64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + y * stored_planes * row_bytes;
        std::fill(groups.begin(), groups.end(), 0);
        for (int plane = 0; plane < planes; ++plane) {
            const std::uint8_t* bits = row + static_cast<std::uint64_t>(plane) * row_bytes;
            for (std::uint64_t g = 0; g < groups.size(); ++g) {
                groups[g] |= spread_bits[bits[g]] << plane;
            }
        }
        std::uint8_t* out = numbers + y * width;
        for (std::uint64_t x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>(groups[x / 8] >> (8 * (x % 8)));
        }
    }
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
    const std::string what = chunky ? "FORM PBM" : "FORM ILBM";
    auto cut_short = [&](std::string where) {
        return Refusal(RefusalCode::cut_short, {what, std::move(where)});
    };
    auto cannot_read = [](std::string why) {
        return Refusal(RefusalCode::lbm_picture, {std::move(why)});
    };
    const std::uint64_t declared_end = chunk_header_length + read_u32be_or_zero(file, 4);
    const bool truncated = declared_end > file.size();
    const std::uint64_t content_end = std::min<std::uint64_t>(declared_end, file.size());

    // The chunks.
    std::uint64_t bmhd_at = 0, cmap_at = 0, cmap_length = 0, body_at = 0, body_length = 0;
    bool have_header = false, have_cmap = false, have_camg = false, have_body = false;
    std::uint32_t camg = 0;
    std::uint64_t position = form_header_length;
    while (position < content_end && !have_body) {
        if (content_end - position < chunk_header_length) {
            if (truncated) return cut_short("inside a chunk's header");
            break;  // a few bytes of padding at the FORM's end
        }
        const std::string tag = tag_text(file, position);
        const std::uint64_t length = read_u32be_or_zero(file, position + 4);
        const std::uint64_t data_at = position + chunk_header_length;
        // A BODY is read up to the file's end and then checked whole: a missing pad byte or
        // chunks after it do not matter.
        if (length > content_end - data_at && !(truncated && tag_is(file, position, body_tag))) {
            if (truncated) return cut_short("inside its " + tag + " chunk");
            return cannot_read("a " + tag + " chunk of " + decimal(length) +
                               " bytes, where the FORM has " + decimal(content_end - data_at) +
                               " left");
        }
        if (tag_is(file, position, bmhd_tag)) {
            if (length < bmhd_data_length) {
                return cannot_read("a BMHD chunk of " + decimal(length) + " bytes, where it has " +
                                   decimal(bmhd_data_length));
            }
            have_header = true;
            bmhd_at = data_at;
        } else if (tag_is(file, position, cmap_tag)) {
            have_cmap = true;
            cmap_at = data_at;
            cmap_length = length;
        } else if (tag_is(file, position, camg_tag) && length >= 4) {
            have_camg = true;
            camg = read_u32be_or_zero(file, data_at);
        } else if (tag_is(file, position, body_tag)) {
            if (!have_header) return cannot_read("a BODY chunk before the BMHD chunk");
            have_body = true;
            body_at = data_at;
            body_length = std::min(length, content_end - data_at);
        }
        position = data_at + length + length % 2;
    }
    if (!have_header) {
        return truncated ? cut_short("before its BMHD chunk") : cannot_read("it has no BMHD chunk");
    }
    if (!have_body) {
        return truncated ? cut_short("before its BODY chunk") : cannot_read("it has no BODY chunk");
    }

    // Sizes and modes.
    const std::int64_t width = read_u16be_or_zero(file, bmhd_at + bmhd_width_at);
    const std::int64_t height = read_u16be_or_zero(file, bmhd_at + bmhd_height_at);
    const int planes = read_u8_or_zero(file, bmhd_at + bmhd_planes_at);
    const int masking = read_u8_or_zero(file, bmhd_at + bmhd_masking_at);
    const int compression = read_u8_or_zero(file, bmhd_at + bmhd_compression_at);
    if (auto refusal = check_picture_size(width, height, limits)) return *refusal;
    if (chunky && planes != chunky_planes) {
        return Refusal(RefusalCode::lbm_chunky_planes,
                       {decimal(static_cast<std::uint64_t>(planes))});
    }
    if (!chunky && (planes < 1 || planes > most_planes)) {
        return Refusal(RefusalCode::lbm_planes, {decimal(static_cast<std::uint64_t>(planes))});
    }
    const std::uint64_t cmap_entries = std::min<std::uint64_t>(cmap_length / 3, 256);
    if (!chunky) {
        if (have_camg ? (camg & ham_mode) != 0
                      : planes == ham_or_ehb_planes && have_cmap && cmap_entries == 16) {
            return Refusal(RefusalCode::lbm_ham);
        }
        if (have_camg ? (camg & extra_half_brite_mode) != 0
                      : planes == ham_or_ehb_planes && have_cmap && cmap_entries == 32) {
            return Refusal(RefusalCode::lbm_extra_half_brite);
        }
    }
    if (compression != ilbm_uncompressed && compression != ilbm_byte_run_1) {
        return cannot_read("compression type " + decimal(static_cast<std::uint64_t>(compression)) +
                           ", which titlekit does not read");
    }

    // The BODY, unpacked. Rows are padded to even lengths, as IFF has them.
    const auto columns = static_cast<std::uint64_t>(width);
    const auto rows = static_cast<std::uint64_t>(height);
    const std::uint64_t stored_planes =
        chunky ? 1 : static_cast<std::uint64_t>(planes) + (masking == has_mask ? 1 : 0);
    std::uint64_t row_bytes = chunky ? columns + columns % 2 : (columns + 15) / 16 * 2;
    // Uncompressed rows of width / 8 bytes, as titleimport writes them, are taken too.
    const std::uint64_t exact_row_bytes = (columns + 7) / 8;
    if (!chunky && compression == ilbm_uncompressed &&
        body_length == rows * stored_planes * exact_row_bytes) {
        row_bytes = exact_row_bytes;
    }
    const std::uint64_t total = rows * stored_planes * row_bytes;
    const std::uint8_t* body = file.data() + body_at;
    ByteString unpacked;
    const std::uint8_t* stored = body;
    if (compression == ilbm_uncompressed) {
        if (body_length < total) {
            return truncated ? cut_short("inside its BODY chunk")
                             : cannot_read("a BODY of " + decimal(body_length) +
                                           " bytes, where its " + "rows take " + decimal(total));
        }
    } else {
        // Two bytes unpack to at most 128: a BODY too short to fill the rows is refused before
        // they are held, so memory stays bounded by the file.
        constexpr std::uint64_t largest_expansion = 64;
        std::uint64_t filled = 0;
        if (body_length * largest_expansion >= total) {
            stored = unpacked.append_uninitialised(total);
            filled = unpack_byte_run_1(body, body_length, unpacked.data(), total);
        }
        if (filled < total) {
            return truncated ? cut_short("inside its BODY chunk")
                             : cannot_read("a compressed BODY that ends after " + decimal(filled) +
                                           " of the " + decimal(total) + " bytes its rows take");
        }
    }

    // Colour numbers and the palette.
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.indexed = true;
    std::uint8_t* numbers = picture.numbers.append_uninitialised(columns * rows);
    if (chunky) {
        for (std::uint64_t y = 0; y < rows; ++y) {
            std::memcpy(numbers + y * columns, stored + y * row_bytes, columns);
        }
    } else {
        planes_to_numbers(stored, columns, rows, planes, stored_planes, row_bytes, numbers);
    }
    const unsigned colours = 1u << planes;
    if (have_cmap) {
        for (std::uint64_t i = 0; i < cmap_entries; ++i) {
            const std::uint64_t at = cmap_at + 3 * i;
            picture.palette.push_back({file[at], file[at + 1], file[at + 2]});
        }
    } else {
        picture.palette = grey_palette(colours);
    }

    // What was read.
    std::string text = chunky ? "a PBM of " : "an ILBM of ";
    text += decimal(columns) + " x " + decimal(rows) + ", ";
    if (chunky) {
        text += "8 bits a pixel";
    } else {
        text += decimal(static_cast<std::uint64_t>(planes)) +
                (planes == 1 ? " plane (" : " planes (") + decimal(colours) + " colours)";
        if (masking == has_mask) text += " and a mask";
    }
    text += compression == ilbm_byte_run_1 ? ", ByteRun1" : ", uncompressed";
    if (!have_cmap) text += ", no colour map (read as greys)";
    if (truncated)
        picture.warnings.push_back("the file ends inside its FORM chunk, after the BODY");
    picture.description = std::move(text);
    return picture;
}

}  // namespace titleimport
