/*
 * Turns a FORM held in a loaded file into a picture whose rows can be read as colour numbers. The
 * work goes in a fixed order, because each step uses what the one before stored in the picture:
 * the chunk walk finds the BMHD and BODY, the BMHD gives size, planes and compression, and the
 * BODY's length then settles how long a plane row is. From there a caller either keeps the whole
 * BODY and asks for rows by number, or only measures it and takes the rows in turn through
 * IlbmRowReader. Input that does not fit comes back as a Refusal carrying the values for its
 * message.
 */
#include "formats/ilbm_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bitmap/picture_side.h"
#include "util/big_endian.h"
#include "util/byte_text.h"
#include "util/little_endian.h"
#include "util/number_text.h"
#include "util/picture_size.h"

namespace titleimport {

namespace {

// BMHD fields, from the start of its data.
constexpr std::uint64_t bmhd_width_at = 0;
constexpr std::uint64_t bmhd_height_at = 2;
constexpr std::uint64_t bmhd_planes_at = 8;
constexpr std::uint64_t bmhd_masking_at = 9;
constexpr std::uint64_t bmhd_compression_at = 10;
constexpr int has_mask = 1;
constexpr int largest_masking = 3;  // none, a mask plane, a transparent colour, lasso
constexpr std::string_view pbm_tag = "PBM ";
constexpr std::string_view cmap_tag = "CMAP";
constexpr std::string_view camg_tag = "CAMG";
constexpr std::uint64_t camg_length = 4;
constexpr std::string_view dcol_tag = "DCOL";
constexpr std::uint64_t dcol_length = 3;  // red, green and blue bits (and a pad byte)

bool tag_is(const ByteString& file, std::uint64_t at, std::string_view tag) {
    return bytes_are(file, at, tag);
}

// ByteRun1: a count byte n, then n + 1 bytes as they are (n 0..127), or one byte repeated
// 1 - n times (n -127..-1); -128 does nothing. Fills at most `capacity` bytes, counting what is
// left in the input before every read; returns how many it filled.
std::uint64_t unpack_byte_run_1(const std::uint8_t* in, std::uint64_t size, std::uint8_t* out,
                                std::uint64_t capacity) {
    // The bytes 02 41 42 43 FE 44 give 41 42 43 and then three times 44: FE is -2, and 1 - (-2) is
    // 3. That makes 6 bytes filled.
    std::uint64_t at = 0, filled = 0;
    while (at < size && filled < capacity) {
        const int n = static_cast<std::int8_t>(in[at++]);
        if (n >= 0) {
            // The copy is cut to what the input still holds and to the room left in the output, so
            // a literal that claims too much gives only what is there.
            const std::uint64_t count =
                std::min({static_cast<std::uint64_t>(n) + 1, size - at, capacity - filled});
            std::memcpy(out + filled, in + at, count);
            filled += count;
            // Moves by the full claimed length even after a shortened copy. That can put the
            // position past the end of the input, where the loop's test stops it.
            at += static_cast<std::uint64_t>(n) + 1;
        } else if (n != -128) {
            // A repeat count as the last byte has no value to repeat. The bytes filled so far
            // stand, and the caller judges the stream by their number.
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
    // For 0x81 the word is 0x0100000000000001: the leftmost pixel in the lowest byte, the
    // rightmost in the highest. Each byte holds 0 or 1, which leaves seven bits above it for the
    // other planes.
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

// Each bit of a plane byte at the bit 0 of its pixel's nibble in four packed bytes read as a
// little-endian word: pixel 2j in the high nibble of byte j, pixel 2j + 1 in the low one.
constexpr auto spread_to_nibbles = [] {
    // Plane byte 0x80 gives 0x10 (pixel 0, high nibble of byte 0), 0x40 gives 0x01 (pixel 1), and
    // 0x01 gives 0x01000000 (pixel 7, low nibble of byte 3). Shifted left by 0 to 3, a plane's
    // bits stay inside their nibbles, so four planes can be combined with OR.
    std::array<std::uint32_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint32_t spread = 0;
        for (unsigned pixel = 0; pixel < 8; ++pixel) {
            if (byte >> (7 - pixel) & 1)
                spread |= std::uint32_t{1} << (8 * (pixel / 2) + (pixel % 2 == 0 ? 4 : 0));
        }
        table[byte] = spread;
    }
    return table;
}();

}  // namespace

// The range from `at` for `size` bytes must lie inside the file. The offsets accepted here are
// checked against that range alone, and the BODY readers later make pointers from them without
// another test.
Read<Done> walk_ilbm_chunks(const ByteString& file, std::uint64_t at, std::uint64_t size,
                            bool chunky_too, IlbmPicture& picture, IlbmChunks& chunks) {
    if (size < form_header_length || !tag_is(file, at, form_tag)) {
        return Refusal{RefusalCode::ilbm_not_form};
    }
    picture.chunky = chunky_too && tag_is(file, at + 8, pbm_tag);
    if (!picture.chunky && !tag_is(file, at + 8, ilbm_tag)) {
        return Refusal{RefusalCode::ilbm_not_ilbm, {tag_text(file, at + 8)}};
    }
    const std::uint64_t form_length = read_u32be_or_zero(file, at + 4);
    std::uint64_t content_end = 0;
    // For a FORM of 100 bytes, a stored length of 100 is the game's style and 92 is IFF's. A
    // stored 91 is IFF's too: 91 and the 8 header bytes make 99, and the pad byte completes the
    // 100.
    if (form_length == size) {
        picture.form_length = LengthStyle::game;
        content_end = at + size;
    } else if (form_length + chunk_header_length == size ||
               (form_length % 2 == 1 && form_length + chunk_header_length + 1 == size)) {
        // IFF's length leaves out the header; an odd one is followed by a pad byte.
        picture.form_length = LengthStyle::standard;
        // Leaves the pad byte of an odd FORM outside the content, so it is not mistaken for the
        // start of one more chunk.
        content_end = at + chunk_header_length + form_length;
    } else {
        return Refusal{RefusalCode::ilbm_form_length,
                       {number(form_length), number(size), number(size - chunk_header_length)}};
    }

    // Together these two enforce one BMHD, then one BODY. The walk goes on after the BODY, so a
    // colour map stored behind it is still found.
    bool have_header = false, have_body = false;
    std::uint64_t position = at + form_header_length;
    // The test is for less than, not for equality: skipping the pad of a last odd chunk that lacks
    // one leaves the position one past the end.
    while (position < content_end) {
        if (content_end - position < chunk_header_length) {
            return Refusal{RefusalCode::ilbm_chunk_header_cut_short,
                           {number(content_end - position)}};
        }
        const std::string tag = tag_text(file, position);
        const std::uint64_t length = read_u32be_or_zero(file, position + 4);
        const std::uint64_t data_at = position + chunk_header_length;
        // The header check above guarantees that data_at is not past content_end, so this
        // subtraction cannot wrap round.
        if (length > content_end - data_at) {
            return Refusal{RefusalCode::ilbm_chunk_too_long,
                           {tag, number(length), number(content_end - data_at)}};
        }
        if (tag_is(file, position, bmhd_tag)) {
            if (have_header) return Refusal{RefusalCode::ilbm_second_bmhd};
            // A longer BMHD is accepted and its extra bytes are ignored. The minimum length keeps
            // the fixed offsets used by read_ilbm_bmhd, the highest being 10, inside this chunk.
            if (length < bmhd_data_length) {
                return Refusal{RefusalCode::ilbm_bmhd_length,
                               {number(length), number(bmhd_data_length)}};
            }
            have_header = true;
            picture.bmhd_at = data_at;
        } else if (tag_is(file, position, body_tag)) {
            if (have_body) return Refusal{RefusalCode::ilbm_second_body};
            if (!have_header) return Refusal{RefusalCode::ilbm_body_before_bmhd};
            have_body = true;
            chunks.body_at = data_at;
            chunks.body_length = length;
        } else {
            // When one of these tags comes more than once, the last usable one wins. A CAMG or
            // DCOL too short to read is not an error; it is only listed as skipped.
            if (tag_is(file, position, cmap_tag)) {
                chunks.cmap_at = data_at;
                chunks.cmap_length = length;
            } else if (tag_is(file, position, camg_tag) && length >= camg_length) {
                chunks.camg = read_u32be_or_zero(file, data_at);
            } else if (tag_is(file, position, dcol_tag) && length >= dcol_length) {
                chunks.dcol_at = data_at;
            }
            picture.skipped_chunks.push_back(tag);
        }
        // IFF pads a chunk of odd length to an even one; a last chunk may lack the pad.
        position = data_at + length + length % 2;
    }
    if (!have_header) return Refusal{RefusalCode::ilbm_no_bmhd};
    if (!have_body) return Refusal{RefusalCode::ilbm_no_body};
    return Done{};
}

// Needs bmhd_at from walk_ilbm_chunks. The fields are stored before they are checked, so after a
// refusal the picture still holds the values that were refused and must not be decoded further.
Read<Done> read_ilbm_bmhd(const ByteString& file, std::uint64_t largest_pixel_count,
                          int most_planes, IlbmPicture& picture) {
    picture.width = read_u16be_or_zero(file, picture.bmhd_at + bmhd_width_at);
    picture.height = read_u16be_or_zero(file, picture.bmhd_at + bmhd_height_at);
    picture.planes = read_u8_or_zero(file, picture.bmhd_at + bmhd_planes_at);
    picture.masking = read_u8_or_zero(file, picture.bmhd_at + bmhd_masking_at);
    picture.compression = read_u8_or_zero(file, picture.bmhd_at + bmhd_compression_at);
    if (picture.width == 0 || picture.height == 0) {
        return Refusal{RefusalCode::picture_empty,
                       {"picture", number(picture.width), number(picture.height)}};
    }
    // A PBM goes through the plane checks as well, although its row length does not depend on the
    // number of planes.
    if (picture.planes == 0) return Refusal{RefusalCode::ilbm_no_planes};
    if (picture.planes > most_planes) {
        return Refusal{RefusalCode::ilbm_too_many_planes, {number(picture.planes)}};
    }
    if (picture.masking > largest_masking) {
        return Refusal{RefusalCode::ilbm_masking, {number(picture.masking)}};
    }
    // Past this point compression has one of two values, which is why later code tests only for
    // uncompressed and takes anything else as ByteRun1.
    if (picture.compression != ilbm_uncompressed && picture.compression != ilbm_byte_run_1) {
        return Refusal{RefusalCode::ilbm_compression, {number(picture.compression)}};
    }
    return check_picture_size(picture.width, picture.height,
                              {largest_picture_side, largest_pixel_count});
}

namespace {

// How many plane rows a BODY stores, and their two possible lengths.
struct BodyRows {
    std::uint64_t rows = 0;
    std::uint64_t exact_row = 0;  // width / 8 bytes (a PBM's: width)
    std::uint64_t even_row = 0;   // padded to even, as IFF writers make them
};

// Width 20, height 10, 4 planes and no mask plane give 40 rows, an exact_row of 3 bytes (20 / 8
// rounded up) and an even_row of 4. A mask plane would make it 50 rows.
BodyRows body_rows(const IlbmPicture& picture) {
    const std::uint64_t width = static_cast<std::uint64_t>(picture.width);
    BodyRows body;
    body.rows = static_cast<std::uint64_t>(picture.height) * picture.stored_planes();
    body.exact_row = picture.chunky ? width : (width + 7) / 8;
    body.even_row = body.exact_row + body.exact_row % 2;
    return body;
}

// An uncompressed BODY's row length, from its length.
Read<Done> settle_stored_rows(IlbmPicture& picture, const BodyRows& body,
                              std::uint64_t body_length) {
    // With 40 rows of 3 or 4 bytes, a BODY of 120 bytes has exact rows and one of 160 has even
    // rows. Any other length is refused, a longer one too.
    if (body_length == body.rows * body.exact_row) {
        picture.row_bytes = body.exact_row;
    } else if (body_length == body.rows * body.even_row) {
        picture.row_bytes = body.even_row;
    } else {
        Refusal refusal{RefusalCode::ilbm_body_size,
                        {number(body_length), number(picture.width), number(picture.height),
                         number(picture.planes), number(body.rows * body.exact_row)}};
        // The second acceptable size goes into the message only when it differs from the first.
        if (body.even_row != body.exact_row) {
            refusal.code = RefusalCode::ilbm_body_size_or_even;
            refusal.values.push_back(number(body.rows * body.even_row));
        }
        return refusal;
    }
    // Records the parity of the settled length, not whether padding was added: a row 16 pixels
    // wide takes 2 bytes and counts as even without any.
    picture.even_rows = picture.row_bytes % 2 == 0;
    return Done{};
}

// Compressed rows are padded to even lengths, as IFF has them; a stream that ends where rows
// of width / 8 bytes would end is taken as those.
// Two bytes unpack to at most 128: a stream too short to fill the rows is refused before
// they are held, so memory stays bounded by the file.
Read<Done> check_packed_length(const BodyRows& body, std::uint64_t body_length) {
    constexpr std::uint64_t largest_expansion = 64;
    // Uses the shorter layout, so that a stream of exact rows is not refused here. For 120 bytes,
    // a 1-byte stream is refused (at most 64) and a 2-byte one passes on (at most 128).
    if (body_length * largest_expansion < body.rows * std::min(body.exact_row, body.even_row)) {
        return Refusal{RefusalCode::ilbm_packed_too_short,
                       {number(body_length), number(body.rows * body.even_row)}};
    }
    return Done{};
}

// A ByteRun1 BODY's row length, from how many bytes it unpacks to (at most rows of even length).
Read<Done> settle_packed_rows(IlbmPicture& picture, const BodyRows& body, std::uint64_t filled) {
    // Unpacking stops at the even total, so packed bytes beyond it are ignored. With 40 rows of 3
    // or 4 bytes, 160 filled bytes settle on 4 and 120 on 3, while 130 match neither and are
    // refused.
    if (filled == body.rows * body.even_row) {
        picture.row_bytes = body.even_row;
    } else if (body.exact_row != body.even_row && filled == body.rows * body.exact_row) {
        picture.row_bytes = body.exact_row;
    } else {
        return Refusal{RefusalCode::ilbm_packed_ends_early,
                       {number(filled), number(body.rows * body.even_row)}};
    }
    picture.even_rows = picture.row_bytes % 2 == 0;
    return Done{};
}

}  // namespace

std::uint64_t IlbmPicture::stored_planes() const {
    // A PBM's row is one "plane row" of a byte a pixel; its BMHD's mask flag means nothing here.
    return chunky ? 1 : static_cast<std::uint64_t>(planes) + (masking == has_mask ? 1 : 0);
}

// Call it once for each picture, after read_ilbm_bmhd: the unpacked bytes are appended to
// picture.unpacked, while rows are later read from its beginning.
Read<Done> read_ilbm_body(const ByteString& file, const IlbmChunks& chunks, IlbmPicture& picture) {
    const BodyRows body = body_rows(picture);
    const std::uint8_t* data = file.data() + chunks.body_at;
    const std::uint64_t body_length = chunks.body_length;
    if (picture.compression == ilbm_uncompressed) {
        if (Read<Done> settled = settle_stored_rows(picture, body, body_length); !settled) {
            return settled;
        }
        picture.stored_body = data;
        return Done{};
    }
    if (Read<Done> length = check_packed_length(body, body_length); !length) return length;
    ByteString& unpacked = picture.unpacked;
    // Room is taken for the longer layout, because which one the stream has is known only when it
    // ends. With exact rows the tail stays unwritten; rows are located by row_bytes, so they end
    // before it.
    std::uint8_t* out = unpacked.append_uninitialised(body.rows * body.even_row);
    const std::uint64_t filled =
        unpack_byte_run_1(data, body_length, out, body.rows * body.even_row);
    return settle_packed_rows(picture, body, filled);
}

// Leaves stored_body null and unpacked empty, so the picture's own row readers cannot be used
// after it; the rows have to come from IlbmRowReader.
Read<Done> measure_ilbm_body(const ByteString& file, const IlbmChunks& chunks,
                             IlbmPicture& picture) {
    const BodyRows body = body_rows(picture);
    const std::uint64_t body_length = chunks.body_length;
    if (picture.compression == ilbm_uncompressed) {
        return settle_stored_rows(picture, body, body_length);
    }
    if (Read<Done> length = check_packed_length(body, body_length); !length) return length;
    ByteRun1Stream stream(file.data() + chunks.body_at, body_length);
    return settle_packed_rows(picture, body, stream.read(nullptr, body.rows * body.even_row));
}

// Finishes the run left over from the last call before it reads a new count byte, so at most one
// of literal_left_ and repeat_left_ is above zero. With FE 44, which stands for three bytes of 44,
// a read of 2 gives two and leaves one for the next call. A result below `count` means the input
// has ended.
std::uint64_t ByteRun1Stream::read(std::uint8_t* out, std::uint64_t count) {
    std::uint64_t filled = 0;
    while (filled < count) {
        if (literal_left_ > 0) {
            const std::uint64_t n = std::min(literal_left_, count - filled);
            // A null `out` skips only the copying. The position and the run counters move just the
            // same, so a counting pass gives the number a filling pass would.
            if (out != nullptr) std::memcpy(out + filled, in_ + at_, n);
            at_ += n;
            filled += n;
            literal_left_ -= n;
            continue;
        }
        if (repeat_left_ > 0) {
            const std::uint64_t n = std::min(repeat_left_, count - filled);
            if (out != nullptr) std::memset(out + filled, repeat_value_, n);
            filled += n;
            repeat_left_ -= n;
            continue;
        }
        if (at_ >= size_) break;
        const int n = static_cast<std::int8_t>(in_[at_++]);
        if (n >= 0) {
            // A literal the input ends inside gives what it holds.
            literal_left_ = std::min(static_cast<std::uint64_t>(n) + 1, size_ - at_);
        } else if (n != -128) {
            if (at_ >= size_) break;
            repeat_left_ = static_cast<std::uint64_t>(1 - n);
            repeat_value_ = in_[at_++];
        }
    }
    return filled;
}

// The picture must have been measured first, since row_bytes sizes each row, and the file must
// outlive the reader. stream_ is started from body_, so body_ has to stay declared before it in
// the class.
IlbmRowReader::IlbmRowReader(const ByteString& file, const IlbmChunks& chunks,
                             const IlbmPicture& picture)
    : body_(file.data() + chunks.body_at),
      row_size_(picture.stored_planes() * picture.row_bytes),
      packed_(picture.compression != ilbm_uncompressed),
      stream_(body_, chunks.body_length) {
    if (packed_) unpacked_.resize(static_cast<std::size_t>(row_size_));
}

const std::uint8_t* IlbmRowReader::next_row() {
    // Stored rows are handed out as pointers into the file, without a copy. No call is checked
    // against the height, so the caller must ask for no more rows than the picture has.
    if (!packed_) return body_ + row_size_ * row_++;
    // measure_ilbm_body counted every row, so each is filled.
    stream_.read(unpacked_.data(), row_size_);
    return unpacked_.data();
}

// Each plane row must hold at least width / 8 bytes, rounded up. The width must not exceed 65535,
// which holds for one read from a BMHD's 16-bit field.
void bit_planes_to_numbers(const std::uint8_t* row, std::uint64_t row_bytes, int planes,
                           std::uint64_t width, std::uint8_t* numbers) {
    const std::uint64_t group_count = (width + 7) / 8;
    std::uint64_t groups[8192];  // 8 pixels a word: 65535 pixels at most
    std::fill(groups, groups + group_count, 0);
    for (int plane = 0; plane < planes; ++plane) {
        const std::uint8_t* bits = row + static_cast<std::uint64_t>(plane) * row_bytes;
        // Adds one plane to 8 pixels at a time. A pixel set in planes 0 and 2 collects 1 and 4,
        // making 5; shifts up to 7 keep each pixel inside its own byte of the word.
        for (std::uint64_t g = 0; g < group_count; ++g) groups[g] |= spread_bits[bits[g]] << plane;
    }
    for (std::uint64_t x = 0; x < width; ++x) {
        // Takes the bytes out by shifting, so the result does not depend on the machine's byte
        // order. Padding pixels in the last group are left behind because x stops at the width.
        numbers[x] = static_cast<std::uint8_t>(groups[x / 8] >> (8 * (x % 8)));
    }
}

Read<IlbmPicture> decode_ilbm(const ByteString& file, std::uint64_t at, std::uint64_t size,
                              std::uint64_t largest_pixel_count) {
    IlbmPicture picture;
    IlbmChunks chunks;
    // Passing false makes a FORM PBM fail here as not being an ILBM, so this path yields bit-plane
    // pictures only.
    if (Read<Done> walked = walk_ilbm_chunks(file, at, size, false, picture, chunks); !walked) {
        return walked.refusal();
    }
    if (Read<Done> bmhd = read_ilbm_bmhd(file, largest_pixel_count, game_most_planes, picture);
        !bmhd) {
        return bmhd.refusal();
    }
    if (Read<Done> body = read_ilbm_body(file, chunks, picture); !body) return body.refusal();
    return picture;
}

// `y` must be from 0 to height - 1; it is not checked.
void IlbmPicture::read_numbers(std::int64_t y, std::uint8_t* numbers) const {
    const std::uint8_t* body = compression == ilbm_uncompressed ? stored_body : unpacked.data();
    // The step includes the mask plane. With width 20, 4 planes and 3-byte rows, row 2 starts at 2
    // * 4 * 3 = 24, or at 30 when a mask plane is stored.
    const std::uint8_t* row = body + static_cast<std::uint64_t>(y) * stored_planes() * row_bytes;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width);
    if (chunky) {
        std::memcpy(numbers, row, pixels);
        return;
    }
    // Passes planes, not stored_planes(), so a mask plane, stored after the colour planes, does
    // not end up in the numbers.
    bit_planes_to_numbers(row, row_bytes, planes, pixels, numbers);
}

void IlbmPicture::read_packed_row(std::int64_t y, std::uint8_t* packed) const {
    const std::uint64_t group_count = (static_cast<std::uint64_t>(width) + 7) / 8;
    // Without this, a width of 0 would make group_count - 1 wrap round to a huge index below.
    if (group_count == 0) return;
    // Writes the low byte first by shifting, which gives the byte order the table is built for on
    // any machine.
    const auto put = [&](std::uint64_t g, std::uint32_t value) {
        packed[4 * g] = static_cast<std::uint8_t>(value);
        packed[4 * g + 1] = static_cast<std::uint8_t>(value >> 8);
        packed[4 * g + 2] = static_cast<std::uint8_t>(value >> 16);
        packed[4 * g + 3] = static_cast<std::uint8_t>(value >> 24);
    };
    if (chunky || planes > game_most_planes) {
        // Not the game's kind of picture: through a number a pixel.
        std::vector<std::uint8_t> numbers(8 * group_count, 0);
        read_numbers(y, numbers.data());
        for (std::uint64_t i = 0; i < 4 * group_count; ++i) {
            // Numbers 0x12 and 0x03 pack to 0x23: the left keeps its low four bits and goes in the
            // high nibble.
            packed[i] =
                static_cast<std::uint8_t>((numbers[2 * i] & 15) << 4 | (numbers[2 * i + 1] & 15));
        }
        return;
    }
    const std::uint8_t* body = compression == ilbm_uncompressed ? stored_body : unpacked.data();
    const std::uint8_t* row = body + static_cast<std::uint64_t>(y) * stored_planes() * row_bytes;
    const std::uint8_t* bits[game_most_planes] = {};
    for (int plane = 0; plane < planes; ++plane) {
        bits[plane] = row + static_cast<std::uint64_t>(plane) * row_bytes;
    }
    const auto word = [&](std::uint64_t g, std::uint8_t last_mask) {
        std::uint32_t value = 0;
        for (int plane = 0; plane < planes; ++plane) {
            value |= spread_to_nibbles[bits[plane][g] & last_mask] << plane;
        }
        put(g, value);
    };
    // Both branches stop before the last group, which is written once at the end with its padding
    // masked off.
    if (planes == game_most_planes) {
        // The picture the import writes, without a loop over the planes.
        for (std::uint64_t g = 0; g + 1 < group_count; ++g) {
            put(g, spread_to_nibbles[bits[0][g]] | spread_to_nibbles[bits[1][g]] << 1 |
                       spread_to_nibbles[bits[2][g]] << 2 | spread_to_nibbles[bits[3][g]] << 3);
        }
    } else {
        for (std::uint64_t g = 0; g + 1 < group_count; ++g) word(g, 0xFF);
    }
    // Bits past the width are padding, whatever the file has there.
    const unsigned used =
        static_cast<unsigned>(width - static_cast<std::int64_t>(8 * (group_count - 1)));
    // Width 20 has 3 groups and uses 4 pixels of the last: 0xFF00 >> 4 is 0x0FF0, cut to the byte
    // 0xF0, which keeps the four leftmost. With all 8 used the mask is 0xFF.
    word(group_count - 1, static_cast<std::uint8_t>(0xFF00u >> used));
}

ByteString IlbmPicture::all_numbers() const {
    ByteString numbers;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width);
    // Rows lie width bytes apart with no padding, so pixel x of row y is at y * width + x.
    std::uint8_t* out = numbers.append_uninitialised(pixels * static_cast<std::uint64_t>(height));
    for (std::int64_t y = 0; y < height; ++y) {
        read_numbers(y, out + static_cast<std::uint64_t>(y) * pixels);
    }
    return numbers;
}

}  // namespace titleimport
