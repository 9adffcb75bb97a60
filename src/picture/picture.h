#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "colour/ega_colours.h"
#include "picture/picture_facts.h"
#include "util/byte_string.h"
#include "util/picture_size.h"
#include "util/refusal.h"

namespace titleimport {

// How a file is to be decoded.
struct DecodeOptions {
    PictureLimits limits;
    // Which frame of an animation to decode (0 is the first); past the last is refused.
    int frame = 0;
    // Turn a picture upright as its EXIF orientation says (a JPEG's, PNG's or WebP's), before its
    // rows go to the sink; false hands them on as stored.
    bool upright = true;
    // The smallest picture the caller can use, as handed over (upright): a decoder that can decode
    // at a reduced scale (JPEG, WebP) takes the smallest of 1/2, 1/4 and 1/8 that keeps both sides
    // at least this. 0 x 0: full scale.
    std::int64_t least_width = 0;
    std::int64_t least_height = 0;
    // The most bytes a decoder may hold at once beyond the file (an interlaced PNG's passes, a
    // progressive JPEG's coefficients, a WebP's pixels, rows held to be turned upright): more is
    // refused before it is taken (picture_too_large_for_memory). 0: no bound but the file's.
    std::uint64_t most_held_bytes = 0;
};

// What a picture is made of, known before its first row: its size, and whether it is colour
// numbers with a palette (a number past the palette's end shows black) or colours.
struct PictureShape {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool indexed = false;
    std::vector<Rgb> palette;
};

// A picture's rows where they lie (a bitmap's rows in its file), read on demand, in any order.
class PictureRows {
  public:
    virtual ~PictureRows() = default;
    // Row `y`'s colour numbers, width of them (indexed pictures).
    virtual void read_numbers(std::int64_t y, std::uint8_t* out) const = 0;
    // Row `y`'s colours as 0xRRGGBB, width of them.
    virtual void read_colours(std::int64_t y, std::uint32_t* out) const = 0;
};

// A decoded picture of any format, rows top row first: held in memory, or read where they lie.
// Made only through its constructors, so its size always matches what it holds.
class Picture {
  public:
    // 0 x 0.
    Picture() = default;
    // Colour numbers, width x height of them.
    static Picture of_numbers(PictureShape shape, ByteString numbers);
    // Colours as 0xRRGGBB (higher bits 0), width x height of them.
    static Picture of_colours(std::int64_t width, std::int64_t height,
                              std::vector<std::uint32_t> colours);
    // Rows read through `rows` as they are asked for; the picture keeps `rows` alive.
    static Picture where_they_lie(PictureShape shape, std::shared_ptr<const PictureRows> rows);

    std::int64_t width() const { return shape_.width; }
    std::int64_t height() const { return shape_.height; }
    std::uint64_t pixel_count() const {
        return static_cast<std::uint64_t>(shape_.width) * static_cast<std::uint64_t>(shape_.height);
    }
    bool indexed() const { return shape_.indexed; }
    const std::vector<Rgb>& palette() const { return shape_.palette; }
    const PictureShape& shape() const { return shape_; }
    // Whether the rows are read where they lie, from memory the picture does not own alone.
    bool reads_where_they_lie() const { return rows_ != nullptr; }
    // Whether a held picture holds exactly its pixels (always, for rows read where they lie).
    bool holds_every_pixel() const;

    // Row `y`'s colours (0xRRGGBB), width of them.
    void read_colours(std::int64_t y, std::uint32_t* out) const;
    // Row `y`'s colour numbers, width of them; indexed pictures only.
    void read_numbers(std::int64_t y, std::uint8_t* out) const;
    // Row `y` where a held picture holds it, or null (rows read where they lie, or the other
    // kind of picture): no copy for readers that can use it in place.
    const std::uint32_t* held_colours(std::int64_t y) const;
    const std::uint8_t* held_numbers(std::int64_t y) const;

    // What was read, for the report.
    PictureFacts facts;

  private:
    PictureShape shape_;
    ByteString numbers_;
    std::vector<std::uint32_t> colours_;
    std::shared_ptr<const PictureRows> rows_;
    // Indexed pictures: the colour of every number.
    std::array<std::uint32_t, 256> lookup_{};
};

// Where a decoder hands its rows as it makes them: each row once, top row first. A sink throws
// nothing but std::bad_alloc, which a decoder around a C library catches before it could unwind
// through the library's frames.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Once, before the first row. A refusal (a sink that cannot take such a picture) stops the
    // decoder, which returns it.
    virtual Read<Done> begin(const PictureShape& shape) = 0;
    // Indexed pictures: row `y`'s colour numbers, width of them.
    virtual void take_numbers(std::int64_t y, const std::uint8_t* numbers) = 0;
    // Other pictures: row `y`'s colours (0xRRGGBB, higher bits 0), width of them.
    virtual void take_colours(std::int64_t y, const std::uint32_t* colours) = 0;
};

// Holds the rows it is handed: a decoder's picture in memory.
class PictureHolder final : public RowSink {
  public:
    Read<Done> begin(const PictureShape& shape) override;
    void take_numbers(std::int64_t y, const std::uint8_t* numbers) override;
    void take_colours(std::int64_t y, const std::uint32_t* colours) override;

    // The picture, with `facts`; the holder is empty after. Rows never handed over are 0.
    Picture take(PictureFacts facts);

  private:
    PictureShape shape_;
    ByteString numbers_;
    std::vector<std::uint32_t> colours_;
};

// Hands every row of `picture` to `sink`, top row first.
Read<Done> send_rows(const Picture& picture, RowSink& sink);

}  // namespace titleimport
