/*
 * Builds a picture's chunk and archive as byte sequences, and turns a chunk's body back into
 * pixels. The archive wraps the form that reference_form returns, so its lengths follow from the
 * form's size. Encoder and decoder must agree on the layout: four one-bit planes per row, in a
 * body that starts 48 bytes into the form.
 */
#include "support/reference_archive.h"

#include <string_view>

namespace titleimport::testing {

namespace {}  // namespace

Bytes reference_form(std::int32_t width, std::int32_t height,
                     const std::vector<std::uint8_t>& pixels) {
    const std::int32_t row_bytes = width / 8;
    Bytes body;
    for (std::int32_t y = 0; y < height; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (std::int32_t i = 0; i < row_bytes; ++i) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    std::uint8_t colour =
                        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(8 * i + bit)];
                    // The leftmost pixel takes the high bit. Colour 5 at x = 0 sets 0x80 in planes
                    // 0 and 2 and leaves planes 1 and 3 clear.
                    if (colour >> plane & 1) byte |= static_cast<std::uint8_t>(0x80 >> bit);
                }
                body.push_back(byte);
            }
        }
    }
    Bytes form;
    append_tag(form, "FORM");
    append_be(form, static_cast<std::uint32_t>(body.size() + 48), 4);
    append_tag(form, "ILBMBMHD");
    append_be(form, 20, 4);
    append_be(form, static_cast<std::uint32_t>(width), 2);
    append_be(form, static_cast<std::uint32_t>(height), 2);
    // These 12 bytes and the four two-byte fields around them add up to the 20 declared above.
    form.insert(form.end(), {0, 0, 0, 0, 4, 0, 0, 0, 0, 3, 5, 6});
    append_be(form, 320, 2);
    append_be(form, 200, 2);
    append_tag(form, "BODY");
    append_be(form, static_cast<std::uint32_t>(body.size()), 4);
    form.insert(form.end(), body.begin(), body.end());
    return form;
}

Bytes reference_archive(std::int32_t width, std::int32_t height,
                        const std::vector<std::uint8_t>& pixels) {
    const Bytes form = reference_form(width, height, pixels);
    // Tag, length, two zero bytes and form take form.size() + 10 bytes; the stored figure is 2
    // less. A 320 by 200 picture has a body of 32000, a form of 32048 and so 32056 here.
    const auto cunk_less_2 = static_cast<std::uint32_t>(form.size() + 8);
    Bytes archive;
    append_tag(archive, "SLIB");
    append_le(archive, 2, 2);
    append_le(archive, 1, 2);
    append_tag(archive, "TITLESCR.LBM");
    append_le(archive, 0, 4);            // the name's padding
    append_le(archive, 0, 4);            // entry offset
    append_le(archive, cunk_less_2, 4);  // entry end
    append_le(archive, cunk_less_2, 4);  // entry length
    append_le(archive, 0, 2);
    append_tag(archive, "CUNK");
    append_le(archive, cunk_less_2, 4);
    append_le(archive, 0, 2);
    archive.insert(archive.end(), form.begin(), form.end());
    return archive;
}

std::vector<std::uint8_t> decode_body(const Bytes& form, std::int32_t width, std::int32_t height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width / 8);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
    const std::size_t body = 48;
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            std::uint8_t colour = 0;
            for (std::size_t plane = 0; plane < 4; ++plane) {
                // For width 16, pixel (9, 1) in plane 2 is in byte 48 + (4 + 2) * 2 + 1 = 61, at
                // bit 6. at() throws when the form is too short for the size asked for.
                std::uint8_t byte = form.at(body + (4 * y + plane) * row_bytes + x / 8);
                colour |= static_cast<std::uint8_t>((byte >> (7 - x % 8) & 1) << plane);
            }
            pixels[y * static_cast<std::size_t>(width) + x] = colour;
        }
    }
    return pixels;
}

}  // namespace titleimport::testing
