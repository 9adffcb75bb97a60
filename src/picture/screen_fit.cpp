#include "picture/screen_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "colour/linear_light.h"
#include "util/byte_string.h"

namespace titleimport {

namespace {

// a / b to the nearest integer, halves up, for positive a and b.
std::int64_t rounded_quotient(std::int64_t a, std::int64_t b) {
    return (2 * a + b) / (2 * b);
}

// The Mitchell-Netravali cubic with B = C = 1/3. Chosen over Lanczos-3 because its lobes below
// zero are small (little ringing, which the 16 colours would turn into halos), its support is
// two samples a side instead of three, and it is a polynomial: plain IEEE arithmetic in double,
// the same bits everywhere, with no sine whose last bit a C library decides.
double mitchell(double x) {
    x = std::fabs(x);
    if (x < 1) return ((21 * x - 36) * x * x + 16) / 18;
    if (x < 2) return (((-7 * x + 36) * x - 60) * x + 32) / 18;
    return 0;
}

// The filter's weights along one side, for each output position: the source samples
// first[i] .. first[i] + count[i] - 1, weighted by weights[start[i] ...].
struct Taps {
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> count;
    std::vector<std::size_t> start;
    std::vector<float> weights;
    std::int64_t largest_count = 0;
    std::int64_t total = 0;

    std::int64_t end() const { return first.back() + count.back(); }
};

// `source` samples scaled to `scaled`, for the `outputs` scaled positions from `from`. Sample
// centres sit at half-integers, so the picture's edges meet the scaled picture's edges. When
// reducing, the filter is widened by the reduction, so it averages every source sample under
// the output sample and nothing aliases. Each position's weights are normalised in double and
// then rounded to float: a flat colour comes out as itself.
Taps make_taps(std::int64_t source, std::int64_t scaled, std::int64_t from, std::int64_t outputs) {
    const double ratio = static_cast<double>(source) / static_cast<double>(scaled);
    const double widening = ratio > 1 ? ratio : 1;
    const double support = 2 * widening;
    const double step = 1 / widening;
    Taps taps;
    taps.first.reserve(static_cast<std::size_t>(outputs));
    taps.count.reserve(static_cast<std::size_t>(outputs));
    taps.start.reserve(static_cast<std::size_t>(outputs));
    std::vector<double> exact;
    for (std::int64_t i = 0; i < outputs; ++i) {
        const double centre = (static_cast<double>(from + i) + 0.5) * ratio - 0.5;
        const std::int64_t low =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(centre - support)));
        const std::int64_t high = std::min<std::int64_t>(
            source - 1, static_cast<std::int64_t>(std::floor(centre + support)));
        exact.clear();
        double sum = 0;
        for (std::int64_t j = low; j <= high; ++j) {
            exact.push_back(mitchell((static_cast<double>(j) - centre) * step));
            sum += exact.back();
        }
        taps.first.push_back(low);
        taps.count.push_back(high - low + 1);
        taps.start.push_back(taps.weights.size());
        for (double w : exact) taps.weights.push_back(static_cast<float>(w / sum));
        taps.largest_count = std::max(taps.largest_count, high - low + 1);
        taps.total += high - low + 1;
    }
    return taps;
}

// Turns rows into linear light, red, green and blue floats a pixel, for the source columns
// [from, to).
class LinearConverter {
  public:
    LinearConverter(const PictureShape& shape, std::int64_t from, std::int64_t to)
        : from_(static_cast<std::size_t>(from)), to_(static_cast<std::size_t>(to)) {
        if (shape.indexed) {
            // A number past the palette's end is black, as everywhere.
            const float* table = srgb_to_linear_table();
            for (std::size_t n = 0; n < std::min<std::size_t>(shape.palette.size(), 256); ++n) {
                palette_[3 * n] = table[shape.palette[n].red];
                palette_[3 * n + 1] = table[shape.palette[n].green];
                palette_[3 * n + 2] = table[shape.palette[n].blue];
            }
        }
    }

    void numbers(const std::uint8_t* row, float* out) const {
        for (std::size_t x = from_; x < to_; ++x, out += 3) {
            const float* entry = &palette_[3 * std::size_t{row[x]}];
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
        }
    }

    void colours(const std::uint32_t* row, float* out) const {
        const float* table = srgb_to_linear_table();
        for (std::size_t x = from_; x < to_; ++x, out += 3) {
            const std::uint32_t colour = row[x];
            out[0] = table[colour >> 16 & 0xFF];
            out[1] = table[colour >> 8 & 0xFF];
            out[2] = table[colour & 0xFF];
        }
    }

  private:
    std::size_t from_;
    std::size_t to_;
    std::array<float, 3 * 256> palette_{};
};

