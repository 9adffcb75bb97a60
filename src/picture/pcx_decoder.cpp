#include "picture/pcx_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/decoder_support.h"

namespace titleimport {

namespace {

// The steps, in file order:
//   read_header    the 128-byte header's fields;
//   read_layout    how the planes hold a pixel, and the sizes;
//   read_palette   the header's 16 entries, or the 256 after the pixel data;
//   count_rows     the pixel data counted whole before anything is allocated for it;
//   send_pcx_rows  each row decoded, unpacked to numbers or colours, to the sink.

constexpr std::uint8_t manufacturer = 0x0A;  // ZSoft
constexpr std::uint64_t version_at = 1;
constexpr std::uint64_t encoding_at = 2;
// Bits for a pixel within one plane, so a pixel's full depth is this times the plane count.
constexpr std::uint64_t bits_at = 3;
constexpr std::uint64_t x_min_at = 4;
constexpr std::uint64_t y_min_at = 6;
constexpr std::uint64_t x_max_at = 8;
constexpr std::uint64_t y_max_at = 10;
constexpr std::uint64_t header_palette_at = 16;  // 16 entries of red, green, blue
constexpr std::uint64_t planes_at = 65;
// Length of one plane's row, not of the whole scanline; it may include padding past the last
// column.
constexpr std::uint64_t bytes_per_line_at = 66;
constexpr std::uint64_t header_bytes = 128;

constexpr std::uint8_t extended_palette_marker = 0x0C;
constexpr std::uint64_t extended_palette_bytes = 1 + 256 * 3;
constexpr int version_without_palette = 3;

constexpr std::uint8_t run_marker = 0xC0;  // the top two bits set: a run of the low six

// Reads the run-length data a row at a time. A run may end in the next row or plane, so what
// is left of one is carried over.
class RunReader {
  public:
    // Borrows the bytes at `in`, which must outlive the reader.
    RunReader(const std::uint8_t* in, std::uint64_t size, bool encoded)
        : in_(in), size_(size), encoded_(encoded) {}

    // Fills up to `count` bytes of `out` (counts only, when `out` is null); returns how many.
    std::uint64_t read(std::uint8_t* out, std::uint64_t count) {
        // Uncompressed data is copied straight through; a result below `count` means the data ran
        // out.
        if (!encoded_) {
            const std::uint64_t n = std::min(count, size_ - at_);
            if (out != nullptr) std::memcpy(out, in_ + at_, n);
            at_ += n;
            return n;
        }
        std::uint64_t filled = 0;
        while (filled < count) {
            // A run is paid out here, as far as the request allows. For the bytes C5 07 and a
            // count of 3, this call writes three 7s and leaves pending_ at 2, so the next call
            // begins with two more 7s.
            if (pending_ > 0) {
                const std::uint64_t n = std::min<std::uint64_t>(pending_, count - filled);
                if (out != nullptr) std::memset(out + filled, value_, n);
                filled += n;
                pending_ -= static_cast<unsigned>(n);
                continue;
            }
            if (at_ >= size_) break;
            const std::uint8_t byte = in_[at_++];
            // Bytes below 0xC0 stand for themselves. A pixel byte of 0xC0 or more therefore has to
            // be stored as a run, for example C1 C0 for a single 0xC0. A run of length zero uses
            // up its value byte and writes nothing.
            if ((byte & run_marker) == run_marker) {
                // A run marker with no value byte after it ends the data, leaving the read short.
                if (at_ >= size_) break;
                pending_ = byte & 0x3F;
                value_ = in_[at_++];
            } else {
                if (out != nullptr) out[filled] = byte;
                ++filled;
            }
        }
        return filled;
    }

