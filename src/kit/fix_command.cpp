#include <optional>
#include <string>
#include <vector>

#include "colour/colour_rule.h"
#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "picture/bmp_decoder.h"
#include "picture/picture_reader.h"
#include "picture/screen_fit.h"

namespace titleimport {

namespace {

constexpr std::size_t largest_game_number = 15;

}  // namespace

Picture picture_of(const BmpPicture& bitmap) {
    Picture picture;
    picture.width = bitmap.width();
    picture.height = bitmap.height();
    picture.indexed = bitmap.format().indexed();
    picture.palette = bitmap.format().palette;
    if (picture.indexed) {
        picture.number_rows = [&bitmap](std::int64_t y, std::uint8_t* out) {
            bitmap.read_numbers(y, out);
        };
    } else {
        picture.colour_rows = [&bitmap](std::int64_t y, std::uint32_t* out) {
            bitmap.read_colours(y, out);
        };
    }
    return picture;
}

namespace {

std::uint32_t packed_colour(Rgb colour) {
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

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
void title_as_the_import_reads(const FixRequest& request, const ImportReading& reading,
                               FixedTitle& title) {
    const WorkArea& work = reading.work;
    const std::int64_t width = work.image_width, height = work.image_height;
    const PaletteMatch& match = reading.match;
    title.width = width;
    title.height = height;
    title.numbers.resize(static_cast<std::size_t>(width * height));
    std::uint8_t* numbers = title.numbers.data();
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row =
            work.pixel_rows.data() + static_cast<std::uint64_t>(y * width / 2);
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint8_t byte = row[x / 2];
            const std::uint8_t number = x % 2 == 0 ? byte >> 4 : byte & 15;
            const bool listed = (match.listed >> number & 1) != 0;
            *numbers++ = match.matched || request.keep_numbers || !listed
                             ? number
                             : static_cast<std::uint8_t>(
                                   none_rule_colour(packed_colour(match.colours[number])));
        }
    }
    std::string read_line = "Read " + request.input + " as titleimport reads it: a bitmap of " +
                            size_text(width, height) + ", 4 bits per pixel";
    if (!reading.odd_fields.empty()) read_line += "; " + joined(reading.odd_fields);
    title.lines.push_back(read_line + ".");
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
    const PictureFormat kind = sniff_picture_format(file);
    const bool through_bmp = kind == PictureFormat::bmp || kind == PictureFormat::other ||
                             kind == PictureFormat::archive;
    Read<BmpPicture> decoded = Refusal{};
    std::optional<Picture> read;
    std::int64_t own_width = 0;
    std::int64_t own_height = 0;
    bool own_indexed = false;
    std::vector<Rgb> own_palette;
    std::string read_line;
    std::string without_palette;  // what the picture is, when --keep-numbers cannot apply
    std::vector<std::string> warnings;
    if (through_bmp) {
        decoded = decode_bmp(std::move(file));
        if (!decoded) {
            // For every bitmap titleimport takes, fix takes it too, read the import's way.
            if (load_input(kit, request.input, file)) {
                ImportReading reading = read_as_the_import_does(request.input, file);
                file.release();
                if (reading.taken) {
                    title_as_the_import_reads(request, reading, title);
                    if (title.into_bitmap) {
                        title.bitmap.emplace(title.width, title.height);
                        for (std::int64_t y = 0; y < title.height; ++y) {
                            title.bitmap->set_row(y, title.numbers.data() +
                                                         static_cast<std::size_t>(y * title.width));
                        }
                        title.numbers = {};
                    }
                    return true;
                }
            }
            complain(kit,
                     request.input + ": " + describe(decoded.refusal()) + "; nothing was written");
            return false;
        }
        const BmpFormat& format = decoded->format();
        own_width = format.width;
        own_height = format.height;
        own_indexed = format.indexed();
        own_palette = format.palette;
        read_line = "Read " + request.input + ": a bitmap of " +
                    size_text(format.width, format.height) + ", " + describe_bmp_format(format) +
                    ".";
        without_palette = "has " + std::to_string(format.bits_per_pixel) + " bits per pixel";
    } else {
        Read<Picture> picture = read_picture(std::move(file));
        if (!picture) {
            complain(kit,
                     request.input + ": " + describe(picture.refusal()) + "; nothing was written");
            return false;
        }
        read.emplace(std::move(*picture));
        own_width = read->width;
        own_height = read->height;
        own_indexed = read->indexed;
        own_palette = read->palette;
        read_line = "Read " + request.input + ": " + read->description + ".";
        without_palette = "is " + read->description;
        warnings = read->warnings;
    }
    if (request.keep_numbers && !own_indexed) {
        complain(kit, request.input +
                          ": --keep-numbers needs a picture with a palette, and this one " +
                          without_palette + "; nothing was written");
        return false;
    }
    // A picture of the game's size, or one kept at its own, is fixed as it is read; any other is
    // held whole and fitted to the screen first.
    // auto chooses by the picture as it was drawn: a scaler's blends at the edges of flat areas
    // are not the artist's colours, and would make drawn art look like a photo.
    DitherChoice choice;
    if (!request.keep_numbers) {
        const ColourRows own_rows{own_width, own_height, [&](std::int64_t y, std::uint32_t* out) {
                                      if (read) {
                                          read->read_colours(y, out);
                                      } else {
                                          decoded->read_colours(y, out);
                                      }
                                  }};
        choice = choose_dither(own_rows, request.dither);
    }
    std::optional<FittedPicture> fitted;
    if (request.screen_fit != ScreenFit::keep_size &&
        (own_width != screen_width || own_height != screen_height)) {
        fitted = fit_to_screen(read ? std::move(*read) : picture_of(*decoded), request.screen_fit);
        // The file's memory goes before dithering, unless the result still reads from it (a
        // picture the fit takes as it is).
        if (!fitted->picture.colour_rows && !fitted->picture.number_rows) decoded = Refusal{};
        read.reset();
    }
    const std::int64_t width = fitted ? fitted->picture.width : own_width;
    const std::int64_t height = fitted ? fitted->picture.height : own_height;
    const bool indexed = fitted ? fitted->picture.indexed : own_indexed;
    std::string why;
    if (!TitleBitmap::fits(width, height, why)) {
        complain(kit, request.input + ": " + why + "; nothing was written");
        return false;
    }
    if (request.keep_numbers && !indexed) {
        complain(kit, request.input + ": --keep-numbers keeps colour numbers, and scaling " +
                          size_text(own_width, own_height) +
                          " to the screen mixes colours; --keep-size keeps its size; nothing "
                          "was written");
        return false;
    }
    const std::vector<Rgb> palette = fitted ? fitted->picture.palette : own_palette;

