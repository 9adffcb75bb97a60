#include "picture/screen_picture.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "bitmap/picture_side.h"
#include "colour/pixel_packing.h"
#include "picture/bmp_decoder.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_fit.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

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

// The steps after the look as drawn, for a picture held or one whose rows went by: the plan
// (`plan_under(fit, kind)`), the checks, the fit (`fit(plan)`), the adjustments.
template <typename PlanUnder, typename Fit>
void plan_and_fit(const ScreenRequest& request, const std::optional<ColourAdjuster>& adjuster,
                  ScreenFit fit, ScreenPicture& screen, PlanUnder plan_under, Fit fit_picture) {
    screen.plan = plan_under(
        fit, taken_for_drawn_art(screen.as_drawn) ? PictureKind::drawn_art : PictureKind::photo);
    screen.plan.bars_in_number_zero = request.keep_numbers;
    if (request.plan_fill_too && !screen.import) {
        screen.fill_plan = plan_under(ScreenFit::fill, PictureKind::photo);
    }
    if (const Read<Done> asked = check_plan(request, screen.plan); !asked) {
        screen.picture = asked.refusal();
        return;
    }
    screen.picture = fit_picture(screen.plan);
    if (adjuster) screen.picture = adjusted(std::move(*screen.picture), *adjuster);
}

// Hands a decoder's rows to the fit and to auto's look as drawn (through the adjustments).
class LookingSink final : public RowSink {
  public:
    LookingSink(ScreenFitSink& fit, const std::optional<ColourAdjuster>& adjuster)
        : fit_(fit), adjuster_(adjuster) {}

    Read<Done> begin(const PictureShape& shape) override {
        look_.emplace(shape.width, shape.height);
        colours_.resize(static_cast<std::size_t>(shape.width));
        if (shape.indexed) {
            // A number past the palette's end is black, as a held picture reads it.
            for (std::size_t n = 0; n < std::min<std::size_t>(shape.palette.size(), 256); ++n) {
                lookup_[n] = packed_rgb(shape.palette[n]);
            }
        }
        return fit_.begin(shape);
    }
    void take_numbers(std::int64_t y, const std::uint8_t* numbers) override {
        fit_.take_numbers(y, numbers);
        if (!look_->wants_rows()) return;
        for (std::size_t x = 0; x < colours_.size(); ++x) colours_[x] = lookup_[numbers[x]];
        look(colours_.data());
    }
    void take_colours(std::int64_t y, const std::uint32_t* colours) override {
        fit_.take_colours(y, colours);
        if (!look_->wants_rows()) return;
        if (adjuster_) {
            std::copy(colours, colours + colours_.size(), colours_.begin());
            look(colours_.data());
        } else {
            look_->take_row(colours);
        }
    }

    DitherChoice choice() const { return look_->choice(); }

  private:
    // A row of ours, adjusted in place.
    void look(std::uint32_t* row) {
        if (adjuster_) adjuster_->adjust_row(row, colours_.size());
        look_->take_row(row);
    }

    ScreenFitSink& fit_;
    const std::optional<ColourAdjuster>& adjuster_;
    std::optional<AsDrawnLook> look_;
    std::vector<std::uint32_t> colours_;
    std::array<std::uint32_t, 256> lookup_{};
};

// A picture that the fit reduces (larger than the screen, fitted, filled or stretched) goes
// through the fit as its decoder makes the rows, with the look as drawn taken on the way: the
// plan for its size is known from its header, but for an exact enlargement of 320 x 200, whose
// blocks are looked at as the rows go by. Nothing is read of any other picture (not_tried); a
// decoder whose rows come at another size than its header said is held after all (held).
enum class Streamed { not_tried, fitted, held };

Streamed stream_through_fit(const ByteString& file, const ScreenRequest& request,
                            const DecodeOptions& options,
                            const std::optional<ColourAdjuster>& adjuster, ScreenPicture& screen) {
    if (request.fit == ScreenFit::keep_size) return Streamed::not_tried;
    // Described again: the decoder says at which scale it will decode, with these options.
    const Read<PictureFacts> header = describe_picture(file, options);
    if (!header) return Streamed::not_tried;
    const std::int64_t width = header->decoded_width(), height = header->decoded_height();
    if (width <= screen_width && height <= screen_height) return Streamed::not_tried;
    const ScreenPlan scaled = plan_screen_fit(*header, width, height, request.fit,
                                              PictureKind::photo, request.focus, false);
    if (scaled.kind != ScreenPlan::Kind::scaled) return Streamed::not_tried;

    ScreenFitSink fit(scaled, width, height);
    LookingSink looking(fit, adjuster);
    Read<PictureFacts> read = decode_picture(file, options, looking);
    if (!read) {
        screen.picture = read.refusal();
        return Streamed::fitted;
    }
    screen.read = *read;
    screen.indexed = fit.shape().indexed;
    if (fit.held()) {
        screen.picture = fit.take(scaled, std::move(*read));
        return Streamed::held;
    }
    if (request.keep_numbers && !screen.indexed) {
        screen.picture = Refusal{RefusalCode::keep_numbers_without_palette};
        return Streamed::fitted;
    }
    screen.as_drawn = looking.choice();
    const bool blocks = fit.block_enlargement();
    plan_and_fit(
        request, adjuster, request.fit, screen,
        [&](ScreenFit mode, PictureKind kind) {
            return plan_screen_fit(*read, width, height, mode, kind, request.focus, blocks);
        },
        [&](const ScreenPlan& plan) { return fit.take(plan, *read); });
    return Streamed::fitted;
}