  private:
    const std::uint8_t* in_;
    std::uint64_t size_;
    bool encoded_;
    // Next unread byte; it never passes size_, which keeps size_ - at_ from wrapping.
    std::uint64_t at_ = 0;
    // Bytes of the current run still to be delivered; value_ has a meaning only while this is
    // above zero.
    unsigned pending_ = 0;
    std::uint8_t value_ = 0;
};

// Everything before the pixel data, read and checked.
struct PcxHeader {
    PictureFacts facts;
    PcxFacts pcx;
    std::uint64_t plane_row_bytes = 0;
    std::uint64_t data_end = 0;  // where the pixel data ends: the end palette, or the file's end
    std::vector<Rgb> palette;
};

Read<Done> read_header(const ByteString& file, PcxHeader& header) {
    if (file.empty() || file[0] != manufacturer) {
        return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    }
    if (file.size() < header_bytes) {
        return Refusal(RefusalCode::cut_short, {"PCX", "inside its 128-byte header"});
    }
    PcxFacts& pcx = header.pcx;
    pcx.version = file[version_at];
    const int encoding = file[encoding_at];
    if (encoding > 1) return Refusal(RefusalCode::pcx_encoding, {number(encoding)});
    pcx.run_length_encoded = encoding == 1;
    pcx.bits = file[bits_at];
    pcx.planes = file[planes_at];
    header.plane_row_bytes = read_u16le_or_zero(file, bytes_per_line_at);
    return Done{};
}

Read<Done> read_layout(const ByteString& file, const PictureLimits& limits, PcxHeader& header) {
    PcxFacts& pcx = header.pcx;
    const auto bits = static_cast<unsigned>(pcx.bits);
    const auto planes = static_cast<unsigned>(pcx.planes);
    if (planes == 1 && (bits == 1 || bits == 2 || bits == 4)) {
        pcx.layout = PcxLayout::packed;
    } else if (bits == 1 && planes >= 2 && planes <= 4) {
        pcx.layout = PcxLayout::planar;
    } else if (bits == 8 && planes == 1) {
        pcx.layout = PcxLayout::chunky;
    } else if (bits == 8 && (planes == 3 || planes == 4)) {
        pcx.layout = PcxLayout::rgb;
    } else {
        return Refusal(RefusalCode::pcx_layout, {number(planes), number(bits)});
    }
    const std::int64_t width =
        std::int64_t{read_u16le_or_zero(file, x_max_at)} - read_u16le_or_zero(file, x_min_at) + 1;
    const std::int64_t height =
        std::int64_t{read_u16le_or_zero(file, y_max_at)} - read_u16le_or_zero(file, y_min_at) + 1;
    if (Read<Done> size = check_picture_size(width, height, limits, "PCX"); !size) return size;
    const auto columns = static_cast<std::uint64_t>(width);
    if (header.plane_row_bytes * 8 < columns * bits) {
        return Refusal(RefusalCode::pcx_rows_too_short,
                       {number(header.plane_row_bytes), number(columns), number(bits)});
    }
    header.facts.format = PictureFormat::pcx;
    header.facts.width = width;
    header.facts.height = height;
    return Done{};
}

// The header's entries a picture of up to 16 colours uses.
//
// A version 3 file ("without palette information", as ZSoft has it) is read as Pillow and
// pcxtoppm read it where the two agree, in three cases: 1 bit in one plane whose two entries
// are the same is black and white, and 2 planes of 1 bit with entries not all alike, and 4
// planes of 1 bit with entries not all black, take the header's entries. Where they differ we
// choose: entries all black (Pillow shows a black picture, pcxtoppm a palette of its own) are the
// standard EGA colours, and otherwise the header's entries are taken, as in any other version.
void read_header_palette(const ByteString& file, PcxHeader& header) {
    PcxFacts& pcx = header.pcx;
    std::vector<Rgb>& palette = header.palette;
    const unsigned entries = 1u << (pcx.bits * pcx.planes);
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t at = header_palette_at + 3 * i;
        palette.push_back({file[at], file[at + 1], file[at + 2]});
    }
    if (entries == 2 && palette[0] == palette[1]) {
        // Writers often leave a 1-bit picture's entries zero.
        palette = {{0, 0, 0}, {255, 255, 255}};
        pcx.palette = PcxPalette::black_and_white;
        return;
    }
    const bool all_black =
        std::all_of(palette.begin(), palette.end(), [](Rgb c) { return c == Rgb{}; });
    if (pcx.version == version_without_palette && all_black) {
        palette.assign(ega_colours.begin(), ega_colours.begin() + entries);
        pcx.palette = PcxPalette::standard_ega;
    }
}

// An 8-bit picture's 256 entries after a 0x0C at 769 bytes from the end; without them the
// numbers are read as greys.
void read_end_palette(const ByteString& file, PcxHeader& header) {
    PcxFacts& pcx = header.pcx;
    if (file.size() >= header_bytes + extended_palette_bytes &&
        file[file.size() - extended_palette_bytes] == extended_palette_marker) {
        header.data_end = file.size() - extended_palette_bytes;
        const std::uint8_t* entries = file.data() + header.data_end + 1;
        for (int i = 0; i < 256; ++i) {
            header.palette.push_back({entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]});
        }
        pcx.palette = PcxPalette::extended;
    } else {
        header.palette = grey_ramp(256);
        pcx.palette = PcxPalette::greys;
        header.facts.warnings.push_back({PictureWarningCode::pcx_no_palette, {}});
    }
}