// out (3 floats an output column) from in, whose first pixel is source column `in_first`.
void filter_row(const float* in, std::int64_t in_first, const Taps& taps, float* out) {
    const std::size_t outputs = taps.first.size();
    for (std::size_t i = 0; i < outputs; ++i, out += 3) {
        const float* weight = &taps.weights[taps.start[i]];
        const float* pixel = in + 3 * (taps.first[i] - in_first);
        float red = 0, green = 0, blue = 0;
        for (std::int64_t t = 0; t < taps.count[i]; ++t, pixel += 3) {
            red += weight[t] * pixel[0];
            green += weight[t] * pixel[1];
            blue += weight[t] * pixel[2];
        }
        out[0] = red;
        out[1] = green;
        out[2] = blue;
    }
}

// sum = (((sum + w[0] * rows[0]) + w[1] * rows[1]) + ...), or the same from w[0] * rows[0]
// when `first`: one pass over the sum for up to eight rows, a fixed number at a time so the
// compiler vectorises across the row. The additions come in the same order as one row at a
// time, whatever the vector width.
template <int n>
void add_weighted_rows(float* sum, const float* const* rows, const float* w, std::size_t count,
                       bool first) {
    for (std::size_t i = 0; i < count; ++i) {
        float s = first ? w[0] * rows[0][i] : sum[i] + w[0] * rows[0][i];
        for (int b = 1; b < n; ++b) s += w[b] * rows[b][i];
        sum[i] = s;
    }
}

constexpr std::size_t rows_at_once = 8;

void add_weighted(float* sum, const float* const* rows, const float* weights, std::size_t n,
                  std::size_t count, bool first) {
    for (std::size_t done = 0; done < n; done += rows_at_once, first = false) {
        const float* const* r = rows + done;
        const float* w = weights + done;
        switch (std::min(n - done, rows_at_once)) {
            case 1:
                add_weighted_rows<1>(sum, r, w, count, first);
                break;
            case 2:
                add_weighted_rows<2>(sum, r, w, count, first);
                break;
            case 3:
                add_weighted_rows<3>(sum, r, w, count, first);
                break;
            case 4:
                add_weighted_rows<4>(sum, r, w, count, first);
                break;
            case 5:
                add_weighted_rows<5>(sum, r, w, count, first);
                break;
            case 6:
                add_weighted_rows<6>(sum, r, w, count, first);
                break;
            case 7:
                add_weighted_rows<7>(sum, r, w, count, first);
                break;
            default:
                add_weighted_rows<8>(sum, r, w, count, first);
                break;
        }
    }
}

void encode_row(const float* linear, std::size_t pixels, std::uint32_t* out) {
    for (std::size_t x = 0; x < pixels; ++x, linear += 3) {
        out[x] = std::uint32_t{linear_to_srgb(linear[0])} << 16 |
                 std::uint32_t{linear_to_srgb(linear[1])} << 8 | linear_to_srgb(linear[2]);
    }
}

