#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/colour_rule.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "colour/pixel_packing.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/input_file.h"
#include "kit/output_file.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_picture.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

// The highest number that four bits can hold, and so the last of the 16 colours.
constexpr std::size_t largest_game_number = 15;

// Where the title's rows go as they are made.
class TitleRows {
  public:
    TitleRows(TitleForm form, std::int64_t width, std::int64_t height, MadeTitle& title)
        : form_(form), title_(title) {
        title.width = width;
        title.height = height;
        if (form == TitleForm::bitmap) {
            title.bitmap.emplace(width, height);
        } else {
            title.numbers.resize(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
        }
    }

    void take(std::int64_t y, const std::uint8_t* numbers) {
        if (form_ == TitleForm::bitmap) {
            title_.bitmap->set_row(y, numbers);
            return;
        }
        const std::size_t width = static_cast<std::size_t>(title_.width);
        std::copy(numbers, numbers + width,
                  title_.numbers.data() + static_cast<std::size_t>(y) * width);
    }

  private:
    TitleForm form_;
    MadeTitle& title_;
};

// A bitmap the import takes but the kit's decoder refuses (an odd header field the game's tools
// never looked at): its numbers are the ones the import would put into the archive, so that
// importing the result gives the same archive. Colours the game does not have become EGA colours
// (by the `none` rule: a palette entry is one colour, so there is nothing to dither), unless the
// numbers are to be kept, or the palette is not where any bitmap has one: the entries read there
// are any bytes, and the import keeps the numbers.
ColourFacts colour_as_the_import_reads(const TitleOptions& options, const ImportVerdict& verdict,
                                       const Picture& picture, TitleRows& rows) {
    const ColourAdjuster adjuster(options.adjustments);
    ColourFacts colours;
    colours.way = verdict.match.matched             ? ColourFacts::Way::import_matched
                  : options.keep_numbers            ? ColourFacts::Way::import_kept
                  : !verdict.palette_where_expected ? ColourFacts::Way::import_untrusted
                                                    : ColourFacts::Way::import_nearest;
    const bool keep = colours.way != ColourFacts::Way::import_nearest;
    std::array<std::uint8_t, 16> number_for{};
    for (std::size_t n = 0; n < number_for.size(); ++n) {
        number_for[n] = keep ? static_cast<std::uint8_t>(n)
                             : static_cast<std::uint8_t>(none_rule_colour(
                                   adjuster.adjust(packed_rgb(picture.palette()[n]))));
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        picture.read_numbers(y, row.data());
        for (std::uint8_t& number : row) number = number_for[number & 15];
        rows.take(y, row.data());
    }
    colours.pixels = picture.pixel_count();
    return colours;
}

// Each pixel an EGA colour, by the mode asked or chosen.
ColourFacts dither_title(const Kit& kit, const TitleOptions& options, const ScreenPicture& screen,
                         TitleRows& rows) {
    ColourFacts colours;
    const DitherOutcome outcome =
        dither_screen(screen, options.dither, options.strength, options.path, kit.search_limit,
                      [&](std::int64_t y, const std::uint8_t* numbers) { rows.take(y, numbers); });
    colours.choice = outcome.choice;
    colours.strength = options.strength;
    colours.pixels = screen.picture->pixel_count();
    colours.exact_pixels = outcome.exact_pixels;
    return colours;
}

// The picture's own numbers, which the game shows as EGA colours: refused above 15.
Read<ColourFacts> keep_numbers(const Picture& picture, TitleRows& rows) {
    ColourFixer fixer(picture, true);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        fixer.fix_row(y, row.data());
        rows.take(y, row.data());
    }
    ColourFacts colours;
    colours.way = ColourFacts::Way::numbers_kept;
    colours.pixels = picture.pixel_count();
    const std::vector<Rgb>& palette = picture.palette();
    for (std::size_t n = 0; n < fixer.uses().size(); ++n) {
        if (fixer.uses()[n] == 0) continue;
        if (n > largest_game_number) return Refusal{RefusalCode::number_above_15, {number(n)}};
        const Rgb colour = n < palette.size() ? palette[n] : Rgb{};
        if (ega_colour_of(colour) != static_cast<int>(n)) {
            colours.shown_differently += fixer.uses()[n];
        }
    }
    return colours;
}

}  // namespace