Read<PcxHeader> read_pcx_header(const ByteString& file, const PictureLimits& limits) {
    PcxHeader header;
    if (Read<Done> fields = read_header(file, header); !fields) return fields.refusal();
    if (Read<Done> layout = read_layout(file, limits, header); !layout) return layout.refusal();
    header.data_end = file.size();
    switch (header.pcx.layout) {
        case PcxLayout::chunky:
            read_end_palette(file, header);
            break;
        case PcxLayout::packed:
        case PcxLayout::planar:
            header.pcx.palette = PcxPalette::header;
            read_header_palette(file, header);
            break;
        case PcxLayout::rgb:
            header.pcx.palette = PcxPalette::none;
            break;
    }
    header.facts.layout = header.pcx;
    return header;
}

// Whether the pixel data holds every row, counted a row at a time (a scanline is at most
// 65535 x 4 bytes, so no count can overflow) before anything is allocated for the picture.
Read<Done> count_rows(const std::uint8_t* data, std::uint64_t data_bytes, bool encoded,
                      std::uint64_t scanline_bytes, std::uint64_t rows) {
    RunReader counter(data, data_bytes, encoded);
    std::uint64_t whole_rows = 0;
    while (whole_rows < rows && counter.read(nullptr, scanline_bytes) == scanline_bytes) {
        ++whole_rows;
    }
    if (whole_rows < rows) {
        return Refusal(RefusalCode::pcx_pixels_missing, {number(whole_rows), number(rows)});
    }
    return Done{};
}

// One scanline's planes as colour numbers, `columns` of them.
void unpack_numbers(const PcxFacts& pcx, const std::uint8_t* in, std::uint64_t plane_row_bytes,
                    std::uint64_t columns, std::uint8_t* out) {
    const auto bits = static_cast<unsigned>(pcx.bits);
    switch (pcx.layout) {
        case PcxLayout::packed: {
            const unsigned per_byte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (std::uint64_t x = 0; x < columns; ++x) {
                const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
                out[x] = static_cast<std::uint8_t>(in[x / per_byte] >> shift & mask);
            }
            return;
        }
        case PcxLayout::planar:
            std::memset(out, 0, columns);
            for (unsigned plane = 0; plane < static_cast<unsigned>(pcx.planes); ++plane) {
                const std::uint8_t* bits_row = in + plane * plane_row_bytes;
                for (std::uint64_t x = 0; x < columns; ++x) {
                    out[x] |=
                        static_cast<std::uint8_t>((bits_row[x / 8] >> (7 - x % 8) & 1) << plane);
                }
            }
            return;
        case PcxLayout::chunky:
            std::memcpy(out, in, columns);
            return;
        case PcxLayout::rgb:
            return;
    }
}