// The picture scaled as planned, from its source rows in linear light, handed in top row first:
// the rows the plan's filter reaches, [first_row(), end_row()), each once. Holds a few rows:
// output rows of the source's width, or source rows of the output's width.
class Scaler {
  public:
    Scaler(std::int64_t source_width, std::int64_t source_height, const ScreenPlan& plan)
        : plan_(plan),
          result_(static_cast<std::size_t>(plan.width * plan.height), 0),
          // The part of the result the scaled picture covers; the rest stays black.
          out_left_(std::max<std::int64_t>(0, plan.left)),
          out_right_(std::min(plan.width, plan.left + plan.scaled_width)),
          out_top_(std::max<std::int64_t>(0, plan.top)),
          out_bottom_(std::min(plan.height, plan.top + plan.scaled_height)),
          across_(make_taps(source_width, plan.scaled_width, out_left_ - plan.left,
                            out_right_ - out_left_)),
          down_(make_taps(source_height, plan.scaled_height, out_top_ - plan.top,
                          out_bottom_ - out_top_)),
          in_left_(across_.first.front()),
          in_right_(across_.end()),
          in_top_(down_.first.front()),
          in_bottom_(down_.end()),
          in_floats_(static_cast<std::size_t>(3 * (in_right_ - in_left_))),
          out_columns_(static_cast<std::size_t>(out_right_ - out_left_)),
          out_floats_(3 * out_columns_),
          rows_(down_.first.size()),
          filtered_(out_floats_) {
        // Down first sums whole source rows into the few output rows open, and suits a picture
        // reduced much across; across first narrows each source row at once, and suits one
        // enlarged down its height (where many output rows would be open at once). Whichever
        // does fewer multiplications, counting the sums down, which the compiler vectorises, at
        // a quarter.
        const std::int64_t in_columns = in_right_ - in_left_;
        const std::int64_t vertical_first_cost =
            down_.total * in_columns * 3 / 4 + static_cast<std::int64_t>(rows_) * across_.total * 3;
        const std::int64_t horizontal_first_cost =
            (in_bottom_ - in_top_) * across_.total * 3 +
            down_.total * static_cast<std::int64_t>(out_floats_) / 4;
        vertical_first_ = vertical_first_cost <= horizontal_first_cost;
        if (vertical_first_) {
            // Source rows are read eight at a time, and each output row whose taps cover some of
            // them takes them in one pass. The output rows open at once are consecutive.
            const std::int64_t batch = static_cast<std::int64_t>(rows_at_once);
            std::size_t open = 1;
            for (std::size_t begin = 0, end = 0, y = 0;
                 y < static_cast<std::size_t>(in_bottom_ - in_top_); y += rows_at_once) {
                const std::int64_t from = in_top_ + static_cast<std::int64_t>(y);
                while (end < rows_ && down_.first[end] < from + batch) ++end;
                while (begin < end && last_of(begin) < from) ++begin;
                open = std::max(open, end - begin);
            }
            open_ = open;
            sums_.resize(open * in_floats_);
            batch_rows_.resize(rows_at_once * in_floats_);
        } else {
            // The source rows a row of output needs, filtered across, in a ring.
            window_ = static_cast<std::size_t>(down_.largest_count);
            ring_.resize(window_ * out_floats_);
            row_pointers_.resize(window_);
            linear_.resize(in_floats_);
        }
    }

    std::int64_t first_column() const { return in_left_; }
    std::int64_t end_column() const { return in_right_; }
    std::int64_t first_row() const { return in_top_; }
    std::int64_t end_row() const { return in_bottom_; }

    // Where source row `y` (first_row() <= y < end_row()) goes, 3 floats a column from
    // first_column(): fill it, then call row_filled(y).
    float* row_to_fill(std::int64_t y) {
        if (!vertical_first_) return linear_.data();
        return &batch_rows_[static_cast<std::size_t>((y - in_top_) % batch) * in_floats_];
    }

    void row_filled(std::int64_t y) {
        if (vertical_first_) {
            const std::int64_t batch_start = y - (y - in_top_) % batch;
            if (y == std::min(in_bottom_, batch_start + batch) - 1) sum_batch(batch_start);
            return;
        }
        if (next_ >= rows_) return;
        filter_row(linear_.data(), in_left_, across_,
                   &ring_[static_cast<std::size_t>(y) % window_ * out_floats_]);
        for (; next_ < rows_ && last_of(next_) == y; ++next_) {
            for (std::int64_t t = 0; t < down_.count[next_]; ++t) {
                const std::size_t slot = static_cast<std::size_t>(down_.first[next_] + t) % window_;
                row_pointers_[static_cast<std::size_t>(t)] = &ring_[slot * out_floats_];
            }
            add_weighted(filtered_.data(), row_pointers_.data(), &down_.weights[down_.start[next_]],
                         static_cast<std::size_t>(down_.count[next_]), out_floats_, true);
            encode_row(filtered_.data(), out_columns_, out_row(next_));
        }
    }

    // Once every row is in.
    Picture take() { return Picture::of_colours(plan_.width, plan_.height, std::move(result_)); }

  private:
    static constexpr std::int64_t batch = static_cast<std::int64_t>(rows_at_once);

    std::int64_t last_of(std::size_t r) const { return down_.first[r] + down_.count[r] - 1; }
    std::uint32_t* out_row(std::size_t r) {
        return &result_[static_cast<std::size_t>(
            (out_top_ + static_cast<std::int64_t>(r)) * plan_.width + out_left_)];
    }

    // The batch of source rows from y, to every output row whose taps cover some of them.
    void sum_batch(std::int64_t y) {
        const std::int64_t batch_end = std::min(in_bottom_, y + batch);
        while (end_ < rows_ && down_.first[end_] < batch_end) ++end_;
        while (begin_ < end_ && last_of(begin_) < y) ++begin_;
        for (std::size_t r = begin_; r < end_; ++r) {
            const std::int64_t from = std::max(y, down_.first[r]);
            const std::int64_t to = std::min(batch_end - 1, last_of(r));
            const float* row_pointers[rows_at_once];
            for (std::int64_t b = from; b <= to; ++b) {
                row_pointers[b - from] = &batch_rows_[static_cast<std::size_t>(b - y) * in_floats_];
            }
            float* sum = &sums_[(r % open_) * in_floats_];
            add_weighted(
                sum, row_pointers,
                &down_.weights[down_.start[r] + static_cast<std::size_t>(from - down_.first[r])],
                static_cast<std::size_t>(to - from + 1), in_floats_, from == down_.first[r]);
            if (to == last_of(r)) {
                filter_row(sum, in_left_, across_, filtered_.data());
                encode_row(filtered_.data(), out_columns_, out_row(r));
            }
        }
    }

