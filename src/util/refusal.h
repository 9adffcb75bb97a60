#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace titleimport {

// Why a reader of titlekit's does not take a file, or a command does not do what it was asked: a
// code, and the values its words name. The words live in one table, the kit's
// (src/kit/refusal_words.cpp), as libspng's do, so tests check codes and the table's test checks
// the words once.
//
// Each reader appends its own codes in a block of its own; the table gives each code its words,
// with {1}, {2}, ... standing for the values in order, in the enum's order (checked there).
enum class RefusalCode : std::uint16_t {
    none = 0,
    // titlekit's commands: the files they read and write ...
    file_not_found,
    file_empty,
    file_too_large,   // {1}: the most bytes titlekit reads
    file_unreadable,  // {1}: the system's words
    output_is_input,
    output_is_another_name_for_input,  // {1}: the input's name
    output_exists,
    output_not_written,           // {1}: the system's words; nothing was there before
    output_not_written_old_kept,  // {1}: the system's words; the old file is left as it was
    in_place_not_a_bitmap,        // the input is another format
    // ... and what they make: the title the game gets, and the PNG of its screen.
    keep_numbers_without_palette,
    keep_numbers_scaled,  // {1} x {2}: the picture's size
    number_above_15,      // {1}: the colour number used
    title_too_wide,       // {1}: the width, {2}: padded to a multiple of 8, {3}: the most
    title_too_high,       // {1}: the height, {2}: the most
    png_too_large,        // {1} x {2}: the PNG's size
    out_of_memory,        // the system gave no more memory for the picture
    // Any picture: sizes and limits.
    // {1}: what the picture is called ("picture", "bitmap"), then its sizes:
    picture_empty,            // {2} x {3} pixels: holds no picture
    picture_side_too_large,   // {2} x {3}, largest side {4}
    picture_too_many_pixels,  // {2} x {3} = {4} pixels, limit {5}
    cut_short,                // {1}: the format's name, {2}: where
    not_a_picture,            // {1}: what the file starts with

    // BMP: what the file is when it is not a bitmap.
    bmp_os2_bitmap_array,
    bmp_game_archive,
    bmp_other_image,      // {1}: the kind, "a PNG image"
    bmp_icon_or_pointer,  // {1}: the kind, "a Windows icon"
    bmp_unknown_start,    // {1}: the first bytes in hexadecimal
    // BMP: the headers.
    bmp_headers_cut_short,  // {1}: the file's size
    bmp_os2_2_header,       // {1}: the info header's size
    bmp_unknown_header,     // {1}: the info header's size
    bmp_header_cut_short,   // {1}: the info header's size
    bmp_planes,             // {1}: the plane count
    bmp_jpeg_inside,
    bmp_png_inside,
    bmp_alpha_bit_fields,
    bmp_cmyk,                 // {1}: the compression type
    bmp_unknown_compression,  // {1}: the compression type
    bmp_os2_bits,             // {1}: bits per pixel
    bmp_windows_ce_bits,
    bmp_64_bits,
    bmp_unknown_bits,          // {1}: bits per pixel
    bmp_compression_and_bits,  // {1}: the compression's name, {2}: bits per pixel
    // BMP: the sizes (an empty or too large bitmap is picture_empty and the like).
    bmp_masks_cut_short,
    bmp_pixels_inside_headers,  // {1}: the pixel data's offset, {2}: the headers' end
    bmp_pixels_past_end,        // {1}: the pixel data's offset, {2}: the file's size
    // BMP: the palette or the masks.
    bmp_no_palette,  // {1}: bits per pixel
    bmp_masks_empty,
    bmp_masks_overlap,
    bmp_masks_not_contiguous,
    bmp_masks_outside_pixel,  // {1}: bits per pixel
    // BMP: the pixels.
    bmp_pixels_cut_short,  // {1} bytes needed from byte {2}, {3} held