    title.width = width;
    title.height = height;
    if (title.into_bitmap) {
        title.bitmap.emplace(width, height);
    } else {
        title.numbers.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    // Each row of numbers as it is made.
    const std::size_t row_width = static_cast<std::size_t>(width);
    auto numbers_row = [&](std::int64_t y) {
        return title.numbers.data() + static_cast<std::size_t>(y) * row_width;
    };
    title.lines.push_back(read_line);
    for (const std::string& warning : warnings) {
        title.lines.push_back("It was read despite a fault: " + warning + ".");
    }
    if (fitted) title.lines.push_back(fitted->report);
    if (!request.keep_numbers) {
        ColourRows rows{width, height, {}};
        if (fitted) {
            rows.read = [&](std::int64_t y, std::uint32_t* out) {
                fitted->picture.read_colours(y, out);
            };
        } else if (read) {
            rows.read = [&](std::int64_t y, std::uint32_t* out) { read->read_colours(y, out); };
        } else {
            rows.read = [&](std::int64_t y, std::uint32_t* out) { decoded->read_colours(y, out); };
        }
        // auto looks at the picture fitted to the screen, knowing what it was as drawn.
        const DitherSettings settings{request.dither, request.strength, request.path, choice};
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

    std::optional<ColourFixer> fixer;
    if (fitted) {
        fixer.emplace(fitted->picture, true);
    } else if (read) {
        fixer.emplace(*read, true);
    } else {
        fixer.emplace(*decoded, true);
    }
    std::vector<std::uint8_t> row(title.into_bitmap ? row_width : 0);
    for (std::int64_t y = 0; y < height; ++y) {
        if (title.into_bitmap) {
            fixer->fix_row(y, row.data());
            title.bitmap->set_row(y, row.data());
        } else {
            fixer->fix_row(y, numbers_row(y));
        }
    }
    std::uint64_t shown_differently = 0;
    for (std::size_t n = 0; n < fixer->uses().size(); ++n) {
        if (fixer->uses()[n] == 0) continue;
        if (n > largest_game_number) {
            complain(kit, request.input + ": colour number " + std::to_string(n) +
                              " is used, and the game's numbers go up to 15; without "
                              "--keep-numbers each pixel gets its nearest EGA colour; "
                              "nothing was written");
            return false;
        }
        const Rgb colour = n < palette.size() ? palette[n] : Rgb{};
        if (ega_colour_of(colour) != static_cast<int>(n)) shown_differently += fixer->uses()[n];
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
