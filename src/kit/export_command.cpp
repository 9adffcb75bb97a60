#include "kit/commands.h"
#include "kit/kit_files.h"
#include "kit/title_png.h"

namespace titleimport {

int run_export(const Kit& kit, const ExportRequest& request) {
    ByteString file;
    if (!load_input(kit, request.archive, file, true)) return kit_failure;
    IlbmPicture title;
    std::string read_line;
    if (!read_archive_title(kit, request.archive, file, title, read_line)) return kit_failure;
    file.release();
    if (ends_in_png(request.output)) {
        // The title as its bare pixels, in the colours the game shows.
        if (!write_title_png(kit, request.archive, request.output, request.force, title.width,
                             title.height, title.numbers.data(), 1, 1)) {
            return kit_failure;
        }
        report(kit, read_line);
        report(kit, "Wrote " + request.output + ": a PNG of " +
                        size_text(title.width, title.height) + " in the 16 EGA colours.");
        return kit_success;
    }
    TitleBitmap bitmap(title.width, title.height);
    for (std::int64_t y = 0; y < title.height; ++y) {
        bitmap.set_row(y, title.numbers.data() + static_cast<std::uint64_t>(y * title.width));
    }
    if (!write_title_bitmap(kit, request.archive, request.output, request.force, bitmap)) {
        return kit_failure;
    }
    report(kit, read_line);
    report_written(kit, request.output, bitmap);
    return kit_success;
}

}  // namespace titleimport
