// describe reads a file's header alone, decode all of it: for every fixture of the formats below
// (the fuzz seeds, which hold every kind each format has), and every frame of an animation, the
// two say the same of the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "kit/picture_words.h"
#include "kit/refusal_words.h"
#include "picture/picture_reader.h"
#include "picture_seed_corpus.h"

namespace titleimport {
namespace {

// The formats whose describe is checked against their decode.
constexpr PictureFormat checked_formats[] = {
    PictureFormat::bmp, PictureFormat::png, PictureFormat::jpeg, PictureFormat::webp,
    PictureFormat::gif, PictureFormat::pcx, PictureFormat::ilbm, PictureFormat::pbm};

// What differs between the two facts, or nothing; warnings are decode's alone.
std::string header_difference(const PictureFacts& described, const PictureFacts& decoded) {
    if (described.format != decoded.format) return "the format";
    if (described.width != decoded.width || described.height != decoded.height) return "the size";
    if (described.frames != decoded.frames || described.frame != decoded.frame) {
        return "the frames";
    }
    if (described.orientation != decoded.orientation || described.turned != decoded.turned) {
        return "the orientation";
    }
    if (!(described.layout == decoded.layout)) {
        return "the layout: " + describe_picture(described) + " / " + describe_picture(decoded);
    }
    return "";
}

TEST(DescribeAndDecode, SayTheSameOfEveryFixturesHeader) {
    std::size_t checked = 0, frames_checked = 0;
    std::map<PictureFormat, std::size_t> per_format;
    for (const auto& [name, bytes] : testing::picture_seed_corpus()) {
        const ByteString file{std::span<const std::uint8_t>(bytes)};
        const PictureFormat format = sniff_picture_format(file);
        if (std::find(std::begin(checked_formats), std::end(checked_formats), format) ==
            std::end(checked_formats)) {
            continue;
        }
        SCOPED_TRACE(name);
        const Read<PictureFacts> first = describe_picture(file);
        const Read<Picture> decoded = read_picture(file);
        // A fixture that is only a format's first bytes is refused by both alike.
        ASSERT_EQ(static_cast<bool>(first), static_cast<bool>(decoded));
        if (!first) {
            EXPECT_EQ(first.refusal().code, decoded.refusal().code);
            continue;
        }
        for (int frame = 0; frame < first->frames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame + 1));
            DecodeOptions options;
            options.frame = frame;
            const Read<PictureFacts> described = describe_picture(file, options);
            const Read<Picture> read = read_picture(file, options);
            ASSERT_TRUE(described) << describe(described.refusal());
            ASSERT_TRUE(read) << describe(read.refusal());
            EXPECT_EQ(header_difference(*described, read->facts), "");
            EXPECT_EQ(described->frame, frame);
            ++frames_checked;
        }
        ++checked;
        ++per_format[format];
    }
    for (const PictureFormat format : checked_formats) {
        EXPECT_GT(per_format[format], 0u) << "no fixture of " << picture_format_name(format);
    }
    // Every format of the list has its fixtures, and some hold more than one frame.
    EXPECT_GT(checked, 30u);
    EXPECT_GT(frames_checked, checked);
}

}  // namespace
}  // namespace titleimport
