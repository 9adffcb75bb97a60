#include "picture/screen_picture.h"

#include <memory>
#include <optional>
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
void read_file(ByteString file, const ScreenRequest& request, ScreenPicture& screen) {
    DecodeOptions options = request.decode;
    // A frame past the first is asked of the reader, which says which formats have none.
    const PictureFormat kind = sniff_picture_format(file);
    const bool through_bmp = (kind == PictureFormat::bmp || kind == PictureFormat::other ||
                              kind == PictureFormat::archive) &&
                             options.frame == 0;
    if (!through_bmp) {
        // A photo the fit reduces much is decoded at a reduced scale; numbers kept are never
        // scaled.
        if (!request.keep_numbers) {
            if (const Read<PictureFacts> header = describe_picture(file, options)) {
                allow_reduced_decode(options, *header, request.fit);
            }
        }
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

// What the plan would make that the game cannot take, or that was not asked.
Read<Done> check_plan(const ScreenRequest& request, const ScreenPlan& plan) {
    if (const Read<Done> size = check_title_size(plan.width, plan.height); !size) return size;
    // Scaling mixes colours; whole blocks and whole pixels keep them.
    if (request.keep_numbers && plan.kind == ScreenPlan::Kind::scaled) {
        return Refusal{RefusalCode::keep_numbers_scaled,
                       {number(plan.source_width), number(plan.source_height)}};
    }
    return Done{};
}

// automatic's look at the picture, its colours adjusted as they will be chosen.
DitherChoice look_as_drawn(const Picture& picture, const std::optional<ColourAdjuster>& adjuster) {
    if (!adjuster) return choose_dither(picture, DitherMode::automatic);
    const std::size_t width = static_cast<std::size_t>(picture.width());
    return choose_dither(ColourRows{picture.width(), picture.height(),
                                    [&](std::int64_t y, std::uint32_t* out) {
                                        picture.read_colours(y, out);
                                        adjuster->adjust_row(out, width);
                                    }},
                         DitherMode::automatic);
}

// A picture's colours read through the adjustments, a row at a time.
class AdjustedRows final : public PictureRows {
  public:
    AdjustedRows(Picture picture, const ColourAdjuster& adjuster)
        : picture_(std::move(picture)), adjuster_(adjuster) {}

    void read_numbers(std::int64_t, std::uint8_t*) const override {}
    void read_colours(std::int64_t y, std::uint32_t* out) const override {
        picture_.read_colours(y, out);
        adjuster_.adjust_row(out, static_cast<std::size_t>(picture_.width()));
    }

  private:
    Picture picture_;
    ColourAdjuster adjuster_;
};

// The picture with its colours adjusted: colours only, as an adjusted colour is no palette's.
Picture adjusted(Picture picture, const ColourAdjuster& adjuster) {
    PictureFacts facts = picture.facts;
    PictureShape shape{picture.width(), picture.height(), false, {}};
    Picture result = Picture::where_they_lie(
        std::move(shape), std::make_shared<AdjustedRows>(std::move(picture), adjuster));
    result.facts = std::move(facts);
    return result;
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
    read_file(std::move(file), request, screen);
    if (!screen.picture) return screen;
    Picture& picture = *screen.picture;
    if (request.keep_numbers && !screen.indexed) {
        screen.picture = Refusal{RefusalCode::keep_numbers_without_palette};
        return screen;
    }
    std::optional<ColourAdjuster> adjuster;
    if (!request.adjustments.identity()) adjuster.emplace(request.adjustments);
    // titleimport's reading is taken as it is: fitting it would give another archive.
    const ScreenFit fit = screen.import ? ScreenFit::keep_size : request.fit;
    const bool to_fit = fit != ScreenFit::keep_size &&
                        (picture.width() != screen_width || picture.height() != screen_height);
    if (!screen.import &&
        (to_fit || (!request.keep_numbers && request.dither == DitherMode::automatic))) {
        screen.as_drawn = look_as_drawn(picture, adjuster);
    }
    screen.plan = plan_screen_fit(
        picture, fit,
        taken_for_drawn_art(screen.as_drawn) ? PictureKind::drawn_art : PictureKind::photo,
        request.focus);
    screen.plan.bars_in_number_zero = request.keep_numbers;
    if (request.plan_fill_too && !screen.import) {
        screen.fill_plan =
            plan_screen_fit(picture, ScreenFit::fill, PictureKind::photo, request.focus);
    }
    if (const Read<Done> asked = check_plan(request, screen.plan); !asked) {
        screen.picture = asked.refusal();
        return screen;
    }
    if (screen.plan.kind != ScreenPlan::Kind::as_it_is) {
        screen.picture = fit_to_screen(std::move(picture), screen.plan).picture;
    }
    if (adjuster) screen.picture = adjusted(std::move(*screen.picture), *adjuster);
    return screen;
}

DitherOutcome dither_screen(const ScreenPicture& screen, DitherMode asked, int strength,
                            KernelPath path, std::uint64_t search_limit, const NumberRows& rows) {
    DitherSettings settings{asked, strength, path};
    settings.search_limit = search_limit;
    // The fit's blends are not the artist's colours: auto knows what the picture was as drawn.
    if (asked == DitherMode::automatic) settings.as_drawn = screen.as_drawn;
    return dither_picture(*screen.picture, settings, rows);
}

}  // namespace titleimport
