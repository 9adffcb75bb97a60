/*
 * Turns a PcxPlan into the bytes of a PCX file, held in memory. make_pcx lays down a 128-byte
 * header, takes the unpacked plane rows from pcx_scanlines, packs them through pcx_runs unless the
 * encoding is 0, and ends with the optional palette and the cut to size. The header and the rows
 * both take their row length from row_bytes, so the two agree. Pixel values are read with at(), so
 * a plan with too few of them throws.
 */
#include "support/pcx_writer.h"

#include <algorithm>

namespace titleimport::testing {

namespace {

// Without a size in the plan, rounds the width's bits up to whole bytes: 9 pixels of 1 bit take (9
// + 7) / 8 = 2. A size given in the plan must cover the width, since pcx_scanlines indexes the row
// by pixel.
std::size_t row_bytes(const PcxPlan& plan) {
    if (plan.plane_row_bytes != 0) return plan.plane_row_bytes;
    return (std::size_t{plan.width} * plan.bits + 7) / 8;
}

}  // namespace

Bytes pcx_scanlines(const PcxPlan& plan) {
    const std::size_t bytes = row_bytes(plan);
    Bytes out;
    for (std::size_t y = 0; y < plan.height; ++y) {
        for (std::size_t plane = 0; plane < plan.planes; ++plane) {
            Bytes row(bytes, plan.padding);
            if (plan.bits == 8) {
                for (std::size_t x = 0; x < plan.width; ++x) {
                    // Samples lie pixel by pixel but rows go out plane by plane: with 3 planes,
                    // pixel 2 in plane 1 is samples[2 * 3 + 1].
                    const std::size_t pixel = y * plan.width + x;
                    row[x] = plan.planes == 1 ? plan.numbers.at(pixel)
                                              : plan.samples.at(pixel * plan.planes + plane);
                }
            } else {
                // Bits of the pixels, leftmost in the high bits; the padding's bits past the width.
                const std::size_t used = (std::size_t{plan.width} * plan.bits + 7) / 8;
                // The pixels are ORed in below, so the fill value must be cleared from their bytes
                // first.
                std::fill(row.begin(), row.begin() + static_cast<long>(used), 0);
                for (std::size_t x = 0; x < plan.width; ++x) {
                    const unsigned number = plan.numbers.at(y * plan.width + x);
                    // With several planes, plane k holds bit k of each number: 5 over four planes
                    // gives 1, 0, 1, 0.
                    const unsigned value = plan.planes == 1 ? number : (number >> plane & 1);
                    const std::size_t bit = x * plan.bits;
                    // At 2 bits a pixel, pixel 1 starts at bit 2 and shifts by 8 - 2 - 2 = 4, into
                    // bits 5 and 4.
                    row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - plan.bits - bit % 8));
                }
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

// Five bytes of 0x07 become C5 07, and a lone 0x07 stays as it is. The count has six bits, so 64
// equal bytes need a run of 63 and then one more.
Bytes pcx_runs(const Bytes& bytes) {
    Bytes out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        while (i + run < bytes.size() && run < 63 && bytes[i + run] == bytes[i]) ++run;
        // A reader takes a byte with both top bits set for a count, so a lone 0xC0 has to go out
        // as C1 C0.
        if (run > 1 || bytes[i] >= 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        }
        out.push_back(bytes[i]);
        i += run;
    }
    return out;
}

Bytes make_pcx(const PcxPlan& plan) {
    Bytes out{0x0A, plan.version, plan.encoding, plan.bits};
    append_le(out, plan.x_min, 2);
    append_le(out, plan.y_min, 2);
    // The header holds the last column and row, not the size: x_min 0 and width 8 give 7.
    append_le(out, plan.x_min + plan.width - 1u, 2);
    append_le(out, plan.y_min + plan.height - 1u, 2);
    append_le(out, 72, 2);
    append_le(out, 72, 2);
    // The header always has 16 entries: missing ones are filled with a default Rgb, and those past
    // 16 are ignored.
    for (std::size_t i = 0; i < 16; ++i) {
        const Rgb c = i < plan.header_palette.size() ? plan.header_palette[i] : Rgb{};
        out.insert(out.end(), {c.red, c.green, c.blue});
    }
    out.push_back(0);
    out.push_back(plan.planes);
    append_le(out, static_cast<std::uint32_t>(row_bytes(plan)), 2);
    append_le(out, 1, 2);
    // The fields above take 70 bytes; zeros fill the header up to the 128 where the picture data
    // starts.
    out.resize(128, 0);
    const Bytes scanlines = pcx_scanlines(plan);
    if (plan.encoding == 0) {
        out.insert(out.end(), scanlines.begin(), scanlines.end());
    } else if (plan.runs_across_rows) {
        const Bytes runs = pcx_runs(scanlines);
        out.insert(out.end(), runs.begin(), runs.end());
    } else {
        const std::size_t bytes = row_bytes(plan);
        // Packing each row by itself ends a run at the row's edge even when the next row starts
        // with the same byte.
        for (std::size_t at = 0; at < scanlines.size(); at += bytes) {
            const Bytes runs = pcx_runs(Bytes(scanlines.begin() + static_cast<long>(at),
                                              scanlines.begin() + static_cast<long>(at + bytes)));
            out.insert(out.end(), runs.begin(), runs.end());
        }
    }
    if (plan.extended_palette) {
        out.push_back(0x0C);
        for (const Rgb& c : *plan.extended_palette) out.insert(out.end(), {c.red, c.green, c.blue});
    }
    // Has to come last, as it counts the palette too; a size beyond the file's end adds zeros.
    if (plan.file_size) out.resize(*plan.file_size);
    return out;
}

}  // namespace titleimport::testing
