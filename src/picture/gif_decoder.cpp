#include "picture/gif_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "picture/decoder_support.h"

namespace titleimport {

namespace {

// The steps, in file order:
//   read_screen        the header, the logical screen and the global colour table;
//   read_frame_header  for each frame, the blocks up to its image (extensions passed over, the
//                      Graphic Control Extension kept), its image descriptor and local table;
//   skip_frame_data    past its LZW data to the next, so the frames are counted undecoded;
//   read_layout        all of the above: what describe says;
//   decode_frame       a frame's LZW data, a byte a pixel;
//   send_first_frame   the first frame on its screen, a row at a time, or
//   compose_frames     the frames up to the one asked for on one screen, each drawn over the
//                      last as that one's disposal left it; then its rows.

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
constexpr unsigned disposal_shift = 2;           // its bits 2 to 4: what follows the frame
constexpr unsigned disposal_bits = 7;

// What the next frame is drawn over (the values 0 and 1, and the undefined 4 to 7, keep it).
constexpr std::uint8_t dispose_to_background = 2;
constexpr std::uint8_t dispose_to_previous = 3;

constexpr int largest_code_bits = 12;
constexpr unsigned table_capacity = 1u << largest_code_bits;

// How much larger than its largest frame a screen may be: the rest is one colour the file does
// not hold, so this bounds what a small file can make us allocate.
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

    // Decodes `data` into `frame` (counts only, when it is null) until the end code, the data's
    // end, or `wanted` pixels.
    Read<Done> decode(const ByteString& data, std::uint64_t wanted, ByteString* frame) {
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

    void emit(unsigned code, std::uint64_t wanted, ByteString* counted_only) {
        const std::uint64_t length = length_[code];
        const std::uint64_t kept = std::min(length, wanted - produced_);
        if (counted_only == nullptr) {
            produced_ += kept;
            return;
        }
        ByteString& frame = *counted_only;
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

// For each row of a frame, top row first, where the file stores it: interlaced frames store
// every 8th row from 0, then every 8th from 4, every 4th from 2 and every 2nd from 1.
std::vector<std::uint32_t> stored_index_of_rows(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> stored(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) stored[y] = y;
        return stored;
    }
    static constexpr std::uint32_t starts[] = {0, 4, 2, 1};
    static constexpr std::uint32_t steps[] = {8, 8, 4, 2};
    std::uint32_t n = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = starts[pass]; y < height; y += steps[pass]) stored[y] = n++;
    }
    return stored;
}

// The header and logical screen, with the global colour table.
struct GifScreen {
    std::string version;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t background_index = 0;
    std::vector<Rgb> global_table;
};

// One frame's blocks before its data: its Graphic Control Extension, image descriptor and
// local colour table.
struct GifFrame {
    bool transparency = false;  // the Graphic Control Extension names a transparent colour
    std::uint8_t transparent_index = 0;
    std::uint8_t disposal = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    bool local = false;
    std::vector<Rgb> local_table;
    std::uint64_t data_at = 0;  // the LZW minimum code size, then the data's sub-blocks

    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
    const std::vector<Rgb>& table(const GifScreen& screen) const {
        return local ? local_table : screen.global_table;
    }
};

// Everything before the pixels of the frame asked for: what describe says.
struct GifLayout {
    GifScreen screen;
    std::vector<GifFrame> frames;  // from the first to the one asked for
    int frame_count = 0;
    std::uint64_t width = 0;  // the screen, widened to hold those frames
    std::uint64_t height = 0;

    const GifFrame& asked() const { return frames.back(); }

