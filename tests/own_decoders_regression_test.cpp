// Every input that once broke the GIF, PCX or LBM decoder (tests/fuzz_regressions_picture/),
// through all three, with the checks the fuzzing made: a picture whose sizes agree, or a
// refusal in words.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/refusal_words.h"
#include "picture/gif_decoder.h"
#include "picture/lbm_decoder.h"
#include "picture/pcx_decoder.h"
#include "support/picture_rows.h"
#include "support/scratch.h"

namespace titleimport {
namespace {

std::string check(const Read<Picture>& read) {
    if (!read) return describe(read.refusal()).empty() ? "a refusal without words" : "";
    const Picture& picture = *read;
    const auto pixels = static_cast<std::size_t>(picture.width() * picture.height());
    if (picture.indexed() &&
        (testing::numbers_of(picture).size() != pixels || picture.palette().size() > 256)) {
        return "numbers or palette of the wrong size";
    }
    if (!picture.indexed() && testing::colours_of(picture).size() != pixels)
        return "colours of the wrong size";
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) picture.read_colours(y, row.data());
    return "";
}

TEST(OwnDecodersFuzzRegressions, KeepTheDecodersInvariants) {
    int inputs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing::native_path(PICTURE_FUZZ_REGRESSIONS))) {
        if (entry.path().extension() == ".md") continue;
        const std::string path = testing::utf8_path(entry.path());
        const testing::Bytes bytes = testing::read_file(path);
        const ByteString file{std::span<const std::uint8_t>(bytes)};
        PictureLimits limits;
        limits.largest_pixel_count = std::uint64_t{1} << 22;
        EXPECT_EQ(check(decode_gif(file, DecodeOptions{limits})), "") << path;
        EXPECT_EQ(check(decode_pcx(file, DecodeOptions{limits})), "") << path;
        EXPECT_EQ(check(decode_lbm(file, DecodeOptions{limits})), "") << path;
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "the regression folder went missing";
}

}  // namespace
}  // namespace titleimport
