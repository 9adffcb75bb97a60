/*
 * Turns a refusal's code and values into an English phrase. A table holds one row per code: the
 * code, its name as text, and a pattern with places such as {1} for the values. Two compile-time
 * checks hold the table to the enum's order and length, so both lookups use the code itself as the
 * index and need no search. describe walks the pattern and puts the values in; refusal_code_name
 * hands back the name as it is. Nothing here changes at run time, and a code beyond the table gets
 * a general phrase.
 */
#include "kit/refusal_words.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace titleimport {

namespace {

// One row of the table below. Its views point at string literals, which last as long as the
// program, so a name taken from a row can be handed on without a copy.
struct Words {
    RefusalCode code;
    std::string_view name;  // the code's own, for the page's facts
    // The pattern that describe fills in: {1} to {9} stand for the refusal's values, counted from
    // the first, and the rest is copied as it stands. The phrases end without a full stop, since
    // callers set them inside longer sentences.
    std::string_view words;
};

// Builds a row from a code's bare name, used twice: as the enumerator and, through #code, as text.
// The name therefore cannot drift from the enum when a code is renamed. Words split over several
// lines reach the macro as one argument, because neighbouring string literals are joined and
// commas inside quotes do not part arguments.
#define WORDS(code, words)              \
    Words {                             \
        RefusalCode::code, #code, words \
    }

// Every refusal's words, in the enum's order (checked below, so a code is its own index).
constexpr Words refusal_words[] = {
    WORDS(none, "no refusal"),
    // The commands' own, each put into a sentence of its command's (report_words.cpp).
    WORDS(file_not_found, "no such file"),
    WORDS(file_empty, "the file is empty"),
    WORDS(file_too_large, "the file is larger than titlekit reads ({1} bytes)"),
    WORDS(file_unreadable, "cannot read it: {1}"),
    WORDS(output_is_input, "it is the input"),
    WORDS(output_is_another_name_for_input, "it is another name for the input {1}"),
    WORDS(output_exists, "it exists already"),
    WORDS(output_not_written, "cannot write it: {1}"),
    WORDS(output_not_written_old_kept, "cannot write it: {1}; the old file is left as it was"),
    WORDS(in_place_not_a_bitmap, "--in-place replaces a BMP bitmap with the fixed bitmap"),
    WORDS(keep_numbers_without_palette, "--keep-numbers needs a picture with a palette"),
    WORDS(keep_numbers_scaled,
          "--keep-numbers keeps colour numbers, and scaling {1} x {2} to the screen mixes "
          "colours; --keep-size keeps its size"),
    WORDS(number_above_15,
          "colour number {1} is used, and the game's numbers go up to 15; without "
          "--keep-numbers each pixel gets its nearest EGA colour"),
    WORDS(title_too_wide,
          "a picture {1} pixels wide, which pads to {2}, more than the {3} the game's picture "
          "holds"),
    WORDS(title_too_high, "a picture {1} pixels high, more than the {2} the game's picture holds"),
    WORDS(png_too_large, "it would be {1} x {2}, more pixels than titlekit writes"),
    WORDS(out_of_memory, "not enough memory for this picture"),
    WORDS(picture_empty, "a {1} of {2} x {3} pixels, which holds no picture"),
    WORDS(picture_side_too_large,
          "a {1} of {2} x {3} pixels, larger than the game's picture holds ({4} on each side)"),
    WORDS(picture_too_many_pixels,
          "a {1} of {2} x {3} = {4} pixels, more than titlekit takes ({5})"),
    WORDS(cut_short, "a {1} cut short {2}"),
    WORDS(not_a_picture, "not a picture titlekit reads: it starts with {1}"),

    WORDS(bmp_os2_bitmap_array, "an OS/2 bitmap array, which titlekit does not read"),
    WORDS(bmp_game_archive,
          "the game's archive, not a bitmap (titlekit export takes its picture out)"),
    WORDS(bmp_other_image, "{1}, not a BMP bitmap"),
    WORDS(bmp_icon_or_pointer, "{1}, not a bitmap"),
    WORDS(bmp_unknown_start,
          "not a BMP bitmap: it starts with {1}, where a bitmap starts with \"BM\""),
    WORDS(bmp_headers_cut_short, "cut short: {1} bytes, too few to hold a bitmap's headers"),
    WORDS(bmp_os2_2_header,
          "an OS/2 2.x bitmap (a {1}-byte info header), which titlekit does not read"),
    WORDS(bmp_unknown_header,
          "a bitmap with an info header of {1} bytes, which no bitmap version has"),
    WORDS(bmp_header_cut_short, "cut short inside its {1}-byte info header"),
    WORDS(bmp_planes, "a bitmap with a plane count of {1}, where bitmaps have 1"),
    WORDS(bmp_jpeg_inside,
          "a bitmap holding a JPEG image (compression 4), which titlekit does not read"),
    WORDS(bmp_png_inside,
          "a bitmap holding a PNG image (compression 5), which titlekit does not read"),
    WORDS(bmp_alpha_bit_fields,
          "a bitmap with alpha bit fields (compression 6), which titlekit does not read"),
    WORDS(bmp_cmyk, "a CMYK bitmap (compression {1}), which titlekit does not read"),
    WORDS(bmp_unknown_compression,
          "a bitmap with compression type {1}, which no bitmap version has"),
    WORDS(bmp_os2_bits, "an OS/2 bitmap with {1} bits per pixel, which OS/2 bitmaps do not have"),
    WORDS(bmp_windows_ce_bits,
          "a bitmap with 2 bits per pixel (a Windows CE bitmap), which titlekit does not read"),
    WORDS(bmp_64_bits, "a bitmap with 64 bits per pixel, which titlekit does not read"),
    WORDS(bmp_unknown_bits, "a bitmap with {1} bits per pixel, which no bitmap has"),
    WORDS(bmp_compression_and_bits,
          "a bitmap with {1} compression and {2} bits per pixel, which do not go together"),
    WORDS(bmp_masks_cut_short, "cut short inside its bit field masks"),
    WORDS(
        bmp_pixels_inside_headers,
        "a bitmap whose pixel data would start at byte {1}, inside its headers (which end at {2})"),
    WORDS(
        bmp_pixels_past_end,
        "cut short: its pixel data would start at byte {1}, past the end of the file ({2} bytes)"),
    WORDS(bmp_no_palette, "a bitmap with {1} bits per pixel and no palette"),
    WORDS(bmp_masks_empty, "a bitmap whose bit fields hold no colour"),
    WORDS(bmp_masks_overlap, "a bitmap whose bit fields overlap"),
    WORDS(bmp_masks_not_contiguous, "a bitmap with bit fields that are not contiguous"),
    WORDS(bmp_masks_outside_pixel, "a bitmap with bit fields outside its {1}-bit pixels"),
    WORDS(bmp_pixels_cut_short,
          "cut short: its pixels need {1} bytes from byte {2}, and the file holds {3}"),

    WORDS(archive_not_slib, "not the game's archive: it does not start with \"SLIB\""),
    WORDS(archive_header_cut_short, "cut short: {1} bytes, too few for the archive's header"),
    WORDS(archive_version, "an archive of version {1}, where the game's have version {2}"),
    WORDS(archive_no_entries, "an archive with no entries"),
    WORDS(archive_directory_cut_short_1, "cut short inside its directory of 1 entry"),
    WORDS(archive_directory_cut_short, "cut short inside its directory of {1} entries"),
    WORDS(archive_name_byte, "{1} has a name with byte {2} in it"),
    WORDS(archive_no_name, "{1} has no name"),
    WORDS(archive_name_trailing, "{1} has bytes other than 0 after its name {2}"),
    WORDS(archive_entry_reserved,
          "{1} has {2} in its reserved field, where the game's archives have 0"),
    WORDS(archive_entry_end, "{1} ends at {2}, not at its offset {3} plus its length {4}"),
    WORDS(archive_entry_no_room,
          "{1} starts at data offset {2}, where the file has no room for a chunk"),
    WORDS(archive_entry_not_cunk, "{1} does not start with a CUNK chunk"),
    WORDS(archive_cunk_reserved,
          "{1}'s CUNK chunk has {2} in its reserved field, where the game's archives have 0"),
    WORDS(
        archive_lengths_disagree,
        "{1}'s lengths disagree: the directory gives {2} and the CUNK chunk {3}, which fit neither "
        "the game's rule nor the plain one"),
    WORDS(archive_entry_too_short, "{1} is {2} bytes long, too short for its own CUNK header"),
    WORDS(archive_entry_cut_short,
          "cut short: {1} needs {2} bytes from byte {3}, and the file holds {4}"),
    WORDS(archive_no_title, "an archive of {1} entries, none of them {2}"),

    WORDS(ilbm_not_form,
          "an entry that is not an IFF picture: it does not start with a FORM chunk"),
    WORDS(ilbm_not_ilbm, "a FORM of type {1}, not an ILBM picture"),
    WORDS(
        ilbm_form_length,
        "a FORM chunk whose length {1} fits neither its size by the game's rule ({2}) nor by IFF's "
        "({3})"),
    WORDS(ilbm_chunk_header_cut_short,
          "{1} bytes at the end of the FORM chunk, too few for a chunk"),
    WORDS(ilbm_chunk_too_long, "a {1} chunk of {2} bytes, where the FORM chunk has {3} left"),
    WORDS(ilbm_second_bmhd, "a second BMHD chunk"),
    WORDS(ilbm_bmhd_length, "a BMHD chunk of {1} bytes, where it has {2}"),
    WORDS(ilbm_second_body, "a second BODY chunk"),
    WORDS(ilbm_body_before_bmhd, "a BODY chunk before the BMHD chunk"),
    WORDS(ilbm_no_bmhd, "an ILBM picture without a BMHD chunk"),
    WORDS(ilbm_no_body, "an ILBM picture without a BODY chunk"),
    WORDS(ilbm_no_planes, "a picture without bit planes"),
    WORDS(ilbm_too_many_planes,
          "a picture of {1} bit planes, where the game shows at most 4 (16 colours)"),
    WORDS(ilbm_masking, "a picture with masking type {1}, which ILBM does not have"),
    WORDS(ilbm_compression, "a picture with compression type {1}, which titlekit does not read"),
    WORDS(ilbm_body_size, "a BODY of {1} bytes, where a {2} x {3} picture of {4} planes takes {5}"),
    WORDS(
        ilbm_body_size_or_even,
        "a BODY of {1} bytes, where a {2} x {3} picture of {4} planes takes {5} (or {6} with even "
        "rows)"),
    WORDS(ilbm_packed_too_short,
          "a compressed BODY of {1} bytes, too short for the {2} bytes its rows take"),
    WORDS(ilbm_packed_ends_early,
          "a compressed BODY that ends after {1} of the {2} bytes its rows take"),
    WORDS(png_refused, "a PNG that libpng does not read: {1}"),
    WORDS(
        png_data_too_small,
        "a PNG that claims {1} x {2} pixels but holds only {3} bytes of compressed pixels, too few "
        "for that many"),
    WORDS(jpeg_refused, "a JPEG that libjpeg does not read: {1}"),
    WORDS(jpeg_damaged, "a JPEG whose pixels are damaged or missing: {1}"),
    WORDS(jpeg_colour_space, "a JPEG in {1} colours, which titlekit does not read"),
    WORDS(jpeg_too_much_memory,
          "a JPEG of {1} x {2} pixels that needs more memory to decode than a file of its size "
          "warrants ({3} bytes)"),
    WORDS(jpeg_too_many_scans, "a JPEG of more than {1} scans, more than any picture needs"),
    WORDS(webp_container, "a WebP whose RIFF container libwebp cannot take apart"),
    WORDS(webp_damaged, "a WebP whose compressed pixels libwebp finds damaged"),
    WORDS(webp_unsupported, "a WebP that uses a feature libwebp does not read"),
    WORDS(webp_refused, "a WebP that libwebp does not read (its status {1})"),
    WORDS(png_not_written, "no PNG could be made: {1}"),
    WORDS(picture_is_archive,
          "the game's title archive, not a picture (titlekit export takes its picture out)"),
    WORDS(gif_version, "a GIF of version \"{1}\", where GIFs are 87a or 89a"),
    WORDS(gif_unknown_block,
          "a GIF with a block that starts with {1} at byte {2}, which GIFs do not have"),
    WORDS(gif_no_frame, "a GIF that ends before its first picture"),
    WORDS(gif_code_size,
          "a GIF whose picture data has an LZW code size of {1}, where GIFs have 2 to 8"),
    WORDS(gif_code_past_table,
          "a GIF whose picture data holds the LZW code {1} where its table holds {2} codes"),
    WORDS(gif_pixels_missing, "a GIF whose picture data ends after {1} of its {2} pixels"),
    WORDS(gif_screen_beyond_frame,
          "a GIF whose screen of {1} x {2} pixels is far larger than its picture of {3} x {4}"),
    WORDS(pcx_encoding, "a PCX with encoding {1}, which PCX files do not have"),
    WORDS(pcx_layout, "a PCX of {1} planes of {2} bits, which titlekit does not read"),
    WORDS(pcx_rows_too_short,
          "a PCX whose plane rows of {1} bytes are too short for {2} pixels of {3} bits"),
    WORDS(pcx_pixels_missing, "a PCX whose pixel data ends after {1} of its {2} rows"),
    WORDS(lbm_form_type, "a FORM of type {1}, not an ILBM or PBM picture"),
    WORDS(lbm_ham,
          "an LBM picture in HAM (hold-and-modify) colours of {1} bit planes, where titlekit "
          "reads HAM of 3 to 8"),
    WORDS(lbm_planes, "an LBM picture of {1} bit planes, where titlekit reads 1 to 8, 24 or 32"),
    WORDS(lbm_chunky_planes, "a PBM picture of {1} bits a pixel, where PBM pictures have 8"),
    WORDS(lbm_direct_colour,
          "an LBM picture of direct colour in {1}-{2}-{3} bits over {4} bit planes, where "
          "titlekit reads 1 to 8 bits of each colour that fill the planes"),
    WORDS(frame_past_last, "no frame {2} in this {1}: it holds {3}"),
    WORDS(picture_too_large_for_memory,
          "a {1} of {2} x {3} pixels, too large to fit in memory this titlekit allows: its "
          "decode must hold {4} bytes at once, and a fit to the screen may hold {5}"),
};

// Compares each row's code with its position, run by the compiler for the static_assert below. If
// file_not_found and file_empty changed places, row 1 would hold code 2 and the result would be
// false. A code listed twice fails too, as it cannot equal two positions.
constexpr bool listed_in_order() {
    for (std::size_t i = 0; i < std::size(refusal_words); ++i) {
        // One mismatch is enough: indexing by code would then give some refusal another one's
        // words.
        if (static_cast<std::size_t>(refusal_words[i].code) != i) return false;
    }
    // This is also the answer for a table that stops short but is in order as far as it goes; the
    // length check covers that case.
    return true;
}
// A code added at the end of the enum moves count up by one, and the build stops here until the
// table has its row. For this to work, count must stay the enum's last entry.
static_assert(std::size(refusal_words) == static_cast<std::size_t>(RefusalCode::count),
              "every refusal code has its words");
// Length alone would let two swapped rows through. With both checks, a code below count is the
// index of its own row, which the two functions below rest on.
static_assert(listed_in_order(), "the words are listed in the codes' order");

#undef WORDS

}  // namespace

