#include <functional>
#include <string>
#include <vector>

#include "bitmap/bmp_decoder.h"
#include "bitmap/ega_colours.h"
#include "kit/colour_fixer.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "picture/picture_reader.h"

namespace titleimport {

namespace {

constexpr std::size_t largest_game_number = 15;

// What fix read, whichever decoder read it.
struct FixSource {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool indexed = false;
    const std::vector<Rgb>* palette = nullptr;
    std::string read_line;
    std::string without_palette;  // what the picture is, when --keep-numbers cannot apply
    std::vector<std::string> warnings;
};

// Fixes the picture the fixer reads into the title bitmap and writes it; `release` frees the
// decoded picture before the write.
int fix_from(const Kit& kit, const FixRequest& request, const FixSource& source, ColourFixer& fixer,
             const std::function<void()>& release) {
    std::string why;
    if (!TitleBitmap::fits(source.width, source.height, why)) {
        complain(kit, request.input + ": " + why + "; nothing was written");
        return kit_failure;
    }
    if (request.keep_numbers && !source.indexed) {
        complain(kit, request.input +
                          ": --keep-numbers needs a picture with a palette, and this "
                          "one " +
                          source.without_palette + "; nothing was written");
        return kit_failure;
    }
    TitleBitmap bitmap(source.width, source.height);
    std::vector<std::uint8_t> numbers(static_cast<std::size_t>(source.width));
    for (std::int64_t y = 0; y < source.height; ++y) {
        fixer.fix_row(y, numbers.data());
        bitmap.set_row(y, numbers.data());
    }

    std::string colours;
    if (!request.keep_numbers) {
        colours = "Colours: " + describe_counts(fixer.counts()) + ".";
    } else {
        std::uint64_t shown_differently = 0;
        const std::vector<Rgb>& palette = *source.palette;
        for (std::size_t n = 0; n < fixer.uses().size(); ++n) {
            if (fixer.uses()[n] == 0) continue;
            if (n > largest_game_number) {
                complain(kit, request.input + ": colour number " + std::to_string(n) +
                                  " is used, and the game's numbers go up to 15; without "
                                  "--keep-numbers each pixel gets its nearest EGA colour; "
                                  "nothing was written");
                return kit_failure;
            }
            const Rgb colour = n < palette.size() ? palette[n] : Rgb{};
            if (ega_colour_of(colour) != static_cast<int>(n)) shown_differently += fixer.uses()[n];
        }
        colours = "Colours: kept the colour numbers as they are; ";
        colours += shown_differently == 0
                       ? "the game shows every pixel as painted."
                       : std::to_string(shown_differently) +
                             " pixels have a colour here that the game shows differently.";
    }
    // The bitmap holds the picture now: the decoded file's memory goes before the write.
    release();
    if (!write_title_bitmap(kit, request.input, request.output, request.force, bitmap)) {
        return kit_failure;
    }
    report(kit, source.read_line);
    for (const std::string& warning : source.warnings) {
        report(kit, "It was read despite a fault: " + warning + ".");
    }
    report(kit, colours);
    report_written(kit, request.output, bitmap);
    return kit_success;
}

// A BMP, and anything that is no other picture, goes to the BMP decoder, which reads its rows
// from the file as they are asked for and names what else a file is.
int fix_bitmap(const Kit& kit, const FixRequest& request, ByteString file) {
    BmpDecoded decoded = decode_bmp(std::move(file));
    if (!decoded.picture) {
        complain(kit, request.input + ": " + decoded.refusal + "; nothing was written");
        return kit_failure;
    }
    const BmpPicture& picture = *decoded.picture;
    const BmpFormat& format = picture.format();
    FixSource source;
    source.width = picture.width();
    source.height = picture.height();
    source.indexed = format.indexed();
    source.palette = &format.palette;
    source.read_line = "Read " + request.input + ": a bitmap of " +
                       size_text(format.width, format.height) + ", " + describe_bmp_format(format) +
                       ".";
    source.without_palette = "has " + std::to_string(format.bits_per_pixel) + " bits per pixel";
    ColourFixer fixer(picture, request.keep_numbers);
    return fix_from(kit, request, source, fixer, [&] { decoded.picture.reset(); });
}

int fix_picture(const Kit& kit, const FixRequest& request, ByteString file) {
    Read<Picture> read = read_picture(std::move(file));
    if (!read) {
        complain(kit, request.input + ": " + describe(read.refusal()) + "; nothing was written");
        return kit_failure;
    }
    Picture& picture = *read;
    FixSource source;
    source.width = picture.width;
    source.height = picture.height;
    source.indexed = picture.indexed;
    source.palette = &picture.palette;
    source.read_line = "Read " + request.input + ": " + picture.description + ".";
    source.without_palette = "is " + picture.description;
    source.warnings = picture.warnings;
    ColourFixer fixer(picture, request.keep_numbers);
    return fix_from(kit, request, source, fixer, [&] {
        picture.numbers.release();
        std::vector<std::uint32_t>().swap(picture.colours);
    });
}

}  // namespace

int run_fix(const Kit& kit, const FixRequest& request) {
    ByteString file;
    if (!load_input(kit, request.input, file)) return kit_failure;
    const PictureFormat format = sniff_picture_format(file);
    if (format == PictureFormat::bmp || format == PictureFormat::other ||
        format == PictureFormat::archive) {
        return fix_bitmap(kit, request, std::move(file));
    }
    return fix_picture(kit, request, std::move(file));
}

}  // namespace titleimport