    // The game's archive: the header.
    archive_not_slib,
    archive_header_cut_short,  // {1}: the file's size
    archive_version,           // {1}: the version, {2}: the game's
    archive_no_entries,
    archive_directory_cut_short_1,  // the directory of one entry
    archive_directory_cut_short,    // {1}: the count of entries
    // The game's archive: an entry ({1}: "entry 2 (TITLESCR.LBM)").
    archive_name_byte,  // {2}: the byte
    archive_no_name,
    archive_name_trailing,   // {2}: the name
    archive_entry_reserved,  // {2}: the reserved field
    archive_entry_end,       // {2}: end, {3}: offset, {4}: length
    archive_entry_no_room,   // {2}: the data offset
    archive_entry_not_cunk,
    archive_cunk_reserved,     // {2}: the reserved field
    archive_lengths_disagree,  // {2}: the directory's length, {3}: the CUNK length
    archive_entry_too_short,   // {2}: the chunk's size
    archive_entry_cut_short,   // {2}: its size, {3}: where it starts, {4}: what the file holds
    archive_no_title,          // {1}: the count of entries, {2}: the title's name

    // ILBM: the chunk walk.
    ilbm_not_form,
    ilbm_not_ilbm,                // {1}: the FORM's type
    ilbm_form_length,             // {1}: the length, {2}: the game's, {3}: IFF's
    ilbm_chunk_header_cut_short,  // {1}: the bytes left
    ilbm_chunk_too_long,          // {1}: the tag, {2}: its length, {3}: what the FORM has left
    ilbm_second_bmhd,
    ilbm_bmhd_length,  // {1}: the length, {2}: a BMHD's
    ilbm_second_body,
    ilbm_body_before_bmhd,
    ilbm_no_bmhd,
    ilbm_no_body,
    // ILBM: the BMHD (an empty or too large picture is picture_empty or picture_too_many_pixels).
    ilbm_no_planes,
    ilbm_too_many_planes,  // {1}: the plane count
    ilbm_masking,          // {1}: the masking type
    ilbm_compression,      // {1}: the compression type
    // ILBM: the BODY.
    ilbm_body_size,          // {1} bytes, a {2} x {3} picture of {4} planes takes {5}
    ilbm_body_size_or_even,  // the same, or {6} with even rows
    ilbm_packed_too_short,   // {1}: the BODY's length, {2}: what its rows take
    ilbm_packed_ends_early,  // {1}: the bytes filled, {2}: what the rows take

    // PNG and JPEG through their libraries, the PNG writer and the dispatcher.
    png_refused,           // {1}: libpng's words
    png_data_too_small,    // {1} x {2}, {3}: compressed bytes held
    jpeg_refused,          // {1}: libjpeg's words
    jpeg_damaged,          // {1}: libjpeg's warning that pixels are missing
    jpeg_colour_space,     // {1}: the colour space's name
    jpeg_too_much_memory,  // {1} x {2}, {3}: the bytes libjpeg was allowed
    jpeg_too_many_scans,   // {1}: scans read so far
    webp_container,        // a RIFF container libwebp's demuxer does not take apart
    webp_damaged,          // libwebp finds the compressed pixels damaged
    webp_unsupported,      // a feature libwebp does not read
    webp_refused,          // {1}: libwebp's status code
    png_not_written,       // {1}: why
    picture_is_archive,    // (no values)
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
    lbm_ham,                  // {1}: a HAM picture's plane count
    lbm_planes,               // {1}: the BMHD's plane count
    lbm_chunky_planes,        // {1}: a PBM's plane count
    lbm_direct_colour,        // {1}-{2}-{3}: a DCOL chunk's bits, {4}: the BMHD's plane count
    // Animations.
    frame_past_last,  // {1}: the format's name, {2}: the frame asked for (1 is the first),
                      // {3}: how many the file holds
    // Memory.
    picture_too_large_for_memory,  // {1}: the format's name, {2} x {3}: the picture, {4}: the
                                   // bytes its decode must hold at once, {5}: the most allowed

    count  // not a refusal: how many codes there are
};

struct Refusal {
    RefusalCode code = RefusalCode::none;
    std::vector<std::string> values;

    Refusal() = default;
    Refusal(RefusalCode refusal_code, std::initializer_list<std::string> refusal_values = {})
        : code(refusal_code), values(refusal_values) {}
};

// The value of a step that yields nothing but its success: Read<Done>.
struct Done {};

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