    PictureFacts facts() const {
        PictureFacts facts;
        facts.format = PictureFormat::gif;
        facts.width = static_cast<std::int64_t>(width);
        facts.height = static_cast<std::int64_t>(height);
        facts.frames = frame_count;
        facts.frame = static_cast<int>(frames.size() - 1);
        const GifFrame& frame = asked();
        GifFacts gif;
        gif.version = screen.version;
        const std::vector<Rgb>& table = frame.table(screen);
        gif.table_entries = static_cast<std::uint32_t>(table.size());
        gif.local_table = frame.local;
        gif.no_table = table.empty();
        gif.interlaced = frame.interlaced;
        gif.transparency = frame.transparency;
        gif.frame_covers_screen = width * height == frame.pixels();
        gif.frame_width = frame.width;
        gif.frame_height = frame.height;
        gif.frame_left = frame.left;
        gif.frame_top = frame.top;
        facts.layout = std::move(gif);
        return facts;
    }
};

Read<GifScreen> read_screen(const ByteString& file, std::uint64_t& at) {
    if (!bytes_are(file, 0, "GIF")) {
        return Refusal(RefusalCode::not_a_picture, {first_bytes(file)});
    }
    if (file.size() < signature_bytes) return cut_short("inside its header");
    GifScreen screen;
    screen.version.assign(reinterpret_cast<const char*>(file.data()) + 3, 3);
    if (screen.version != "87a" && screen.version != "89a") {
        return Refusal(RefusalCode::gif_version, {screen.version});
    }
    if (file.size() < screen_end) return cut_short("inside its screen descriptor");
    screen.width = read_u16le_or_zero(file, screen_width_at);
    screen.height = read_u16le_or_zero(file, screen_height_at);
    const std::uint8_t flags = file[screen_flags_at];
    screen.background_index = file[background_at];
    at = screen_end;
    if ((flags & table_present) && !read_colour_table(file, at, flags & 7, screen.global_table)) {
        return cut_short("inside its global colour table");
    }
    return screen;
}

// From `at` to the frame's data. The words of a refusal are the first frame's: a later frame that
// cannot be read ends the count of frames.
Read<Done> read_frame_header(const ByteString& file, std::uint64_t& at, GifFrame& frame) {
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
            frame.transparency = (file[at + 1] & transparent_flag) != 0;
            frame.disposal = file[at + 1] >> disposal_shift & disposal_bits;
            frame.transparent_index = file[at + 4];
        }
        if (!skip_sub_blocks(file, at)) return cut_short("inside an extension");
    }
    if (file.size() - at < image_descriptor_bytes) return cut_short("inside its image descriptor");
    frame.left = read_u16le_or_zero(file, at + 1);
    frame.top = read_u16le_or_zero(file, at + 3);
    frame.width = read_u16le_or_zero(file, at + 5);
    frame.height = read_u16le_or_zero(file, at + 7);
    const std::uint8_t flags = file[at + 9];
    frame.interlaced = (flags & interlaced_flag) != 0;
    at += image_descriptor_bytes;
    frame.local = (flags & table_present) != 0;
    if (frame.local && !read_colour_table(file, at, flags & 7, frame.local_table)) {
        return cut_short("inside its local colour table");
    }
    frame.data_at = at;
    return Done{};
}

// Past the frame's LZW minimum code size and data; false when the file ends first.
bool skip_frame_data(const ByteString& file, const GifFrame& frame, std::uint64_t& at) {
    at = frame.data_at;
    if (at >= file.size()) return false;
    ++at;
    return skip_sub_blocks(file, at);
}

Read<GifLayout> read_layout(const ByteString& file, const DecodeOptions& options) {
    GifLayout layout;
    std::uint64_t at = 0;
    Read<GifScreen> screen = read_screen(file, at);
    if (!screen) return screen.refusal();
    layout.screen = std::move(*screen);
    // Every frame is counted; those up to the one asked for are kept.
    const auto asked = static_cast<std::size_t>(std::max(options.frame, 0));
    while (true) {
        GifFrame frame;
        if (Read<Done> header = read_frame_header(file, at, frame); !header) {
            if (layout.frame_count == 0) return header.refusal();
            break;
        }
        ++layout.frame_count;
        const bool more = skip_frame_data(file, frame, at);
        if (layout.frames.size() <= asked) layout.frames.push_back(std::move(frame));
        if (!more) break;
    }

    // Sizes, against the limits before anything is allocated.
    const PictureLimits& limits = options.limits;
    std::uint64_t width = layout.screen.width, height = layout.screen.height;
    std::uint64_t largest_frame = 0;
    for (const GifFrame& frame : layout.frames) {
        if (Read<Done> size = check_picture_size(frame.width, frame.height, limits); !size) {
            return size.refusal();
        }
        width = std::max<std::uint64_t>(width, frame.left + std::uint64_t{frame.width});
        height = std::max<std::uint64_t>(height, frame.top + std::uint64_t{frame.height});
        largest_frame = std::max(largest_frame, frame.pixels());
    }
    if (asked >= static_cast<std::size_t>(layout.frame_count)) {
        return Refusal(RefusalCode::frame_past_last,
                       {"GIF", number(asked + 1), number(layout.frame_count)});
    }
    if (Read<Done> size = check_picture_size(static_cast<std::int64_t>(width),
                                             static_cast<std::int64_t>(height), limits);
        !size) {
        return size.refusal();
    }
    if (width * height > largest_frame + largest_screen_beyond_frame) {
        const GifFrame& first = layout.frames.front();
        return Refusal(RefusalCode::gif_screen_beyond_frame,
                       {number(width), number(height), number(first.width), number(first.height)});
    }
    layout.width = width;
    layout.height = height;
    return layout;
}

