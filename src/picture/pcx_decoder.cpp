/*
 * Decodes a PCX held in memory into a Picture, either as palette numbers or, for three or four
 * 8-bit planes, as packed RGB colours. The header fields select one Layout, which then decides the
 * palette source, where the pixel data ends and how each scanline is unpacked. The pixel data is
 * walked twice by separate RunReader objects: the first only counts whole rows, the second fills a
 * scanline buffer that is unpacked row by row. The second walk relies on the first having
 * succeeded. Problems found on the way return a Refusal instead of a partial picture.
 */
#include "picture/pcx_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/own_decoder_support.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

// The steps: the 128-byte header, the layout and sizes, the palette, a count of the data,
// then the rows.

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

// packed is one plane of 1, 2 or 4 bits a pixel; planar is two to four 1-bit planes; chunky is one
// byte a pixel; rgb is three or four planes of 8 bits.
enum class Layout { packed, planar, chunky, rgb };

}  // namespace

Read<Picture> decode_pcx(const ByteString& file, const PictureLimits& limits) {
    // Header.
    if (file.empty() || file[0] != manufacturer) {
        return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    }
    if (file.size() < header_bytes) {
        return Refusal(RefusalCode::cut_short, {"PCX", "inside its 128-byte header"});
    }
    const int version = file[version_at];
    const int encoding = file[encoding_at];
    if (encoding > 1) return Refusal(RefusalCode::pcx_encoding, {number(encoding)});
    const unsigned bits = file[bits_at];
    const unsigned planes = file[planes_at];
    const std::uint64_t plane_row_bytes = read_u16le_or_zero(file, bytes_per_line_at);

    // Layout and sizes.
    Layout layout;
    if (planes == 1 && (bits == 1 || bits == 2 || bits == 4)) {
        layout = Layout::packed;
    } else if (bits == 1 && planes >= 2 && planes <= 4) {
        layout = Layout::planar;
    } else if (bits == 8 && planes == 1) {
        layout = Layout::chunky;
    } else if (bits == 8 && (planes == 3 || planes == 4)) {
        layout = Layout::rgb;
    } else {
        return Refusal(RefusalCode::pcx_layout, {number(planes), number(bits)});
    }
    // The corners are inclusive, so 0 to 319 is 320 columns. Signed 64-bit arithmetic lets a
    // maximum below its minimum come out as zero or negative, which check_picture_size refuses.
    const std::int64_t width =
        std::int64_t{read_u16le_or_zero(file, x_max_at)} - read_u16le_or_zero(file, x_min_at) + 1;
    const std::int64_t height =
        std::int64_t{read_u16le_or_zero(file, y_max_at)} - read_u16le_or_zero(file, y_min_at) + 1;
    if (auto refusal = check_picture_size(width, height, limits)) return *refusal;
    const auto columns = static_cast<std::uint64_t>(width);
    const auto rows = static_cast<std::uint64_t>(height);
    // Every plane row must hold all the columns: 320 columns of 1 bit need 40 bytes. The unpacking
    // loops index the scanline without further checks and depend on this.
    if (plane_row_bytes * 8 < columns * bits) {
        return Refusal(RefusalCode::pcx_rows_too_short,
                       {number(plane_row_bytes), number(columns), number(bits)});
    }

    // Palette.
    Picture picture;
    std::uint64_t data_end = file.size();
    const bool indexed = layout != Layout::rgb;
    std::string palette_words;
    if (layout == Layout::chunky) {
        // The palette is looked for 769 bytes from the end of the file. Requiring room for the
        // header as well keeps data_end from falling below header_bytes, so data_bytes cannot
        // wrap.
        if (file.size() >= header_bytes + extended_palette_bytes &&
            file[file.size() - extended_palette_bytes] == extended_palette_marker) {
            data_end = file.size() - extended_palette_bytes;
            const std::uint8_t* entries = file.data() + data_end + 1;
            for (int i = 0; i < 256; ++i) {
                picture.palette.push_back({entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]});
            }
            palette_words = ", a 256-colour palette";
        } else {
            picture.palette = grey_palette(256);
            palette_words = ", no palette (read as greys)";
            picture.warnings.push_back("the PCX has no 256-colour palette: read as greys");
        }
    } else if (indexed) {
        // One of the two factors is 1 in these layouts, so this is at most 16 entries, and the 48
        // bytes from offset 16 stay inside the header.
        const unsigned entries = 1u << (bits * planes);
        if (version == version_without_palette && entries == 16) {
            picture.palette.assign(ega_colours.begin(), ega_colours.end());
            palette_words = ", the standard EGA palette";
        } else {
            for (unsigned i = 0; i < entries; ++i) {
                const std::uint64_t at = header_palette_at + 3 * i;
                picture.palette.push_back({file[at], file[at + 1], file[at + 2]});
            }
            // Two equal entries would show the whole picture in one colour, so black and white
            // replace them.
            if (entries == 2 && picture.palette[0] == picture.palette[1]) {
                picture.palette = {{0, 0, 0}, {255, 255, 255}};
                palette_words = ", black and white";
            }
        }
    }

    // The data, counted before anything is allocated for it.
    const std::uint64_t scanline_bytes = plane_row_bytes * planes;
    const std::uint8_t* data = file.data() + header_bytes;
    const std::uint64_t data_bytes = data_end - header_bytes;
    {
        // Counting takes the same path as real reading, only without writing, so both walks agree
        // on where rows end. A file with too few rows is refused before the picture's pixels are
        // allocated.
        RunReader counter(data, data_bytes, encoding == 1);
        // A scanline is at most 65535 x 4 bytes: counted a row at a time, it cannot overflow.
        std::uint64_t whole_rows = 0;
        // Stops once enough rows are counted, so surplus data after the last row is ignored.
        while (whole_rows < rows && counter.read(nullptr, scanline_bytes) == scanline_bytes) {
            ++whole_rows;
        }
        if (whole_rows < rows) {
            return Refusal(RefusalCode::pcx_pixels_missing, {number(whole_rows), number(rows)});
        }
    }

    // Rows.
    picture.width = width;
    picture.height = height;
    picture.indexed = indexed;
    std::vector<std::uint8_t> scanline(scanline_bytes);
    RunReader reader(data, data_bytes, encoding == 1);
    std::uint8_t* numbers = nullptr;
    if (indexed) {
        // This memory starts with no defined contents, so each indexed layout below has to write
        // every column of every row.
        numbers = picture.numbers.append_uninitialised(columns * rows);
    } else {
        picture.colours.resize(columns * rows);
    }
    for (std::uint64_t y = 0; y < rows; ++y) {
        // The result needs no check: the counting walk has already found this many full scanlines.
        reader.read(scanline.data(), scanline_bytes);
        const std::uint8_t* in = scanline.data();
        std::uint8_t* out = indexed ? numbers + y * columns : nullptr;
        switch (layout) {
            case Layout::packed: {
                const unsigned per_byte = 8 / bits;
                const unsigned mask = (1u << bits) - 1;
                for (std::uint64_t x = 0; x < columns; ++x) {
                    // The leftmost pixel sits in the highest bits. At 2 bits the shifts run 6, 4,
                    // 2, 0, so the byte 0x1B unpacks to 0, 1, 2, 3.
                    const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % per_byte));
                    out[x] = static_cast<std::uint8_t>(in[x / per_byte] >> shift & mask);
                }
                break;
            }
            case Layout::planar: {
                // The planes are merged in with |=, so the row must start at zero.
                std::memset(out, 0, columns);
                for (unsigned plane = 0; plane < planes; ++plane) {
                    const std::uint8_t* bits_row = in + plane * plane_row_bytes;
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        // Plane 0 supplies the lowest bit of the number: a column set in planes 0
                        // and 2 only becomes 5.
                        out[x] |= static_cast<std::uint8_t>((bits_row[x / 8] >> (7 - x % 8) & 1)
                                                            << plane);
                    }
                }
                break;
            }
            case Layout::chunky:
                // Copies just the visible columns; row padding stays behind in the scanline.
                std::memcpy(out, in, columns);
                break;
            case Layout::rgb: {
                std::uint32_t* colour = picture.colours.data() + y * columns;
                const std::uint8_t* red = in;
                const std::uint8_t* green = in + plane_row_bytes;
                const std::uint8_t* blue = in + 2 * plane_row_bytes;
                if (planes == 3) {
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        // Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
                        colour[x] =
                            std::uint32_t{red[x]} << 16 | std::uint32_t{green[x]} << 8 | blue[x];
                    }
                } else {
                    // Alpha over black, rounded to nearest.
                    const std::uint8_t* alpha = in + 3 * plane_row_bytes;
                    // Adding 127 before dividing does the rounding: 200 at alpha 128 gives 25727 /
                    // 255 = 100. Alpha 255 returns the value unchanged and alpha 0 gives 0.
                    auto over_black = [](unsigned value, unsigned a) {
                        return (value * a + 127) / 255;
                    };
                    for (std::uint64_t x = 0; x < columns; ++x) {
                        colour[x] = over_black(red[x], alpha[x]) << 16 |
                                    over_black(green[x], alpha[x]) << 8 |
                                    over_black(blue[x], alpha[x]);
                    }
                }
                break;
            }
        }
    }

    // What was read.
    std::string text = "a PCX of " + number(columns) + " x " + number(rows) + ", version " +
                       number(static_cast<std::uint64_t>(version)) + ", ";
    switch (layout) {
        case Layout::packed:
            text += number(bits) + (bits == 1 ? " bit (" : " bits (") + number(1u << bits) +
                    " colours)";
            break;
        case Layout::planar:
            text += number(planes) + " planes of 1 bit (" + number(1u << planes) + " colours)";
            break;
        case Layout::chunky:
            text += "8 bits";
            break;
        case Layout::rgb:
            text += planes == 3 ? "24-bit colour in three planes"
                                : "32-bit colour in four planes (alpha over black)";
            break;
    }
    // Empty for rgb pictures and for palettes taken unchanged from the header, in which case
    // nothing is added.
    text += palette_words;
    text += encoding == 1 ? ", run-length encoded" : ", uncompressed";
    picture.description = std::move(text);
    return picture;
}

}  // namespace titleimport