// Looks the name up by position and returns a view onto the literal that #code made, so nothing is
// allocated and the caller may keep it. The refusal's values play no part.
std::string_view refusal_code_name(RefusalCode code) {
    const auto index = static_cast<std::size_t>(code);
    // The range test comes before the element is touched. The value count, or a number cast to a
    // code past the table, gives "unknown".
    return index < std::size(refusal_words) ? refusal_words[index].name : "unknown";
}

// Copies the pattern character by character and swaps each place for its value. With the code
// cut_short and the values "GIF" and "inside its colour table", the pattern "a {1} cut short {2}"
// becomes "a GIF cut short inside its colour table". The file's name and the full stop are left to
// the caller.
std::string describe(const Refusal& refusal) {
    const auto index = static_cast<std::size_t>(refusal.code);
    // The same range test as in refusal_code_name. The fallback phrase has no places, so the
    // refusal's values are then ignored.
    const std::string_view words =
        index < std::size(refusal_words) ? refusal_words[index].words : "an unknown refusal";
    // The result is built apart from the pattern, and the scan below reads the pattern alone. A
    // value that happens to contain "{2}" is thus copied as text and not filled in a second time.
    std::string text;
    // Places may stand in any order. For frame_past_last the values "GIF", "9" and "4" give "no
    // frame 9 in this GIF: it holds 4", with the second value before the first.
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A place is three characters: a brace, one digit from 1 to 9 and a brace. Testing i + 2
        // first keeps the look ahead inside the pattern and still admits a place at its very end,
        // as in "cannot read it: {1}". A brace that starts something else, such as "{0}" or
        // "{10}", is copied like other text.
        if (words[i] == '{' && i + 2 < words.size() && words[i + 2] == '}' && words[i + 1] >= '1' &&
            words[i + 1] <= '9') {
            // The digit '1' gives 0, the first value. This index counts values and hides the outer
            // one, which counts table rows.
            const std::size_t index = static_cast<std::size_t>(words[i + 1] - '1');
            // A place without a value leaves a gap in the sentence: "cannot write it: {1}" with no
            // values becomes "cannot write it: ". Code that makes a refusal must therefore supply
            // as many values as its pattern names.
            if (index < refusal.values.size()) text += refusal.values[index];
            // Moves onto the closing brace, and the loop's own step then passes it. For a place
            // that starts at 2, i becomes 4 and the next character read is at 5.
            i += 2;
            continue;
        }
        text += words[i];
    }
    // Values beyond the highest place in the pattern have been dropped without a sign.
    return text;
}

}  // namespace titleimport
