#include "picture/gif_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "picture/decoder_support.h"

namespace titleimport {

namespace {

// The steps, in file order: the header and logical screen, the global colour table, blocks up
// to the first image (extensions skipped, the Graphic Control Extension kept), the image
// descriptor and local table, the LZW data, then the frame placed on the screen.

constexpr std::uint64_t signature_bytes = 6;  // "GIF87a"
constexpr std::uint64_t screen_width_at = 6;
constexpr std::uint64_t screen_height_at = 8;
constexpr std::uint64_t screen_flags_at = 10;
constexpr std::uint64_t background_at = 11;
constexpr std::uint64_t screen_end = 13;
constexpr std::uint64_t image_descriptor_bytes = 10;  // the 0x2C and nine bytes of fields

constexpr std::uint8_t extension_introducer = 0x21;
constexpr std::uint8_t image_separator = 0x2C;
constexpr std::uint8_t trailer = 0x3B;
constexpr std::uint8_t graphic_control_label = 0xF9;

constexpr std::uint8_t table_present = 0x80;  // in the screen's and the image's flags
constexpr std::uint8_t interlaced_flag = 0x40;
constexpr std::uint8_t transparent_flag = 0x01;  // in the Graphic Control Extension

constexpr int largest_code_bits = 12;
constexpr unsigned table_capacity = 1u << largest_code_bits;

// How much larger than its frame a screen may be: the rest is one colour the file does not
// hold, so this bounds what a small file can make us allocate.
constexpr std::uint64_t largest_screen_beyond_frame = std::uint64_t{1} << 24;

Refusal cut_short(const char* where) {
    return Refusal(RefusalCode::cut_short, {"GIF", where});
}

// A colour table of 2^(bits + 1) entries at `at`; false when the file ends inside it.
bool read_colour_table(const ByteString& file, std::uint64_t& at, unsigned size_bits,
                       std::vector<Rgb>& table) {
    const std::uint64_t entries = std::uint64_t{2} << size_bits;
    if (file.size() - std::min<std::uint64_t>(at, file.size()) < entries * 3) return false;
    table.resize(entries);
    for (std::uint64_t i = 0; i < entries; ++i) {
        table[i] = {file[at + 3 * i], file[at + 3 * i + 1], file[at + 3 * i + 2]};
    }
    at += entries * 3;
    return true;
}

// Passes sub-blocks from `at` to just past their zero-length terminator; false when the file
// ends first.
bool skip_sub_blocks(const ByteString& file, std::uint64_t& at) {
    while (at < file.size()) {
        const std::uint64_t length = file[at];
        at += 1 + length;
        if (length == 0) return true;
    }
    return false;
}

// The sub-blocks' data from `at`, joined; `whole` says whether their terminator was there.
ByteString join_sub_blocks(const ByteString& file, std::uint64_t at, bool& whole) {
    ByteString data;
    whole = false;
    while (at < file.size()) {
        const std::uint64_t length = file[at++];
        if (length == 0) {
            whole = true;
            break;
        }
        const std::uint64_t held = std::min<std::uint64_t>(length, file.size() - at);
        data.append(std::span<const std::uint8_t>(file.data() + at, held));
        at += held;
    }
    return data;
}

// The variable-length-code LZW of GIF: codes of min + 1 bits upwards, growing a bit each time
// the table's next free code reaches the code width, up to 12 bits; at 4096 entries the table
// stays full until a clear code (the deferred clear). Strings are written from their last
// byte back along their prefixes, into a frame that grows as it fills, never past `wanted`.
class LzwDecoder {
  public:
    explicit LzwDecoder(unsigned min_code_size)
        : min_code_size_(min_code_size), clear_(1u << min_code_size), end_(clear_ + 1) {
        for (unsigned code = 0; code < clear_; ++code) {
            suffix_[code] = static_cast<std::uint8_t>(code);
            first_[code] = static_cast<std::uint8_t>(code);
            length_[code] = 1;
        }
    }

