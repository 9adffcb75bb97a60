/*
 * Takes the title picture out of an archive and writes it as a PNG or as a bitmap, by the ending
 * of the output's name. The archive is loaded whole, its title decoded and the size checked before
 * any output is made, and a failure on the way returns with the status still kit_failure. The
 * picture goes on reading from the loaded bytes, so they are released only after the pixels have
 * been taken out.
 */
#include <span>
#include <vector>

#include "kit/archive_title.h"
#include "kit/commands.h"
#include "kit/input_file.h"
#include "kit/output_file.h"
#include "kit/title_png.h"
#include "picture/screen_picture.h"

namespace titleimport {

CommandResult run_export(const Kit& kit, const ExportRequest& request) {
    CommandResult result;
    CommandReport& report = result.report;
    report.command = KitCommand::export_title;
    report.input = request.archive;
    report.output = request.output;
    result.status = kit_failure;
    Read<ByteString> file = load_input(kit, request.archive);
    if (!file) {
        report.refuse(RefusalStage::reading, file.refusal());
        return result;
    }
    const Read<IlbmPicture> read = read_archive_title(*file, report);
    // Nothing is refused here, unlike at the other steps: read_archive_title is handed the report
    // itself.
    if (!read) return result;
    const IlbmPicture& title = *read;
    if (const Read<Done> size = check_title_size(title.width, title.height); !size) {
        report.refuse(RefusalStage::title_entry, size.refusal());
        return result;
    }
    WrittenFile& written = report.written.emplace();
    written.name = request.output;
    written.width = title.width;
    written.height = title.height;
    Read<Done> wrote = Done{};
    if (ends_in_png(request.output)) {
        // The title as its bare pixels, in the colours the game shows.
        const ByteString numbers = title.all_numbers();
        file->release();
        written.kind = WrittenFile::Kind::title_png;
        wrote = write_title_png(kit, request.archive, request.output, request.force, title.width,
                                title.height, numbers.data(), 1, 1);
    } else {
        // Row by row from the planes to packed numbers: a number a pixel for the whole picture
        // would be twice the archive's size.
        TitleBitmap bitmap(title.width, title.height);
        // Two pixels share a byte, so a padded width of 320 needs 160 bytes.
        std::vector<std::uint8_t> packed(static_cast<std::size_t>(bitmap.padded_width()) / 2);
        for (std::int64_t y = 0; y < title.height; ++y) {
            title.read_packed_row(y, packed.data());
            bitmap.set_packed_row(y, packed.data());
        }
        file->release();  // the picture reads its rows from the file: not needed past here
        written.kind = WrittenFile::Kind::title_bitmap;
        written.padded_width = bitmap.padded_width();
        written.bytes = bitmap.file_size();
        // Spans own nothing: bitmap has to stay alive until write_output returns.
        const std::span<const std::uint8_t> pieces[] = {bitmap.header().bytes(),
                                                        bitmap.pixels().bytes()};
        wrote = write_output(kit, request.archive, request.output, request.force, pieces);
    }
    if (!wrote) {
        // The entry was filled in before the write, so a failed write takes it back. The reference
        // written must not be used after this.
        report.written.reset();
        report.refuse(RefusalStage::writing, wrote.refusal());
        return result;
    }
    result.status = kit_success;
    return result;
}

}  // namespace titleimport
