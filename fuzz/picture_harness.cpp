/*
 * Puts one input through the picture reader and cross-checks what comes out. A refusal only needs
 * words and ends the check. A decoded picture is compared with its header's description where that
 * applies, then tried at a later frame, then held to its limits, facts and colour range, and last
 * written as PNG and decoded again. The first fault found is returned.
 */
#include "picture_harness.h"

#include <algorithm>
#include <span>
#include <vector>

#include "kit/refusal_words.h"
#include "kit_harness.h"
#include "picture/picture_reader.h"
#include "picture/png_decoder.h"
#include "picture/png_writer.h"

namespace titleimport {

std::string check_picture_reader(const std::uint8_t* data, std::size_t size) {
    DecodeOptions options;
    options.limits.largest_pixel_count = fuzz_largest_pixel_count;
    const PictureLimits& limits = options.limits;
    const Read<Picture> read = read_picture(ByteString(std::span(data, size)), options);
    if (!read) {
        const std::string words = describe(read.refusal());
        if (words.empty() || words == "an unknown refusal") return "a refusal without words";
        return "";
    }
    const Picture& picture = *read;
    // Our own decoders describe from the header what they decode.
    const PictureFormat format = picture.facts.format;
    if (format == PictureFormat::gif || format == PictureFormat::pcx ||
        format == PictureFormat::ilbm || format == PictureFormat::pbm) {
        const Read<PictureFacts> described =
            describe_picture(ByteString(std::span(data, size)), options);
        // The pixels have already been decoded, so a refusal of the header alone would contradict
        // that.
        if (!described) return "a picture decoded whose header is refused";
        const PictureFacts& facts = *described;
        if (facts.format != format || facts.width != picture.width() ||
            facts.height != picture.height() || facts.frames != picture.facts.frames ||
            !(facts.layout == picture.facts.layout)) {
            return "a header described otherwise than it is decoded";
        }
    }
    // An animation's last frame (up to the eighth) is composed over the ones before it.
    if (picture.facts.frames > 1) {
        DecodeOptions later = options;
        // Frames count from 0: a file of 3 frames asks for frame 2, and one of 20 is held to frame
        // 7, which bounds the work.
        later.frame = std::min(picture.facts.frames, 8) - 1;
        const Read<Picture> composed = read_picture(ByteString(std::span(data, size)), later);
        // A later frame may be refused even though the first one decoded, provided that the
        // refusal has words.
        if (composed) {
            if (composed->facts.frame != later.frame || !composed->holds_every_pixel()) {
                return "a later frame that is not what was asked for";
            }
            std::vector<std::uint32_t> colours(static_cast<std::size_t>(composed->width()));
            for (std::int64_t y = 0; y < composed->height(); ++y) {
                // The colours are not compared with anything; reading each row is itself the
                // exercise.
                composed->read_colours(y, colours.data());
            }
        } else if (describe(composed.refusal()).empty()) {
            return "a refusal without words";
        }
    }
    if (picture.width() <= 0 || picture.height() <= 0 || picture.width() > limits.largest_side ||
        picture.height() > limits.largest_side ||
        picture.pixel_count() > limits.largest_pixel_count) {
        return "a picture outside its limits";
    }
    // Confirmed before the rows are read below, which need every pixel to be there.
    if (!picture.holds_every_pixel()) return "a picture of the wrong number of pixels";
    const PictureFacts& facts = picture.facts;
    // Its rows are the file's, turned upright and decoded at a scale as its facts say.
    if (facts.format == PictureFormat::other || facts.decoded_width() != picture.width() ||
        facts.decoded_height() != picture.height() || facts.layout.index() == 0) {
        return "a picture whose facts are not its own";
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_colours(y, row.data());
        for (const std::uint32_t colour : row) {
            // Colours are 0xRRGGBB in 32 bits, so the top byte must be zero: 0x01000000 would
            // fail.
            if (colour > 0xffffff) return "a colour past 0xFFFFFF";
        }
    }
    // What the writer makes of it, the decoder gives back.
    const Read<ByteString> png = write_png(picture);
    // From here a refusal is a fault whatever its words, because the input is no longer raw data
    // but a picture that passed the checks above.
    if (!png) return "the PNG writer refused a picture: " + describe(png.refusal());
    const Read<Picture> back = decode_png(*png);
    if (!back) return "the PNG writer's file does not read back: " + describe(back.refusal());
    std::vector<std::uint32_t> back_row(row.size());
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        // Read again because `row` still holds the last row of the loop above.
        picture.read_colours(y, row.data());
        back->read_colours(y, back_row.data());
        if (row != back_row) return "the PNG writer's file reads back otherwise";
    }
    return "";
}

}  // namespace titleimport