    ScreenPlan plan_;
    std::vector<std::uint32_t> result_;
    std::int64_t out_left_, out_right_, out_top_, out_bottom_;
    Taps across_, down_;
    std::int64_t in_left_, in_right_, in_top_, in_bottom_;
    std::size_t in_floats_, out_columns_, out_floats_, rows_;
    std::vector<float> filtered_;
    bool vertical_first_ = true;
    // Down first: the output rows open, and the batch of source rows.
    std::size_t open_ = 1, begin_ = 0, end_ = 0;
    std::vector<float> sums_, batch_rows_;
    // Across first: the ring of filtered rows, and the next output row.
    std::size_t window_ = 1, next_ = 0;
    std::vector<float> ring_, linear_;
    std::vector<const float*> row_pointers_;
};

Picture scale(const Picture& picture, const ScreenPlan& plan) {
    Scaler scaler(picture.width(), picture.height(), plan);
    const LinearConverter linear(picture.shape(), scaler.first_column(), scaler.end_column());
    std::vector<std::uint8_t> numbers;
    std::vector<std::uint32_t> colours;
    if (picture.indexed()) {
        numbers.resize(static_cast<std::size_t>(picture.width()));
    } else {
        colours.resize(static_cast<std::size_t>(picture.width()));
    }
    for (std::int64_t y = scaler.first_row(); y < scaler.end_row(); ++y) {
        float* out = scaler.row_to_fill(y);
        if (picture.indexed()) {
            picture.read_numbers(y, numbers.data());
            linear.numbers(numbers.data(), out);
        } else {
            // Colours held whole are read where they are; others through a row of their own.
            const std::uint32_t* row = picture.held_colours(y);
            if (row == nullptr) {
                picture.read_colours(y, colours.data());
                row = colours.data();
            }
            linear.colours(row, out);
        }
        scaler.row_filled(y);
    }
    return scaler.take();
}

// Each block's colour, from its top left pixel.
Picture take_blocks(const Picture& picture, std::int64_t block) {
    const std::int64_t out_height = picture.height() / block;
    const std::size_t width = static_cast<std::size_t>(picture.width());
    const std::size_t out_width = static_cast<std::size_t>(picture.width() / block);
    const std::size_t step = static_cast<std::size_t>(block);
    if (picture.indexed()) {
        std::vector<std::uint8_t> row(width);
        ByteString numbers;
        std::uint8_t* out =
            numbers.append_to_fill(out_width * static_cast<std::size_t>(out_height));
        for (std::int64_t y = 0; y < out_height; ++y, out += out_width) {
            picture.read_numbers(y * block, row.data());
            for (std::size_t x = 0; x < out_width; ++x) out[x] = row[x * step];
        }
        PictureShape shape = picture.shape();
        shape.width = static_cast<std::int64_t>(out_width);
        shape.height = out_height;
        return Picture::of_numbers(std::move(shape), std::move(numbers));
    }
    std::vector<std::uint32_t> row(width);
    std::vector<std::uint32_t> colours(out_width * static_cast<std::size_t>(out_height));
    for (std::int64_t y = 0; y < out_height; ++y) {
        picture.read_colours(y * block, row.data());
        for (std::size_t x = 0; x < out_width; ++x) {
            colours[static_cast<std::size_t>(y) * out_width + x] = row[x * step];
        }
    }
    return Picture::of_colours(static_cast<std::int64_t>(out_width), out_height,
                               std::move(colours));
}

// Each pixel made plan.pixel_width x plan.pixel_height, inside black bars.
template <typename Value, typename ReadRow>
void enlarge_rows(const ScreenPlan& plan, std::int64_t source_width, std::int64_t source_height,
                  Value bar, Value* out, ReadRow read_row) {
    const std::size_t width = static_cast<std::size_t>(plan.width);
    std::fill(out, out + width * static_cast<std::size_t>(plan.height), bar);
    std::vector<Value> source(static_cast<std::size_t>(source_width));
    std::vector<Value> wide(static_cast<std::size_t>(plan.scaled_width));
    const std::size_t across = static_cast<std::size_t>(plan.pixel_width);
    for (std::int64_t y = 0; y < source_height; ++y) {
        read_row(y, source.data());
        for (std::size_t x = 0; x < wide.size(); ++x) wide[x] = source[x / across];
        for (std::int64_t copy = 0; copy < plan.pixel_height; ++copy) {
            const std::int64_t row = plan.top + y * plan.pixel_height + copy;
            std::copy(
                wide.begin(), wide.end(),
                out + static_cast<std::size_t>(row) * width + static_cast<std::size_t>(plan.left));
        }
    }
}

