#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace titleimport {

// Why a reader of titlekit's does not take a file: a code, and the values its words name. The
// words live in one table (refusal.cpp), as libspng's do, so tests check codes and the table's
// test checks the words once.
//
// Each reader appends its own codes in a block of its own; the table gives each code its words,
// with {1}, {2}, ... standing for the values in order.
enum class RefusalCode : std::uint16_t {
    none = 0,
    // Any picture: sizes and limits.
    picture_empty,            // {1} x {2} pixels: holds no picture
    picture_side_too_large,   // {1} x {2}, largest side {3}
    picture_too_many_pixels,  // {1} x {2} = {3} pixels, limit {4}
    cut_short,                // {1}: the format's name, {2}: where
    not_a_picture,            // {1}: what the file starts with
    // PNG and JPEG through their libraries, the PNG writer and the dispatcher.
    png_refused,              // {1}: libpng's words
    png_data_too_small,       // {1} x {2}, {3}: compressed bytes held
    jpeg_refused,             // {1}: libjpeg's words
    jpeg_damaged,             // {1}: libjpeg's warning that pixels are missing
    jpeg_colour_space,        // {1}: the colour space's name
    jpeg_too_much_memory,     // {1} x {2}, {3}: the bytes libjpeg was allowed
    jpeg_too_many_scans,      // {1}: scans read so far
    picture_format_not_read,  // {1}: the format's name
    png_not_written,          // {1}: why
    bmp_refused,              // {1}: the BMP decoder's words
    picture_is_archive,       // (no values)
};

struct Refusal {
    RefusalCode code = RefusalCode::none;
    std::vector<std::string> values;

    Refusal() = default;
    Refusal(RefusalCode refusal_code, std::initializer_list<std::string> refusal_values = {})
        : code(refusal_code), values(refusal_values) {}
};

// The refusal in words, the values put in: "a GIF cut short inside its colour table".
std::string describe(const Refusal& refusal);

// A reader's result: the value, or why there is none.
template <typename T>
class Read {
  public:
    Read(T value) : value_(std::move(value)) {}
    Read(Refusal refusal) : refusal_(std::move(refusal)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const Refusal& refusal() const { return refusal_; }

  private:
    std::optional<T> value_;
    Refusal refusal_;
};

}  // namespace titleimport
