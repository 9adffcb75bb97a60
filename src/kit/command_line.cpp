#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "driver/import_driver.h"
#include "formats/title_format.h"
#include "kit/commands.h"
#include "kit/kit.h"
#include "kit/kit_files.h"
#include "util/file_system.h"
#include "util/process.h"

namespace titleimport {

namespace {

// The files the game and titleimport use, where the command line names none.
constexpr std::string_view default_bitmap = title_bitmap_name;
constexpr std::string_view default_archive = archive_name;
constexpr std::string_view default_preview = "TITLESCR.PNG";

constexpr std::string_view main_help =
    "Usage: titlekit COMMAND [OPTIONS] [FILE...]\n"
    "Checks, fixes and takes out the game's title picture, for titleimport.\n"
    "\n"
    "Commands:\n"
    "  check [FILE]               say what FILE (TITLESCR.BMP) is, whether titleimport\n"
    "                             takes it and whether the game shows it as painted\n"
    "  fix INPUT [OUTPUT]         turn any BMP picture into the 16-colour bitmap\n"
    "                             titleimport takes (OUTPUT: TITLESCR.BMP)\n"
    "  export [ARCHIVE [OUTPUT]]  take the title picture out of ARCHIVE (ZORIDAZ.CMP)\n"
    "                             as that bitmap (OUTPUT: TITLESCR.BMP), or a PNG\n"
    "  preview [FILE [OUTPUT]]    show FILE (TITLESCR.BMP) as the game's 4:3 screen\n"
    "                             shows it, in a PNG (OUTPUT: TITLESCR.PNG)\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help; `titlekit COMMAND --help` shows a command's\n"
    "      --version  show the version\n"
    "\n"
    "Reports go to standard output, errors to standard error. Exit status: 0 on\n"
    "success, 1 on failure, 2 when the command line is not understood.\n";

constexpr std::string_view check_help =
    "Usage: titlekit check [--frame N] [--as-stored] [FILE]\n"
    "Says what FILE (default TITLESCR.BMP) is, whether titleimport takes it and\n"
    "whether the game shows it as painted. A file that starts with \"SLIB\" is read\n"
    "as the game's archive: its entries are listed and every length is checked.\n"
    "\n"
    "Options:\n"
    "  --brightness N, --contrast N, --saturation N, --gamma G\n"
    "              taken as fix takes them, and not applied: check reports the\n"
    "              file as it is, and says so\n"
    "  --focus X,Y\n"
    "              said as fix --fill would use it: the part of the picture it\n"
    "              keeps (see 'titlekit fix --help')\n"
    "  --frame N   read frame N of an animated GIF or WebP (default 1, the first)\n"
    "  --as-stored take a photo as stored, not turned upright as its camera\n"
    "              recorded (see 'titlekit fix --help')\n"
    "  -h, --help  show this help\n"
    "\n"
    "Exit status: 0 when titleimport takes the bitmap and the game shows it as\n"
    "painted (for an archive: when it is exactly as titleimport writes it),\n"
    "1 otherwise, 2 when the command line is not understood.\n";

constexpr std::string_view fix_help =
    "Usage: titlekit fix [--force] [--keep-numbers] [--dither MODE] [--strength N]\n"
    "                    [--brightness N] [--contrast N] [--saturation N] [--gamma G]\n"
    "                    [--fit | --fill [--focus X,Y] | --stretch | --keep-size]\n"
    "                    [--frame N] [--as-stored] INPUT [OUTPUT]\n"
    "       titlekit fix --in-place [OPTIONS] FILE\n"
    "Reads the picture INPUT (BMP, PNG, JPEG, WebP, GIF, PCX or IFF) and writes\n"
    "OUTPUT (default TITLESCR.BMP) as the bitmap titleimport takes: 4 bits per\n"
    "pixel, the 16 EGA colours in order, uncompressed.\n"
    "\n"
    "A colour within 8 of an EGA colour on each of red, green and blue is that\n"
    "colour. The others are made of the 16 by MODE:\n"
    "  none       each pixel the EGA colour nearest to the eye (in OKLab)\n"
    "  diffusion  error diffusion: each pixel's error carried on to the next, in\n"
    "             linear light; best for photos and smooth ramps\n"
    "  pattern    ordered dithering: a flat colour becomes a small repeating pattern,\n"
    "             the look of DOS-era art\n"
    "  search     searched for against a model of the eye on the game's screen:\n"
    "             error diffusion first, then each pixel tries every colour and\n"
    "             a swap with its neighbours; flat areas become calm patterns\n"
    "  auto       (the default) a picture of EGA colours exactly; otherwise none,\n"
    "             pattern or search, whichever the model of the eye finds nearest,\n"
    "             keeping none for drawn art that it finds nearly as near\n"
    "A width that is not a multiple of 8 is padded on the right with colour 0.\n"
    "INPUT is never changed.\n"
    "\n"
    "The game shows 320 x 200 on a 4:3 screen, each pixel 1.2 times as tall as\n"
    "wide. A picture of another size is taken as drawn with square pixels and\n"
    "scaled as the screen will show it; one that is a 320 x 200 picture enlarged\n"
    "(every 2 x 2, 3 x 3, ... block one colour) is reduced by whole blocks.\n"
    "A photo whose camera recorded how it was held (EXIF orientation, in JPEG, PNG\n"
    "and WebP) is first turned upright, as viewers show it.\n"
    "\n"
    "Options:\n"
    "  --force         replace OUTPUT if it exists (never INPUT itself)\n"
    "  --in-place      replace FILE itself with the fixed picture, whole or not at all\n"
    "  --keep-numbers  keep the colour numbers of a picture with a palette as they\n"
    "                  are, for pictures painted by number (numbers up to 15)\n"
    "  --dither MODE   auto, none, diffusion, pattern or search (see above)\n"
    "  --strength N    how much of each pixel's error diffusion or search spreads\n"
    "                  over its neighbours, 0 to 100 percent (default 80; 0 is none)\n"
    "  --brightness N  -100 to 100 (default 0): N percent of white added or taken\n"
    "  --contrast N    -100 to 100 (default 0): -100 is flat grey, 100 splits at the\n"
    "                  middle\n"
    "  --saturation N  -100 to 100 (default 0): -100 is grey, 100 doubles the colour\n"
    "  --gamma G       0.1 to 10 (default 1): above 1 lightens the mid-tones\n"
    "                  (the four work on the stored values as ImageMagick's\n"
    "                  -brightness-contrast and -gamma and Pillow's Color do, in that\n"
    "                  order, before the colours are chosen)\n"
    "  --fit           scale to fit the screen, its shape kept, with black bars\n"
    "                  (the default)\n"
    "  --fill          scale to cover the screen, its shape kept, the middle kept\n"
    "  --focus X,Y     under --fill, keep the part nearest the point X % across and\n"
    "                  Y % down the picture, 0 to 100 with at most one decimal\n"
    "                  (default 50,50, the middle)\n"
    "  --stretch       scale to 320 x 200 whatever its shape\n"
    "  --keep-size     keep the picture's own size\n"
    "  --frame N       take frame N of an animated GIF or WebP, as viewers show it\n"
    "                  (default 1, the first)\n"
    "  --as-stored     take a photo as stored, not turned upright as its camera\n"
    "                  recorded\n"
    "  -h, --help      show this help\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 otherwise, 2 when the command line\n"
    "is not understood.\n";

constexpr std::string_view export_help =
    "Usage: titlekit export [--force] [ARCHIVE [OUTPUT]]\n"
    "Takes the title picture (the entry TITLESCR.LBM, or the only entry) out of the\n"
    "game's archive ARCHIVE (default ZORIDAZ.CMP) and writes it to OUTPUT (default\n"
    "TITLESCR.BMP) as the bitmap titleimport takes, so that importing it again gives\n"
    "the same archive.\n"
    "\n"
    "Options:\n"
    "  --force     replace OUTPUT if it exists (never ARCHIVE itself)\n"
    "  -h, --help  show this help\n"
    "\n"
    "An OUTPUT ending in .png (in any case) is written as a PNG of the picture's\n"
    "bare pixels in the colours the game shows.\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 otherwise, 2 when the command line\n"
    "is not understood.\n";

constexpr std::string_view preview_help =
    "Usage: titlekit preview [--force] [--pixel WxH] [--dither MODE] [--strength N]\n"
    "                        [--brightness N] [--contrast N] [--saturation N]\n"
    "                        [--gamma G] [--keep-numbers] [--fit | --fill\n"
    "                        [--focus X,Y] | --stretch | --keep-size]\n"
    "                        [--frame N] [--as-stored] [FILE [OUTPUT]]\n"
    "Writes OUTPUT (default TITLESCR.PNG), a PNG of FILE (default TITLESCR.BMP) as\n"
    "the game shows it on its 4:3 screen: each pixel a block 5 wide and 6 tall, so\n"
    "the 320 x 200 title becomes 1600 x 1200.\n"
    "\n"
    "FILE may be anything check reads: a bitmap titleimport takes is shown as it\n"
    "puts it into the archive; the game's archive shows its title; any other\n"
    "picture is shown as titlekit fix makes it, with the same options (see\n"
    "'titlekit fix --help').\n"
    "\n"
    "Options:\n"
    "  --force       replace OUTPUT if it exists (never FILE itself)\n"
    "  --pixel WxH   each pixel a block W wide and H tall, 1 to 16 each (default\n"
    "                5x6; 1x1 for the bare pixels)\n"
    "  --dither, --strength, --brightness, --contrast, --saturation, --gamma,\n"
    "  --keep-numbers, --fit, --fill, --focus, --stretch, --keep-size\n"
    "                as for fix (a bitmap titleimport takes and the archive are\n"
    "                shown as the game shows them, without adjustments)\n"
    "  --frame N, --as-stored\n"
    "                as for fix\n"
    "  -h, --help    show this help\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 otherwise, 2 when the command line\n"
    "is not understood.\n";

struct CommandEntry {
    std::string_view name;
    std::string_view help;
    std::size_t most_files;
    std::size_t fewest_files;
    bool takes_force;
    bool takes_keep_numbers;
    bool takes_screen_fit;  // --fit, --fill, --stretch, --keep-size
    bool takes_in_place;
    bool takes_dither;  // --dither, --strength
    bool takes_pixel;
    bool takes_adjustments;  // --brightness, --contrast, --saturation, --gamma
    bool takes_focus;
    bool takes_frame;
    bool takes_as_stored;
};

constexpr CommandEntry commands[] = {
    {"check", check_help, 1, 0, false, false, false, false, false, false, true, true, true, true},
    {"fix", fix_help, 2, 1, true, true, true, true, true, false, true, true, true, true},
    {"export", export_help, 2, 0, true, false, false, false, false, false, false, false, false,
     false},
    {"preview", preview_help, 2, 0, true, true, true, false, true, true, true, true, true, true},
};

int usage_error(const Kit& kit, std::string_view problem, std::string_view help_command) {
    complain(kit, problem);
    console_write_error(kit.console, "Try 'titlekit " + std::string(help_command) +
                                         (help_command.empty() ? "" : " ") + "--help'.\n");
    return kit_usage_error;
}

// A whole number from `lowest` to `highest`, all of `text`, of at most `digits` digits.
std::optional<int> whole_number(std::string_view text, int lowest, int highest,
                                std::size_t digits = 3) {
    if (text.empty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

// A whole number from -100 to 100, all of `text`, with or without its sign.
std::optional<int> signed_percent(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        const std::optional<int> size = whole_number(text.substr(1), 0, 100);
        if (!size) return std::nullopt;
        return text[0] == '-' ? -*size : *size;
    }
    return whole_number(text, 0, 100);
}

// A gamma from 0.1 to 10 with at most two decimals ("2.2", "0.45", "1"), in hundredths.
std::optional<int> gamma_hundredths(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && decimals.empty()) return std::nullopt;
    if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 2)) {
        return std::nullopt;
    }
    const std::optional<int> units = whole.empty() ? 0 : whole_number(whole, 0, 10);
    const std::optional<int> parts = decimals.empty() ? 0 : whole_number(decimals, 0, 99);
    if (!units || !parts) return std::nullopt;
    const int value = *units * 100 + (decimals.size() == 1 ? *parts * 10 : *parts);
    if (value < Adjustments::lowest_gamma_hundredths ||
        value > Adjustments::highest_gamma_hundredths) {
        return std::nullopt;
    }
    return value;
}

