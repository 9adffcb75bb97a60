#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/file_descriptor.h"
#include "util/file_system.h"

namespace titleimport {

namespace {

std::string path_in(const std::string& folder, std::string_view name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

ReadResult unreadable(int error_number) {
    return {ReadFailure::unreadable, std::strerror(error_number)};
}

ReplaceResult failed(int error_number, bool had_old) {
    return {error_number, std::strerror(error_number), had_old};
}

// A temporary file beside `path`, named after it and this process.
FileDescriptor create_temporary(const std::string& path, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return FileDescriptor(fd);
    }
    errno = EEXIST;
    return FileDescriptor();
}

}  // namespace

ReadResult read_whole_file(const std::string& folder, std::string_view name, std::uint64_t largest,
                           ByteString& into) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return {ReadFailure::not_found, ""};
    }
    const std::string path = path_in(folder, name);
    // O_NONBLOCK keeps a FIFO of that name from hanging the run; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.is_open()) {
        return errno == ENOENT ? ReadResult{ReadFailure::not_found, ""} : unreadable(errno);
    }
    struct stat status;
    if (::fstat(file.get(), &status) != 0) return unreadable(errno);
    if (S_ISDIR(status.st_mode)) return unreadable(EISDIR);
    if (!S_ISREG(status.st_mode)) return {ReadFailure::unreadable, "Not a regular file"};
    const std::uint64_t length = static_cast<std::uint64_t>(status.st_size);
    if (length == 0) return {ReadFailure::empty, ""};
    if (length > largest) return {ReadFailure::too_large, ""};

    into.release();
    std::uint8_t* bytes = into.append_uninitialised(length);
    for (std::uint64_t done = 0; done < length;) {
        ssize_t got = ::read(file.get(), bytes + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            into.release();
            return got < 0 ? unreadable(errno)
                           : ReadResult{ReadFailure::unreadable,
                                        "The file got shorter while it was read"};
        }
        done += static_cast<std::uint64_t>(got);
    }
    return {};
}

ReplaceResult replace_file(const std::string& folder, std::string_view name,
                           std::span<const std::span<const std::uint8_t>> pieces,
                           ReplaceMode mode) {
    const std::string path = path_in(folder, name);

    // Renaming would replace even a file the user may not write; refuse that one, as writing
    // into it would fail.
    struct stat old_file;
    const bool had_old = ::stat(path.c_str(), &old_file) == 0;
    if (!had_old && errno != ENOENT) return failed(errno, false);
    if (had_old && mode == ReplaceMode::keep_existing) return failed(EEXIST, true);
    if (had_old && S_ISDIR(old_file.st_mode)) return failed(EISDIR, true);
    if (had_old && ::access(path.c_str(), W_OK) != 0) return failed(errno, true);

    std::string temporary;
    FileDescriptor file = create_temporary(path, temporary);
    if (!file.is_open()) return failed(errno, had_old);
    // Keep the old file's permission bits. A folder that cannot hold them (FAT) keeps its own.
    if (had_old) (void)::fchmod(file.get(), old_file.st_mode & 07777);

    int error = write_all(file.get(), pieces);
    // Flushed before the rename, so the name never points at a partial file. The rename itself
    // is not flushed: a power cut right after it can bring back the old file, whole, but never
    // a broken one.
    if (error == 0 && ::fsync(file.get()) != 0 && errno != EINVAL) error = errno;
    const int close_error = file.close();
    if (error == 0) error = close_error;
    if (error == 0) {
        // link() refuses an existing name, so a file that appeared meanwhile is not replaced.
        const int placed = mode == ReplaceMode::keep_existing
                               ? ::link(temporary.c_str(), path.c_str())
                               : ::rename(temporary.c_str(), path.c_str());
        if (placed != 0) error = errno;
        if (placed == 0 && mode == ReplaceMode::keep_existing) ::unlink(temporary.c_str());
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failed(error, had_old);
    }
    return {0, "", had_old};
}

bool same_file(const std::string& folder, std::string_view first, std::string_view second) {
    if (first.find('\0') != std::string_view::npos || second.find('\0') != std::string_view::npos) {
        return false;
    }
    struct stat one, other;
    if (::stat(path_in(folder, first).c_str(), &one) != 0) return false;
    if (::stat(path_in(folder, second).c_str(), &other) != 0) return false;
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace titleimport
