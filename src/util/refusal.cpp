/*
 * Turns a refusal, which is a code with the values that go with it, into an English phrase. A
 * constant table holds one row of words for each code, with marks such as {1} where a value
 * belongs. Two compile-time checks tie the table to the enum, so describe() can use the code as an
 * index without a search. It then copies the row's words and puts the refusal's values in place of
 * the marks. The table never changes while the program runs, and the text is built anew on each
 * call.
 */
#include "util/refusal.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace titleimport {

namespace {

// One row of the table. The marks in its words count the refusal's values from 1, in the order the
// refusing code lists them: check_picture_size gives name, width, height and limit for
// picture_side_too_large, so {1} is the name and {4} the limit. A mark may move within the words,
// or be left out, without touching that code; a change to the order of the values needs the marks
// renumbered to match.
struct Words {
    // Read only by the compile-time order check; describe() finds the row by its position.
    RefusalCode code;
    // A view of a string literal, which lasts as long as the program, so a row owns no memory and
    // the table can be constexpr.
    std::string_view words;
};

// Every refusal's words, in the enum's order (checked below, so a code is its own index).
constexpr Words refusal_words[] = {
    {RefusalCode::none, "no refusal"},
    {RefusalCode::picture_empty, "a {1} of {2} x {3} pixels, which holds no picture"},
    {RefusalCode::picture_side_too_large,
     "a {1} of {2} x {3} pixels, larger than the game's picture holds ({4} on each side)"},
    {RefusalCode::picture_too_many_pixels,
     "a {1} of {2} x {3} = {4} pixels, more than titlekit takes ({5})"},
    {RefusalCode::cut_short, "a {1} cut short {2}"},
    {RefusalCode::not_a_picture, "not a picture titlekit reads: it starts with {1}"},

    {RefusalCode::bmp_os2_bitmap_array, "an OS/2 bitmap array, which titlekit does not read"},
    {RefusalCode::bmp_game_archive,
     "the game's archive, not a bitmap (titlekit export takes its picture out)"},
    {RefusalCode::bmp_other_image, "{1}, not a BMP bitmap"},
    {RefusalCode::bmp_icon_or_pointer, "{1}, not a bitmap"},
    {RefusalCode::bmp_unknown_start,
     "not a BMP bitmap: it starts with {1}, where a bitmap starts with \"BM\""},
    {RefusalCode::bmp_headers_cut_short,
     "cut short: {1} bytes, too few to hold a bitmap's headers"},
    {RefusalCode::bmp_os2_2_header,
     "an OS/2 2.x bitmap (a {1}-byte info header), which titlekit does not read"},
    {RefusalCode::bmp_unknown_header,
     "a bitmap with an info header of {1} bytes, which no bitmap version has"},
    {RefusalCode::bmp_header_cut_short, "cut short inside its {1}-byte info header"},
    {RefusalCode::bmp_planes, "a bitmap with a plane count of {1}, where bitmaps have 1"},
    {RefusalCode::bmp_jpeg_inside,
     "a bitmap holding a JPEG image (compression 4), which titlekit does not read"},
    {RefusalCode::bmp_png_inside,
     "a bitmap holding a PNG image (compression 5), which titlekit does not read"},
    {RefusalCode::bmp_alpha_bit_fields,
     "a bitmap with alpha bit fields (compression 6), which titlekit does not read"},
    {RefusalCode::bmp_cmyk, "a CMYK bitmap (compression {1}), which titlekit does not read"},
    {RefusalCode::bmp_unknown_compression,
     "a bitmap with compression type {1}, which no bitmap version has"},
    {RefusalCode::bmp_os2_bits,
     "an OS/2 bitmap with {1} bits per pixel, which OS/2 bitmaps do not have"},
    {RefusalCode::bmp_windows_ce_bits,
     "a bitmap with 2 bits per pixel (a Windows CE bitmap), which titlekit does not read"},
    {RefusalCode::bmp_64_bits, "a bitmap with 64 bits per pixel, which titlekit does not read"},
    {RefusalCode::bmp_unknown_bits, "a bitmap with {1} bits per pixel, which no bitmap has"},
    {RefusalCode::bmp_compression_and_bits,
     "a bitmap with {1} compression and {2} bits per pixel, which do not go together"},
    {RefusalCode::bmp_masks_cut_short, "cut short inside its bit field masks"},
    {RefusalCode::bmp_pixels_inside_headers,
     "a bitmap whose pixel data would start at byte {1}, inside its headers (which end at {2})"},
    {RefusalCode::bmp_pixels_past_end,
     "cut short: its pixel data would start at byte {1}, past the end of the file ({2} bytes)"},
    {RefusalCode::bmp_no_palette, "a bitmap with {1} bits per pixel and no palette"},
    {RefusalCode::bmp_masks_empty, "a bitmap whose bit fields hold no colour"},
    {RefusalCode::bmp_masks_overlap, "a bitmap whose bit fields overlap"},
    {RefusalCode::bmp_masks_not_contiguous, "a bitmap with bit fields that are not contiguous"},
    {RefusalCode::bmp_masks_outside_pixel, "a bitmap with bit fields outside its {1}-bit pixels"},
    {RefusalCode::bmp_pixels_cut_short,
     "cut short: its pixels need {1} bytes from byte {2}, and the file holds {3}"},

    {RefusalCode::archive_not_slib, "not the game's archive: it does not start with \"SLIB\""},
    {RefusalCode::archive_header_cut_short,
     "cut short: {1} bytes, too few for the archive's header"},
    {RefusalCode::archive_version, "an archive of version {1}, where the game's have version {2}"},
    {RefusalCode::archive_no_entries, "an archive with no entries"},
    {RefusalCode::archive_directory_cut_short_1, "cut short inside its directory of 1 entry"},
    {RefusalCode::archive_directory_cut_short, "cut short inside its directory of {1} entries"},
    {RefusalCode::archive_name_byte, "{1} has a name with byte {2} in it"},
    {RefusalCode::archive_no_name, "{1} has no name"},
    {RefusalCode::archive_name_trailing, "{1} has bytes other than 0 after its name {2}"},
    {RefusalCode::archive_entry_reserved,
     "{1} has {2} in its reserved field, where the game's archives have 0"},
    {RefusalCode::archive_entry_end, "{1} ends at {2}, not at its offset {3} plus its length {4}"},
    {RefusalCode::archive_entry_no_room,
     "{1} starts at data offset {2}, where the file has no room for a chunk"},
    {RefusalCode::archive_entry_not_cunk, "{1} does not start with a CUNK chunk"},
    {RefusalCode::archive_cunk_reserved,
     "{1}'s CUNK chunk has {2} in its reserved field, where the game's archives have 0"},
    {RefusalCode::archive_lengths_disagree,
     "{1}'s lengths disagree: the directory gives {2} and the CUNK chunk {3}, which fit neither "
     "the game's rule nor the plain one"},
    {RefusalCode::archive_entry_too_short,
     "{1} is {2} bytes long, too short for its own CUNK header"},
    {RefusalCode::archive_entry_cut_short,
     "cut short: {1} needs {2} bytes from byte {3}, and the file holds {4}"},
    {RefusalCode::archive_no_title, "an archive of {1} entries, none of them {2}"},

    {RefusalCode::ilbm_not_form,
     "an entry that is not an IFF picture: it does not start with a FORM chunk"},
    {RefusalCode::ilbm_not_ilbm, "a FORM of type {1}, not an ILBM picture"},
    {RefusalCode::ilbm_form_length,
     "a FORM chunk whose length {1} fits neither its size by the game's rule ({2}) nor by IFF's "
     "({3})"},
    {RefusalCode::ilbm_chunk_header_cut_short,
     "{1} bytes at the end of the FORM chunk, too few for a chunk"},
    {RefusalCode::ilbm_chunk_too_long,
     "a {1} chunk of {2} bytes, where the FORM chunk has {3} left"},
    {RefusalCode::ilbm_second_bmhd, "a second BMHD chunk"},
    {RefusalCode::ilbm_bmhd_length, "a BMHD chunk of {1} bytes, where it has {2}"},
    {RefusalCode::ilbm_second_body, "a second BODY chunk"},
    {RefusalCode::ilbm_body_before_bmhd, "a BODY chunk before the BMHD chunk"},
    {RefusalCode::ilbm_no_bmhd, "an ILBM picture without a BMHD chunk"},
    {RefusalCode::ilbm_no_body, "an ILBM picture without a BODY chunk"},
    {RefusalCode::ilbm_no_planes, "a picture without bit planes"},
    {RefusalCode::ilbm_too_many_planes,
     "a picture of {1} bit planes, where the game shows at most 4 (16 colours)"},
    {RefusalCode::ilbm_masking, "a picture with masking type {1}, which ILBM does not have"},
    {RefusalCode::ilbm_compression,
     "a picture with compression type {1}, which titlekit does not read"},
    {RefusalCode::ilbm_body_size,
     "a BODY of {1} bytes, where a {2} x {3} picture of {4} planes takes {5}"},
    {RefusalCode::ilbm_body_size_or_even,
     "a BODY of {1} bytes, where a {2} x {3} picture of {4} planes takes {5} (or {6} with even "
     "rows)"},
    {RefusalCode::ilbm_packed_too_short,
     "a compressed BODY of {1} bytes, too short for the {2} bytes its rows take"},
    {RefusalCode::ilbm_packed_ends_early,
     "a compressed BODY that ends after {1} of the {2} bytes its rows take"},
    {RefusalCode::png_refused, "a PNG that libpng does not read: {1}"},
    {RefusalCode::png_data_too_small,
     "a PNG that claims {1} x {2} pixels but holds only {3} bytes of compressed pixels, too few "
     "for that many"},
    {RefusalCode::jpeg_refused, "a JPEG that libjpeg does not read: {1}"},
    {RefusalCode::jpeg_damaged, "a JPEG whose pixels are damaged or missing: {1}"},
    {RefusalCode::jpeg_colour_space, "a JPEG in {1} colours, which titlekit does not read"},
    {RefusalCode::jpeg_too_much_memory,
     "a JPEG of {1} x {2} pixels that needs more memory to decode than a file of its size "
     "warrants ({3} bytes)"},
    {RefusalCode::jpeg_too_many_scans,
     "a JPEG of more than {1} scans, more than any picture needs"},
    {RefusalCode::webp_container, "a WebP whose RIFF container libwebp cannot take apart"},
    {RefusalCode::webp_damaged, "a WebP whose compressed pixels libwebp finds damaged"},
    {RefusalCode::webp_unsupported, "a WebP that uses a feature libwebp does not read"},
    {RefusalCode::webp_refused, "a WebP that libwebp does not read (its status {1})"},
    {RefusalCode::png_not_written, "no PNG could be made: {1}"},
    {RefusalCode::picture_is_archive,
     "the game's title archive, not a picture (titlekit export takes its picture out)"},
    {RefusalCode::gif_version, "a GIF of version \"{1}\", where GIFs are 87a or 89a"},
    {RefusalCode::gif_unknown_block,
     "a GIF with a block that starts with {1} at byte {2}, which GIFs do not have"},
    {RefusalCode::gif_no_frame, "a GIF that ends before its first picture"},
    {RefusalCode::gif_code_size,
     "a GIF whose picture data has an LZW code size of {1}, where GIFs have 2 to 8"},
    {RefusalCode::gif_code_past_table,
     "a GIF whose picture data holds the LZW code {1} where its table holds {2} codes"},
    {RefusalCode::gif_pixels_missing, "a GIF whose picture data ends after {1} of its {2} pixels"},
    {RefusalCode::gif_screen_beyond_frame,
     "a GIF whose screen of {1} x {2} pixels is far larger than its picture of {3} x {4}"},
    {RefusalCode::pcx_encoding, "a PCX with encoding {1}, which PCX files do not have"},
    {RefusalCode::pcx_layout, "a PCX of {1} planes of {2} bits, which titlekit does not read"},
    {RefusalCode::pcx_rows_too_short,
     "a PCX whose plane rows of {1} bytes are too short for {2} pixels of {3} bits"},
    {RefusalCode::pcx_pixels_missing, "a PCX whose pixel data ends after {1} of its {2} rows"},
    {RefusalCode::lbm_form_type, "a FORM of type {1}, not an ILBM or PBM picture"},
    {RefusalCode::lbm_ham,
     "an LBM picture in HAM (hold-and-modify) colours of {1} bit planes, where titlekit reads HAM "
     "of 3 to 8"},
    {RefusalCode::lbm_planes,
     "an LBM picture of {1} bit planes, where titlekit reads 1 to 8, 24 or 32"},
    {RefusalCode::lbm_chunky_planes,
     "a PBM picture of {1} bits a pixel, where PBM pictures have 8"},
    {RefusalCode::lbm_direct_colour,
     "an LBM picture of direct colour in {1}-{2}-{3} bits over {4} bit planes, where titlekit "
     "reads 1 to 8 bits of each colour that fill the planes"},
    {RefusalCode::frame_past_last, "no frame {2} in this {1}: it holds {3}"},
};

// Tells whether each row stands at the position its code has as a number, which is what describe()
// relies on. It is constexpr so that the static_assert below can run it during the build. Swapped
// rows, a repeated row or a row missing from the middle all show up as a mismatch: without the
// cut_short row, which belongs at position 4, not_a_picture with its value 5 would stand there.
constexpr bool listed_in_order() {
    for (std::size_t i = 0; i < std::size(refusal_words); ++i) {
        if (static_cast<std::size_t>(refusal_words[i].code) != i) return false;
    }
    return true;
}
// A new code placed just before `count` raises `count` by one, and the build stops until the table
// has a row for it. The order check alone would miss this, since it walks only the rows that exist
// and those would still be in order.
static_assert(std::size(refusal_words) == static_cast<std::size_t>(RefusalCode::count),
              "every refusal code has its words");
// The right number of rows is not enough: two swapped rows keep the size, yet each code would be
// described with the other's words.
static_assert(listed_in_order(), "the words are listed in the codes' order");

}  // namespace

