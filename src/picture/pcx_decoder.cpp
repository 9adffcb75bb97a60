#include "picture/pcx_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/decoder_support.h"

namespace titleimport {

namespace {

// The steps: the 128-byte header, the layout and sizes, the palette, a count of the data,
// then the rows.

constexpr std::uint8_t manufacturer = 0x0A;  // ZSoft
constexpr std::uint64_t version_at = 1;
constexpr std::uint64_t encoding_at = 2;
constexpr std::uint64_t bits_at = 3;
constexpr std::uint64_t x_min_at = 4;
constexpr std::uint64_t y_min_at = 6;
constexpr std::uint64_t x_max_at = 8;
constexpr std::uint64_t y_max_at = 10;
constexpr std::uint64_t header_palette_at = 16;  // 16 entries of red, green, blue
constexpr std::uint64_t planes_at = 65;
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
    RunReader(const std::uint8_t* in, std::uint64_t size, bool encoded)
        : in_(in), size_(size), encoded_(encoded) {}

    // Fills up to `count` bytes of `out` (counts only, when `out` is null); returns how many.
    std::uint64_t read(std::uint8_t* out, std::uint64_t count) {
        if (!encoded_) {
            const std::uint64_t n = std::min(count, size_ - at_);
            if (out != nullptr) std::memcpy(out, in_ + at_, n);
            at_ += n;
            return n;
        }
        std::uint64_t filled = 0;
        while (filled < count) {
            if (pending_ > 0) {
                const std::uint64_t n = std::min<std::uint64_t>(pending_, count - filled);
                if (out != nullptr) std::memset(out + filled, value_, n);
                filled += n;
                pending_ -= static_cast<unsigned>(n);
                continue;
            }
            if (at_ >= size_) break;
            const std::uint8_t byte = in_[at_++];
            if ((byte & run_marker) == run_marker) {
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
    std::uint64_t at_ = 0;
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

Read<PcxHeader> read_pcx_header(const ByteString& file, const PictureLimits& limits) {
    // Header.
    if (file.empty() || file[0] != manufacturer) {
        return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    }
    if (file.size() < header_bytes) {
        return Refusal(RefusalCode::cut_short, {"PCX", "inside its 128-byte header"});
    }
    PcxHeader header;
    PcxFacts& pcx = header.pcx;
    pcx.version = file[version_at];
    const int encoding = file[encoding_at];
    if (encoding > 1) return Refusal(RefusalCode::pcx_encoding, {number(encoding)});
    pcx.run_length_encoded = encoding == 1;
    const unsigned bits = file[bits_at];
    const unsigned planes = file[planes_at];
    pcx.bits = static_cast<int>(bits);
    pcx.planes = static_cast<int>(planes);
    header.plane_row_bytes = read_u16le_or_zero(file, bytes_per_line_at);

    // Layout and sizes.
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
    if (Read<Done> size = check_picture_size(width, height, limits); !size) return size.refusal();
    const auto columns = static_cast<std::uint64_t>(width);
    if (header.plane_row_bytes * 8 < columns * bits) {
        return Refusal(RefusalCode::pcx_rows_too_short,
                       {number(header.plane_row_bytes), number(columns), number(bits)});
    }

    // Palette.
    PictureFacts& facts = header.facts;
    facts.format = PictureFormat::pcx;
    facts.width = width;
    facts.height = height;
    header.data_end = file.size();
    std::vector<Rgb>& palette = header.palette;
    if (pcx.layout == PcxLayout::chunky) {
        if (file.size() >= header_bytes + extended_palette_bytes &&
            file[file.size() - extended_palette_bytes] == extended_palette_marker) {
            header.data_end = file.size() - extended_palette_bytes;
            const std::uint8_t* entries = file.data() + header.data_end + 1;
            for (int i = 0; i < 256; ++i) {
                palette.push_back({entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]});
            }
            pcx.palette = PcxPalette::extended;
        } else {
            palette = grey_ramp(256);
            pcx.palette = PcxPalette::greys;
            facts.warnings.push_back({PictureWarningCode::pcx_no_palette, {}});
        }
    } else if (pcx.layout != PcxLayout::rgb) {
        const unsigned entries = 1u << (bits * planes);
        if (pcx.version == version_without_palette && entries == 16) {
            palette.assign(ega_colours.begin(), ega_colours.end());
            pcx.palette = PcxPalette::standard_ega;
        } else {
            for (unsigned i = 0; i < entries; ++i) {
                const std::uint64_t at = header_palette_at + 3 * i;
                palette.push_back({file[at], file[at + 1], file[at + 2]});
            }
            if (entries == 2 && palette[0] == palette[1]) {
                palette = {{0, 0, 0}, {255, 255, 255}};
                pcx.palette = PcxPalette::black_and_white;
            }
        }
    } else {
        pcx.palette = PcxPalette::none;
    }
    facts.layout = pcx;
    return header;
}

}  // namespace

bool sniff_pcx(const ByteString& file) {
    // ZSoft's header: manufacturer 10, a version they used, run-length encoding 1, and a bit
    // count of a pixel in one plane their programs wrote.
    if (file.size() < header_bytes || file[0] != manufacturer || file[encoding_at] != 1) {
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
    const PcxFacts& pcx = header.pcx;
    const unsigned bits = static_cast<unsigned>(pcx.bits);
    const unsigned planes = static_cast<unsigned>(pcx.planes);
    const std::uint64_t plane_row_bytes = header.plane_row_bytes;
    const auto columns = static_cast<std::uint64_t>(header.facts.width);
    const auto rows = static_cast<std::uint64_t>(header.facts.height);
    const bool encoded = pcx.run_length_encoded;
    const bool indexed = pcx.layout != PcxLayout::rgb;

    // The data, counted before anything is allocated for it.
    const std::uint64_t scanline_bytes = plane_row_bytes * planes;
    const std::uint8_t* data = file.data() + header_bytes;
    const std::uint64_t data_bytes = header.data_end - header_bytes;
    {
        RunReader counter(data, data_bytes, encoded);
        // A scanline is at most 65535 x 4 bytes: counted a row at a time, it cannot overflow.
        std::uint64_t whole_rows = 0;
        while (whole_rows < rows && counter.read(nullptr, scanline_bytes) == scanline_bytes) {
            ++whole_rows;
        }
        if (whole_rows < rows) {
            return Refusal(RefusalCode::pcx_pixels_missing, {number(whole_rows), number(rows)});
        }
    }

    // Rows, each handed over as it is decoded.
    if (Read<Done> begun = sink.begin(
            {header.facts.width, header.facts.height, indexed, std::move(header.palette)});
        !begun) {
        return begun.refusal();
    }
    std::vector<std::uint8_t> scanline(scanline_bytes);
    RunReader reader(data, data_bytes, encoded);
    std::vector<std::uint8_t> numbers(indexed ? columns : 0);
    std::vector<std::uint32_t> colours(indexed ? 0 : columns);
    for (std::uint64_t y = 0; y < rows; ++y) {
        reader.read(scanline.data(), scanline_bytes);
        const std::uint8_t* in = scanline.data();
        std::uint8_t* out = numbers.data();
        switch (pcx.layout) {
            case PcxLayout::packed: {
                const unsigned per_byte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (std::uint64_t x = 0; x < columns; ++x) {
                    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
                    out[x] = static_cast<std::uint8_t>(in[x / per_byte] >> shift & mask);
                }
                break;
            }
            case PcxLayout::planar: {
                std::memset(out, 0, columns);
                for (unsigned plane = 0; plane < planes; ++plane) {
                    const std::uint8_t* bits_row = in + plane * plane_row_bytes;
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        out[x] |= static_cast<std::uint8_t>((bits_row[x / 8] >> (7 - x % 8) & 1)
                                                            << plane);
                    }
                }
                break;
            }
            case PcxLayout::chunky:
                std::memcpy(out, in, columns);
                break;
            case PcxLayout::rgb: {
                std::uint32_t* colour = colours.data();
                const std::uint8_t* red = in;
                const std::uint8_t* green = in + plane_row_bytes;
                const std::uint8_t* blue = in + 2 * plane_row_bytes;
                if (planes == 3) {
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        colour[x] = packed_rgb(red[x], green[x], blue[x]);
                    }
                } else {
                    const std::uint8_t* alpha = in + 3 * plane_row_bytes;
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        colour[x] =
                            packed_rgb(over_black(red[x], alpha[x]), over_black(green[x], alpha[x]),
                                       over_black(blue[x], alpha[x]));
                    }
                }
                break;
            }
        }
        if (indexed) {
            sink.take_numbers(static_cast<std::int64_t>(y), numbers.data());
        } else {
            sink.take_colours(static_cast<std::int64_t>(y), colours.data());
        }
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
