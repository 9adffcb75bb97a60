#include "bitmap/whole_file_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "report/fatal_error.h"
#include "util/file_descriptor.h"

namespace titleimport {

namespace {

struct LoadFailure {
    FatalErrorCode code;
    std::string reason;
};

LoadFailure failure(FatalErrorCode code, int error_number = 0) {
    return {code, error_number != 0 ? std::strerror(error_number) : std::string()};
}

// Returns false and fills `failed` when the file cannot be loaded; the file is closed on return.
bool try_load(WorkArea& work, const ByteString& name, LoadFailure& failed) {
    std::string path(reinterpret_cast<const char*>(name.data()), name.size());
    if (path.empty() || path.find('\0') != std::string::npos) {
        failed = failure(FatalErrorCode::file_not_found);
        return false;
    }
    // O_NONBLOCK keeps a FIFO of that name from hanging the run; it is refused below.
    FileDescriptor file(
        ::openat(work.folder_fd, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.is_open()) {
        failed = errno == ENOENT ? failure(FatalErrorCode::file_not_found)
                                 : failure(FatalErrorCode::file_unreadable, errno);
        return false;
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) {
        failed = failure(FatalErrorCode::file_unreadable, errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        failed = failure(FatalErrorCode::file_unreadable, EISDIR);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        failed = {FatalErrorCode::file_unreadable, "Not a regular file"};
        return false;
    }
    std::uint64_t length = static_cast<std::uint64_t>(status.st_size);
    if (length == 0) {
        failed = failure(FatalErrorCode::file_empty);
        return false;
    }
    if (length > largest_loadable_file) {
        failed = failure(FatalErrorCode::file_too_large);
        return false;
    }

    work.file_buffer.release();
    std::uint8_t* into = work.file_buffer.append_uninitialised(length);
    std::uint64_t done = 0;
    while (done < length) {
        ssize_t got = ::read(file.get(), into + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            work.file_buffer.release();
            failed = got < 0 ? failure(FatalErrorCode::file_unreadable, errno)
                             : LoadFailure{FatalErrorCode::file_unreadable,
                                           "The file got shorter while it was read"};
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace

void load_whole_file(WorkArea& work, const ByteString& name) {
    LoadFailure failed{};
    if (!try_load(work, name, failed)) report_fatal_error(work, name, failed.code, failed.reason);
}

}  // namespace titleimport
