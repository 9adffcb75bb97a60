/*
 * Puts the archive together around the picture in `data_area` and writes it out. The steps share
 * the WorkArea: the CUNK header goes in front of the picture, a directory entry is started with
 * name and offset and finished with lengths, and write_archive joins header, directory and data.
 * Lengths are measured from `data_area` as it stands, so it must be complete before its entry is
 * finished.
 */
#include "formats/title_archive.h"

#include <cmath>
#include <cstdint>

#include "report/fatal_error.h"
#include "util/file_system.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

// The result may point into `work`, so it is valid only while archive_file is unchanged.
std::string_view archive_file_of(const WorkArea& work) {
    return work.archive_file.empty() ? archive_name : std::string_view(work.archive_file);
}

[[noreturn]] void report_not_written(WorkArea& work, const ReplaceResult& result) {
    // Only say that an old archive is left when there was one.
    report_fatal_error(work, ByteString(archive_file_of(work)), FatalErrorCode::archive_not_written,
                       result.reason, {},
                       result.had_old ? FatalDetail::none : FatalDetail::no_old_file);
}

// The archive's bytes: header, directory and data area, in that order.
ReplaceResult replace_archive(WorkArea& work) {
    const ByteString header = archive_header(work);
    const std::span<const std::uint8_t> pieces[] = {header.bytes(), work.directory.bytes(),
                                                    work.data_area.bytes()};
    return replace_file(work.folder, archive_file_of(work), pieces);
}

}  // namespace

ByteString archive_header(const WorkArea& work) {
    ByteString header(archive_tag);
    header.append(encode_le16(archive_version));
    // The count comes from the directory's size, so entries must be finished before this.
    header.append(
        encode_le16(static_cast<std::int64_t>(work.directory.size() / directory_entry_length)));
    return header;
}

void start_directory_entry(WorkArea& work, const ByteString& entry_name, float entry_offset) {
    work.directory.append(entry_name);
    work.directory.append(encode_le32_rounded(entry_offset));
}

void wrap_in_cunk(WorkArea& work) {
    // A FORM of 100 bytes stores 108 and makes the data area 110.
    const std::int64_t form_length = static_cast<std::int64_t>(work.data_area.size());
    ByteString header(cunk_tag);
    header.append(encode_length_le32(form_length + 8));  // = CUNK chunk length (F + 10) less 2
    header.append(encode_le16(0));
    work.data_area.prepend(header);
}

void finish_directory_entry(WorkArea& work, float entry_offset) {
    const std::int64_t data_length = static_cast<std::int64_t>(work.data_area.size());
    // Integer arithmetic throughout: a float would round lengths above 16 MiB.
    const std::int64_t offset = std::llround(static_cast<double>(entry_offset));
    work.directory.append(encode_length_le32(data_length + game_length_adjustment));
    // With 110 bytes and an offset of 30, this is 80 before the adjustment.
    work.directory.append(encode_length_le32(data_length - offset + game_length_adjustment));
    work.directory.append(encode_le16(0));
}

void write_archive(WorkArea& work) {
    const ReplaceResult result = replace_archive(work);
    // Reporting does not return, so a caller that gets control back has a written archive.
    if (result.error != 0) report_not_written(work, result);
}

}  // namespace titleimport
