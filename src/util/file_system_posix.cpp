#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "util/file_descriptor.h"
#include "util/file_system.h"
#include "util/temporary_names.h"

namespace titleimport {

namespace {

std::string path_in(const std::string& folder, std::string_view name) {
    if (folder.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

// The folder part of a path: "" (the current folder) for a bare name, "/" for a name in the root.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

ReadResult unreadable(int error_number) {
    return {ReadFailure::unreadable, std::strerror(error_number)};
}

ReplaceResult failed(int error_number, bool had_old) {
    return {error_number, std::strerror(error_number), had_old};
}

constexpr const char* not_regular_reason =
    "It is not a regular file (a FIFO, a device or a socket)";

// Follows symbolic links from `path` to the file they finally name, which need not exist: a
// dangling link names the file it would create. Returns 0 or the errno of the failure.
int follow_links(std::string& path) {
    constexpr int most_links = 40;  // as many as the kernel follows before ELOOP
    for (int followed = 0; followed < most_links; ++followed) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode)) return 0;
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        // A link that grew since lstat is read again.
        if (static_cast<std::size_t>(length) >= target.size()) continue;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty()) return ENOENT;
        if (target.front() != '/') {
            const std::string folder = folder_of(path);
            if (!folder.empty()) target = (folder == "/" ? folder : folder + "/") + target;
        }
        path = std::move(target);
    }
    return ELOOP;
}

