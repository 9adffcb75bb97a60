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
