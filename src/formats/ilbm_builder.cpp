#include "formats/ilbm_builder.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "bitmap/title_bitmap_reader.h"
#include "bitmap/whole_file_loader.h"
#include "formats/title_format.h"
#include "planar/planar_converter.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

// The largest picture's BODY, with every header and the archive around it, fits the signed
// 32-bit lengths the game reads; so does the largest file the loader takes.
constexpr std::uint64_t largest_body =
    4 * static_cast<std::uint64_t>(largest_picture_side) * (largest_picture_side / 8);
static_assert(largest_body + 96 <= largest_length_le32);
static_assert(largest_loadable_file <= largest_length_le32);

// BMHD after w and h: x 0, y 0, nPlanes 4, masking none, compression none, pad, transparent
// colour 3, aspect 5:6, page 320 x 200 whatever the picture's size: the game expects these.
constexpr std::uint8_t bmhd_constant_tail[16] = {0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
                                                 0x00, 0x03, 0x05, 0x06, 0x01, 0x40, 0x00, 0xC8};

void begin_header(WorkArea& work, std::string_view tag) {
    work.header_scratch = ByteString(tag);
}

void append_field(WorkArea& work, ByteString little_endian) {
    work.field_scratch = std::move(little_endian);
    append_big_endian(work);
}

}  // namespace

void append_big_endian(WorkArea& work) {
    const ByteString& field = work.field_scratch;
    for (std::size_t i = field.size(); i > 0; --i) work.header_scratch.append_byte(field[i - 1]);
}

void build_ilbm_image(WorkArea& work) {
    console_write(work.console, "...");
    read_title_bitmap(work, 0, 0, 16);
    convert_bitmap_to_ilbm(work);
}

void convert_bitmap_to_ilbm(WorkArea& work) {
    // In 64 bits: the product of two sides up to 65535 does not fit 32.
    work.plane_size = static_cast<std::int32_t>(std::int64_t{work.image_height} *
                                                std::int64_t{work.image_width} / 8);
    convert_to_planes(work, 4, reset_planes | pad_planes);
    // Each stage frees what the next has taken, to bound memory. The BODY is as large as the
    // rows, so it is built in their buffer, whose pages are in memory already.
    if (work.data_area.empty()) {
        work.data_area = std::move(work.pixel_rows);
        work.data_area.clear();
    }
    work.pixel_rows.release();
    interleave_body(work);
    for (ByteString& plane : work.planes) plane.release();
    put_ilbm_headers(work);
}

void interleave_body(WorkArea& work) {
    const std::int64_t width = work.image_width;
    const std::int64_t height = work.image_height;
    const std::int64_t row_bytes = width / 8;
    if (height < 1 || row_bytes < 1) return;
    // The last row's slice ends within height * width / 8 bytes, which padded planes hold.
    const std::uint64_t needed = static_cast<std::uint64_t>((height - 1) * width / 8 + row_bytes);
    for (const ByteString& plane : work.planes) {
        if (plane.size() < needed)
            throw std::logic_error("the planes are shorter than the picture");
    }

    work.data_area.reserve(picture_header_room, static_cast<std::size_t>(4 * height * row_bytes));
    for (std::int64_t y = 0; y < height; ++y) {
        // The row's start comes from y * width, not y * row_bytes; they agree when the width is a
        // multiple of 8, the only widths the reader accepts.
        const std::size_t start = static_cast<std::size_t>(y * width / 8);
        for (const ByteString& plane : work.planes) {
            std::memcpy(work.data_area.append_uninitialised(static_cast<std::size_t>(row_bytes)),
                        plane.data() + start, static_cast<std::size_t>(row_bytes));
        }
    }
}

void put_ilbm_headers(WorkArea& work) {
    ByteString& data = work.data_area;

    begin_header(work, body_tag);
    append_field(work, encode_length_le32(static_cast<std::int64_t>(data.size())));
    data.prepend(work.header_scratch);

    begin_header(work, bmhd_tag);
    append_field(work, encode_le32(bmhd_data_length));
    append_field(work, encode_le16(work.image_width));
    append_field(work, encode_le16(work.image_height));
    work.header_scratch.append(std::span(bmhd_constant_tail));
    data.prepend(work.header_scratch);

    // The game's FORM length counts the 8 bytes of its own header too (B + 48, where IFF has
    // B + 40). The game reads it that way; do not "fix" it.
    begin_header(work, form_tag);
    append_field(work, encode_length_le32(static_cast<std::int64_t>(data.size()) + 4 +
                                          game_form_length_extra));
    work.header_scratch.append(ilbm_tag);
    data.prepend(work.header_scratch);
}

}  // namespace titleimport