bool make_title(const Kit& kit, const std::string& input, const TitleOptions& options,
                TitleForm form, MadeTitle& title, CommandReport& report, bool bitmaps_only) {
    Read<ByteString> file = load_input(kit, input);
    if (!file) {
        report.refuse(RefusalStage::reading, file.refusal());
        return false;
    }
    return make_title_of(kit, std::move(*file), options, form, title, report, bitmaps_only);
}

bool make_title_of(const Kit& kit, ByteString file, const TitleOptions& options, TitleForm form,
                   MadeTitle& title, CommandReport& report, bool bitmaps_only) {
    if (bitmaps_only) {
        // Another format is known by its first bytes and said from its header, before any work.
        const PictureFormat format = sniff_picture_format(file);
        if (format != PictureFormat::bmp && format != PictureFormat::other &&
            format != PictureFormat::archive) {
            const Read<PictureFacts> facts = describe_picture(file);
            if (!facts) {
                report.refuse(RefusalStage::decoding, facts.refusal());
                return false;
            }
            report.picture = *facts;
            report.refuse(RefusalStage::making, Refusal{RefusalCode::in_place_not_a_bitmap});
            return false;
        }
    }
    ScreenRequest request;
    request.fit = options.screen_fit;
    request.keep_numbers = options.keep_numbers;
    request.dither = options.dither;
    request.adjustments = options.adjustments;
    request.decode.frame = options.frame;
    request.decode.upright = options.upright;
    request.focus = options.focus;
    ScreenPicture screen = screen_picture(std::move(file), request);
    report.picture = screen.read;
    report.import = screen.import;
    if (!screen.picture) {
        report.refuse(screen.read ? RefusalStage::making : RefusalStage::decoding,
                      screen.picture.refusal());
        return false;
    }
    TitleFacts& made = report.title.emplace();
    made.plan = screen.plan;
    const Picture& picture = *screen.picture;
    TitleRows rows(form, picture.width(), picture.height(), title);
    if (screen.import) {
        made.colours = colour_as_the_import_reads(options, *screen.import, picture, rows);
    } else if (!options.keep_numbers) {
        made.colours = dither_title(kit, options, screen, rows);
    } else if (Read<ColourFacts> kept = keep_numbers(picture, rows); kept) {
        made.colours = *kept;
    } else {
        report.title.reset();
        report.refuse(RefusalStage::making, kept.refusal());
        return false;
    }
    return true;
}

CommandResult run_fix(const Kit& kit, const FixRequest& request) {
    CommandResult result;
    CommandReport& report = result.report;
    report.command = KitCommand::fix;
    report.input = request.input;
    report.output = request.output;
    report.in_place = request.in_place;
    report.adjustments = request.title.adjustments;
    report.focus = request.title.focus;
    result.status = kit_failure;
    MadeTitle title;
    // In place, a bitmap is replaced by a bitmap: another picture's name would be given a
    // bitmap's bytes.
    if (!make_title(kit, request.input, request.title, TitleForm::bitmap, title, report,
                    request.in_place)) {
        return result;
    }
    const TitleBitmap& bitmap = *title.bitmap;
    const std::span<const std::uint8_t> pieces[] = {bitmap.header().bytes(),
                                                    bitmap.pixels().bytes()};
    if (const Read<Done> written = write_output(kit, request.input, request.output, request.force,
                                                pieces, request.in_place);
        !written) {
        report.refuse(RefusalStage::writing, written.refusal());
        return result;
    }
    report.written = WrittenFile{WrittenFile::Kind::title_bitmap,
                                 request.output,
                                 bitmap.width(),
                                 bitmap.height(),
                                 bitmap.padded_width(),
                                 1,
                                 1,
                                 bitmap.file_size()};
    result.status = kit_success;
    return result;
}

}  // namespace titleimport