// A frame's colour numbers, in the order the file stores its rows (only counted, when `numbers`
// is null). `whole` says whether its data's terminator was there.
Read<Done> decode_frame_into(const ByteString& file, const GifFrame& frame, bool& whole,
                             ByteString* numbers) {
    std::uint64_t at = frame.data_at;
    if (at >= file.size()) return cut_short("before its picture data");
    const unsigned min_code_size = file[at++];
    if (min_code_size < 2 || min_code_size > 8) {
        return Refusal(RefusalCode::gif_code_size, {number(min_code_size)});
    }
    const ByteString data = join_sub_blocks(file, at, whole);
    LzwDecoder lzw(min_code_size);
    if (Read<Done> decoded = lzw.decode(data, frame.pixels(), numbers); !decoded) {
        return decoded.refusal();
    }
    if (lzw.produced() < frame.pixels()) {
        return Refusal(RefusalCode::gif_pixels_missing,
                       {number(lzw.produced()), number(frame.pixels())});
    }
    return Done{};
}

Read<ByteString> decode_frame(const ByteString& file, const GifFrame& frame, bool& whole) {
    ByteString numbers;
    if (Read<Done> decoded = decode_frame_into(file, frame, whole, &numbers); !decoded) {
        return decoded.refusal();
    }
    return numbers;
}

// Which colour numbers a frame uses.
std::array<bool, 256> numbers_used(const ByteString& numbers, std::uint64_t count) {
    std::array<bool, 256> used{};
    for (std::uint64_t i = 0; i < count; ++i) used[numbers[i]] = true;
    return used;
}

int largest_used(const std::array<bool, 256>& used) {
    int largest = 255;
    while (largest > 0 && !used[static_cast<std::size_t>(largest)]) --largest;
    return largest;
}

// The colours a screen is made of: numbers into `palette` while its colours fit in 256 entries,
// else colours.
struct ScreenColours {
    std::vector<Rgb> palette;
    bool indexed = true;
};

// The first frame's palette: its table (greys without one), padded to the largest number it
// uses (numbers past the table show black), black for its transparent pixels and the colour of
// the screen outside it, each added when it is not there. `map` takes the frame's numbers to
// the palette's.
struct FirstFramePalette {
    ScreenColours colours;
    std::array<std::uint8_t, 256> map{};
    Rgb outside{};
    std::uint8_t outside_number = 0;
};

FirstFramePalette first_frame_palette(const GifLayout& layout, const ByteString& numbers,
                                      PictureFacts& facts) {
    const GifFrame& frame = layout.frames.front();
    FirstFramePalette first;
    std::vector<Rgb>& palette = first.colours.palette;
    palette = frame.table(layout.screen);
    if (palette.empty()) palette = grey_ramp(256);
    const std::array<bool, 256> used = numbers_used(numbers, frame.pixels());
    const int largest = largest_used(used);
    if (static_cast<std::size_t>(largest) >= palette.size()) {
        // Numbers past the table show black; the padding makes them black for every reader.
        palette.resize(static_cast<std::size_t>(largest) + 1);
        facts.warnings.push_back({PictureWarningCode::gif_numbers_past_table, {}});
    }
    const bool transparent_used = frame.transparency && used[frame.transparent_index];
    const bool uncovered = layout.width * layout.height > frame.pixels();
    const std::vector<Rgb>& global_table = layout.screen.global_table;
    if (uncovered && !frame.transparency && layout.screen.background_index < global_table.size()) {
        first.outside = global_table[layout.screen.background_index];
    }
    for (unsigned n = 0; n < 256; ++n) first.map[n] = static_cast<std::uint8_t>(n);
    bool& indexed = first.colours.indexed;
    if (transparent_used) {
        const int black = find_or_add(palette, Rgb{});
        indexed = black >= 0;
        if (indexed) first.map[frame.transparent_index] = static_cast<std::uint8_t>(black);
    }
    if (uncovered && indexed) {
        const int outside = find_or_add(palette, first.outside);
        indexed = outside >= 0;
        if (indexed) first.outside_number = static_cast<std::uint8_t>(outside);
    }
    return first;
}