    // Decodes `data` into `frame` until the end code, the data's end, or `wanted` pixels.
    Read<Done> decode(const ByteString& data, std::uint64_t wanted, ByteString& frame) {
        const std::uint8_t* in = data.data();
        const std::uint64_t size = data.size();
        const std::uint64_t total_bits = size * 8;
        std::uint64_t bit_at = 0;
        reset();
        while (produced_ < wanted) {
            if (total_bits - bit_at < code_bits_) break;  // the data ends without an end code
            const std::uint64_t byte = bit_at >> 3;
            std::uint32_t window = in[byte];
            if (byte + 1 < size) window |= std::uint32_t{in[byte + 1]} << 8;
            if (byte + 2 < size) window |= std::uint32_t{in[byte + 2]} << 16;
            const unsigned code = (window >> (bit_at & 7)) & ((1u << code_bits_) - 1);
            bit_at += code_bits_;

            if (code == clear_) {
                reset();
                continue;
            }
            if (code == end_) break;
            if (previous_ < 0) {
                // The first code after a clear has no string before it: only a single colour.
                if (code > clear_) return past_table(code);
            } else if (code < next_) {
                add(static_cast<unsigned>(previous_), first_[code]);
            } else if (code == next_) {
                // The string being defined: the previous one and its own first byte.
                add(static_cast<unsigned>(previous_), first_[previous_]);
            } else {
                return past_table(code);
            }
            emit(code, wanted, frame);
            previous_ = static_cast<int>(code);
        }
        return Done{};
    }

    std::uint64_t produced() const { return produced_; }

  private:
    void reset() {
        code_bits_ = min_code_size_ + 1;
        next_ = end_ + 1;
        previous_ = -1;
    }

    Refusal past_table(unsigned code) const {
        return Refusal(RefusalCode::gif_code_past_table, {number(code), number(next_)});
    }

    void add(unsigned prefix, std::uint8_t last) {
        if (next_ >= table_capacity) return;  // full: kept as it is until a clear code
        prefix_[next_] = static_cast<std::uint16_t>(prefix);
        suffix_[next_] = last;
        first_[next_] = first_[prefix];
        length_[next_] = static_cast<std::uint16_t>(length_[prefix] + 1);
        ++next_;
        if (next_ == 1u << code_bits_ && code_bits_ < largest_code_bits) ++code_bits_;
    }

    void emit(unsigned code, std::uint64_t wanted, ByteString& frame) {
        const std::uint64_t length = length_[code];
        const std::uint64_t kept = std::min(length, wanted - produced_);
        if (produced_ + kept > frame.size()) {
            // Every byte up to `wanted` is written before the frame is read.
            const std::uint64_t grown = std::min(
                wanted, std::max<std::uint64_t>(frame.size() * 2, produced_ + kept + 65536));
            frame.append_uninitialised(grown - frame.size());
        }
        std::uint8_t* out = frame.data() + produced_;
        std::uint64_t i = length;
        // A string reaching past the frame keeps its start.
        for (; i > kept; --i) code = prefix_[code];
        while (i > 0) {
            out[--i] = suffix_[code];
            code = prefix_[code];
        }
        produced_ += kept;
    }

    unsigned min_code_size_;
    unsigned clear_;
    unsigned end_;
    unsigned code_bits_ = 0;
    unsigned next_ = 0;
    int previous_ = -1;
    std::uint64_t produced_ = 0;
    std::array<std::uint16_t, table_capacity> prefix_{};
    std::array<std::uint8_t, table_capacity> suffix_{};
    std::array<std::uint8_t, table_capacity> first_{};
    std::array<std::uint16_t, table_capacity> length_{};
};

// The first entry of `palette` that is `colour`, adding it when there is room; -1 when the
// palette is full without it.
int find_or_add(std::vector<Rgb>& palette, Rgb colour) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] == colour) return static_cast<int>(i);
    }
    if (palette.size() >= 256) return -1;
    palette.push_back(colour);
    return static_cast<int>(palette.size() - 1);
}

