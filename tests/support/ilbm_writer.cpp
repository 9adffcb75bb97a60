/*
 * Writes ILBM and PBM pictures and the archives that hold them. A picture's rows are laid out as
 * bit planes or as whole bytes, optionally packed, and gathered into a body; that and a header are
 * then wrapped as chunks inside a FORM. Archives place a directory before a data area, with
 * offsets counted from the start of that area. Several length fields can be written in either of
 * two conventions, so tests can cover both.
 */
#include "support/ilbm_writer.h"

namespace titleimport::testing {

namespace {

// The length field counts the data alone; the zero that pads an odd chunk is left out of it.
void chunk(Bytes& out, std::string_view name, const Bytes& data) {
    append_tag(out, name);
    append_be(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) out.push_back(0);
}

}  // namespace

// Works greedily from left to right: 5, 5, 5, 7 becomes 254, 5, 0, 7. Empty input gives empty
// output.
Bytes byte_run_1(const Bytes& bytes) {
    Bytes out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t same = 1;
        while (i + same < bytes.size() && same < 128 && bytes[i + same] == bytes[i]) ++same;
        if (same >= 3) {
            // A run of n is stored as 257 - n, so runs of 3 to 128 give 254 down to 129 and the
            // code 128 is never written.
            out.push_back(static_cast<std::uint8_t>(257 - same));
            out.push_back(bytes[i]);
            i += same;
            continue;
        }
        // Literals go on until three equal bytes begin or 128 are taken; a pair stays among them.
        // No run of three starts at `i` here, so the count is at least 1 and the code below stays
        // within 0 to 127.
        std::size_t count = 0;
        while (i + count < bytes.size() && count < 128 &&
               !(i + count + 2 < bytes.size() && bytes[i + count] == bytes[i + count + 1] &&
                 bytes[i + count] == bytes[i + count + 2])) {
            ++count;
        }
        out.push_back(static_cast<std::uint8_t>(count - 1));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                   bytes.begin() + static_cast<std::ptrdiff_t>(i + count));
        i += count;
    }
    return out;
}

Bytes make_ilbm(const IlbmPlan& plan) {
    const std::size_t width = static_cast<std::size_t>(plan.width);
    // A width of 5 needs 1 byte a plane row, or 2 with even rows.
    std::size_t row_bytes = (width + 7) / 8;
    if (plan.even_rows) row_bytes += row_bytes % 2;
    Bytes body;
    for (std::size_t y = 0; plan.chunky && y < static_cast<std::size_t>(plan.height); ++y) {
        Bytes row(plan.numbers.begin() + static_cast<std::ptrdiff_t>(y * width),
                  plan.numbers.begin() + static_cast<std::ptrdiff_t>((y + 1) * width));
        // The padding goes in before packing, so it is part of the packed row.
        if (row.size() % 2 == 1) row.push_back(0);
        if (plan.compression == 1) row = byte_run_1(row);
        body.insert(body.end(), row.begin(), row.end());
    }
    for (std::size_t y = 0; !plan.chunky && y < static_cast<std::size_t>(plan.height); ++y) {
        // The mask plane is stored after the colour planes of each row, but the plane count in the
        // header leaves it out.
        const int stored_planes = plan.planes + (plan.masking == 1 ? 1 : 0);
        for (int plane = 0; plane < stored_planes; ++plane) {
            Bytes row(row_bytes, 0);
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t number = plan.planes > 8 ? plan.values.at(y * width + x)
                                                             : plan.numbers.at(y * width + x);
                // The mask plane marks every pixel but colour 0 as solid.
                const bool set = plane < plan.planes ? (number >> plane & 1) != 0 : number != 0;
                // The leftmost pixel of each eight takes the highest bit.
                if (set) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            if (plan.compression == 1) row = byte_run_1(row);
            body.insert(body.end(), row.begin(), row.end());
        }
    }
    Bytes bmhd;
    append_be(bmhd, static_cast<std::uint32_t>(plan.width), 2);
    append_be(bmhd, static_cast<std::uint32_t>(plan.height), 2);
    append_be(bmhd, 0, 4);  // x, y
    bmhd.push_back(static_cast<std::uint8_t>(plan.planes));
    bmhd.push_back(static_cast<std::uint8_t>(plan.masking));
    bmhd.push_back(static_cast<std::uint8_t>(plan.compression));
    bmhd.push_back(0);
    append_be(bmhd, plan.transparent_colour, 2);
    bmhd.insert(bmhd.end(), {10, 11});
    append_be(bmhd, 320, 2);
    append_be(bmhd, 200, 2);

    Bytes content;
    append_tag(content, plan.chunky ? "PBM " : "ILBM");
    for (const auto& [name, data] : plan.before_bmhd) chunk(content, name, data);
    chunk(content, "BMHD", bmhd);
    for (const auto& [name, data] : plan.before_body) chunk(content, name, data);
    chunk(content, "BODY", body);
    for (const auto& [name, data] : plan.after_body) chunk(content, name, data);
    Bytes form;
    append_tag(form, "FORM");
    // The two conventions differ by the 8 bytes of the FORM tag and the length field itself.
    append_be(form, static_cast<std::uint32_t>(content.size() + (plan.game_form_length ? 8 : 0)),
              4);
    form.insert(form.end(), content.begin(), content.end());
    return form;
}

Bytes make_archive(const std::vector<ArchiveEntryPlan>& entries, std::size_t trailing) {
    Bytes directory, data;
    for (const ArchiveEntryPlan& entry : entries) {
        const std::uint32_t offset = static_cast<std::uint32_t>(data.size());
        // The 10 bytes are the chunk's tag, length and two zero bytes. For content of 100 bytes
        // the chunk takes 110; the directory says 108 or 110, and the chunk's own length field 108
        // or 102.
        const std::uint32_t chunk_size = static_cast<std::uint32_t>(entry.content.size() + 10);
        const std::uint32_t length = entry.game_directory ? chunk_size - 2 : chunk_size;
        // Names are padded with zeros to 16 bytes and must not be longer, as the copy does not
        // check.
        Bytes name(16, 0);
        std::copy(entry.name.begin(), entry.name.end(), name.begin());
        directory.insert(directory.end(), name.begin(), name.end());
        append_le(directory, offset, 4);
        append_le(directory, offset + length, 4);
        append_le(directory, length, 4);
        append_le(directory, 0, 2);
        append_tag(data, "CUNK");
        append_le(data, entry.game_cunk ? chunk_size - 2 : chunk_size - 8, 4);
        append_le(data, 0, 2);
        data.insert(data.end(), entry.content.begin(), entry.content.end());
    }
    Bytes archive;
    append_tag(archive, "SLIB");
    append_le(archive, 2, 2);
    append_le(archive, static_cast<std::uint32_t>(entries.size()), 2);
    // Each directory entry takes 30 bytes after the 8-byte archive header, so with two entries the
    // data area starts at 68.
    archive.insert(archive.end(), directory.begin(), directory.end());
    archive.insert(archive.end(), data.begin(), data.end());
    for (std::size_t i = 0; i < trailing; ++i) archive.push_back(static_cast<std::uint8_t>(i));
    return archive;
}

}  // namespace titleimport::testing