Picture enlarge(const Picture& picture, const ScreenPlan& plan) {
    const std::size_t pixels =
        static_cast<std::size_t>(plan.width) * static_cast<std::size_t>(plan.height);
    if (picture.indexed()) {
        // A number for the bars that shows black: 0 when the caller keeps numbers (the game
        // shows 0 black) or the palette has it black; else an entry that is black, or the first
        // number past the palette's end, which shows black.
        const std::vector<Rgb>& palette = picture.palette();
        std::optional<std::size_t> bar;
        if (plan.bars_in_number_zero || palette.empty() || palette[0] == Rgb{}) {
            bar = 0;
        } else if (const auto black = std::find(palette.begin(), palette.end(), Rgb{});
                   black != palette.end()) {
            bar = static_cast<std::size_t>(black - palette.begin());
        } else if (palette.size() < 256) {
            bar = palette.size();
        }
        if (bar) {
            ByteString numbers;
            enlarge_rows<std::uint8_t>(
                plan, picture.width(), picture.height(), static_cast<std::uint8_t>(*bar),
                numbers.append_to_fill(pixels),
                [&](std::int64_t y, std::uint8_t* out) { picture.read_numbers(y, out); });
            PictureShape shape = picture.shape();
            shape.width = plan.width;
            shape.height = plan.height;
            return Picture::of_numbers(std::move(shape), std::move(numbers));
        }
    }
    std::vector<std::uint32_t> colours(pixels);
    enlarge_rows<std::uint32_t>(
        plan, picture.width(), picture.height(), 0u, colours.data(),
        [&](std::int64_t y, std::uint32_t* out) { picture.read_colours(y, out); });
    return Picture::of_colours(plan.width, plan.height, std::move(colours));
}

// Whether every k x k block of a width x height picture is one value, from its rows top row
// first; no row is needed once one block is not.
template <typename Value>
class BlockLook {
  public:
    BlockLook(std::int64_t width, std::int64_t k)
        : side_(static_cast<std::size_t>(k)), k_(k), first_(static_cast<std::size_t>(width)) {}

    bool uniform() const { return uniform_; }

    void take_row(std::int64_t y, const Value* row) {
        if (!uniform_) return;
        const std::size_t w = first_.size();
        if (y % k_ == 0) {
            std::copy_n(row, w, first_.begin());
            for (std::size_t x = 0; x < w; x += side_) {
                if (!std::all_of(row + x + 1, row + x + side_,
                                 [&](Value v) { return v == row[x]; })) {
                    uniform_ = false;
                    return;
                }
            }
        } else if (!std::equal(first_.begin(), first_.end(), row)) {
            uniform_ = false;
        }
    }

  private:
    std::size_t side_;
    std::int64_t k_;
    std::vector<Value> first_;
    bool uniform_ = true;
};

template <typename Value, typename ReadRow>
bool blocks_are_uniform(std::int64_t width, std::int64_t height, std::int64_t k, ReadRow read_row) {
    BlockLook<Value> look(width, k);
    std::vector<Value> row(static_cast<std::size_t>(width));
    for (std::int64_t y = 0; y < height && look.uniform(); ++y) {
        read_row(y, row.data());
        look.take_row(y, row.data());
    }
    return look.uniform();
}

}  // namespace

bool is_block_enlargement(const Picture& picture, std::int64_t k) {
    const std::int64_t width = picture.width(), height = picture.height();
    if (k < 1 || width < k || height < k || width % k != 0 || height % k != 0) {
        return false;
    }
    if (picture.indexed()) {
        return blocks_are_uniform<std::uint8_t>(
            width, height, k,
            [&](std::int64_t y, std::uint8_t* out) { picture.read_numbers(y, out); });
    }
    return blocks_are_uniform<std::uint32_t>(
        width, height, k,
        [&](std::int64_t y, std::uint32_t* out) { picture.read_colours(y, out); });
}