// The frame row that is `n`-th in the file: interlaced frames store every 8th row from 0, then
// every 8th from 4, every 4th from 2 and every 2nd from 1.
std::vector<std::uint32_t> stored_row_order(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    static constexpr std::uint32_t starts[] = {0, 4, 2, 1};
    static constexpr std::uint32_t steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = starts[pass]; y < height; y += steps[pass]) rows.push_back(y);
    }
    return rows;
}

// Everything before the first frame's pixel data, read and checked.
struct GifHeader {
    std::string version;
    std::uint32_t screen_width = 0;
    std::uint32_t screen_height = 0;
    std::uint8_t background_index = 0;
    std::vector<Rgb> global_table;
    bool transparency = false;  // the frame's Graphic Control Extension has a transparent colour
    std::uint8_t transparent_index = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t frame_width = 0;
    std::uint32_t frame_height = 0;
    bool interlaced = false;
    bool local = false;
    std::vector<Rgb> local_table;
    std::uint64_t width = 0;  // the screen, widened to hold the frame
    std::uint64_t height = 0;
    std::uint64_t data_at = 0;  // the LZW minimum code size, then the data's sub-blocks

    PictureFacts facts() const {
        PictureFacts facts;
        facts.format = PictureFormat::gif;
        facts.width = static_cast<std::int64_t>(width);
        facts.height = static_cast<std::int64_t>(height);
        GifFacts gif;
        gif.version = version;
        const std::vector<Rgb>& table = local ? local_table : global_table;
        gif.table_entries = static_cast<std::uint32_t>(table.size());
        gif.local_table = local;
        gif.no_table = table.empty();
        gif.interlaced = interlaced;
        gif.transparency = transparency;
        gif.frame_covers_screen = width * height == std::uint64_t{frame_width} * frame_height;
        gif.frame_width = frame_width;
        gif.frame_height = frame_height;
        gif.frame_left = left;
        gif.frame_top = top;
        facts.layout = std::move(gif);
        return facts;
    }
};