// A percent of the picture from 0 to 100 with at most one decimal ("30", "30.5"), in tenths.
std::optional<int> percent_tenths(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimal =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && decimal.empty()) return std::nullopt;
    if (point != std::string_view::npos && decimal.size() != 1) return std::nullopt;
    const std::optional<int> units = whole.empty() ? 0 : whole_number(whole, 0, 100);
    const std::optional<int> tenth = decimal.empty() ? 0 : whole_number(decimal, 0, 9);
    if (!units || !tenth || *units * 10 + *tenth > ScreenFocus::most) return std::nullopt;
    return *units * 10 + *tenth;
}

int run_command(const Kit& kit, const CommandEntry& command,
                const std::vector<std::string>& words) {
    std::vector<std::string> files;
    bool force = false, keep_numbers = false, in_place = false, options_ended = false;
    bool upright = true;
    const std::string name(command.name);
    constexpr std::pair<std::string_view, ScreenFit> screen_fits[] = {
        {"--fit", ScreenFit::fit},
        {"--fill", ScreenFit::fill},
        {"--stretch", ScreenFit::stretch},
        {"--keep-size", ScreenFit::keep_size},
    };
    std::string screen_fit_option;
    ScreenFit screen_fit = ScreenFit::fit;
    DitherMode dither = DitherMode::automatic;
    int strength = default_diffusion_strength;
    int pixel_width = 5, pixel_height = 6;
    int frame = 1;
    Adjustments adjustments;
    ScreenFocus focus;
    constexpr std::pair<std::string_view, int Adjustments::*> percent_options[] = {
        {"--brightness", &Adjustments::brightness},
        {"--contrast", &Adjustments::contrast},
        {"--saturation", &Adjustments::saturation},
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // An option's value: the word after it, or after its '='.
        std::string value;
        bool has_value = false;
        auto takes_value = [&](std::string_view option) {
            if (word == option) {
                if (i + 1 < words.size()) {
                    value = words[++i];
                    has_value = true;
                }
                return true;
            }
            if (word.size() > option.size() && word.compare(0, option.size(), option) == 0 &&
                word[option.size()] == '=') {
                value = word.substr(option.size() + 1);
                has_value = true;
                return true;
            }
            return false;
        };
        if (!options_ended && command.takes_dither && takes_value("--dither")) {
            const std::optional<DitherMode> mode = parse_dither_mode(value);
            if (!has_value || !mode) {
                return usage_error(kit,
                                   name +
                                       ": --dither takes auto, none, diffusion, pattern or search" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            dither = *mode;
        } else if (!options_ended && command.takes_dither && takes_value("--strength")) {
            const std::optional<int> percent = whole_number(value, 0, 100);
            if (!has_value || !percent) {
                return usage_error(kit,
                                   name + ": --strength takes a whole number from 0 to 100" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            strength = *percent;
        } else if (const auto* percent =
                       !options_ended && command.takes_adjustments
                           ? std::find_if(std::begin(percent_options), std::end(percent_options),
                                          [&](const auto& p) { return takes_value(p.first); })
                           : std::end(percent_options);
                   percent != std::end(percent_options)) {
            const std::optional<int> amount = signed_percent(value);
            if (!has_value || !amount) {
                return usage_error(kit,
                                   name + ": " + std::string(percent->first) +
                                       " takes a whole number from -100 to 100" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            adjustments.*(percent->second) = *amount;
        } else if (!options_ended && command.takes_adjustments && takes_value("--gamma")) {
            const std::optional<int> hundredths = gamma_hundredths(value);
            if (!has_value || !hundredths) {
                return usage_error(kit,
                                   name +
                                       ": --gamma takes a number from 0.1 to 10, with at most "
                                       "two decimals" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            adjustments.gamma_hundredths = *hundredths;
        } else if (!options_ended && command.takes_focus && takes_value("--focus")) {
            const std::size_t comma = value.find(',');
            const std::optional<int> across =
                comma == std::string::npos ? std::nullopt : percent_tenths(value.substr(0, comma));
            const std::optional<int> down =
                comma == std::string::npos ? std::nullopt : percent_tenths(value.substr(comma + 1));
            if (!has_value || !across || !down) {
                return usage_error(kit,
                                   name +
                                       ": --focus takes X,Y, each a percent of the picture from 0 "
                                       "to 100 with at most one decimal (50,50 is the middle)" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            focus = {*across, *down};
        } else if (!options_ended && command.takes_pixel && takes_value("--pixel")) {
            const std::size_t by = value.find('x');
            const std::optional<int> w =
                by == std::string::npos ? std::nullopt : whole_number(value.substr(0, by), 1, 16);
            const std::optional<int> h =
                by == std::string::npos ? std::nullopt : whole_number(value.substr(by + 1), 1, 16);
            if (!has_value || !w || !h) {
                return usage_error(kit,
                                   name +
                                       ": --pixel takes WxH, each a whole number from 1 to 16 "
                                       "(5x6 is the game's screen, 1x1 the bare pixels)" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            pixel_width = *w;
            pixel_height = *h;
        } else if (!options_ended && command.takes_frame && takes_value("--frame")) {
            const std::optional<int> number = whole_number(value, 1, 99999, 5);
            if (!has_value || !number) {
                return usage_error(kit,
                                   name + ": --frame takes a frame's number, 1 for the first" +
                                       (has_value ? ", not '" + value + "'" : ""),
                                   name);
            }
            frame = *number;
        } else if (options_ended || word.size() < 2 || word[0] != '-') {
            files.push_back(word);
        } else if (word == "--") {
            options_ended = true;
        } else if (word == "-h" || word == "--help") {
            console_write(kit.console, command.help);
            return kit_success;
        } else if (word == "--force" && command.takes_force) {
            force = true;
        } else if (word == "--keep-numbers" && command.takes_keep_numbers) {
            keep_numbers = true;
        } else if (const auto* fit = std::find_if(std::begin(screen_fits), std::end(screen_fits),
                                                  [&](const auto& f) { return word == f.first; });
                   fit != std::end(screen_fits) && command.takes_screen_fit) {
            if (!screen_fit_option.empty() && screen_fit_option != word) {
                return usage_error(kit,
                                   name + ": " + screen_fit_option + " and " + word +
                                       " cannot go together; choose one of --fit, --fill, "
                                       "--stretch and --keep-size",
                                   name);
            }
            screen_fit_option = word;
            screen_fit = fit->second;
        } else if (word == "--in-place" && command.takes_in_place) {
            in_place = true;
        } else if (word == "--as-stored" && command.takes_as_stored) {
            upright = false;
        } else {
            return usage_error(kit, name + ": unknown option '" + word + "'", name);
        }
    }
    if (files.size() > command.most_files) {
        return usage_error(kit,
                           name + ": too many file names (it takes at most " +
                               std::to_string(command.most_files) + ")",
                           name);
    }
    if (in_place && (files.size() != 1 || force)) {
        return usage_error(kit, name + ": --in-place takes one FILE, which it replaces", name);
    }
    if (keep_numbers && !adjustments.identity()) {
        return usage_error(kit,
                           name +
                               ": --keep-numbers keeps the colour numbers, and --brightness, "
                               "--contrast, --saturation and --gamma change colours; choose one",
                           name);
    }
    if (files.size() < command.fewest_files) {
        return usage_error(kit, name + ": which picture? Name the INPUT file", name);
    }
    // A default name means the file the import would take for it, in any case.
    bool ambiguous = false;
    auto file = [&](std::size_t index, std::string_view fallback) {
        if (index < files.size()) return files[index];
        const NameInAnyCase found = find_name_in_any_case(kit.folder, fallback);
        if (!found.ambiguous.empty() && !ambiguous) {
            std::string names;
            for (const std::string& one : found.ambiguous)
                names += (names.empty() ? "" : ", ") + one;
            complain(kit, std::string(fallback) +
                              " is not here, but several files have its name in "
                              "other case: " +
                              names + "; name the one to use");
            ambiguous = true;
        }
        if (found.other_case) {
            complain(kit, found.name + ": taken as " + std::string(fallback) +
                              ", the same name in other case");
        }
        return found.name;
    };
    if (command.name == "check") {
        const std::string name = file(0, default_bitmap);
        return ambiguous ? kit_failure
                         : run_check(kit, name, adjustments, frame - 1, focus, upright);
    }
    if (command.name == "fix") {
        FixRequest fix;
        fix.input = files[0];
        fix.keep_numbers = keep_numbers;
        fix.screen_fit = screen_fit;
        fix.focus = focus;
        fix.dither = dither;
        fix.strength = strength;
        fix.adjustments = adjustments;
        fix.frame = frame - 1;
        fix.upright = upright;
        if (in_place) {
            fix.output = files[0];
            fix.force = true;
            fix.in_place = true;
            return run_fix(kit, fix);
        }
        fix.output = file(1, default_bitmap);
        fix.force = force;
        return ambiguous ? kit_failure : run_fix(kit, fix);
    }
    if (command.name == "preview") {
        const std::string input = file(0, default_bitmap);
        const std::string output = file(1, default_preview);
        if (ambiguous) return kit_failure;
        PreviewRequest preview;
        preview.fix.input = input;
        preview.fix.output = output;
        preview.fix.force = force;
        preview.fix.keep_numbers = keep_numbers;
        preview.fix.screen_fit = screen_fit;
        preview.fix.focus = focus;
        preview.fix.dither = dither;
        preview.fix.strength = strength;
        preview.fix.adjustments = adjustments;
        preview.fix.frame = frame - 1;
        preview.fix.upright = upright;
        preview.output = output;
        preview.force = force;
        preview.pixel_width = pixel_width;
        preview.pixel_height = pixel_height;
        return run_preview(kit, preview);
    }
    const std::string archive = file(0, default_archive);
    const std::string output = file(1, default_bitmap);
    return ambiguous ? kit_failure : run_export(kit, {archive, output, force});
}

int run_words(const Kit& kit, const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return usage_error(kit, "which command? check, fix, export or preview", "");
    const std::string& first = arguments[0];
    if (first == "-h" || first == "--help" || first == "help") {
        if (first == "help" && arguments.size() > 1) {
            for (const CommandEntry& command : commands) {
                if (arguments[1] == command.name) {
                    console_write(kit.console, command.help);
                    return kit_success;
                }
            }
            return usage_error(kit, "no command '" + arguments[1] + "'", "");
        }
        console_write(kit.console, main_help);
        return kit_success;
    }
    if (first == "--version") {
        // The build gives the project's version.
        console_write(kit.console, "titlekit " TITLEKIT_VERSION "\n");
        return kit_success;
    }
    for (const CommandEntry& command : commands) {
        if (first == command.name) {
            return run_command(kit, command, {arguments.begin() + 1, arguments.end()});
        }
    }
    if (first.size() > 1 && first[0] == '-') {
        return usage_error(kit, "unknown option '" + first + "'", "");
    }
    return usage_error(
        kit, "no command '" + first + "'; the commands are check, fix, export and preview", "");
}

constexpr std::string_view window_help =
    "\n"
    "To make a picture into the game's title: drop it on titlekit.exe. It becomes\n"
    "TITLESCR.BMP beside titlekit.exe; then double-click titleimport.exe.\n";

bool is_command_or_option(const std::string& word) {
    if (word.size() > 1 && word[0] == '-') return true;
    if (word == "help") return true;
    for (const CommandEntry& command : commands) {
        if (word == command.name) return true;
    }
    return false;
}

// A picture dropped on the program: fixed into TITLESCR.BMP beside it, asking before an old one
// is replaced.
int fix_dropped_picture(const Kit& kit, const std::vector<std::string>& pictures) {
    const std::string folder = program_folder();
    if (folder.empty()) {
        complain(kit, "cannot tell which folder titlekit is in; nothing was written");
        return kit_failure;
    }
    if (pictures.size() > 1) {
        report(kit, "Only the first picture is made into the title: " + pictures[0]);
    }
    const Kit beside{folder, kit.console};
    bool replace = false;
    if (name_exists(folder, default_bitmap)) {
        console_write(kit.console, std::string(default_bitmap) +
                                       " is there already, beside titlekit. Replace it? Type y "
                                       "and Enter to replace it, or Enter to keep it: ");
        const std::string answer = console_read_line(kit.console);
        replace = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
        if (!replace) {
            report(kit, "Kept the old " + std::string(default_bitmap) + "; nothing was written.");
            return kit_failure;
        }
    }
    FixRequest fix;
    fix.input = pictures[0];
    fix.output = std::string(default_bitmap);
    fix.force = replace;
    return run_fix(beside, fix);
}

}  // namespace

int run_titlekit_program(const Kit& kit, const std::vector<std::string>& arguments) {
    // From a command prompt, a script or a terminal: the command line as it is.
    if (!console_window_closes_at_exit(kit.console)) return run_titlekit(kit, arguments);
    // Alone in a window of its own: double-clicked, or given pictures dropped on it. The window
    // closes when the program ends, so it waits until its words have been read.
    int status = kit_success;
    if (arguments.empty()) {
        console_write(kit.console, std::string(main_help) + std::string(window_help));
    } else if (is_command_or_option(arguments[0])) {
        status = run_titlekit(kit, arguments);
    } else {
        status = fix_dropped_picture(kit, arguments);
    }
    console_write_prompt(kit.console, "Press Enter to close this window. ");
    console_read_line(kit.console);
    return status;
}

int run_titlekit(const Kit& kit, const std::vector<std::string>& arguments) {
    // Every failure a command foresees ends in its own message; these are for the rest, so that
    // nothing ends the program without a word.
    try {
        const int status = run_words(kit, arguments);
        // A report nobody could read is a failure, as for the standard tools.
        if (kit.console.output_lost) {
            complain(kit, "could not write the report to standard output");
            return status == kit_success ? kit_failure : status;
        }
        return status;
    } catch (const std::bad_alloc&) {
        complain(kit, "not enough memory for this picture");
    } catch (const std::exception& error) {
        complain(kit, std::string("stopped by an error: ") + error.what());
    }
    return kit_failure;
}

}  // namespace titleimport