// Builds the text in one pass over the row's words. Values go in as they are and are not searched
// for marks, so a value that itself contains "{2}" comes out unchanged. For example,
// picture_side_too_large with the values "picture", "70000", "10" and "65535" gives "a picture of
// 70000 x 10 pixels, larger than the game's picture holds (65535 on each side)".
std::string describe(const Refusal& refusal) {
    const auto index = static_cast<std::size_t>(refusal.code);
    // A number past the last row, such as `count` itself, would read beyond the array, so it gets
    // fixed words instead. Those have no marks, so the refusal's values do not appear in the text.
    const std::string_view words =
        index < std::size(refusal_words) ? refusal_words[index].words : "an unknown refusal";
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A mark is exactly three characters: a brace, one digit from 1 to 9 and a brace. The
        // length test comes before the reads at i + 1 and i + 2, so a '{' among the last two
        // characters is copied as plain text and nothing past the end is read. "{0}" and "{10}"
        // are not marks and would appear in the message as written, which limits a row to nine
        // different values.
        if (words[i] == '{' && i + 2 < words.size() && words[i + 2] == '}' && words[i + 1] >= '1' &&
            words[i + 1] <= '9') {
            // Marks count from 1 and the values from 0, so '1' becomes 0. This `index` is a
            // value's position and hides the outer one, which is the row's.
            const std::size_t index = static_cast<std::size_t>(words[i + 1] - '1');
            // A mark without a value leaves nothing in its place, and a value without a mark is
            // left out; neither is an error.
            if (index < refusal.values.size()) text += refusal.values[index];
            // Two steps here and one from the loop's ++i pass the three characters of the mark.
            i += 2;
            // At this point words[i] is the mark's closing brace, which the line after this block
            // would otherwise add to the text.
            continue;
        }
        text += words[i];
    }
    return text;
}

}  // namespace titleimport
