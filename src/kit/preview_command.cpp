#include <cstring>
#include <string>
#include <vector>

#include "formats/title_format.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "kit/title_png.h"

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

int run_preview(const Kit& kit, const PreviewRequest& request) {
    const std::string& input = request.fix.input;
    std::int64_t width = 0, height = 0;
    std::vector<std::uint8_t> numbers;
    std::vector<std::string> lines;
    {
        ByteString file;
        if (!load_input(kit, input, file, true)) return kit_failure;
        if (is_archive(input, file)) {
            IlbmPicture title;
            std::string read_line;
            if (!read_archive_title(kit, input, file, title, read_line)) return kit_failure;
            width = title.width;
            height = title.height;
            const ByteString all = title.all_numbers();
            numbers.assign(all.data(), all.data() + all.size());
            lines.push_back(read_line);
        } else if (ImportReading reading = read_as_the_import_does(input, file); reading.taken) {
            // What the import puts into the archive: its numbers after its palette match.
            file.release();
            width = reading.work.image_width;
            height = reading.work.image_height;
            numbers.resize(static_cast<std::size_t>(width * height));
            const std::uint8_t* rows = reading.work.pixel_rows.data();
            for (std::size_t i = 0; i < numbers.size(); ++i) {
                numbers[i] = i % 2 == 0 ? rows[i / 2] >> 4 : rows[i / 2] & 15;
            }
            lines.push_back("Read " + input + ": a bitmap titleimport takes, " +
                            size_text(width, height) + "; shown as it puts it into the archive" +
                            (reading.match.matched && reading.match.renumbers()
                                 ? ", its palette matched to the EGA colours."
                                 : "."));
        } else {
            // Any other picture: what fix makes of it.
            file.release();
            FixedTitle title;
            if (!make_fixed_title(kit, request.fix, title)) return kit_failure;
            width = title.width;
            height = title.height;
            numbers = std::move(title.numbers);
            lines = std::move(title.lines);
            lines.insert(lines.begin() + 1, "Shown as titlekit fix makes it, with these options.");
        }
    }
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
