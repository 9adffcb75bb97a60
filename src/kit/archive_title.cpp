/*
 * Leads from an archive's bytes to its decoded title picture and fills in the report as it goes,
 * so that a refusal part way leaves the facts found before it. Each of the three steps, directory,
 * title entry and picture, refuses under a stage of its own.
 */
#include "kit/archive_title.h"

#include "formats/title_archive_reader.h"
#include "util/picture_size.h"

namespace titleimport {

IlbmFacts ilbm_facts(const IlbmPicture& picture) {
    return {picture.width,
            picture.height,
            picture.planes,
            picture.masking == 1,
            picture.compression == ilbm_byte_run_1,
            picture.row_bytes,
            picture.form_length};
}

Read<IlbmPicture> read_archive_title(const ByteString& file, CommandReport& report) {
    ArchiveFacts& facts = report.archive.emplace();
    facts.file_size = file.size();
    Read<TitleArchive> read = read_title_archive(file);
    if (!read) {
        report.refuse(RefusalStage::decoding, read.refusal());
        return read.refusal();
    }
    // Moved into the report before the lookup, so that the index and the entry reference below
    // belong to the report's archive and not to the emptied one.
    facts.archive = std::move(*read);
    const Read<std::size_t> index = find_title_entry(facts.archive);
    if (!index) {
        report.refuse(RefusalStage::no_title, index.refusal());
        return index.refusal();
    }
    facts.title_entry = *index;
    const ArchiveEntry& entry = facts.archive.entries[*index];
    Read<IlbmPicture> picture = decode_ilbm(file, entry.content_at(), entry.content_size(),
                                            PictureLimits{}.largest_pixel_count);
    if (!picture) {
        report.refuse(RefusalStage::title_entry, picture.refusal());
        return picture;
    }
    facts.title = ilbm_facts(*picture);
    return picture;
}

}  // namespace titleimport