// The first frame on its screen, a row at a time: only the frame is held.
Read<Done> send_first_frame(const GifLayout& layout, const ByteString& numbers,
                            const FirstFramePalette& first, RowSink& sink) {
    const GifFrame& frame = layout.frames.front();
    const auto width = static_cast<std::int64_t>(layout.width);
    const auto height = static_cast<std::int64_t>(layout.height);
    const std::vector<Rgb>& palette = first.colours.palette;
    if (Read<Done> begun = sink.begin({width, height, first.colours.indexed,
                                       first.colours.indexed ? palette : std::vector<Rgb>{}});
        !begun) {
        return begun;
    }
    const std::vector<std::uint32_t> stored = stored_index_of_rows(frame.height, frame.interlaced);
    const auto frame_row = [&](std::int64_t y) -> const std::uint8_t* {
        if (y < frame.top || y >= std::int64_t{frame.top} + frame.height) return nullptr;
        return numbers.data() +
               std::uint64_t{stored[static_cast<std::size_t>(y - frame.top)]} * frame.width;
    };
    if (first.colours.indexed) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width), first.outside_number);
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint8_t* in = frame_row(y);
            std::uint8_t* out = row.data() + frame.left;
            if (in != nullptr) {
                for (std::uint32_t x = 0; x < frame.width; ++x) out[x] = first.map[in[x]];
            }
            sink.take_numbers(y, row.data());
            if (in != nullptr) std::fill_n(out, frame.width, first.outside_number);
        }
        return Done{};
    }
    std::array<std::uint32_t, 256> lookup{};
    for (std::size_t n = 0; n < palette.size(); ++n) lookup[n] = packed_rgb(palette[n]);
    if (frame.transparency) lookup[frame.transparent_index] = 0;
    const std::uint32_t outside = packed_rgb(first.outside);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width), outside);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* in = frame_row(y);
        std::uint32_t* out = row.data() + frame.left;
        if (in != nullptr) {
            for (std::uint32_t x = 0; x < frame.width; ++x) out[x] = lookup[in[x]];
        }
        sink.take_colours(y, row.data());
        if (in != nullptr) std::fill_n(out, frame.width, outside);
    }
    return Done{};
}

// The screen as frames are drawn on it, as viewers draw them: numbers while their colours fit in
// 256, else colours. A frame's transparent pixels leave what is under them; after a frame, its
// disposal keeps it, clears its place to see-through (black), or puts back what was there.
class GifCanvas {
  public:
    // The screen outside the first frame, and the first frame on it, as send_first_frame sends
    // it; what was under it is kept when its disposal puts that back.
    GifCanvas(const GifLayout& layout, const ByteString& first_numbers,
              const FirstFramePalette& first)
        : width_(layout.width), height_(layout.height), colours_(first.colours) {
        const GifFrame& frame = layout.frames.front();
        if (colours_.indexed) {
            numbers_.append_uninitialised(width_ * height_);
            std::memset(numbers_.data(), first.outside_number, width_ * height_);
        } else {
            pixels_.assign(width_ * height_, packed_rgb(first.outside));
        }
        if (frame.disposal == dispose_to_previous) save(frame);
        std::array<std::uint32_t, 256> lookup{};
        for (std::size_t n = 0; n < colours_.palette.size(); ++n) {
            lookup[n] = packed_rgb(colours_.palette[n]);
        }
        if (frame.transparency) lookup[frame.transparent_index] = 0;
        put(frame, first_numbers, [&](std::uint64_t at, std::uint8_t number) {
            if (colours_.indexed) {
                numbers_.data()[at] = first.map[number];
            } else {
                pixels_[at] = lookup[number];
            }
        });
    }

