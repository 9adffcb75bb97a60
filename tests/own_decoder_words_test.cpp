// The words of the GIF, PCX and LBM decoders' refusals, each once, with its values put in.
#include <gtest/gtest.h>

#include "kit/refusal_words.h"
#include "util/refusal.h"

namespace titleimport {
namespace {

// One refusal and the exact sentence it must give. The code picks the sentence and the values fill
// it, in an order fixed by the code.
struct WordsCase {
    // Values are text already formatted by whoever refuses, such as "0x99" beside "781"; a code
    // that needs none, such as gif_no_frame, leaves them out.
    Refusal refusal;
    const char* words;
};

// Builds each refusal by hand, with no file decoded, so it pins the wording and the order of
// values, not when a decoder refuses.
TEST(OwnDecoderRefusals, SayTheFormatAndTheFault) {
    // The order of values need not be that of the words: {"GIF", "5", "3"} becomes "no frame 5 in
    // this GIF: it holds 3". Swapping two values would still compile, as all are strings, and only
    // the sentence would show it.
    const WordsCase cases[] = {
        {{RefusalCode::cut_short, {"GIF", "inside its global colour table"}},
         "a GIF cut short inside its global colour table"},
        {{RefusalCode::gif_version, {"88a"}},
         "a GIF of version \"88a\", where GIFs are 87a or 89a"},
        {{RefusalCode::gif_unknown_block, {"0x99", "781"}},
         "a GIF with a block that starts with 0x99 at byte 781, which GIFs do not have"},
        {{RefusalCode::gif_no_frame}, "a GIF that ends before its first picture"},
        {{RefusalCode::gif_code_size, {"9"}},
         "a GIF whose picture data has an LZW code size of 9, where GIFs have 2 to 8"},
        {{RefusalCode::gif_code_past_table, {"300", "258"}},
         "a GIF whose picture data holds the LZW code 300 where its table holds 258 codes"},
        {{RefusalCode::gif_pixels_missing, {"4", "32"}},
         "a GIF whose picture data ends after 4 of its 32 pixels"},
        {{RefusalCode::gif_screen_beyond_frame, {"65535", "4096", "8", "4"}},
         "a GIF whose screen of 65535 x 4096 pixels is far larger than its picture of 8 x 4"},
        {{RefusalCode::pcx_encoding, {"2"}}, "a PCX with encoding 2, which PCX files do not have"},
        {{RefusalCode::pcx_layout, {"4", "2"}},
         "a PCX of 4 planes of 2 bits, which titlekit does not read"},
        {{RefusalCode::pcx_rows_too_short, {"7", "16", "4"}},
         "a PCX whose plane rows of 7 bytes are too short for 16 pixels of 4 bits"},
        {{RefusalCode::pcx_pixels_missing, {"5", "8"}},
         "a PCX whose pixel data ends after 5 of its 8 rows"},
        {{RefusalCode::lbm_form_type, {"ANIM"}}, "a FORM of type ANIM, not an ILBM or PBM picture"},
        {{RefusalCode::lbm_ham, {"9"}},
         "an LBM picture in HAM (hold-and-modify) colours of 9 bit planes, where titlekit reads "
         "HAM of 3 to 8"},
        {{RefusalCode::lbm_planes, {"12"}},
         "an LBM picture of 12 bit planes, where titlekit reads 1 to 8, 24 or 32"},
        {{RefusalCode::lbm_direct_colour, {"5", "6", "9", "20"}},
         "an LBM picture of direct colour in 5-6-9 bits over 20 bit planes, where titlekit reads 1 "
         "to 8 bits of each colour that fill the planes"},
        {{RefusalCode::frame_past_last, {"GIF", "5", "3"}}, "no frame 5 in this GIF: it holds 3"},
        {{RefusalCode::lbm_chunky_planes, {"4"}},
         "a PBM picture of 4 bits a pixel, where PBM pictures have 8"},
    };
    // Compares whole sentences, so a changed comma fails. EXPECT lets the loop go on, and one run
    // reports every sentence that differs.
    for (const WordsCase& c : cases) EXPECT_EQ(describe(c.refusal), c.words);
}

}  // namespace
}  // namespace titleimport
