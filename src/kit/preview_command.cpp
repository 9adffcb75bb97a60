#include <cstring>
#include <string>
#include <vector>

#include "formats/title_format.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "kit/picture_words.h"
#include "kit/title_png.h"
#include "picture/import_reading.h"

namespace titleimport {

namespace {

// Whether check would read the file as the game's archive: named so, or starting with its tag.
bool is_archive(const std::string& name, const ByteString& file) {
    std::string lower = name;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".cmp") == 0) ||
           (file.size() >= archive_tag.size() &&
            std::memcmp(file.data(), archive_tag.data(), archive_tag.size()) == 0);
}

}  // namespace

bool read_preview_title(const Kit& kit, const FixRequest& request, PreviewTitle& title) {
    const std::string& input = request.input;
    ByteString file;
    if (!load_input(kit, input, file, true)) return false;
    // A frame past the first is an animation's: what fix makes of it.
    if (request.frame == 0 && is_archive(input, file)) {
        IlbmPicture archive_title;
        std::string read_line;
        if (!read_archive_title(kit, input, file, archive_title, read_line)) return false;
        title.width = archive_title.width;
        title.height = archive_title.height;
        const ByteString all = archive_title.all_numbers();
        title.numbers.assign(all.data(), all.data() + all.size());
        title.lines.push_back(read_line);
        if (!request.adjustments.identity()) {
            title.lines.push_back("Adjustments: none applied (" +
                                  describe_adjustments(request.adjustments) +
                                  "): the archive's title is shown as the game shows it.");
        }
        if (!request.focus.centred()) {
            title.lines.push_back("Focus: not used (" + describe_focus(request.focus) +
                                  "): the archive's title is shown as the game shows it.");
        }
    } else if (const ImportReading reading = read_as_the_import_does(input, file);
               request.frame == 0 && reading.verdict.taken) {
        // What the import puts into the archive: its numbers after its palette match.
        file.release();
        const Picture& picture = reading.picture;
        title.width = picture.width();
        title.height = picture.height();
        title.numbers.resize(static_cast<std::size_t>(picture.pixel_count()));
        const std::size_t width = static_cast<std::size_t>(title.width);
        for (std::int64_t y = 0; y < title.height; ++y) {
            picture.read_numbers(y, title.numbers.data() + static_cast<std::size_t>(y) * width);
        }
        const PaletteMatch& match = reading.verdict.match;
        title.lines.push_back(
            "Read " + input + ": a bitmap titleimport takes, " +
            size_text(title.width, title.height) + "; shown as it puts it into the archive" +
            (match.matched && match.renumbers() ? ", its palette matched to the EGA colours."
                                                : "."));
        if (!request.adjustments.identity()) {
            title.lines.push_back("Adjustments: none applied (" +
                                  describe_adjustments(request.adjustments) +
                                  "): titleimport takes this bitmap as it is.");
        }
        if (!request.focus.centred()) {
            title.lines.push_back("Focus: not used (" + describe_focus(request.focus) +
                                  "): titleimport takes this bitmap as it is.");
        }
    } else {
        // Any other picture: what fix makes of it.
        file.release();
        FixedTitle fixed;
        if (!make_fixed_title(kit, request, fixed)) return false;
        title.width = fixed.width;
        title.height = fixed.height;
        title.numbers = std::move(fixed.numbers);
        title.lines = std::move(fixed.lines);
        title.lines.insert(title.lines.begin() + 1,
                           "Shown as titlekit fix makes it, with these options.");
    }
    return true;
}

int run_preview(const Kit& kit, const PreviewRequest& request) {
    const std::string& input = request.fix.input;
    PreviewTitle title;
    if (!read_preview_title(kit, request.fix, title)) return kit_failure;
    const std::int64_t width = title.width, height = title.height;
    const std::vector<std::uint8_t>& numbers = title.numbers;
    const std::vector<std::string>& lines = title.lines;
    if (!write_title_png(kit, input, request.output, request.force, width, height, numbers.data(),
                         request.pixel_width, request.pixel_height)) {
        return kit_failure;
    }
    for (const std::string& line : lines) report(kit, line);
    const bool game_screen =
        request.pixel_width == 5 && request.pixel_height == 6 && width == 320 && height == 200;
    report(kit, "Wrote " + request.output + ": a PNG of " +
                    size_text(width * request.pixel_width, height * request.pixel_height) +
                    ", each pixel " + std::to_string(request.pixel_width) + " x " +
                    std::to_string(request.pixel_height) +
                    (game_screen ? ", as the game's 4:3 screen shows it." : "."));
    return kit_success;
}

}  // namespace titleimport
