#include "util/refusal.h"

#include <array>
#include <cstddef>

namespace titleimport {

namespace {

struct Words {
    RefusalCode code;
    std::string_view words;
};

// Every refusal's words, in the enum's order.
constexpr Words refusal_words[] = {
    {RefusalCode::none, "no refusal"},
    {RefusalCode::picture_empty, "a picture of {1} x {2} pixels, which holds no picture"},
    {RefusalCode::picture_side_too_large,
     "a picture of {1} x {2} pixels, larger than the game's picture holds ({3} on each side)"},
    {RefusalCode::picture_too_many_pixels,
     "a picture of {1} x {2} = {3} pixels, more than titlekit takes ({4})"},
    {RefusalCode::cut_short, "a {1} cut short {2}"},
    {RefusalCode::not_a_picture, "not a picture titlekit reads: it starts with {1}"},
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
    {RefusalCode::picture_format_not_read, "a {1}, which this titlekit does not read yet"},
    {RefusalCode::png_not_written, "no PNG could be made: {1}"},
    {RefusalCode::bmp_refused, "a BMP that titlekit does not read: {1}"},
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
     "an LBM picture in HAM (hold-and-modify) colours, which titlekit does not read"},
    {RefusalCode::lbm_extra_half_brite,
     "an LBM picture in Extra Half-Brite colours, which titlekit does not read"},
    {RefusalCode::lbm_planes, "an LBM picture of {1} bit planes, where titlekit reads 1 to 8"},
    {RefusalCode::lbm_chunky_planes,
     "a PBM picture of {1} bits a pixel, where PBM pictures have 8"},
    {RefusalCode::lbm_picture, "an LBM picture that titlekit cannot read: {1}"},
};

}  // namespace

std::string describe(const Refusal& refusal) {
    std::string_view words = "an unknown refusal";
    for (const Words& entry : refusal_words) {
        if (entry.code == refusal.code) words = entry.words;
    }
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == '{' && i + 2 < words.size() && words[i + 2] == '}' && words[i + 1] >= '1' &&
            words[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(words[i + 1] - '1');
            if (index < refusal.values.size()) text += refusal.values[index];
            i += 2;
            continue;
        }
        text += words[i];
    }
    return text;
}

}  // namespace titleimport
