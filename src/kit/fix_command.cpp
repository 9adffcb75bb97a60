#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "colour/adjustments.h"
#include "colour/colour_rule.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "colour/pixel_packing.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "kit/picture_words.h"
#include "picture/bmp_decoder.h"
#include "picture/import_reading.h"
#include "picture/picture_dither.h"
#include "picture/picture_reader.h"
#include "picture/screen_fit.h"

namespace titleimport {

namespace {

constexpr std::size_t largest_game_number = 15;

}  // namespace

namespace {

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// A bitmap the import takes but the kit's decoder refuses (an odd header field the game's tools
// never looked at): fixed from the picture the import would put into the archive, so that
// importing the result gives the same archive, with colours the game does not have made EGA
// colours (by the `none` rule: a palette entry is one colour, so there is nothing to dither)
// unless the numbers are to be kept.
void title_as_the_import_reads(const FixRequest& request, const ByteString& file,
                               const ImportReading& reading, FixedTitle& title) {
    const Picture& picture = reading.picture;
    const PaletteMatch& match = reading.verdict.match;
    const std::int64_t width = picture.width(), height = picture.height();
    const bool keep = match.matched || request.keep_numbers;
    const ColourAdjuster adjuster(request.adjustments);
    std::array<std::uint8_t, 16> number_for{};
    for (std::size_t n = 0; n < number_for.size(); ++n) {
        number_for[n] = keep ? static_cast<std::uint8_t>(n)
                             : static_cast<std::uint8_t>(none_rule_colour(
                                   adjuster.adjust(packed_rgb(picture.palette()[n]))));
    }
    title.width = width;
    title.height = height;
    const std::size_t row_width = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> row(row_width);
    if (title.into_bitmap) {
        title.bitmap.emplace(width, height);
    } else {
        title.numbers.resize(row_width * static_cast<std::size_t>(height));
    }
    for (std::int64_t y = 0; y < height; ++y) {
        picture.read_numbers(y, row.data());
        for (std::uint8_t& number : row) number = number_for[number & 15];
        if (title.into_bitmap) {
            title.bitmap->set_row(y, row.data());
        } else {
            std::copy(row.begin(), row.end(),
                      title.numbers.begin() +
                          static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(row_width));
        }
    }
    const std::vector<std::string> odd_fields = import_odd_fields(file);
    std::string read_line = "Read " + request.input + " as titleimport reads it: a bitmap of " +
                            size_text(width, height) + ", 4 bits per pixel";
    if (!odd_fields.empty()) read_line += "; " + joined(odd_fields);
    title.lines.push_back(read_line + ".");
    if (!request.adjustments.identity()) {
        title.lines.push_back(
            keep ? "Adjustments: none applied (" + describe_adjustments(request.adjustments) +
                       "): the palette's colours are the EGA colours, taken as they are."
                 : "Adjusted the colours: " + describe_adjustments(request.adjustments) + ".");
    }
    if (!request.focus.centred()) {
        title.lines.push_back("Focus: not used (" + describe_focus(request.focus) +
                              "): the bitmap keeps its own size, as titleimport reads it.");
    }
    title.lines.push_back(
        match.matched          ? "Colours: the palette's EGA colours, as titleimport matches them."
        : request.keep_numbers ? "Colours: kept the colour numbers as they are."
                               : "Colours: each colour number was given the nearest EGA colour "
                                 "of its palette entry.");
}

// "47 pixels kept their colour exactly, 16 were dithered by error diffusion"
std::string describe_outcome(const DitherOutcome& outcome, std::uint64_t pixels) {
    const std::uint64_t others = pixels - outcome.exact_pixels;
    if (others == 0) return "all " + std::to_string(pixels) + " pixels kept their colour exactly";
    std::string words = std::to_string(outcome.exact_pixels) +
                        " pixels kept their colour exactly, " + std::to_string(others);
    switch (outcome.choice.mode) {
        case DitherMode::diffusion:
            return words + " were dithered by error diffusion";
        case DitherMode::pattern:
            return words + " were dithered with a pattern";
        case DitherMode::search:
            return words + " were dithered by the search against the eye model";
        case DitherMode::automatic:
        case DitherMode::none:
            break;
    }
    return words + " were given the nearest EGA colour";
}

}  // namespace

bool make_fixed_title(const Kit& kit, const FixRequest& request, FixedTitle& title) {
    ByteString file;
    if (!load_input(kit, request.input, file, true)) return false;
    // A BMP, and anything that is no other picture, goes to the BMP decoder, which reads rows
    // from the file as they are asked for and names what else a file is; any other format is
    // decoded whole.
    // A frame past the first is asked of the reader, which says which formats have none.
    const PictureFormat kind = sniff_picture_format(file);
    const bool through_bmp = (kind == PictureFormat::bmp || kind == PictureFormat::other ||
                              kind == PictureFormat::archive) &&
                             request.frame == 0;
    DecodeOptions options;
    options.frame = request.frame;
    options.upright = request.upright;
    // A photo the fit reduces much is decoded at a reduced scale; numbers kept are never scaled.
    if (!through_bmp && !request.keep_numbers) {
        if (const Read<PictureFacts> header = describe_picture(file, options)) {
            allow_reduced_decode(options, *header, request.screen_fit);
        }
    }
    Read<Picture> read =
        through_bmp ? decode_bmp(std::move(file)) : read_picture(std::move(file), options);
    if (!read) {
        // For every bitmap titleimport takes, fix takes it too, read the import's way.
        if (through_bmp && load_input(kit, request.input, file)) {
            const ImportReading reading = read_as_the_import_does(request.input, file);
            if (reading.verdict.taken) {
                title_as_the_import_reads(request, file, reading, title);
                return true;
            }
        }
        complain(kit, request.input + ": " + describe(read.refusal()) + "; nothing was written");
        return false;
    }
    Picture picture = std::move(*read);
    const PictureFacts facts = picture.facts;
    const std::int64_t own_width = picture.width(), own_height = picture.height();
    const bool is_bitmap = facts.format == PictureFormat::bmp;
    const std::string read_line =
        is_bitmap ? "Read " + request.input + ": a bitmap of " + size_text(own_width, own_height) +
                        ", " + describe_bmp_layout(facts.as<BmpFacts>()) + "."
                  : "Read " + request.input + ": " + describe_picture(facts) + ".";
    if (request.keep_numbers && !picture.indexed()) {
        const std::string what =
            is_bitmap
                ? "has " + std::to_string(facts.as<BmpFacts>().bits_per_pixel) + " bits per pixel"
                : "is " + describe_picture(facts);
        complain(kit, request.input +
                          ": --keep-numbers needs a picture with a palette, and this one " + what +
                          "; nothing was written");
        return false;
    }
    // auto chooses by the picture as it was drawn: a scaler's blends at the edges of flat areas
    // are not the artist's colours, and would make drawn art look like a photo.
    // The fit takes its verdict of drawn art from the same look, whatever mode was asked; the
    // adjustments come before every look at the colours, auto's choice too.
    const bool to_fit = request.screen_fit != ScreenFit::keep_size &&
                        (own_width != screen_width || own_height != screen_height);
    std::optional<ColourAdjuster> adjuster;
    if (!request.adjustments.identity()) adjuster.emplace(request.adjustments);
    auto adjusted_rows = [&](const Picture& of) {
        return ColourRows{of.width(), of.height(),
                          [&of, &adjuster](std::int64_t y, std::uint32_t* out) {
                              of.read_colours(y, out);
                              if (adjuster) {
                                  adjuster->adjust_row(out, static_cast<std::size_t>(of.width()));
                              }
                          }};
    };
    DitherChoice choice;
    DitherChoice as_drawn;
    if (to_fit || (!request.keep_numbers && request.dither == DitherMode::automatic)) {
        as_drawn = choose_dither(adjusted_rows(picture), DitherMode::automatic);
    }
    if (!request.keep_numbers) {
        choice = request.dither == DitherMode::automatic
                     ? as_drawn
                     : choose_dither(adjusted_rows(picture), request.dither);
    }
    // A picture of the game's size, or one kept at its own, is fixed as it is read; any other is
    // fitted to the screen first.
    std::string fit_line;
    std::optional<ScreenPlan> plan;
    if (to_fit) {
        plan = plan_screen_fit(
            picture, request.screen_fit,
            taken_for_drawn_art(as_drawn) ? PictureKind::drawn_art : PictureKind::photo,
            request.focus);
        plan->bars_in_number_zero = request.keep_numbers;
        FittedPicture fitted = fit_to_screen(std::move(picture), *plan);
        picture = std::move(fitted.picture);
        fit_line = std::move(fitted.report);
    }
    const std::string focus_line =
        unused_focus_line(request.focus, request.screen_fit, plan ? &*plan : nullptr);
    const std::int64_t width = picture.width(), height = picture.height();
    std::string why;
    if (!TitleBitmap::fits(width, height, why)) {
        complain(kit, request.input + ": " + why + "; nothing was written");
        return false;
    }
    if (request.keep_numbers && !picture.indexed()) {
        complain(kit, request.input + ": --keep-numbers keeps colour numbers, and scaling " +
                          size_text(own_width, own_height) +
                          " to the screen mixes colours; --keep-size keeps its size; nothing "
                          "was written");
        return false;
    }

    title.width = width;
    title.height = height;
    if (title.into_bitmap) {
        title.bitmap.emplace(width, height);
    } else {
        title.numbers.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    const std::size_t row_width = static_cast<std::size_t>(width);
    auto numbers_row = [&](std::int64_t y) {
        return title.numbers.data() + static_cast<std::size_t>(y) * row_width;
    };
    title.lines.push_back(read_line);
    for (const PictureWarning& warning : facts.warnings) {
        title.lines.push_back("It was read despite a fault: " + describe_warning(warning) + ".");
    }
    if (!fit_line.empty()) title.lines.push_back(fit_line);
    if (!focus_line.empty()) title.lines.push_back(focus_line);
    if (!request.keep_numbers) {
        // auto looks at the picture fitted to the screen, knowing what it was as drawn.
        const DitherSettings settings{request.dither, request.strength, request.path, choice};
        if (adjuster) {
            title.lines.push_back(
                "Adjusted the colours: " + describe_adjustments(request.adjustments) + ".");
        }
        const ColourRows rows = adjusted_rows(picture);
        const DitherOutcome outcome =
            title.into_bitmap ? dither_picture(rows, settings,
                                               [&](std::int64_t y, const std::uint8_t* numbers) {
                                                   title.bitmap->set_row(y, numbers);
                                               })
                              : dither_picture(rows, settings, title.numbers.data());
        title.lines.push_back("Dithering: " + describe_dither_choice(outcome.choice) + ".");
        title.lines.push_back("Colours: " +
                              describe_outcome(outcome, static_cast<std::uint64_t>(width) *
                                                            static_cast<std::uint64_t>(height)) +
                              ".");
        return true;
    }

    ColourFixer fixer(picture, true);
    std::vector<std::uint8_t> row(title.into_bitmap ? row_width : 0);
    for (std::int64_t y = 0; y < height; ++y) {
        if (title.into_bitmap) {
            fixer.fix_row(y, row.data());
            title.bitmap->set_row(y, row.data());
        } else {
            fixer.fix_row(y, numbers_row(y));
        }
    }
    const std::vector<Rgb>& palette = picture.palette();
    std::uint64_t shown_differently = 0;
    for (std::size_t n = 0; n < fixer.uses().size(); ++n) {
        if (fixer.uses()[n] == 0) continue;
        if (n > largest_game_number) {
            complain(kit, request.input + ": colour number " + std::to_string(n) +
                              " is used, and the game's numbers go up to 15; without "
                              "--keep-numbers each pixel gets its nearest EGA colour; "
                              "nothing was written");
            return false;
        }
        const Rgb colour = n < palette.size() ? palette[n] : Rgb{};
        if (ega_colour_of(colour) != static_cast<int>(n)) shown_differently += fixer.uses()[n];
    }
    title.lines.push_back(
        "Colours: kept the colour numbers as they are; " +
        (shown_differently == 0
             ? std::string("the game shows every pixel as painted.")
             : std::to_string(shown_differently) +
                   " pixels have a colour here that the game shows differently."));
    return true;
}

int run_fix(const Kit& kit, const FixRequest& request) {
    FixedTitle title;
    title.into_bitmap = true;
    if (!make_fixed_title(kit, request, title)) return kit_failure;
    const std::optional<TitleBitmap>& bitmap = title.bitmap;
    const std::vector<std::string>& lines = title.lines;
    if (!write_title_bitmap(kit, request.input, request.output, request.force, *bitmap,
                            request.in_place)) {
        return kit_failure;
    }
    for (const std::string& line : lines) report(kit, line);
    report_written(kit, request.output, *bitmap);
    return kit_success;
}

}  // namespace titleimport
