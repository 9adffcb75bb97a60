#include "picture/orientation_turn.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "picture/decoder_support.h"

namespace titleimport {

namespace {

int known(int orientation) {
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

template <typename Value>
const Value* held_row(const Picture& picture, std::int64_t y) {
    if constexpr (sizeof(Value) == 1) {
        return picture.held_numbers(y);
    } else {
        return picture.held_colours(y);
    }
}

template <typename Value>
void take_row(RowSink& sink, std::int64_t y, const Value* row) {
    if constexpr (sizeof(Value) == 1) {
        sink.take_numbers(y, row);
    } else {
        sink.take_colours(y, row);
    }
}

// Rows of an output band at once: a quarter turn reads a column of the stored picture for each
// output row, so a band of them takes a short run of every stored row in one pass.
constexpr std::int64_t band_rows = 16;

// The rows of the held `stored` picture (width w, height h), turned, to `sink`.
template <typename Value>
void hand_over_turned(const Picture& stored, int orientation, RowSink& sink) {
    const std::int64_t w = stored.width(), h = stored.height();
    if (!orientation_swaps_sides(orientation)) {
        // 3 and 4 take the rows bottom first; 3 mirrors each.
        std::vector<Value> row(static_cast<std::size_t>(w));
        for (std::int64_t y = 0; y < h; ++y) {
            const std::int64_t from = orientation == 3 || orientation == 4 ? h - 1 - y : y;
            const Value* in = held_row<Value>(stored, from);
            if (orientation == 2 || orientation == 3) {
                std::reverse_copy(in, in + w, row.begin());
                in = row.data();
            }
            take_row(sink, y, in);
        }
        return;
    }
    // Output row Y is stored column Y (5, 6) or w - 1 - Y (7, 8); along it, output column X is
    // stored row X (5, 8) or h - 1 - X (6, 7).
    const bool columns_reversed = orientation == 7 || orientation == 8;
    const bool rows_reversed = orientation == 6 || orientation == 7;
    const std::size_t out_width = static_cast<std::size_t>(h);
    std::vector<Value> band(static_cast<std::size_t>(band_rows) * out_width);
    for (std::int64_t first = 0; first < w; first += band_rows) {
        const std::int64_t count = std::min(band_rows, w - first);
        // The stored columns of output rows first .. first + count - 1, lowest first.
        const std::int64_t low = columns_reversed ? w - first - count : first;
        for (std::int64_t y = 0; y < h; ++y) {
            const Value* in = held_row<Value>(stored, y) + low;
            const std::size_t x = static_cast<std::size_t>(rows_reversed ? h - 1 - y : y);
            for (std::int64_t c = 0; c < count; ++c) {
                const std::int64_t r = columns_reversed ? count - 1 - c : c;
                band[static_cast<std::size_t>(r) * out_width + x] = in[c];
            }
        }
        for (std::int64_t r = 0; r < count; ++r) {
            take_row(sink, first + r, band.data() + static_cast<std::size_t>(r) * out_width);
        }
    }
}

// `stored`, held, to `sink` turned; the sink has begun.
void hand_over(const Picture& stored, int orientation, RowSink& sink) {
    if (stored.indexed()) {
        hand_over_turned<std::uint8_t>(stored, orientation, sink);
    } else {
        hand_over_turned<std::uint32_t>(stored, orientation, sink);
    }
}

}  // namespace

bool orientation_swaps_sides(int orientation) {
    return known(orientation) >= 5;
}

PictureShape upright_shape(const PictureShape& stored, int orientation) {
    PictureShape shape = stored;
    if (orientation_swaps_sides(orientation)) std::swap(shape.width, shape.height);
    return shape;
}

Picture turn_upright(const Picture& picture, int orientation) {
    orientation = known(orientation);
    PictureHolder holder;
    // A holder refuses nothing.
    (void)holder.begin(upright_shape(picture.shape(), orientation));
    if (picture.holds_every_pixel() && !picture.reads_where_they_lie()) {
        hand_over(picture, orientation, holder);
    } else {
        // Rows read where they lie are gathered first: a quarter turn reads every row per band.
        PictureHolder copy;
        (void)send_rows(picture, copy);
        hand_over(copy.take({}), orientation, holder);
    }
    return holder.take(picture.facts);
}

void UprightSink::set_orientation(int orientation) {
    orientation_ = known(orientation);
}

Read<Done> UprightSink::begin(const PictureShape& shape) {
    if (holds() && bound_ != nullptr) {
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(shape.width) * static_cast<std::uint64_t>(shape.height);
        const Read<Done> bounded = check_held_bytes(*bound_, format_, shape.width, shape.height,
                                                    pixels * (shape.indexed ? 1 : 4));
        if (!bounded) return bounded;
    }
    begun_ = true;
    if (holds()) (void)held_.begin(shape);
    if (orientation_ == 2) {
        if (shape.indexed) {
            numbers_.resize(static_cast<std::size_t>(shape.width));
        } else {
            colours_.resize(static_cast<std::size_t>(shape.width));
        }
    }
    return next_.begin(upright_shape(shape, orientation_));
}

void UprightSink::take_numbers(std::int64_t y, const std::uint8_t* numbers) {
    if (orientation_ == 1) return next_.take_numbers(y, numbers);
    if (holds()) return held_.take_numbers(y, numbers);
    std::reverse_copy(numbers, numbers + numbers_.size(), numbers_.begin());
    next_.take_numbers(y, numbers_.data());
}

void UprightSink::take_colours(std::int64_t y, const std::uint32_t* colours) {
    if (orientation_ == 1) return next_.take_colours(y, colours);
    if (holds()) return held_.take_colours(y, colours);
    std::reverse_copy(colours, colours + colours_.size(), colours_.begin());
    next_.take_colours(y, colours_.data());
}

void UprightSink::finish() {
    if (!begun_ || !holds()) return;
    begun_ = false;
    // Rows the decoder never handed over are 0, as a holder's are.
    hand_over(held_.take({}), orientation_, next_);
}

}  // namespace titleimport
