/*
 * Pins the text that describe() builds from a refusal's code and values, and the code names that
 * refusal_code_name() gives. A constant table pairs codes with sample values and the full sentence
 * expected; the first test runs its rows through describe(), and the second compares a row's
 * position with the number of its code. The other two tests make their own refusals, for code
 * names, for values that are missing and for a number that is no known code. The table is the one
 * thing the tests share and none of them changes it, so they can run in whatever order.
 */
#include "util/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/refusal_words.h"

namespace titleimport {
namespace {

// Every code's words, once, with values in them: the readers' tests check only codes and values,
// so these are the words a player reads.
struct Words {
    // Must equal the row's index in the table, counted from none at 0, so a row can't be moved or
    // added without regard to the enum.
    RefusalCode code;
    // Already text, numbers included, in the order in which the sentence uses them. One value may
    // be a whole phrase: "entry 1 (TITLESCR.LBM)" is a single value and not a number and a name.
    // Empty for a code whose sentence is fixed.
    std::vector<std::string> values;
    // Compared as a whole, so a changed comma or space in the sentence fails the row. It has no
    // full stop and no file name: those who show a refusal put the words into a longer sentence.
    std::string words;
};

// The samples agree with their sentences, and new ones should too: a 16 x 2 picture of 4 planes
// takes 2 bytes x 2 rows x 4 planes = 16, and one of 24 x 2 takes 3 x 2 x 4 = 24, or 4 x 2 x 4 =
// 32 with even rows. Values go in as they are, without trimming: "PBM " keeps its last blank,
// hence "type PBM , not". A directory of 1 entry has a code of its own without values, as "1
// entry" and "3 entries" differ in more than the number.
const std::vector<Words> every_refusal = {
    {RefusalCode::none, {}, "no refusal"},
    {RefusalCode::file_not_found, {}, "no such file"},
    {RefusalCode::file_empty, {}, "the file is empty"},
    {RefusalCode::file_too_large,
     {"2147483647"},
     "the file is larger than titlekit reads (2147483647 bytes)"},
    {RefusalCode::file_unreadable, {"Permission denied"}, "cannot read it: Permission denied"},
    {RefusalCode::output_is_input, {}, "it is the input"},
    {RefusalCode::output_is_another_name_for_input,
     {"photo.bmp"},
     "it is another name for the input photo.bmp"},
    {RefusalCode::output_exists, {}, "it exists already"},
    {RefusalCode::output_not_written,
     {"No space left on device"},
     "cannot write it: No space left on device"},
    {RefusalCode::output_not_written_old_kept,
     {"Is a directory"},
     "cannot write it: Is a directory; the old file is left as it was"},
    {RefusalCode::in_place_not_a_bitmap,
     {},
     "--in-place replaces a BMP bitmap with the fixed bitmap"},
    {RefusalCode::keep_numbers_without_palette,
     {},
     "--keep-numbers needs a picture with a palette"},
    {RefusalCode::keep_numbers_scaled,
     {"640", "480"},
     "--keep-numbers keeps colour numbers, and scaling 640 x 480 to the screen mixes colours; "
     "--keep-size keeps its size"},
    {RefusalCode::number_above_15,
     {"16"},
     "colour number 16 is used, and the game's numbers go up to 15; without --keep-numbers each "
     "pixel gets its nearest EGA colour"},
    {RefusalCode::title_too_wide,
     {"65530", "65536", "65535"},
     "a picture 65530 pixels wide, which pads to 65536, more than the 65535 the game's picture "
     "holds"},
    {RefusalCode::title_too_high,
     {"70000", "65535"},
     "a picture 70000 pixels high, more than the 65535 the game's picture holds"},
    {RefusalCode::png_too_large,
     {"80000", "4000"},
     "it would be 80000 x 4000, more pixels than titlekit writes"},
    {RefusalCode::out_of_memory, {}, "not enough memory for this picture"},
    {RefusalCode::picture_empty,
     {"picture", "0", "2"},
     "a picture of 0 x 2 pixels, which holds no picture"},
    {RefusalCode::picture_side_too_large,
     {"picture", "70000", "3", "65535"},
     "a picture of 70000 x 3 pixels, larger than the game's picture holds (65535 on each side)"},
    {RefusalCode::picture_too_many_pixels,
     {"picture", "65535", "65535", "4294836225", "268435456"},
     "a picture of 65535 x 65535 = 4294836225 pixels, more than titlekit takes (268435456)"},
    {RefusalCode::cut_short,
     {"GIF", "inside its colour table"},
     "a GIF cut short inside its colour table"},
    {RefusalCode::not_a_picture, {"58 59"}, "not a picture titlekit reads: it starts with 58 59"},
    {RefusalCode::bmp_os2_bitmap_array, {}, "an OS/2 bitmap array, which titlekit does not read"},
    {RefusalCode::bmp_game_archive,
     {},
     "the game's archive, not a bitmap (titlekit export takes its picture out)"},
    {RefusalCode::bmp_other_image, {"a PNG image"}, "a PNG image, not a BMP bitmap"},
    {RefusalCode::bmp_icon_or_pointer, {"a Windows icon"}, "a Windows icon, not a bitmap"},
    {RefusalCode::bmp_unknown_start,
     {"58 59"},
     "not a BMP bitmap: it starts with 58 59, where a bitmap starts with \"BM\""},
    {RefusalCode::bmp_headers_cut_short,
     {"12"},
     "cut short: 12 bytes, too few to hold a bitmap's headers"},
    {RefusalCode::bmp_os2_2_header,
     {"64"},
     "an OS/2 2.x bitmap (a 64-byte info header), which titlekit does not read"},
    {RefusalCode::bmp_unknown_header,
     {"200"},
     "a bitmap with an info header of 200 bytes, which no bitmap version has"},
    {RefusalCode::bmp_header_cut_short, {"124"}, "cut short inside its 124-byte info header"},
    {RefusalCode::bmp_planes, {"2"}, "a bitmap with a plane count of 2, where bitmaps have 1"},
    {RefusalCode::bmp_jpeg_inside,
     {},
     "a bitmap holding a JPEG image (compression 4), which titlekit does not read"},
    {RefusalCode::bmp_png_inside,
     {},
     "a bitmap holding a PNG image (compression 5), which titlekit does not read"},
    {RefusalCode::bmp_alpha_bit_fields,
     {},
     "a bitmap with alpha bit fields (compression 6), which titlekit does not read"},
    {RefusalCode::bmp_cmyk, {"11"}, "a CMYK bitmap (compression 11), which titlekit does not read"},
    {RefusalCode::bmp_unknown_compression,
     {"9"},
     "a bitmap with compression type 9, which no bitmap version has"},
    {RefusalCode::bmp_os2_bits,
     {"16"},
     "an OS/2 bitmap with 16 bits per pixel, which OS/2 bitmaps do not have"},
    {RefusalCode::bmp_windows_ce_bits,
     {},
     "a bitmap with 2 bits per pixel (a Windows CE bitmap), which titlekit does not read"},
    {RefusalCode::bmp_64_bits, {}, "a bitmap with 64 bits per pixel, which titlekit does not read"},
    {RefusalCode::bmp_unknown_bits, {"7"}, "a bitmap with 7 bits per pixel, which no bitmap has"},
    {RefusalCode::bmp_compression_and_bits,
     {"RLE8", "4"},
     "a bitmap with RLE8 compression and 4 bits per pixel, which do not go together"},
    {RefusalCode::bmp_masks_cut_short, {}, "cut short inside its bit field masks"},
    {RefusalCode::bmp_pixels_inside_headers,
     {"30", "54"},
     "a bitmap whose pixel data would start at byte 30, inside its headers (which end at 54)"},
    {RefusalCode::bmp_pixels_past_end,
     {"5000", "130"},
     "cut short: its pixel data would start at byte 5000, past the end of the file (130 bytes)"},
    {RefusalCode::bmp_no_palette, {"8"}, "a bitmap with 8 bits per pixel and no palette"},
    {RefusalCode::bmp_masks_empty, {}, "a bitmap whose bit fields hold no colour"},
    {RefusalCode::bmp_masks_overlap, {}, "a bitmap whose bit fields overlap"},
    {RefusalCode::bmp_masks_not_contiguous, {}, "a bitmap with bit fields that are not contiguous"},
    {RefusalCode::bmp_masks_outside_pixel,
     {"16"},
     "a bitmap with bit fields outside its 16-bit pixels"},
    {RefusalCode::bmp_pixels_cut_short,
     {"12", "118", "7"},
     "cut short: its pixels need 12 bytes from byte 118, and the file holds 7"},
    {RefusalCode::archive_not_slib, {}, "not the game's archive: it does not start with \"SLIB\""},
    {RefusalCode::archive_header_cut_short,
     {"6"},
     "cut short: 6 bytes, too few for the archive's header"},
    {RefusalCode::archive_version,
     {"3", "2"},
     "an archive of version 3, where the game's have version 2"},
    {RefusalCode::archive_no_entries, {}, "an archive with no entries"},
    {RefusalCode::archive_directory_cut_short_1, {}, "cut short inside its directory of 1 entry"},
    {RefusalCode::archive_directory_cut_short,
     {"3"},
     "cut short inside its directory of 3 entries"},
    {RefusalCode::archive_name_byte, {"entry 1", "7"}, "entry 1 has a name with byte 7 in it"},
    {RefusalCode::archive_no_name, {"entry 1"}, "entry 1 has no name"},
    {RefusalCode::archive_name_trailing,
     {"entry 1", "TITLESCR.LBM"},
     "entry 1 has bytes other than 0 after its name TITLESCR.LBM"},
    {RefusalCode::archive_entry_reserved,
     {"entry 1 (TITLESCR.LBM)", "1"},
     "entry 1 (TITLESCR.LBM) has 1 in its reserved field, where the game's archives have 0"},
    {RefusalCode::archive_entry_end,
     {"entry 1 (TITLESCR.LBM)", "29", "0", "28"},
     "entry 1 (TITLESCR.LBM) ends at 29, not at its offset 0 plus its length 28"},
    {RefusalCode::archive_entry_no_room,
     {"entry 1 (TITLESCR.LBM)", "100"},
     "entry 1 (TITLESCR.LBM) starts at data offset 100, where the file has no room for a chunk"},
    {RefusalCode::archive_entry_not_cunk,
     {"entry 1 (TITLESCR.LBM)"},
     "entry 1 (TITLESCR.LBM) does not start with a CUNK chunk"},
    {RefusalCode::archive_cunk_reserved,
     {"entry 1 (TITLESCR.LBM)", "256"},
     "entry 1 (TITLESCR.LBM)'s CUNK chunk has 256 in its reserved field, where the game's archives "
     "have 0"},
    {RefusalCode::archive_lengths_disagree,
     {"entry 1 (TITLESCR.LBM)", "28", "27"},
     "entry 1 (TITLESCR.LBM)'s lengths disagree: the directory gives 28 and the CUNK chunk 27, "
     "which fit neither the game's rule nor the plain one"},
    {RefusalCode::archive_entry_too_short,
     {"entry 1 (TITLESCR.LBM)", "6"},
     "entry 1 (TITLESCR.LBM) is 6 bytes long, too short for its own CUNK header"},
    {RefusalCode::archive_entry_cut_short,
     {"entry 1 (TITLESCR.LBM)", "30", "38", "29"},
     "cut short: entry 1 (TITLESCR.LBM) needs 30 bytes from byte 38, and the file holds 29"},
    {RefusalCode::archive_no_title,
     {"2", "TITLESCR.LBM"},
     "an archive of 2 entries, none of them TITLESCR.LBM"},
    {RefusalCode::ilbm_not_form,
     {},
     "an entry that is not an IFF picture: it does not start with a FORM chunk"},
    {RefusalCode::ilbm_not_ilbm, {"PBM "}, "a FORM of type PBM , not an ILBM picture"},
    {RefusalCode::ilbm_form_length,
     {"60", "64", "56"},
     "a FORM chunk whose length 60 fits neither its size by the game's rule (64) nor by IFF's "
     "(56)"},
    {RefusalCode::ilbm_chunk_header_cut_short,
     {"4"},
     "4 bytes at the end of the FORM chunk, too few for a chunk"},
    {RefusalCode::ilbm_chunk_too_long,
     {"BODY", "17", "16"},
     "a BODY chunk of 17 bytes, where the FORM chunk has 16 left"},
    {RefusalCode::ilbm_second_bmhd, {}, "a second BMHD chunk"},
    {RefusalCode::ilbm_bmhd_length, {"12", "20"}, "a BMHD chunk of 12 bytes, where it has 20"},
    {RefusalCode::ilbm_second_body, {}, "a second BODY chunk"},
    {RefusalCode::ilbm_body_before_bmhd, {}, "a BODY chunk before the BMHD chunk"},
    {RefusalCode::ilbm_no_bmhd, {}, "an ILBM picture without a BMHD chunk"},
    {RefusalCode::ilbm_no_body, {}, "an ILBM picture without a BODY chunk"},
    {RefusalCode::ilbm_no_planes, {}, "a picture without bit planes"},
    {RefusalCode::ilbm_too_many_planes,
     {"5"},
     "a picture of 5 bit planes, where the game shows at most 4 (16 colours)"},
    {RefusalCode::ilbm_masking, {"4"}, "a picture with masking type 4, which ILBM does not have"},
    {RefusalCode::ilbm_compression,
     {"2"},
     "a picture with compression type 2, which titlekit does not read"},
    {RefusalCode::ilbm_body_size,
     {"12", "16", "2", "4", "16"},
     "a BODY of 12 bytes, where a 16 x 2 picture of 4 planes takes 16"},
    {RefusalCode::ilbm_body_size_or_even,
     {"18", "24", "2", "4", "24", "32"},
     "a BODY of 18 bytes, where a 24 x 2 picture of 4 planes takes 24 (or 32 with even rows)"},
    {RefusalCode::ilbm_packed_too_short,
     {"24", "8388608"},
     "a compressed BODY of 24 bytes, too short for the 8388608 bytes its rows take"},
    {RefusalCode::ilbm_packed_ends_early,
     {"15", "16"},
     "a compressed BODY that ends after 15 of the 16 bytes its rows take"},
};

// Goes through describe() as a caller would, with a refusal made from the row's code and values. A
// sentence changed on purpose has to be changed in the table as well.
TEST(Refusal, EveryCodeHasItsWords) {
    for (const Words& c : every_refusal) {
        // A fresh refusal for the row, so that no value of the row before can stay behind and fill
        // a gap.
        Refusal refusal{c.code};
        refusal.values = c.values;
        // EXPECT and not ASSERT, so one wrong sentence doesn't hide those after it. The code is
        // printed as its number, since an enum class has no text of its own for the stream; with
        // the table in order, that number is also the row's index, counted from 0.
        EXPECT_EQ(describe(refusal), c.words) << "code " << static_cast<int>(c.code);
    }
}

// Compares a row's index with its code's number. With the row of file_empty (2) left out, for
// example, file_too_large (3) would stand at index 2 and fail, and so would the rows after it,
// each one off by one. A row given twice shifts the rest the other way. The first index that fails
// is therefore the place to look at.
TEST(Refusal, TheTableHoldsEachCodeOnceInTheEnumsOrder) {
    // Codes are consecutive from none: the table above lists them in order, so a code left out
    // of it, or of the table of words, shows here or in the test above.
    for (std::size_t i = 0; i < every_refusal.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(every_refusal[i].code), i);
}

// The names are spelled out by hand here, so renaming a code in the enum means changing its text
// as well. Whoever reads the page's JSON compares these strings, for example "file_not_found" in
// the report's refusal.
TEST(Refusal, EachCodeHasItsOwnName) {
    // The page's facts name a code as the enum does.
    EXPECT_EQ(refusal_code_name(RefusalCode::none), "none");
    EXPECT_EQ(refusal_code_name(RefusalCode::gif_no_frame), "gif_no_frame");
    EXPECT_EQ(refusal_code_name(RefusalCode::out_of_memory), "out_of_memory");
    // A number without a name still gives a string, so the code field of a report can be filled
    // whatever the number is.
    EXPECT_EQ(refusal_code_name(static_cast<RefusalCode>(60000)), "unknown");
}

// Uses a sentence with three values, so that a mix-up of places would show: 21 is the bytes
// needed, 54 the byte they start at and 20 what the file holds. The three differ from one another,
// as two equal values could change places unseen.
TEST(Refusal, ValuesGoWhereTheirNumbersSay) {
    // Values in the words' order; a missing value leaves nothing, and a code the table lacks
    // still has words.
    EXPECT_EQ(describe({RefusalCode::bmp_pixels_cut_short, {"21", "54", "20"}}),
              "cut short: its pixels need 21 bytes from byte 54, and the file holds 20");
    // With one value of three, the second and third places become empty and the words around them
    // stay, down to the blank at the end. A refusal made with too few values thus gives an odd
    // sentence, but neither a crash nor a place mark in the text.
    EXPECT_EQ(describe({RefusalCode::bmp_pixels_cut_short, {"21"}}),
              "cut short: its pixels need 21 bytes from byte , and the file holds ");
    // Made without values, too: neither an unknown number nor an empty list may keep describe()
    // from giving a sentence. Its words differ from refusal_code_name()'s "unknown", as these are
    // for a person to read.
    EXPECT_EQ(describe({static_cast<RefusalCode>(60000)}), "an unknown refusal");
}

}  // namespace
}  // namespace titleimport