std::pair<std::int64_t, std::int64_t> whole_pixel_factors(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > screen_width || height > screen_height) return {0, 0};
    const std::int64_t most_across = screen_width / width, most_down = screen_height / height;
    std::int64_t best_across = 0, best_down = 0;
    auto consider = [&](std::int64_t across, std::int64_t down) {
        if (across < 1 || down < 1 || across > most_across || down > most_down) return;
        if (best_across == 0 || across * down > best_across * best_down) {
            best_across = across, best_down = down;
            return;
        }
        if (across * down < best_across * best_down) return;
        // The shape's error as the screen shows it, |1.2 down / across - 1|, compared across
        // the two pairs without division; then the wider.
        const std::int64_t error = std::abs(6 * down - 5 * across) * best_across;
        const std::int64_t best_error = std::abs(6 * best_down - 5 * best_across) * across;
        if (error < best_error || (error == best_error && across > best_across)) {
            best_across = across, best_down = down;
        }
    };
    // Each factor's nearest partner in shape, halves rounded up: across = 1.2 down, down =
    // across / 1.2.
    for (std::int64_t down = 1; down <= most_down; ++down) consider((12 * down + 5) / 10, down);
    for (std::int64_t across = 1; across <= most_across; ++across) {
        consider(across, (10 * across + 6) / 12);
    }
    return {best_across, best_down};
}

std::int64_t fill_cut(std::int64_t scaled, std::int64_t kept, int focus) {
    const std::int64_t most = scaled - kept;
    if (most <= 0) return 0;
    // The cut that centres the focus is focus / 1000 scaled - kept / 2; twice that, less the
    // half that rounds it to the nearest with halves down, in thousandths: bounded by the sides'
    // 65535 x 240 and the focus's 1000, well inside 64 bits.
    const std::int64_t twice =
        2 * std::clamp<std::int64_t>(focus, 0, ScreenFocus::most) * scaled - 1000 * kept - 1000;
    if (twice <= 0) return 0;
    return std::min(most, (twice + 1999) / 2000);
}

namespace {

// Whether the picture's k x k blocks are each one colour, when its pixels can tell.
using BlockTest = std::function<bool(std::int64_t k)>;

// The plan for a picture of w x h; `blocks`, when there is one, tells an exact enlargement.
ScreenPlan plan_for(std::int64_t w, std::int64_t h, ScreenFit mode, PictureKind kind,
                    ScreenFocus focus, const BlockTest& blocks) {
    ScreenPlan plan;
    plan.mode = mode;
    plan.focus = focus;
    plan.source_width = plan.width = w;
    plan.source_height = plan.height = h;
    if (w == screen_width && h == screen_height) return plan;
    // Decoders refuse empty pictures; one made otherwise is left alone rather than divided by.
    if (mode == ScreenFit::keep_size || w <= 0 || h <= 0) return plan;
    const std::int64_t k = w / screen_width;
    if (k >= 2 && w == k * screen_width && h == k * screen_height && blocks && blocks(k)) {
        plan.kind = ScreenPlan::Kind::whole_blocks;
        plan.block = k;
        plan.width = screen_width;
        plan.height = screen_height;
        return plan;
    }
    plan.width = screen_width;
    plan.height = screen_height;
    if (kind == PictureKind::drawn_art && mode == ScreenFit::fit) {
        const auto [across, down] = whole_pixel_factors(w, h);
        if (across > 0) {
            plan.kind = ScreenPlan::Kind::whole_pixels;
            plan.pixel_width = across;
            plan.pixel_height = down;
            plan.scaled_width = w * across;
            plan.scaled_height = h * down;
            // Centred; an odd border gives its extra row to the bottom, column to the right.
            plan.left = (screen_width - plan.scaled_width) / 2;
            plan.top = (screen_height - plan.scaled_height) / 2;
            return plan;
        }
    }
    plan.kind = ScreenPlan::Kind::scaled;
    // The screen is seen 4:3, 320 x 240 square pixels' worth, of which each of the game's rows
    // is 1.2. At least as wide as 4:3: the width decides.
    const bool wide = plan.wide();
    // A picture's other side, in the game's pixels, to the nearest: 200 rows for the height, or
    // 320 columns for the width, in a shape of w x h square pixels.
    const std::int64_t columns_for_200_rows =
        std::max<std::int64_t>(1, rounded_quotient(240 * w, h));
    const std::int64_t rows_for_320_columns =
        std::max<std::int64_t>(1, rounded_quotient(800 * h, 3 * w));
    switch (mode) {
        case ScreenFit::fit:
            plan.scaled_width = wide ? screen_width : columns_for_200_rows;
            plan.scaled_height = wide ? rows_for_320_columns : screen_height;
            // Centred; an odd border gives its extra row to the bottom, column to the right.
            plan.left = (screen_width - plan.scaled_width) / 2;
            plan.top = (screen_height - plan.scaled_height) / 2;
            break;
        case ScreenFit::fill: {
            plan.scaled_width = wide ? columns_for_200_rows : screen_width;
            plan.scaled_height = wide ? screen_height : rows_for_320_columns;
            plan.left = -fill_cut(plan.scaled_width, screen_width, focus.across);
            plan.top = -fill_cut(plan.scaled_height, screen_height, focus.down);
            break;
        }
        case ScreenFit::stretch:
        case ScreenFit::keep_size:
            plan.scaled_width = screen_width;
            plan.scaled_height = screen_height;
            break;
    }
    return plan;
}

// How many pixels of the decoded picture the fit wants under each of its pixels, at least, when
// a decoder may reduce: bench/decode_scale.py measured the quality bench's scores against a full
// decode for 1, 1.5, 2, 3, 4 and 6 (see the README).
constexpr double reduced_decode_margin = 2;

}  // namespace