Read<GifHeader> read_gif_header(const ByteString& file, const PictureLimits& limits) {
    GifHeader header;
    // Header and logical screen.
    if (!bytes_are(file, 0, "GIF")) {
        return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    }
    if (file.size() < signature_bytes) return cut_short("inside its header");
    const std::string version(reinterpret_cast<const char*>(file.data()) + 3, 3);
    header.version = version;
    if (version != "87a" && version != "89a") {
        return Refusal(RefusalCode::gif_version, {version});
    }
    if (file.size() < screen_end) return cut_short("inside its screen descriptor");
    header.screen_width = read_u16le_or_zero(file, screen_width_at);
    header.screen_height = read_u16le_or_zero(file, screen_height_at);
    const std::uint8_t screen_flags = file[screen_flags_at];
    header.background_index = file[background_at];

    // Global colour table.
    std::uint64_t at = screen_end;
    std::vector<Rgb>& global_table = header.global_table;
    if ((screen_flags & table_present) &&
        !read_colour_table(file, at, screen_flags & 7, global_table)) {
        return cut_short("inside its global colour table");
    }

    // Blocks up to the first image.
    while (true) {
        if (at >= file.size()) return cut_short("before its first picture");
        const std::uint8_t introducer = file[at];
        if (introducer == image_separator) break;
        if (introducer == trailer) return Refusal(RefusalCode::gif_no_frame);
        if (introducer != extension_introducer) {
            return Refusal(RefusalCode::gif_unknown_block, {hex_byte(introducer), number(at)});
        }
        if (file.size() - at < 2) return cut_short("inside an extension");
        const std::uint8_t label = file[at + 1];
        at += 2;
        // The Graphic Control Extension: a 4-byte block of flags, delay and transparent index.
        // The last one before the image is the image's.
        if (label == graphic_control_label && at < file.size() && file[at] >= 4 &&
            file.size() - at > 4) {
            header.transparency = (file[at + 1] & transparent_flag) != 0;
            header.transparent_index = file[at + 4];
        }
        if (!skip_sub_blocks(file, at)) return cut_short("inside an extension");
    }

    // Image descriptor and local colour table.
    if (file.size() - at < image_descriptor_bytes) return cut_short("inside its image descriptor");
    header.left = read_u16le_or_zero(file, at + 1);
    header.top = read_u16le_or_zero(file, at + 3);
    header.frame_width = read_u16le_or_zero(file, at + 5);
    header.frame_height = read_u16le_or_zero(file, at + 7);
    const std::uint8_t image_flags = file[at + 9];
    header.interlaced = (image_flags & interlaced_flag) != 0;
    at += image_descriptor_bytes;
    header.local = (image_flags & table_present) != 0;
    if (header.local && !read_colour_table(file, at, image_flags & 7, header.local_table)) {
        return cut_short("inside its local colour table");
    }

    // Sizes, against the limits before anything is allocated.
    const std::uint32_t frame_width = header.frame_width, frame_height = header.frame_height;
    if (Read<Done> size = check_picture_size(frame_width, frame_height, limits); !size) {
        return size.refusal();
    }
    const std::uint64_t width =
        std::max<std::uint64_t>(header.screen_width, header.left + frame_width);
    const std::uint64_t height =
        std::max<std::uint64_t>(header.screen_height, header.top + frame_height);
    if (Read<Done> size = check_picture_size(static_cast<std::int64_t>(width),
                                             static_cast<std::int64_t>(height), limits);
        !size) {
        return size.refusal();
    }
    const std::uint64_t frame_pixels = std::uint64_t{frame_width} * frame_height;
    if (width * height > frame_pixels + largest_screen_beyond_frame) {
        return Refusal(RefusalCode::gif_screen_beyond_frame,
                       {number(width), number(height), number(frame_width), number(frame_height)});
    }
    header.width = width;
    header.height = height;
    header.data_at = at;
    return header;
}

}  // namespace

bool sniff_gif(const ByteString& file) {
    return bytes_are(file, 0, "GIF87a") || bytes_are(file, 0, "GIF89a");
}

Read<PictureFacts> describe_gif(const ByteString& file, const DecodeOptions& options) {
    const Read<GifHeader> header = read_gif_header(file, options.limits);
    if (!header) return header.refusal();
    return header->facts();
}