// One scanline of red, green and blue planes (and alpha, over black) as colours.
void unpack_colours(const PcxFacts& pcx, const std::uint8_t* in, std::uint64_t plane_row_bytes,
                    std::uint64_t columns, std::uint32_t* out) {
    const std::uint8_t* red = in;
    const std::uint8_t* green = in + plane_row_bytes;
    const std::uint8_t* blue = in + 2 * plane_row_bytes;
    if (pcx.planes == 3) {
        for (std::uint64_t x = 0; x < columns; ++x) out[x] = packed_rgb(red[x], green[x], blue[x]);
        return;
    }
    const std::uint8_t* alpha = in + 3 * plane_row_bytes;
    for (std::uint64_t x = 0; x < columns; ++x) {
        out[x] = packed_rgb(over_black(red[x], alpha[x]), over_black(green[x], alpha[x]),
                            over_black(blue[x], alpha[x]));
    }
}

// Every row, each handed over as it is decoded.
Read<Done> send_pcx_rows(const std::uint8_t* data, std::uint64_t data_bytes, PcxHeader& header,
                         RowSink& sink) {
    const PcxFacts& pcx = header.pcx;
    const std::uint64_t plane_row_bytes = header.plane_row_bytes;
    const std::uint64_t scanline_bytes = plane_row_bytes * static_cast<unsigned>(pcx.planes);
    const auto columns = static_cast<std::uint64_t>(header.facts.width);
    const bool indexed = pcx.layout != PcxLayout::rgb;
    if (Read<Done> begun = sink.begin(
            {header.facts.width, header.facts.height, indexed, std::move(header.palette)});
        !begun) {
        return begun;
    }
    std::vector<std::uint8_t> scanline(scanline_bytes);
    RunReader reader(data, data_bytes, pcx.run_length_encoded);
    std::vector<std::uint8_t> numbers(indexed ? columns : 0);
    std::vector<std::uint32_t> colours(indexed ? 0 : columns);
    for (std::int64_t y = 0; y < header.facts.height; ++y) {
        reader.read(scanline.data(), scanline_bytes);
        if (indexed) {
            unpack_numbers(pcx, scanline.data(), plane_row_bytes, columns, numbers.data());
            sink.take_numbers(y, numbers.data());
        } else {
            unpack_colours(pcx, scanline.data(), plane_row_bytes, columns, colours.data());
            sink.take_colours(y, colours.data());
        }
    }
    return Done{};
}

}  // namespace

bool sniff_pcx(const ByteString& file) {
    // ZSoft's header: manufacturer 10, a version they used, encoding 0 (stored) or 1 (run-length
    // encoded), and a bit count of a pixel in one plane their programs wrote.
    if (file.size() < header_bytes || file[0] != manufacturer || file[encoding_at] > 1) {
        return false;
    }
    const std::uint8_t version = file[version_at];
    const std::uint8_t bits = file[bits_at];
    const bool known_version =
        version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
    return known_version && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

Read<PictureFacts> describe_pcx(const ByteString& file, const DecodeOptions& options) {
    Read<PcxHeader> header = read_pcx_header(file, options.limits);
    if (!header) return header.refusal();
    return std::move(header->facts);
}

Read<PictureFacts> decode_pcx(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    Read<PcxHeader> read = read_pcx_header(file, options.limits);
    if (!read) return read.refusal();
    PcxHeader& header = *read;
    const std::uint8_t* data = file.data() + header_bytes;
    const std::uint64_t data_bytes = header.data_end - header_bytes;
    const std::uint64_t scanline_bytes =
        header.plane_row_bytes * static_cast<unsigned>(header.pcx.planes);
    if (Read<Done> counted =
            count_rows(data, data_bytes, header.pcx.run_length_encoded, scanline_bytes,
                       static_cast<std::uint64_t>(header.facts.height));
        !counted) {
        return counted.refusal();
    }
    if (Read<Done> sent = send_pcx_rows(data, data_bytes, header, sink); !sent) {
        return sent.refusal();
    }
    return std::move(header.facts);
}

Read<Picture> decode_pcx(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_pcx(f, o, sink);
                        });
}

}  // namespace titleimport
