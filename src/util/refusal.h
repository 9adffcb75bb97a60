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
    // GIF, PCX and LBM: our own decoders.
    gif_version,              // {1}: the six bytes the file starts with
    gif_unknown_block,        // {1}: the block's first byte in hex, {2}: where
    gif_no_frame,             // the file ends before its first picture
    gif_code_size,            // {1}: the LZW minimum code size
    gif_code_past_table,      // {1}: the code, {2}: the entries the table holds
    gif_pixels_missing,       // {1}: pixels decoded, {2}: the frame's pixels
    gif_screen_beyond_frame,  // {1} x {2}: the screen, {3} x {4}: the frame
    pcx_encoding,             // {1}: the encoding byte
    pcx_layout,               // {1}: planes, {2}: bits a plane
    pcx_rows_too_short,       // {1}: bytes a plane row, {2}: pixels, {3}: bits a pixel
    pcx_pixels_missing,       // {1}: rows decoded whole, {2}: the picture's rows
    lbm_form_type,            // {1}: the FORM's type
    lbm_ham,                  // HAM pictures
    lbm_extra_half_brite,     // EHB pictures
    lbm_planes,               // {1}: the BMHD's plane count
    lbm_chunky_planes,        // {1}: a PBM's plane count
    lbm_picture,              // {1}: the ILBM reader's words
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
