#include <vector>

#include "colour/ega_colours.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "picture/bmp_decoder.h"

namespace titleimport {

namespace {

constexpr std::size_t largest_game_number = 15;

}  // namespace

int run_fix(const Kit& kit, const FixRequest& request) {
    ByteString file;
    if (!load_input(kit, request.input, file)) return kit_failure;
    Read<BmpPicture> decoded = decode_bmp(std::move(file));
    if (!decoded) {
        complain(kit, request.input + ": " + describe(decoded.refusal()) + "; nothing was written");
        return kit_failure;
    }
    const BmpPicture& picture = *decoded;
    const BmpFormat& format = picture.format();
    std::string why;
    if (!TitleBitmap::fits(picture.width(), picture.height(), why)) {
        complain(kit, request.input + ": " + why + "; nothing was written");
        return kit_failure;
    }
    if (request.keep_numbers && !format.indexed()) {
        complain(kit, request.input +
                          ": --keep-numbers needs a picture with a palette, and this "
                          "one has " +
                          std::to_string(format.bits_per_pixel) +
                          " bits per pixel; nothing was written");
        return kit_failure;
    }
    const std::string read_line = "Read " + request.input + ": a bitmap of " +
                                  size_text(format.width, format.height) + ", " +
                                  describe_bmp_format(format) + ".";

    TitleBitmap bitmap(picture.width(), picture.height());
    ColourFixer fixer(picture, request.keep_numbers);
    std::vector<std::uint8_t> numbers(static_cast<std::size_t>(picture.width()));
    for (std::int64_t y = 0; y < picture.height(); ++y) {
        fixer.fix_row(y, numbers.data());
        bitmap.set_row(y, numbers.data());
    }

    std::string colours;
    if (!request.keep_numbers) {
        colours = "Colours: " + describe_counts(fixer.counts()) + ".";
    } else {
        std::uint64_t shown_differently = 0;
        for (std::size_t n = 0; n < fixer.uses().size(); ++n) {
            if (fixer.uses()[n] == 0) continue;
            if (n > largest_game_number) {
                complain(kit, request.input + ": colour number " + std::to_string(n) +
                                  " is used, and the game's numbers go up to 15; without "
                                  "--keep-numbers each pixel gets its nearest EGA colour; "
                                  "nothing was written");
                return kit_failure;
            }
            const Rgb colour = n < format.palette.size() ? format.palette[n] : Rgb{};
            if (ega_colour_of(colour) != static_cast<int>(n)) shown_differently += fixer.uses()[n];
        }
        colours = "Colours: kept the colour numbers as they are; ";
        colours += shown_differently == 0
                       ? "the game shows every pixel as painted."
                       : std::to_string(shown_differently) +
                             " pixels have a colour here that the game shows differently.";
    }
    // The bitmap holds the picture now: the decoded file's memory goes before the write.
    decoded = Refusal{};
    if (!write_title_bitmap(kit, request.input, request.output, request.force, bitmap)) {
        return kit_failure;
    }
    report(kit, read_line);
    report(kit, colours);
    report_written(kit, request.output, bitmap);
    return kit_success;
}

}  // namespace titleimport