Read<PictureFacts> decode_gif(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    const Read<GifHeader> read = read_gif_header(file, options.limits);
    if (!read) return read.refusal();
    const GifHeader& header = *read;
    PictureFacts facts = header.facts();
    std::uint64_t at = header.data_at;
    const std::uint32_t frame_width = header.frame_width, frame_height = header.frame_height;
    const std::uint32_t left = header.left, top = header.top;
    const std::uint64_t width = header.width, height = header.height;
    const std::uint64_t frame_pixels = std::uint64_t{frame_width} * frame_height;
    const bool interlaced = header.interlaced, local = header.local;
    const bool transparency = header.transparency;
    const std::uint8_t transparent_index = header.transparent_index;
    const std::vector<Rgb>& global_table = header.global_table;
    const std::vector<Rgb>& local_table = header.local_table;

    // LZW data.
    if (at >= file.size()) return cut_short("before its picture data");
    const unsigned min_code_size = file[at++];
    if (min_code_size < 2 || min_code_size > 8) {
        return Refusal(RefusalCode::gif_code_size, {number(min_code_size)});
    }
    bool data_whole = false;
    const ByteString data = join_sub_blocks(file, at, data_whole);
    ByteString frame;
    LzwDecoder lzw(min_code_size);
    if (Read<Done> decoded = lzw.decode(data, frame_pixels, frame); !decoded) {
        return decoded.refusal();
    }
    if (lzw.produced() < frame_pixels) {
        return Refusal(RefusalCode::gif_pixels_missing,
                       {number(lzw.produced()), number(frame_pixels)});
    }

    // Colours.
    std::vector<Rgb> palette = local ? local_table : global_table;
    const bool greys = palette.empty();
    if (greys) palette = grey_ramp(256);
    std::array<bool, 256> used{};
    for (std::uint64_t i = 0; i < frame_pixels; ++i) used[frame[i]] = true;
    int largest_used = 255;
    while (largest_used > 0 && !used[static_cast<std::size_t>(largest_used)]) --largest_used;
    if (static_cast<std::size_t>(largest_used) >= palette.size()) {
        // Numbers past the table show black; the padding makes them black for every reader.
        palette.resize(static_cast<std::size_t>(largest_used) + 1);
        facts.warnings.push_back({PictureWarningCode::gif_numbers_past_table, {}});
    }
    const bool transparent_used = transparency && used[transparent_index];
    const bool uncovered = width * height > frame_pixels;
    Rgb outside{};
    if (uncovered && !transparency && header.background_index < global_table.size()) {
        outside = global_table[header.background_index];
    }
    int black_number = 0, outside_number = 0;
    bool indexed = true;
    if (transparent_used) {
        black_number = find_or_add(palette, Rgb{});
        indexed = black_number >= 0;
    }
    if (uncovered && indexed) {
        outside_number = find_or_add(palette, outside);
        indexed = outside_number >= 0;
    }

    // The frame on the screen.
    const std::vector<std::uint32_t> rows = stored_row_order(frame_height, interlaced);
    Picture picture;
    if (indexed) {
        std::array<std::uint8_t, 256> map{};
        for (unsigned n = 0; n < 256; ++n) map[n] = static_cast<std::uint8_t>(n);
        if (transparent_used) map[transparent_index] = static_cast<std::uint8_t>(black_number);
        ByteString numbers;
        if (!uncovered && !interlaced &&
            (!transparent_used || black_number == static_cast<int>(transparent_index))) {
            // The frame is the screen, numbers as they are: held once.
            numbers = std::move(frame);
        } else {
            std::uint8_t* screen = numbers.append_uninitialised(width * height);
            std::memset(screen, outside_number, width * height);
            for (std::uint32_t n = 0; n < frame_height; ++n) {
                const std::uint8_t* in = frame.data() + std::uint64_t{n} * frame_width;
                std::uint8_t* out = screen + (std::uint64_t{top} + rows[n]) * width + left;
                for (std::uint32_t x = 0; x < frame_width; ++x) out[x] = map[in[x]];
            }
        }
        picture = Picture::of_numbers({facts.width, facts.height, true, std::move(palette)},
                                      std::move(numbers));
    } else {
        std::array<std::uint32_t, 256> lookup{};
        for (std::size_t n = 0; n < palette.size(); ++n) lookup[n] = packed_rgb(palette[n]);
        if (transparent_used) lookup[transparent_index] = 0;
        std::vector<std::uint32_t> colours(width * height, packed_rgb(outside));
        for (std::uint32_t n = 0; n < frame_height; ++n) {
            const std::uint8_t* in = frame.data() + std::uint64_t{n} * frame_width;
            std::uint32_t* out = colours.data() + (std::uint64_t{top} + rows[n]) * width + left;
            for (std::uint32_t x = 0; x < frame_width; ++x) out[x] = lookup[in[x]];
        }
        picture = Picture::of_colours(facts.width, facts.height, std::move(colours));
    }

    // What was read.
    if (left + frame_width > header.screen_width || top + frame_height > header.screen_height) {
        facts.warnings.push_back({PictureWarningCode::gif_frame_past_screen,
                                  {number(header.screen_width), number(header.screen_height)}});
    }
    if (!data_whole) facts.warnings.push_back({PictureWarningCode::gif_data_cut_short, {}});
    if (Read<Done> sent = send_rows(picture, sink); !sent) return sent.refusal();
    return facts;
}

Read<Picture> decode_gif(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_gif(f, o, sink);
                        });
}

}  // namespace titleimport
