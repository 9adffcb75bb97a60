/*
 * Holds titlekit's help as constant texts and builds the one asked for. The texts name some
 * defaults as words in braces; help_text picks a text by its topic and passes it through filled,
 * which copies it with the values from kit_defaults.h put in. Other numbers and rules in the texts
 * are typed out, so they have to be changed by hand along with the code they describe. Nothing is
 * kept between calls: each call builds its string afresh.
 */
#include "kit/help_texts.h"

#include <string>

#include "kit/kit_defaults.h"

namespace titleimport {

namespace {

// {bitmap}, {archive}, {preview}, {strength} and {pixel} stand for the defaults, which are named
// once, in kit_defaults.h.

constexpr std::string_view main_help =
    "Usage: titlekit COMMAND [OPTIONS] [FILE...]\n"
    "Checks, fixes and takes out the game's title picture, for titleimport.\n"
    "\n"
    "Commands:\n"
    "  check [FILE]               say what FILE ({bitmap}) is, whether titleimport\n"
    "                             takes it and whether the game shows it as painted\n"
    "  fix INPUT [OUTPUT]         turn any picture (PNG, JPEG, GIF, PCX, LBM or BMP)\n"
    "                             into the 16-colour bitmap titleimport takes,\n"
    "                             fitted to the game's screen (OUTPUT: {bitmap})\n"
    "  export [ARCHIVE [OUTPUT]]  take the title picture out of ARCHIVE ({archive})\n"
    "                             as that bitmap (OUTPUT: {bitmap}), or a PNG\n"
    "  preview [FILE [OUTPUT]]    show FILE ({bitmap}) as the game's 4:3 screen\n"
    "                             shows it, in a PNG (OUTPUT: {preview})\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help (`titlekit COMMAND --help` shows the help of\n"
    "                 a command)\n"
    "      --version  show the version\n"
    "\n"
    "Reports go to standard output, errors to standard error. Exit status: 0 on\n"
    "success, 1 on failure, 2 when the command line is not understood.\n";

// The exit statuses are typed out as digits and have to agree with kit_success, kit_failure and
// kit_usage_error in kit.h, as in the other texts. Here 1 does not only mean that the command
// failed: a bitmap that titleimport takes but the game shows otherwise than painted gives 1 as
// well, which a script calling check has to allow for.
constexpr std::string_view check_help =
    "Usage: titlekit check [--frame N] [--as-stored] [FILE]\n"
    "Says what FILE (default {bitmap}) is, whether titleimport takes it and\n"
    "whether the game shows it as painted; for any other picture (PNG, JPEG, WebP,\n"
    "GIF, PCX, LBM or BMP, known by its content), what titlekit fix makes of it. A file\n"
    "that starts with \"SLIB\" is read as the game's archive: its entries are\n"
    "listed and every length is checked.\n"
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

// Only {bitmap} and {strength} are filled in; the ranges, the other defaults and the screen size
// are plain text. The 1.2 follows from the screen: 200 rows of that height measure 240, and 320 to
// 240 is 4:3. The limit of 15 under --keep-numbers is largest_game_number in fix_command.cpp, and
// the refusal under --in-place is the bitmaps_only check of make_title_of there. Where a line is
// split over two literals, the compiler joins them, so the printed line has no break at that
// point.
constexpr std::string_view fix_help =
    "Usage: titlekit fix [--force] [--keep-numbers] [--dither MODE] [--strength N]\n"
    "                    [--brightness N] [--contrast N] [--saturation N] [--gamma G]\n"
    "                    [--fit | --fill [--focus X,Y] | --stretch | --keep-size]\n"
    "                    [--frame N] [--as-stored] INPUT [OUTPUT]\n"
    "       titlekit fix --in-place [OPTIONS] FILE.BMP\n"
    "Reads the picture INPUT (PNG, JPEG, WebP, GIF, PCX, LBM or BMP, known by its\n"
    "content) and writes OUTPUT (default {bitmap}) as the bitmap titleimport takes: 4 bits\n"
    "per pixel, the 16 EGA colours in order, uncompressed. INPUT is never changed.\n"
    "\n"
    "The game shows 320 x 200 on a 4:3 screen, each pixel 1.2 times as tall as\n"
    "wide. A picture of another size is taken as drawn with square pixels and\n"
    "fitted to the screen as it will show it, with black bars (--fit, the default):\n"
    "drawn art that fits is enlarged by whole pixels, a 320 x 200 picture enlarged\n"
    "(every 2 x 2, 3 x 3, ... block one colour) is reduced by whole blocks, and\n"
    "anything else is scaled. With --keep-size it keeps its own size, and a width\n"
    "that is not a multiple of 8 is padded on the right with colour 0. A photo whose\n"
    "camera recorded how it was held (EXIF orientation, in JPEG, PNG and WebP) is\n"
    "first turned upright, as viewers show it.\n"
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
    "\n"
    "Options:\n"
    "  --force         replace OUTPUT if it exists (never INPUT itself)\n"
    "  --in-place      replace the bitmap FILE.BMP itself with the fixed bitmap,\n"
    "                  whole or not at all (another format is refused)\n"
    "  --keep-numbers  keep the colour numbers of a picture with a palette as they\n"
    "                  are, for pictures painted by number (numbers up to 15)\n"
    "  --dither MODE   auto, none, diffusion, pattern or search (see above)\n"
    "  --strength N    how much of each pixel's error diffusion or search spreads\n"
    "                  over its neighbours, 0 to 100 percent (default {strength}; 0 is "
    "none)\n"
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
    "  --keep-size     keep the picture's own size, its width padded to a multiple\n"
    "                  of 8 with colour 0\n"
    "  --frame N       take frame N of an animated GIF or WebP, as viewers show it\n"
    "                  (default 1, the first)\n"
    "  --as-stored     take a photo as stored, not turned upright as its camera\n"
    "                  recorded\n"
    "  -h, --help      show this help\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 otherwise, 2 when the command line\n"
    "is not understood.\n";

// The two kinds of output are the two branches of run_export: a name that ends_in_png accepts goes
// to write_title_png with blocks of 1 by 1, hence the bare pixels, and any other name gets the
// bitmap. A change to either branch has to be told here too.
constexpr std::string_view export_help =
    "Usage: titlekit export [--force] [ARCHIVE [OUTPUT]]\n"
    "Takes the title picture (the entry TITLESCR.LBM, or the only entry) out of the\n"
    "game's archive ARCHIVE (default {archive}) and writes it to OUTPUT (default\n"
    "{bitmap}) as the bitmap titleimport takes, so that importing it again gives\n"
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

// The block size and the size of the enlarged screen are both filled in from the same constants,
// so they stay in step when the default block changes. With a block of 5 by 6, for instance, a
// screen of 320 x 200 would be given as 1600 x 1200. The 320 x 200 in the sentence is itself typed
// out and would not follow a change of screen_width or screen_height.
constexpr std::string_view preview_help =
    "Usage: titlekit preview [--force] [--pixel WxH] [--dither MODE] [--strength N]\n"
    "                        [--brightness N] [--contrast N] [--saturation N]\n"
    "                        [--gamma G] [--keep-numbers] [--fit | --fill\n"
    "                        [--focus X,Y] | --stretch | --keep-size]\n"
    "                        [--frame N] [--as-stored] [FILE [OUTPUT]]\n"
    "Writes OUTPUT (default {preview}), a PNG of FILE (default {bitmap}) as\n"
    "the game shows it on its 4:3 screen: each pixel a block {pixel_width} wide and "
    "{pixel_height} tall, so\n"
    "the 320 x 200 title becomes {screen_width} x {screen_height}.\n"
    "\n"
    "FILE may be anything check reads: a bitmap titleimport takes is shown as it\n"
    "puts it into the archive; the game's archive shows its title; any other\n"
    "picture is shown as titlekit fix makes it, with the same options (see\n"
    "'titlekit fix --help').\n"
    "\n"
    "Options:\n"
    "  --force       replace OUTPUT if it exists (never FILE itself)\n"
    "  --pixel WxH   each pixel a block W wide and H tall, 1 to {largest_pixel} each "
    "(default\n"
    "                {pixel_width}x{pixel_height}; 1x1 for the bare pixels)\n"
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

// Not a whole help text: help_text puts it after main_help. That one ends its last line itself, so
// the line break at the start here makes the empty line between the two.
constexpr std::string_view window_help =
    "\n"
    "To make a picture into the game's title: drop it on titlekit.exe. It becomes\n"
    "{bitmap} beside titlekit.exe; then double-click titleimport.exe.\n";

// The text with each {name} replaced by its default.
std::string filled(std::string_view text) {
    // One row for each name that can be replaced; a name used in a text without a row here is
    // printed as it stands, braces and all. The braces belong to the name, and the closing one
    // keeps any name from being the start of another, so the order of the rows does not matter.
    const struct {
        std::string_view name;
        std::string value;
    } defaults[] = {
        {"{bitmap}", std::string(default_bitmap_name)},
        {"{archive}", std::string(default_archive_name)},
        {"{preview}", std::string(default_preview_name)},
        {"{strength}", std::to_string(default_strength)},
        {"{pixel_width}", std::to_string(default_pixel_width)},
        {"{pixel_height}", std::to_string(default_pixel_height)},
        {"{screen_width}", std::to_string(screen_width * default_pixel_width)},
        {"{screen_height}", std::to_string(screen_height * default_pixel_height)},
        {"{largest_pixel}", std::to_string(largest_pixel_side)},
    };
    // Each round copies the text up to the next brace, then deals with that brace. For "FILE
    // ({bitmap})" the brace is found at 6: "FILE (" is copied, the default name is added and the 8
    // characters of {bitmap} are dropped. The next round finds no brace in ")", copies it and
    // stops.
    std::string out;
    while (!text.empty()) {
        const std::size_t brace = text.find('{');
        // Without a brace, find gives npos, which substr takes as all that is left, so the tail is
        // copied before the loop ends.
        out += text.substr(0, brace);
        if (brace == std::string_view::npos) break;
        // The brace itself stays at the front of text, since the names in the table begin with it.
        text.remove_prefix(brace);
        bool replaced = false;
        for (const auto& d : defaults) {
            // Near the end of the text substr gives fewer characters than the name has, so the
            // comparison fails instead of reading past the end.
            if (text.substr(0, d.name.size()) == d.name) {
                // The value goes to out and not back into text, so a brace inside a default would
                // not be looked up in its turn.
                out += d.value;
                text.remove_prefix(d.name.size());
                replaced = true;
                break;
            }
        }
        // A brace that starts no known name is ordinary text. Dropping it alone keeps the loop
        // moving, as the next search would otherwise find the same brace for ever, and still lets
        // a name right behind it be found: "{{bitmap}" gives a brace and then the default name.
        if (!replaced) {
            out += '{';
            text.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace

std::string help_text(HelpTopic topic) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // topic added to HelpTopic but not handled here.
    switch (topic) {
        case HelpTopic::main:
            return filled(main_help);
        case HelpTopic::check:
            return filled(check_help);
        case HelpTopic::fix:
            return filled(fix_help);
        case HelpTopic::export_title:
            return filled(export_help);
        case HelpTopic::preview:
            return filled(preview_help);
        case HelpTopic::window:
            return filled(main_help) + filled(window_help);
    }
    // Reached only with a value that is none of the enumerators; the caller then gets an empty
    // string.
    return {};
}

}  // namespace titleimport