// A run killed outright (SIGKILL, or with no unnamed files a kill during the write) can leave
// its temporary file. A later run removes such files when the process that made them is gone;
// one of a live process, or of one this run may not signal, is left alone.
void remove_stale_temporaries(const std::string& target) {
    const std::string folder = folder_of(target);
    const std::string stem = target.substr(folder.empty() ? 0 : target.rfind('/') + 1);
    DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr) return;
    while (const struct dirent* entry = ::readdir(entries)) {
        const std::uint64_t owner = temporary_owner(entry->d_name, stem);
        if (owner == 0 || owner > static_cast<std::uint64_t>(INT32_MAX) ||
            owner == static_cast<std::uint64_t>(::getpid())) {
            continue;
        }
        if (::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

// The signals that end a run from outside: Ctrl-C, Ctrl-\, kill, and a terminal that closes.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// While a temporary file has a name, the handler of the ending signals removes it. The name is
// set and cleared only while those signals are blocked, so the handler sees it whole or not at
// all. It is global because a signal handler has no other way to find it.
std::atomic<const char*> named_temporary{nullptr};

extern "C" void remove_temporary_and_end(int signal_number) {
    if (const char* name = named_temporary.load(); name != nullptr) ::unlink(name);
    // Then the run ends as the signal would have ended it: with the default action, as soon as
    // the handler returns and the signal is no longer blocked.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

// Gives `from` the name `to` unless `to` exists. A hard link refuses an existing name in one
// step; a file system without hard links (FAT on a memory stick, the browser's in-memory one)
// gets a look and a rename instead, which a file made in between would lose to.
int link_or_rename_if_absent(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    if (errno != EPERM && errno != EMLINK && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return -1;
    return 0;
}

// Blocks the ending signals for its lifetime; one that arrives meanwhile is delivered after.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked() {
        sigset_t ending;
        ::sigemptyset(&ending);
        for (int signal_number : ending_signals) ::sigaddset(&ending, signal_number);
        ::pthread_sigmask(SIG_BLOCK, &ending, &before_);
    }
    ~EndingSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

// A new file for the replacement, beside the file it replaces. This is the one owner of the
// temporary file: on every way out that the program sees, it leaves no file behind but the
// finished one under its final name.
//
// Where the system can (Linux, on most file systems), the file has no name at all until it is
// complete, so even a run killed outright leaves nothing. Elsewhere it is named after its
// target and this process, and the ending signals remove it before they end the run.
class TemporaryFile {
  public:
    // Opens the file in `target`'s folder; `keep_mode_of` is the old file's mode, or 0.
    TemporaryFile(const std::string& target, mode_t keep_mode_of) : target_(target) {
        remove_stale_temporaries(target);
        open_unnamed();
        if (!file_.is_open() && error_ == 0) open_named();
        // Keep the old file's permission bits. A folder that cannot hold them (FAT) keeps its own.
        if (file_.is_open() && keep_mode_of != 0) (void)::fchmod(file_.get(), keep_mode_of & 07777);
    }

    ~TemporaryFile() {
        EndingSignalsBlocked blocked;
        forget_name();
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // 0, or the errno that kept the file from opening.
    int error() const { return error_; }
    int fd() const { return file_.get(); }
    int close() { return file_.close(); }

    // Gives the finished, closed file its final name: renamed over an old file, or for
    // keep_existing linked, which refuses a name that exists. Returns 0 or the errno.
    int place(ReplaceMode mode) {
        EndingSignalsBlocked blocked;
        int error = 0;
        if (unnamed_.is_open()) {
            if (mode == ReplaceMode::keep_existing) return link_unnamed(target_);
            // A link cannot replace a name, so the file is linked under a temporary name for
            // the rename. The ending signals stay blocked until it is gone.
            for (int attempt = 0; attempt < 100; ++attempt) {
                name_ = numbered_name(attempt);
                error = link_unnamed(name_);
                if (error != EEXIST) break;
            }
            if (error != 0) {
                name_.clear();
                return error;
            }
        }
        const int placed = mode == ReplaceMode::keep_existing
                               ? link_or_rename_if_absent(name_, target_)
                               : ::rename(name_.c_str(), target_.c_str());
        error = placed == 0 ? 0 : errno;
        if (placed == 0 && mode == ReplaceMode::replace_existing) {
            forget_name();
            name_.clear();
        }
        // The name given for the rename goes before the signals are let through.
        if (placed != 0 && unnamed_.is_open()) {
            ::unlink(name_.c_str());
            name_.clear();
        }
        return error;
    }

  private:
    std::string numbered_name(int attempt) const {
        return temporary_name(target_, static_cast<std::uint64_t>(::getpid()), attempt);
    }

    void open_unnamed() {
#ifdef O_TMPFILE
        const std::string folder = folder_of(target_);
        int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            // The file system cannot make a file without a name: fall back to a named one.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) error_ = errno;
            return;
        }
        file_ = FileDescriptor(fd);
        // The file is given its name through /proc; without /proc it could never get one.
        std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
        if (::access(proc_name.c_str(), F_OK) != 0) {
            file_.close();
            return;
        }
        // A second descriptor to link from once the writing one is closed.
        unnamed_ = FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (!unnamed_.is_open()) file_.close();
#endif
    }

    int link_unnamed([[maybe_unused]] const std::string& name) {
#ifdef O_TMPFILE
        const std::string proc_name = "/proc/self/fd/" + std::to_string(unnamed_.get());
        if (::linkat(AT_FDCWD, proc_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
        return 0;
#else
        return ENOTSUP;
#endif
    }

    void open_named() {
        // The handler goes in, and the name is made and published, as one step for the signals.
        EndingSignalsBlocked blocked;
        for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
            struct sigaction removing = {};
            removing.sa_handler = remove_temporary_and_end;
            ::sigemptyset(&removing.sa_mask);
            for (int other : ending_signals) ::sigaddset(&removing.sa_mask, other);
            ::sigaction(ending_signals[i], nullptr, &previous_[i]);
            // A signal the run was told to ignore (nohup, a background job) stays ignored.
            if (previous_[i].sa_handler != SIG_IGN) {
                ::sigaction(ending_signals[i], &removing, nullptr);
                handled_[i] = true;
            }
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = numbered_name(attempt);
            int fd =
                ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd >= 0) {
                file_ = FileDescriptor(fd);
                named_temporary.store(name_.c_str());
                return;
            }
            if (errno != EEXIST) break;
        }
        error_ = errno;
        name_.clear();
        forget_name();
    }

    // Called with the ending signals blocked.
    void forget_name() {
        named_temporary.store(nullptr);
        for (std::size_t i = 0; i < std::size(ending_signals); ++i) {
            if (handled_[i]) ::sigaction(ending_signals[i], &previous_[i], nullptr);
            handled_[i] = false;
        }
    }

    std::string target_;
    std::string name_;        // the file's name while it has one that is not the target's
    FileDescriptor file_;     // open for writing until closed
    FileDescriptor unnamed_;  // the file without a name, kept open to link it
    int error_ = 0;
    struct sigaction previous_[std::size(ending_signals)] = {};
    bool handled_[std::size(ending_signals)] = {};
};

int flush_to_disk(int fd) {
#ifdef F_FULLFSYNC
    // macOS: fsync leaves the data in the drive's cache; this asks the drive to write it.
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
    // EINVAL: the file cannot be flushed (a special file system); nothing more can be done.
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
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
    std::uint8_t* bytes = into.append_to_fill(length);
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
    std::string path = path_in(folder, name);
    if (name.empty() || name.find('\0') != std::string_view::npos) return failed(ENOENT, false);

    if (mode == ReplaceMode::keep_existing) {
        // Anything of that name is kept, a link included, even one that leads nowhere.
        struct stat existing;
        if (::lstat(path.c_str(), &existing) == 0) return failed(EEXIST, true);
        if (errno != ENOENT) return failed(errno, false);
    } else if (const int error = follow_links(path); error != 0) {
        // A linked file is replaced where it is, so the link keeps leading to it.
        return failed(error, false);
    }

    // Renaming would replace even a file the user may not write; refuse that one, as writing
    // into it would fail.
    struct stat old_file;
    const bool had_old = ::stat(path.c_str(), &old_file) == 0;
    if (!had_old && errno != ENOENT) return failed(errno, false);
    if (had_old && S_ISDIR(old_file.st_mode)) return failed(EISDIR, true);
    // A FIFO, a device or a socket would become a plain file under its name (/dev/null among
    // them, for root): never, --force or not.
    if (had_old && !S_ISREG(old_file.st_mode)) return {EINVAL, not_regular_reason, true};
    // Root may write any file, but a file without a write bit is one its owner made read-only:
    // refused for everyone, as on Windows.
    if (had_old && (old_file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return failed(EACCES, true);
    }
    if (had_old && ::access(path.c_str(), W_OK) != 0) return failed(errno, true);
    // The same for a folder without a write bit: root could write into it, and no one else.
    const std::string folder_path = folder_of(path);
    struct stat folder_status;
    if (::stat(folder_path.empty() ? "." : folder_path.c_str(), &folder_status) == 0 &&
        S_ISDIR(folder_status.st_mode) &&
        (folder_status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return failed(EACCES, had_old);
    }

    TemporaryFile file(path, had_old ? old_file.st_mode : 0);
    if (file.error() != 0) return failed(file.error(), had_old);

    int error = write_all(file.fd(), pieces);
    // Flushed before the rename, so the name never points at a partial file. The rename itself
    // is not flushed: a power cut right after it can bring back the old file, whole, but never
    // a broken one.
    if (error == 0) error = flush_to_disk(file.fd());
    const int close_error = file.close();
    if (error == 0) error = close_error;
    if (error == 0) error = file.place(mode);
    if (error != 0) return failed(error, had_old);
    return {0, "", had_old};
}

std::vector<std::string> names_in_any_case(const std::string& folder, std::string_view name) {
    std::vector<std::string> names;
    if (name.empty() || name.find('/') != std::string_view::npos) return {std::string(name)};
    DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr) return {std::string(name)};
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    while (const struct dirent* entry = ::readdir(entries)) {
        const std::string_view found = entry->d_name;
        if (found.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < found.size() && same; ++i)
            same = lower(found[i]) == lower(name[i]);
        if (same) names.emplace_back(found);
    }
    ::closedir(entries);
    std::sort(names.begin(), names.end());
    return names;
}

bool name_exists(const std::string& folder, std::string_view name) {
    struct stat status;
    return name.find('\0') == std::string_view::npos &&
           ::lstat(path_in(folder, name).c_str(), &status) == 0;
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
