#pragma once

#include <vector>

#include "picture/picture.h"

namespace titleimport {

// The turns that bring a picture upright from the orientation its EXIF block records (1 to 8):
// 1 as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top to bottom,
// 5 transposed (mirrored about the top-left to bottom-right diagonal), 6 turned a quarter
// clockwise, 7 transversed (mirrored about the other diagonal), 8 turned a quarter
// anticlockwise. 5 to 8 swap the sides. Any other value is taken as 1.

bool orientation_swaps_sides(int orientation);

// The shape of a picture of `stored` shape once turned upright.
PictureShape upright_shape(const PictureShape& stored, int orientation);

// `picture` turned upright from `orientation`; its facts stay.
Picture turn_upright(const Picture& picture, int orientation);

// Hands the rows a decoder makes on to `next`, turned upright from the orientation set before
// begin(). As stored or mirrored, each row goes on as it comes; any other turn needs the last
// row before the first, so the rows are held as they come (a byte a pixel for colour numbers,
// four for colours) and go on, turned, in finish().
class UprightSink final : public RowSink {
  public:
    explicit UprightSink(RowSink& next) : next_(next) {}

    void set_orientation(int orientation);
    // Rows held to be turned are bounded by options.most_held_bytes: begin() refuses more, for
    // a picture of `format` (a name that outlives the sink).
    void hold_at_most(const DecodeOptions& options, const char* format) {
        bound_ = &options;
        format_ = format;
    }
    Read<Done> begin(const PictureShape& shape) override;
    void take_numbers(std::int64_t y, const std::uint8_t* numbers) override;
    void take_colours(std::int64_t y, const std::uint32_t* colours) override;
    // After the decoder's last row: the held rows to `next`, turned. May throw std::bad_alloc.
    void finish();

  private:
    bool holds() const { return orientation_ != 1 && orientation_ != 2; }

    RowSink& next_;
    int orientation_ = 1;
    PictureHolder held_;
    std::vector<std::uint8_t> numbers_;
    std::vector<std::uint32_t> colours_;
    bool begun_ = false;
    const DecodeOptions* bound_ = nullptr;
    const char* format_ = "";
};

}  // namespace titleimport
