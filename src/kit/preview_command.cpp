#include <cstring>
#include <string>
#include <vector>

#include "formats/title_format.h"
#include "kit/archive_title.h"
#include "kit/commands.h"
#include "kit/input_file.h"
#include "kit/title_png.h"
#include "picture/import_reading.h"
#include "picture/screen_picture.h"

namespace titleimport {

namespace {

// Whether check would read the file as the game's archive: named so, or starting with its tag.
bool is_archive(const std::string& name, const ByteString& file) {
    std::string lower = name;
    // Only A to Z are folded, so the result does not depend on the locale: "TITLE.CMP" is compared
    // as "title.cmp".
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // The size tests must come first: for a name under four characters the subtraction would wrap,
    // and memcmp would read past the end of a short file.
    return (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".cmp") == 0) ||
           (file.size() >= archive_tag.size() &&
            std::memcmp(file.data(), archive_tag.data(), archive_tag.size()) == 0);
}

// The title of the game's archive, its numbers one a pixel.
bool archive_title(const ByteString& file, MadeTitle& title, CommandReport& report) {
    const Read<IlbmPicture> picture = read_archive_title(file, report);
    if (!picture) return false;
    if (const Read<Done> size = check_title_size(picture->width, picture->height); !size) {
        report.refuse(RefusalStage::title_entry, size.refusal());
        return false;
    }
    title.width = picture->width;
    title.height = picture->height;
    const ByteString all = picture->all_numbers();
    title.numbers.assign(all.data(), all.data() + all.size());
    return true;
}

// What the import puts into the archive: its numbers after its palette match.
void import_title(const ImportReading& reading, MadeTitle& title, CommandReport& report) {
    const Picture& picture = reading.picture;
    title.width = picture.width();
    title.height = picture.height();
    title.numbers.resize(static_cast<std::size_t>(picture.pixel_count()));
    const std::size_t width = static_cast<std::size_t>(title.width);
    for (std::int64_t y = 0; y < title.height; ++y) {
        picture.read_numbers(y, title.numbers.data() + static_cast<std::size_t>(y) * width);
    }
    report.import = reading.verdict;
}

}  // namespace

bool read_preview_title(const Kit& kit, const PreviewRequest& request, MadeTitle& title,
                        CommandReport& report) {
    const std::string& input = request.input;
    Read<ByteString> file = load_input(kit, input);
    if (!file) {
        report.refuse(RefusalStage::reading, file.refusal());
        return false;
    }
    // A frame past the first is an animation's: what fix makes of it.
    const bool first_frame = request.title.frame == 0;
    if (first_frame && is_archive(input, *file)) return archive_title(*file, title, report);
    // The import's checks first, on the file itself: a picture it does not take (the usual
    // large one) is neither copied nor read a second time.
    if (first_frame && check_as_the_import_does(input, *file).taken) {
        const ImportReading reading = read_as_the_import_does(input, *file);
        file->release();
        import_title(reading, title, report);
        return true;
    }
    // Any other picture: what fix makes of it.
    return make_title_of(kit, std::move(*file), request.title, TitleForm::numbers, title, report);
}

CommandResult run_preview(const Kit& kit, const PreviewRequest& request) {
    CommandResult result;
    CommandReport& report = result.report;
    report.command = KitCommand::preview;
    report.input = request.input;
    report.output = request.output;
    report.adjustments = request.title.adjustments;
    report.focus = request.title.focus;
    result.status = kit_failure;
    MadeTitle title;
    if (!read_preview_title(kit, request, title, report)) return result;
    if (const Read<Done> written = write_title_png(
            kit, request.input, request.output, request.force, title.width, title.height,
            title.numbers.data(), request.pixel_width, request.pixel_height);
        !written) {
        report.refuse(RefusalStage::writing, written.refusal());
        return result;
    }
    WrittenFile& png = report.written.emplace();
    png.kind = WrittenFile::Kind::screen_png;
    png.name = request.output;
    png.width = title.width;
    png.height = title.height;
    png.block_width = request.pixel_width;
    png.block_height = request.pixel_height;
    result.status = kit_success;
    return result;
}

}  // namespace titleimport