ScreenPlan plan_screen_fit(std::int64_t width, std::int64_t height, ScreenFit mode,
                           ScreenFocus focus) {
    return plan_for(width, height, mode, PictureKind::photo, focus, {});
}

namespace {

ScreenPlan plan_of(const PictureFacts& facts, std::int64_t width, std::int64_t height,
                   ScreenFit mode, PictureKind kind, ScreenFocus focus, const BlockTest& blocks) {
    // A picture a decoder reduced for the screen is planned at the size it is seen at, so it
    // takes the same shape to the pixel as it would from a full decode. (The decoder reduces only
    // while the picture stays larger than the screen, so a fitted 320 x 200 is never taken for
    // one.)
    if (facts.decoded_scale > 1 && width == facts.decoded_width() &&
        height == facts.decoded_height() && (width != screen_width || height != screen_height)) {
        return plan_for(facts.seen_width(), facts.seen_height(), mode, kind, focus, {});
    }
    return plan_for(width, height, mode, kind, focus, blocks);
}

}  // namespace

ScreenPlan plan_screen_fit(const Picture& picture, ScreenFit mode, PictureKind kind,
                           ScreenFocus focus) {
    return plan_of(picture.facts, picture.width(), picture.height(), mode, kind, focus,
                   [&](std::int64_t k) { return is_block_enlargement(picture, k); });
}

ScreenPlan plan_screen_fit(const PictureFacts& facts, std::int64_t width, std::int64_t height,
                           ScreenFit mode, PictureKind kind, ScreenFocus focus,
                           bool block_enlargement) {
    return plan_of(facts, width, height, mode, kind, focus, [&](std::int64_t k) {
        return block_enlargement && width == k * screen_width && height == k * screen_height;
    });
}

void allow_reduced_decode(DecodeOptions& options, const PictureFacts& header, ScreenFit mode) {
    const std::int64_t w = header.seen_width(), h = header.seen_height();
    // A picture that may be an exact enlargement is decoded whole: its blocks decide.
    const std::int64_t k = w / screen_width;
    if (k >= 2 && w == k * screen_width && h == k * screen_height) return;
    const ScreenPlan plan = plan_for(w, h, mode, PictureKind::photo, {}, {});
    // Only a reduction: whole pixels and a kept size take every pixel.
    if (plan.kind != ScreenPlan::Kind::scaled || plan.scaled_width >= w) return;
    options.least_width = static_cast<std::int64_t>(
        std::ceil(reduced_decode_margin * static_cast<double>(plan.scaled_width)));
    options.least_height = static_cast<std::int64_t>(
        std::ceil(reduced_decode_margin * static_cast<double>(plan.scaled_height)));
}

FittedPicture fit_to_screen(Picture picture, const ScreenPlan& plan) {
    FittedPicture fitted;
    fitted.plan = plan;
    switch (plan.kind) {
        case ScreenPlan::Kind::as_it_is:
            fitted.picture = std::move(picture);
            return fitted;
        case ScreenPlan::Kind::whole_blocks:
            fitted.picture = take_blocks(picture, plan.block);
            break;
        case ScreenPlan::Kind::whole_pixels:
            fitted.picture = enlarge(picture, plan);
            break;
        case ScreenPlan::Kind::scaled:
            fitted.picture = scale(picture, plan);
            break;
    }
    fitted.picture.facts = std::move(picture.facts);
    return fitted;
}

struct ScreenFitSink::Work {
    Work(const ScreenPlan& scaled, const PictureShape& shape)
        : scaler(shape.width, shape.height, scaled),
          linear(shape, scaler.first_column(), scaler.end_column()) {}

    Scaler scaler;
    LinearConverter linear;
    std::int64_t next_row = 0;
    // A size k times the screen's: its blocks, looked at and taken.
    std::int64_t block = 0;
    std::optional<BlockLook<std::uint8_t>> number_blocks;
    std::optional<BlockLook<std::uint32_t>> colour_blocks;
    ByteString block_numbers;
    std::vector<std::uint32_t> block_colours;
};

