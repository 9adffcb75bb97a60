#include "formats/title_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "report/fatal_error.h"
#include "util/file_descriptor.h"
#include "util/little_endian.h"

namespace titleimport {

namespace {

constexpr std::string_view archive_tag = "SLIB";
constexpr std::int64_t archive_version = 2;
constexpr std::string_view cunk_tag = "CUNK";

// The game's entry end, entry length and CUNK length all count the CUNK chunk less 2 bytes.
// The game reads them that way; do not "fix" them.
constexpr std::int64_t game_length_adjustment = -2;

[[noreturn]] void report_not_written(WorkArea& work, int error_number) {
    report_fatal_error(work, ByteString(archive_name), FatalErrorCode::archive_not_written,
                       std::strerror(error_number));
}

// Creates a temporary file beside the archive, named after it and this process.
FileDescriptor create_temporary(int folder_fd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*s.%ld.%d.tmp",
                      static_cast<int>(archive_name.size()), archive_name.data(),
                      static_cast<long>(::getpid()), attempt);
        name = buffer;
        int fd = ::openat(folder_fd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    errno = EEXIST;
    return FileDescriptor();
}

// Writes the whole archive into a temporary file and renames it over the archive. Returns 0, or
// the errno of the first failure, after removing the temporary file.
int replace_archive(WorkArea& work) {
    const int folder = work.folder_fd;
    const std::string final_name(archive_name);

    // Renaming would replace even an archive the user may not write; refuse that one, as
    // writing into it would fail.
    struct stat old_archive;
    const bool have_old = ::fstatat(folder, final_name.c_str(), &old_archive, 0) == 0;
    if (!have_old && errno != ENOENT) return errno;
    if (have_old && S_ISDIR(old_archive.st_mode)) return EISDIR;
    if (have_old && ::faccessat(folder, final_name.c_str(), W_OK, AT_EACCESS) != 0) return errno;

    std::string temporary_name;
    FileDescriptor file = create_temporary(folder, temporary_name);
    if (!file.is_open()) return errno;
    // Keep the old archive's permission bits. A folder that cannot hold them (FAT) keeps its own.
    if (have_old) (void)::fchmod(file.get(), old_archive.st_mode & 07777);

    ByteString header(archive_tag);
    header.append(encode_le16(archive_version));
    header.append(
        encode_le16(static_cast<std::int64_t>(work.directory.size() / directory_entry_length)));
    const std::span<const std::uint8_t> pieces[] = {header.bytes(), work.directory.bytes(),
                                                    work.data_area.bytes()};
    int error = write_all(file.get(), pieces);
    // Flushed before the rename, so the archive's name never points at a partial file. The
    // rename itself is not flushed: a power cut right after it can bring back the old archive,
    // whole, but never a broken one.
    if (error == 0 && ::fsync(file.get()) != 0 && errno != EINVAL) error = errno;
    const int close_error = file.close();
    if (error == 0) error = close_error;
    if (error == 0 && ::renameat(folder, temporary_name.c_str(), folder, final_name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) ::unlinkat(folder, temporary_name.c_str(), 0);
    return error;
}

}  // namespace

void start_directory_entry(WorkArea& work, const ByteString& entry_name, float entry_offset) {
    work.directory.append(entry_name);
    work.directory.append(encode_le32_rounded(entry_offset));
}

void wrap_in_cunk(WorkArea& work) {
    const std::int64_t form_length = static_cast<std::int64_t>(work.data_area.size());
    ByteString header(cunk_tag);
    header.append(encode_le32(form_length + 8));  // = CUNK chunk length (F + 10) less 2
    header.append(encode_le16(0));
    work.data_area.prepend(header);
}

void finish_directory_entry(WorkArea& work, float entry_offset) {
    const std::int64_t data_length = static_cast<std::int64_t>(work.data_area.size());
    // Integer arithmetic throughout: a float would round lengths above 16 MiB.
    const std::int64_t offset = std::llround(static_cast<double>(entry_offset));
    work.directory.append(encode_le32(data_length + game_length_adjustment));
    work.directory.append(encode_le32(data_length - offset + game_length_adjustment));
    work.directory.append(encode_le16(0));
}

void write_archive(WorkArea& work) {
    if (int error = replace_archive(work); error != 0) report_not_written(work, error);
}

}  // namespace titleimport