// The file read by its content. A BMP, and anything that is no other picture, goes to the BMP
// decoder, which reads rows from the file as they are asked for and names what else a file is.
// Its headers are checked first, so that a bitmap it refuses is still whole for titleimport's
// own reading: for every bitmap titleimport takes, fix takes it too, read the import's way.
// Returns true when the picture went through the fit as it was decoded (`screen` is then whole).
bool read_file(ByteString file, const ScreenRequest& request,
               const std::optional<ColourAdjuster>& adjuster, ScreenPicture& screen) {
    DecodeOptions options = request.decode;
    if (request.fit != ScreenFit::keep_size && options.most_held_bytes == 0) {
        options.most_held_bytes = fit_held_bytes;
    }
    // A frame past the first is asked of the reader, which says which formats have none.
    const PictureFormat kind = sniff_picture_format(file);
    const bool through_bmp = (kind == PictureFormat::bmp || kind == PictureFormat::other ||
                              kind == PictureFormat::archive) &&
                             options.frame == 0;
    if (!through_bmp) {
        // A photo the fit reduces much is decoded at a reduced scale; numbers kept are never
        // scaled.
        const Read<PictureFacts> header = describe_picture(file, options);
        if (header && !request.keep_numbers) allow_reduced_decode(options, *header, request.fit);
        const Streamed streamed = header
                                      ? stream_through_fit(file, request, options, adjuster, screen)
                                      : Streamed::not_tried;
        if (streamed == Streamed::fitted) return true;
        if (streamed == Streamed::not_tried)
            screen.picture = read_picture(std::move(file), options);
    } else if (const Read<PictureFacts> headers = describe_bmp(file, options); headers) {
        screen.picture = decode_bmp(std::move(file), options);
    } else {
        // The name is for the import's advice, which the screen does not pass on.
        ImportReading reading = read_as_the_import_does({}, file);
        if (!reading.verdict.taken) {
            screen.picture = headers.refusal();
            return false;
        }
        PictureFacts& read = screen.read.emplace();
        read.format = PictureFormat::bmp;
        read.width = reading.picture.width();
        read.height = reading.picture.height();
        reading.picture.facts = read;
        screen.picture = std::move(reading.picture);
        screen.import = std::move(reading.verdict);
    }
    if (!screen.picture) return false;
    if (!screen.import) screen.read = screen.picture->facts;
    screen.indexed = screen.picture->indexed();
    return false;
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
    std::optional<ColourAdjuster> adjuster;
    if (!request.adjustments.identity()) adjuster.emplace(request.adjustments);
    if (read_file(std::move(file), request, adjuster, screen)) return screen;
    if (!screen.picture) return screen;
    Picture& picture = *screen.picture;
    if (request.keep_numbers && !screen.indexed) {
        screen.picture = Refusal{RefusalCode::keep_numbers_without_palette};
        return screen;
    }
    // titleimport's reading is taken as it is: fitting it would give another archive.
    const ScreenFit fit = screen.import ? ScreenFit::keep_size : request.fit;
    const bool to_fit = fit != ScreenFit::keep_size &&
                        (picture.width() != screen_width || picture.height() != screen_height);
    if (!screen.import &&
        (to_fit || (!request.keep_numbers && request.dither == DitherMode::automatic))) {
        screen.as_drawn = look_as_drawn(picture, adjuster);
    }
    plan_and_fit(
        request, adjuster, fit, screen,
        [&](ScreenFit mode, PictureKind kind) {
            return plan_screen_fit(picture, mode, kind, request.focus);
        },
        [&](const ScreenPlan& plan) {
            return plan.kind == ScreenPlan::Kind::as_it_is
                       ? std::move(picture)
                       : fit_to_screen(std::move(picture), plan).picture;
        });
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
