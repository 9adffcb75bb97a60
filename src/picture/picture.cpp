/*
 * Keeps a picture either as colour numbers with a palette, as packed colours, or as rows fetched
 * on demand from a shared source, and moves its rows through the sink interface. A holder gathers
 * rows between begin() and take(), which wraps the storage in a picture; send_rows() goes the
 * other way, feeding a picture's rows to a sink. The row source, when there is one, takes
 * precedence over the picture's own storage in each read. Rows are addressed without bounds
 * checks, so callers keep y within the height.
 */
#include "picture/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "colour/pixel_packing.h"

namespace titleimport {

namespace {

// The table has 256 slots whatever the palette's length, so a byte indexes it without a check.
// With 16 entries, numbers 16 to 255 give 0; entries past the 256th are ignored.
std::array<std::uint32_t, 256> lookup_of(const std::vector<Rgb>& palette) {
    // A number past the palette's end is black.
    std::array<std::uint32_t, 256> lookup{};
    for (std::size_t i = 0; i < std::min<std::size_t>(palette.size(), 256); ++i) {
        lookup[i] = packed_rgb(palette[i]);
    }
    return lookup;
}

// Counted in pixels, not bytes, so it serves both storages: row 3 of a picture 320 wide starts at
// 960. Both factors are widened before the multiplication.
std::size_t row_start(std::int64_t y, std::int64_t width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

}  // namespace

Picture Picture::of_numbers(PictureShape shape, ByteString numbers) {
    Picture picture;
    shape.indexed = true;
    // The lookup has to be built before the next line moves the palette away with the shape.
    picture.lookup_ = lookup_of(shape.palette);
    picture.shape_ = std::move(shape);
    picture.numbers_ = std::move(numbers);
    return picture;
}

Picture Picture::of_colours(std::int64_t width, std::int64_t height,
                            std::vector<std::uint32_t> colours) {
    Picture picture;
    picture.shape_.width = width;
    picture.shape_.height = height;
    picture.colours_ = std::move(colours);
    return picture;
}

Picture Picture::where_they_lie(PictureShape shape, std::shared_ptr<const PictureRows> rows) {
    Picture picture;
    if (shape.indexed) picture.lookup_ = lookup_of(shape.palette);
    picture.shape_ = std::move(shape);
    picture.rows_ = std::move(rows);
    return picture;
}

void Picture::read_colours(std::int64_t y, std::uint32_t* out) const {
    const auto width = static_cast<std::size_t>(shape_.width);
    if (rows_) {
        rows_->read_colours(y, out);
        return;
    }
    if (!shape_.indexed) {
        std::copy_n(colours_.data() + row_start(y, shape_.width), width, out);
        return;
    }
    const std::uint8_t* row = numbers_.data() + row_start(y, shape_.width);
    for (std::size_t x = 0; x < width; ++x) out[x] = lookup_[row[x]];
}

void Picture::read_numbers(std::int64_t y, std::uint8_t* out) const {
    if (rows_) {
        rows_->read_numbers(y, out);
        return;
    }
    std::memcpy(out, numbers_.data() + row_start(y, shape_.width),
                static_cast<std::size_t>(shape_.width));
}

// The storage must match exactly: an indexed 4 x 3 picture needs 12 bytes. The constructors above
// don't check this, and a row source is taken at its word.
bool Picture::holds_every_pixel() const {
    if (rows_) return true;
    return shape_.indexed ? numbers_.size() == pixel_count() && shape_.palette.size() <= 256
                          : colours_.size() == pixel_count();
}

// Null tells the caller to use read_colours() instead. Otherwise the pointer is into the picture's
// own storage and lasts only as long as that does.
const std::uint32_t* Picture::held_colours(std::int64_t y) const {
    if (rows_ || shape_.indexed) return nullptr;
    return colours_.data() + row_start(y, shape_.width);
}

const std::uint8_t* Picture::held_numbers(std::int64_t y) const {
    if (rows_ || !shape_.indexed) return nullptr;
    return numbers_.data() + row_start(y, shape_.width);
}

Read<Done> PictureHolder::begin(const PictureShape& shape) {
    shape_ = shape;
    numbers_.release();
    colours_ = {};
    // Room for the whole picture at once up to a bound; past it the rows grow as they arrive, so
    // a small file that claims a vast picture holds only what its decoder really makes of it.
    constexpr std::uint64_t reserved_bytes = std::uint64_t{64} << 20;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(shape.width) * static_cast<std::uint64_t>(shape.height);
    if (shape.indexed) {
        numbers_.reserve(0, static_cast<std::size_t>(std::min(pixels, reserved_bytes)));
    } else {
        // The bound is in bytes and a colour takes four, so at most 16,777,216 colours are
        // reserved; a 5000 x 5000 picture grows past that as rows arrive.
        colours_.reserve(static_cast<std::size_t>(std::min(pixels, reserved_bytes / 4)));
    }
    return Done{};
}

// The row's index is ignored and rows are appended, so they must come top first, each once. A
// skipped row would move the later ones up and leave the zeros at the bottom.
void PictureHolder::take_numbers(std::int64_t, const std::uint8_t* numbers) {
    numbers_.append({numbers, static_cast<std::size_t>(shape_.width)});
}

void PictureHolder::take_colours(std::int64_t, const std::uint32_t* colours) {
    colours_.insert(colours_.end(), colours, colours + shape_.width);
}

Picture PictureHolder::take(PictureFacts facts) {
    // Rows a decoder did not hand over read as 0, never past the storage.
    const std::size_t pixels =
        static_cast<std::size_t>(shape_.width) * static_cast<std::size_t>(shape_.height);
    if (numbers_.size() < pixels && shape_.indexed) numbers_.append_zeros(pixels - numbers_.size());
    if (colours_.size() < pixels && !shape_.indexed) colours_.resize(pixels, 0);
    Picture picture = shape_.indexed
                          ? Picture::of_numbers(std::move(shape_), std::move(numbers_))
                          : Picture::of_colours(shape_.width, shape_.height, std::move(colours_));
    picture.facts = std::move(facts);
    shape_ = {};
    return picture;
}

Read<Done> send_rows(const Picture& picture, RowSink& sink) {
    const Read<Done> begun = sink.begin(picture.shape());
    if (!begun) return begun;
    const auto width = static_cast<std::size_t>(picture.width());
    if (picture.indexed()) {
        std::vector<std::uint8_t> row(width);
        for (std::int64_t y = 0; y < picture.height(); ++y) {
            const std::uint8_t* held = picture.held_numbers(y);
            // Held rows go to the sink without a copy. Others are read into one buffer that the
            // next row overwrites, so a sink must use or copy a row before it returns.
            if (held == nullptr) {
                picture.read_numbers(y, row.data());
                held = row.data();
            }
            sink.take_numbers(y, held);
        }
    } else {
        std::vector<std::uint32_t> row(width);
        for (std::int64_t y = 0; y < picture.height(); ++y) {
            const std::uint32_t* held = picture.held_colours(y);
            if (held == nullptr) {
                picture.read_colours(y, row.data());
                held = row.data();
            }
            sink.take_colours(y, held);
        }
    }
    return Done{};
}

}  // namespace titleimport
