#include <vector>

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
    if (ends_in_png(request.output)) {
        // The title as its bare pixels, in the colours the game shows.
        const ByteString numbers = title.all_numbers();
        file.release();
        if (!write_title_png(kit, request.archive, request.output, request.force, title.width,
                             title.height, numbers.data(), 1, 1)) {
            return kit_failure;
        }
        report(kit, read_line);
        report(kit, "Wrote " + request.output + ": a PNG of " +
                        size_text(title.width, title.height) + " in the 16 EGA colours.");
        return kit_success;
    }
    // Row by row from the planes to packed numbers: a number a pixel for the whole picture would
    // be twice the archive's size.
    TitleBitmap bitmap(title.width, title.height);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(bitmap.padded_width()) / 2);
    for (std::int64_t y = 0; y < title.height; ++y) {
        title.read_packed_row(y, packed.data());
        bitmap.set_packed_row(y, packed.data());
    }
    file.release();  // the picture reads its rows from the file: not needed past here
    if (!write_title_bitmap(kit, request.archive, request.output, request.force, bitmap)) {
        return kit_failure;
    }
    report(kit, read_line);
    report_written(kit, request.output, bitmap);
    return kit_success;
}

}  // namespace titleimport