    // Draws a later `frame` (its numbers in the file's order of rows) over the screen; its
    // transparent pixels leave what is under them. `shares_palette`: its numbers below the
    // table's end are the palette's own, as the first frame's table begins it.
    void draw(const GifFrame& frame, const ByteString& numbers, const std::vector<Rgb>& table,
              bool shares_palette) {
        const std::array<bool, 256> used = numbers_used(numbers, frame.pixels());
        std::array<std::uint8_t, 256> map{};
        std::array<std::uint32_t, 256> lookup{};
        for (unsigned n = 0; n < 256; ++n) {
            // Numbers past the frame's table show black.
            const Rgb colour = n < table.size() ? table[n] : Rgb{};
            lookup[n] = packed_rgb(colour);
            if (!used[n] || !colours_.indexed) continue;
            if (shares_palette && n < table.size()) {
                map[n] = static_cast<std::uint8_t>(n);
            } else if (const int number = number_of(colour); number >= 0) {
                map[n] = static_cast<std::uint8_t>(number);
            }
        }
        put(frame, numbers, [&](std::uint64_t at, std::uint8_t number) {
            if (frame.transparency && number == frame.transparent_index) return;
            if (colours_.indexed) {
                numbers_.data()[at] = map[number];
            } else {
                pixels_[at] = lookup[number];
            }
        });
    }

    // What is under `frame`, before it is drawn, for a disposal that puts it back.
    void save(const GifFrame& frame) {
        saved_numbers_.clear();
        saved_pixels_.clear();
        saved_indexed_ = colours_.indexed;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint64_t start = (std::uint64_t{frame.top} + y) * width_ + frame.left;
            if (colours_.indexed) {
                saved_numbers_.append({numbers_.data() + start, frame.width});
            } else {
                saved_pixels_.insert(saved_pixels_.end(), pixels_.data() + start,
                                     pixels_.data() + start + frame.width);
            }
        }
    }

    // After `frame`, before the next is drawn: its place kept, cleared to see-through (black),
    // or given back what was under it.
    void dispose(const GifFrame& frame) {
        if (frame.disposal != dispose_to_background && frame.disposal != dispose_to_previous) {
            return;
        }
        const bool clear = frame.disposal == dispose_to_background;
        const int black = clear && colours_.indexed ? number_of(Rgb{}) : 0;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint64_t start = (std::uint64_t{frame.top} + y) * width_ + frame.left;
            const std::uint64_t from = std::uint64_t{y} * frame.width;
            if (clear && colours_.indexed) {
                std::memset(numbers_.data() + start, black, frame.width);
            } else if (clear) {
                std::fill_n(pixels_.data() + start, frame.width, 0u);
            } else if (colours_.indexed) {
                // Saved while indexed, as the screen has been since.
                std::memcpy(numbers_.data() + start, saved_numbers_.data() + from, frame.width);
            } else {
                for (std::uint32_t x = 0; x < frame.width; ++x) {
                    pixels_[start + x] =
                        saved_indexed_ ? packed_rgb(colours_.palette[saved_numbers_[from + x]])
                                       : saved_pixels_[from + x];
                }
            }
        }
    }

    Read<Done> send(RowSink& sink) const {
        const auto width = static_cast<std::int64_t>(width_);
        const auto height = static_cast<std::int64_t>(height_);
        if (Read<Done> begun =
                sink.begin({width, height, colours_.indexed,
                            colours_.indexed ? colours_.palette : std::vector<Rgb>{}});
            !begun) {
            return begun;
        }
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint64_t start = static_cast<std::uint64_t>(y) * width_;
            if (colours_.indexed) {
                sink.take_numbers(y, numbers_.data() + start);
            } else {
                sink.take_colours(y, pixels_.data() + start);
            }
        }
        return Done{};
    }

  private:
    // Each pixel of `frame` to `set(where on the screen, its number)`, rows in the file's order.
    template <typename Set>
    void put(const GifFrame& frame, const ByteString& numbers, Set set) {
        const std::vector<std::uint32_t> stored =
            stored_index_of_rows(frame.height, frame.interlaced);
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            const std::uint8_t* in = numbers.data() + std::uint64_t{stored[y]} * frame.width;
            const std::uint64_t start = (std::uint64_t{frame.top} + y) * width_ + frame.left;
            for (std::uint32_t x = 0; x < frame.width; ++x) set(start + x, in[x]);
        }
    }

    // The palette's number for `colour`, added when there is room; when there is none the
    // screen becomes colours, and -1 says so.
    int number_of(Rgb colour) {
        const int number = find_or_add(colours_.palette, colour);
        if (number >= 0) return number;
        pixels_.resize(width_ * height_);
        for (std::uint64_t i = 0; i < width_ * height_; ++i) {
            pixels_[i] = packed_rgb(colours_.palette[numbers_[i]]);
        }
        numbers_.release();
        colours_.indexed = false;
        return -1;
    }

    std::uint64_t width_;
    std::uint64_t height_;
    ScreenColours colours_;
    ByteString numbers_;
    std::vector<std::uint32_t> pixels_;
    ByteString saved_numbers_;
    std::vector<std::uint32_t> saved_pixels_;
    bool saved_indexed_ = true;
};

