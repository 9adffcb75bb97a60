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