ScreenFitSink::ScreenFitSink(const ScreenPlan& scaled, std::int64_t width, std::int64_t height)
    : scaled_(scaled), width_(width), height_(height) {}

ScreenFitSink::~ScreenFitSink() = default;

Read<Done> ScreenFitSink::begin(const PictureShape& shape) {
    shape_ = shape;
    if (shape.width != width_ || shape.height != height_ ||
        scaled_.kind != ScreenPlan::Kind::scaled) {
        holder_ = std::make_unique<PictureHolder>();
        return holder_->begin(shape);
    }
    work_ = std::make_unique<Work>(scaled_, shape);
    const std::int64_t k = width_ / screen_width;
    if (k >= 2 && width_ == k * screen_width && height_ == k * screen_height) {
        work_->block = k;
        const std::size_t pixels = static_cast<std::size_t>(screen_width * screen_height);
        if (shape.indexed) {
            work_->number_blocks.emplace(width_, k);
            work_->block_numbers.append_zeros(pixels);
        } else {
            work_->colour_blocks.emplace(width_, k);
            work_->block_colours.resize(pixels);
        }
    }
    return Done{};
}

void ScreenFitSink::take_numbers(std::int64_t, const std::uint8_t* numbers) {
    if (holder_) return holder_->take_numbers(0, numbers);
    Work& work = *work_;
    const std::int64_t y = work.next_row++;
    if (y >= height_) return;
    if (y >= work.scaler.first_row() && y < work.scaler.end_row()) {
        work.linear.numbers(numbers, work.scaler.row_to_fill(y));
        work.scaler.row_filled(y);
    }
    if (work.block != 0) {
        work.number_blocks->take_row(y, numbers);
        if (y % work.block == 0) {
            std::uint8_t* out =
                work.block_numbers.data() + static_cast<std::size_t>(y / work.block * screen_width);
            for (std::int64_t x = 0; x < screen_width; ++x) out[x] = numbers[x * work.block];
        }
    }
}

void ScreenFitSink::take_colours(std::int64_t, const std::uint32_t* colours) {
    if (holder_) return holder_->take_colours(0, colours);
    Work& work = *work_;
    const std::int64_t y = work.next_row++;
    if (y >= height_) return;
    if (y >= work.scaler.first_row() && y < work.scaler.end_row()) {
        work.linear.colours(colours, work.scaler.row_to_fill(y));
        work.scaler.row_filled(y);
    }
    if (work.block != 0) {
        work.colour_blocks->take_row(y, colours);
        if (y % work.block == 0) {
            std::uint32_t* out =
                &work.block_colours[static_cast<std::size_t>(y / work.block * screen_width)];
            for (std::int64_t x = 0; x < screen_width; ++x) out[x] = colours[x * work.block];
        }
    }
}

void ScreenFitSink::finish() {
    if (!work_ || work_->next_row >= height_) return;
    // The rows a decoder never handed over, as a held picture has them.
    if (shape_.indexed) {
        const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width_), 0);
        while (work_->next_row < height_) take_numbers(0, zeros.data());
    } else {
        const std::vector<std::uint32_t> zeros(static_cast<std::size_t>(width_), 0);
        while (work_->next_row < height_) take_colours(0, zeros.data());
    }
}

bool ScreenFitSink::block_enlargement() {
    finish();
    if (!work_ || work_->block == 0) return false;
    return work_->number_blocks ? work_->number_blocks->uniform() : work_->colour_blocks->uniform();
}

Picture ScreenFitSink::take(const ScreenPlan& plan, PictureFacts facts) {
    finish();
    Picture picture;
    if (holder_) {
        picture = holder_->take(std::move(facts));
        holder_.reset();
        return picture;
    }
    if (plan.kind == ScreenPlan::Kind::whole_blocks && work_->block == plan.block) {
        if (shape_.indexed) {
            PictureShape shape = shape_;
            shape.width = screen_width;
            shape.height = screen_height;
            picture = Picture::of_numbers(std::move(shape), std::move(work_->block_numbers));
        } else {
            picture =
                Picture::of_colours(screen_width, screen_height, std::move(work_->block_colours));
        }
    } else {
        picture = work_->scaler.take();
    }
    work_.reset();
    picture.facts = std::move(facts);
    return picture;
}

FittedPicture fit_to_screen(Picture picture, ScreenFit mode) {
    const ScreenPlan plan = plan_screen_fit(picture, mode);
    return fit_to_screen(std::move(picture), plan);
}

}  // namespace titleimport