// The frames up to the one asked for, each over the last, and the screen's rows. Every later
// frame's data is counted before the screen is held, so a frame claimed but not there costs no
// screen.
Read<Done> compose_frames(const ByteString& file, const GifLayout& layout, ByteString first_numbers,
                          const FirstFramePalette& first, PictureFacts& facts, bool& whole,
                          RowSink& sink) {
    for (std::size_t i = 1; i < layout.frames.size(); ++i) {
        if (Read<Done> counted = decode_frame_into(file, layout.frames[i], whole, nullptr);
            !counted) {
            return counted;
        }
    }
    GifCanvas canvas(layout, first_numbers, first);
    first_numbers.release();
    const GifFrame& first_frame = layout.frames.front();
    bool past_table = !facts.warnings.empty();
    for (std::size_t i = 1; i < layout.frames.size(); ++i) {
        const GifFrame& frame = layout.frames[i];
        canvas.dispose(layout.frames[i - 1]);
        Read<ByteString> numbers = decode_frame(file, frame, whole);
        if (!numbers) return numbers.refusal();
        // Frames of the first frame's table keep their numbers.
        std::vector<Rgb> table = frame.table(layout.screen);
        const bool greys = table.empty();
        const bool first_greys = first_frame.table(layout.screen).empty();
        const bool same_table = (!frame.local && !first_frame.local) || (greys && first_greys);
        if (greys) table = grey_ramp(256);
        const std::array<bool, 256> used = numbers_used(*numbers, frame.pixels());
        if (static_cast<std::size_t>(largest_used(used)) >= table.size() && !past_table) {
            facts.warnings.push_back({PictureWarningCode::gif_numbers_past_table, {}});
            past_table = true;
        }
        if (i + 1 < layout.frames.size() && frame.disposal == dispose_to_previous) {
            canvas.save(frame);
        }
        canvas.draw(frame, *numbers, table, same_table);
    }
    return canvas.send(sink);
}

}  // namespace

bool sniff_gif(const ByteString& file) {
    return bytes_are(file, 0, "GIF87a") || bytes_are(file, 0, "GIF89a");
}

Read<PictureFacts> describe_gif(const ByteString& file, const DecodeOptions& options) {
    const Read<GifLayout> layout = read_layout(file, options);
    if (!layout) return layout.refusal();
    return layout->facts();
}

Read<PictureFacts> decode_gif(const ByteString& file, const DecodeOptions& options, RowSink& sink) {
    const Read<GifLayout> read = read_layout(file, options);
    if (!read) return read.refusal();
    const GifLayout& layout = *read;
    PictureFacts facts = layout.facts();
    // The first frame's numbers are held whole (a GIF may be interlaced), and an animation's
    // frames are composed on a screen of numbers.
    const std::uint64_t held = layout.frames.front().pixels() +
                               (layout.frames.size() > 1 ? layout.width * layout.height : 0);
    if (const Read<Done> bounded =
            check_held_bytes(options, "GIF", facts.width, facts.height, held);
        !bounded) {
        return bounded.refusal();
    }
    bool whole = false;
    Read<ByteString> numbers = decode_frame(file, layout.frames.front(), whole);
    if (!numbers) return numbers.refusal();
    const FirstFramePalette first = first_frame_palette(layout, *numbers, facts);
    const Read<Done> sent =
        layout.frames.size() == 1
            ? send_first_frame(layout, *numbers, first, sink)
            : compose_frames(file, layout, std::move(*numbers), first, facts, whole, sink);
    if (!sent) return sent.refusal();

    // What was read.
    const GifScreen& screen = layout.screen;
    for (const GifFrame& frame : layout.frames) {
        if (frame.left + frame.width > screen.width || frame.top + frame.height > screen.height) {
            facts.warnings.push_back({PictureWarningCode::gif_frame_past_screen,
                                      {number(screen.width), number(screen.height)}});
            break;
        }
    }
    if (!whole) facts.warnings.push_back({PictureWarningCode::gif_data_cut_short, {}});
    return facts;
}

Read<Picture> decode_gif(const ByteString& file, const DecodeOptions& options) {
    return hold_picture(file, options,
                        [](const ByteString& f, const DecodeOptions& o, RowSink& sink) {
                            return decode_gif(f, o, sink);
                        });
}

}  // namespace titleimport
