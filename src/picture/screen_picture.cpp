#include "picture/screen_picture.h"

#include <utility>

#include "bitmap/picture_side.h"
#include "picture/bmp_decoder.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

// The file read by its content. A BMP, and anything that is no other picture, goes to the BMP
// decoder, which reads rows from the file as they are asked for and names what else a file is.
// Its headers are checked first, so that a bitmap it refuses is still whole for titleimport's
// own reading: for every bitmap titleimport takes, fix takes it too, read the import's way.
void read_file(ByteString file, const DecodeOptions& options, ScreenPicture& screen) {
    const PictureFormat kind = sniff_picture_format(file);
    const bool through_bmp = kind == PictureFormat::bmp || kind == PictureFormat::other ||
                             kind == PictureFormat::archive;
    if (!through_bmp) {
        screen.picture = read_picture(std::move(file), options);
    } else if (const Read<PictureFacts> headers = describe_bmp(file, options); headers) {
        screen.picture = decode_bmp(std::move(file), options);
    } else {
        // The name is for the import's advice, which the screen does not pass on.
        ImportReading reading = read_as_the_import_does({}, file);
        if (!reading.verdict.taken) {
            screen.picture = headers.refusal();
            return;
        }
        PictureFacts& read = screen.read.emplace();
        read.format = PictureFormat::bmp;
        read.width = reading.picture.width();
        read.height = reading.picture.height();
        reading.picture.facts = read;
        screen.picture = std::move(reading.picture);
        screen.import = std::move(reading.verdict);
    }
    if (!screen.picture) return;
    if (!screen.import) screen.read = screen.picture->facts;
    screen.indexed = screen.picture->indexed();
}

// What the request asks that cannot be made of the picture, in the order a player would mend it.
Read<Done> check_request(const ScreenRequest& request, const ScreenPicture& screen) {
    if (request.keep_numbers && !screen.indexed) {
        return Refusal{RefusalCode::keep_numbers_without_palette};
    }
    const ScreenPlan& plan = screen.plan;
    if (const Read<Done> size = check_title_size(plan.width, plan.height); !size) return size;
    // Scaling mixes colours; whole blocks keep them.
    if (request.keep_numbers && plan.kind == ScreenPlan::Kind::scaled) {
        return Refusal{RefusalCode::keep_numbers_scaled,
                       {number(plan.source_width), number(plan.source_height)}};
    }
    return Done{};
}

}  // namespace

Read<Done> check_title_size(std::int64_t width, std::int64_t height) {
    // The game's planes need whole bytes: the width is padded to a multiple of 8.
    const std::int64_t padded = (width + 7) / 8 * 8;
    if (padded > largest_picture_side) {
        return Refusal{RefusalCode::title_too_wide,
                       {number(width), number(padded), number(largest_picture_side)}};
    }
    if (height > largest_picture_side) {
        return Refusal{RefusalCode::title_too_high, {number(height), number(largest_picture_side)}};
    }
    return Done{};
}

ScreenPicture screen_picture(ByteString file, const ScreenRequest& request) {
    ScreenPicture screen;
    read_file(std::move(file), request.decode, screen);
    if (!screen.picture) return screen;
    Picture& picture = *screen.picture;
    // titleimport's reading is taken as it is: fitting it would give another archive.
    screen.plan = plan_screen_fit(picture, screen.import ? ScreenFit::keep_size : request.fit);
    if (const Read<Done> asked = check_request(request, screen); !asked) {
        screen.picture = asked.refusal();
        return screen;
    }
    if (!request.keep_numbers && !screen.import) {
        screen.as_drawn = choose_dither(picture, DitherMode::automatic);
    }
    if (screen.plan.kind != ScreenPlan::Kind::as_it_is) {
        screen.picture = fit_to_screen(std::move(picture), screen.plan).picture;
    }
    return screen;
}

DitherChoice choose_screen_mode(const ScreenPicture& screen, DitherMode asked) {
    if (asked == DitherMode::automatic) return screen.as_drawn;
    DitherChoice choice;
    choice.mode = asked;
    choice.reason = DitherChoice::Reason::asked;
    return choice;
}

}  // namespace titleimport
