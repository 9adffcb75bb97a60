#include <vector>

#include "formats/ilbm_decoder.h"
#include "formats/title_archive_reader.h"
#include "kit/commands.h"
#include "kit/kit_files.h"
#include "picture/bmp_decoder.h"

namespace titleimport {

int run_export(const Kit& kit, const ExportRequest& request) {
    ByteString file;
    if (!load_input(kit, request.archive, file, true)) return kit_failure;
    const Read<TitleArchive> read = read_title_archive(file);
    if (!read) {
        complain(kit, request.archive + ": " + describe(read.refusal()) + "; nothing was written");
        return kit_failure;
    }
    const Read<std::size_t> index = find_title_entry(*read);
    if (!index) {
        complain(kit, request.archive + ": " + describe(index.refusal()) + "; nothing was written");
        return kit_failure;
    }
    const ArchiveEntry& entry = read->entries[*index];
    const Read<IlbmPicture> picture = decode_ilbm(file, entry.content_at(), entry.content_size(),
                                                  BmpLimits{}.largest_pixel_count);
    if (!picture) {
        complain(kit, request.archive + ": " + entry.name + " is " + describe(picture.refusal()) +
                          "; nothing was written");
        return kit_failure;
    }
    const IlbmPicture& title = *picture;
    std::string why;
    if (!TitleBitmap::fits(title.width, title.height, why)) {
        complain(kit, request.archive + ": " + entry.name + " is " + why + "; nothing was written");
        return kit_failure;
    }
    const std::size_t entries = read->entries.size();
    const std::string read_line = "Read " + request.archive + ": the game's archive, " +
                                  std::to_string(entries) + (entries == 1 ? " entry" : " entries") +
                                  "; took " + entry.name + ": " + describe_ilbm_picture(title) +
                                  ".";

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
