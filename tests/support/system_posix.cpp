/*
 * Answers for POSIX systems what a test asks of the machine it runs on. A test first calls
 * missing() with a capability; an empty string lets it go on, and other text becomes its reason
 * for skipping. The remaining functions are thin wrappers over system calls that set up files,
 * links and modes or read them back, and most report failure through their return value.
 * FolderWatch is the one type with state: a listing taken at construction and an inotify
 * descriptor, either of which can answer a wait.
 */
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/inotify.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/process.h"
#include "support/scratch.h"
#include "support/system.h"

// GCC says it builds with AddressSanitizer by a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TITLEIMPORT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// __has_feature is tested for in an outer #if because a preprocessor without it could not parse
// the call, even behind an && on the same line. The macro serves the #if in missing(); the
// constant below serves an ordinary expression there.
#define TITLEIMPORT_ADDRESS_SANITIZER 1
#endif
#endif

namespace titleimport::testing {

namespace {

// GCC says so by a macro; clang by a feature test too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

}  // namespace

// Some answers are fixed for the platform, some at compile time, and the rest are probed on each
// call. The switch has no default, so a compiler that warns about unhandled enumerators will point
// here when Capability grows.
std::string missing(Capability capability) {
    const std::string unprivileged = permissions_apply_to_children()
                                         ? ""
                                         : "cannot run the program as an unprivileged user here";
    switch (capability) {
        // access() answers for the real user id, whereas the device_files case asks for the
        // effective one, which is what mknod is judged by.
        case Capability::pseudo_terminals:
            return ::access("/dev/ptmx", R_OK | W_OK) == 0 ? "" : "/dev/ptmx is missing or closed";
        case Capability::signals:
        case Capability::shell_tools:
        case Capability::symbolic_links:
        case Capability::file_size_limit:
        case Capability::permission_bits:
            return "";
        case Capability::read_only_files:
        case Capability::read_only_folders:
        case Capability::unreadable_files:
            return unprivileged;
        case Capability::unnamed_file_refusal:
#if defined(__linux__) && defined(__x86_64__)
            return "";
#else
            return "the filter that refuses O_TMPFILE is written for Linux on x86-64";
#endif
        case Capability::memory_accounting:
#if defined(TITLEIMPORT_ADDRESS_SANITIZER)
            return "AddressSanitizer's shadow memory is counted in the program's peak";
#else
            return "";
#endif
        case Capability::memory_limit:
            return address_sanitizer ? "AddressSanitizer's shadow memory needs more address "
                                       "space than any limit"
                                     : "";
        case Capability::sharing_violations:
        case Capability::consoles:
            return "a Windows feature";
        case Capability::fifos:
            return "";
        case Capability::device_files:
            return ::geteuid() == 0 ? "" : "only root may make a device node";
        case Capability::full_device:
            return ::access("/dev/full", W_OK) == 0 ? "" : "/dev/full is missing";
        case Capability::case_sensitive_names: {
            // The file system itself is asked: a file "a" is written, and if "A" then exists the
            // names ignore case. The probe folder goes away with the scope.
            ScratchFolder folder;
            folder.put("a", {});
            return file_exists(folder.file("A")) ? "the temporary folder's names ignore case" : "";
        }
    }
    return "unknown capability";
}

int signal_number(Ending ending) {
    switch (ending) {
        case Ending::interrupt:
            return SIGINT;
        case Ending::terminate:
            return SIGTERM;
        case Ending::hang_up:
            return SIGHUP;
        case Ending::quit:
            return SIGQUIT;
    }
    return 0;
}

std::string signal_name(Ending ending) {
    switch (ending) {
        case Ending::interrupt:
            return "SIGINT";
        case Ending::terminate:
            return "SIGTERM";
        case Ending::hang_up:
            return "SIGHUP";
        case Ending::quit:
            return "SIGQUIT";
    }
    return "";
}

// strerror gives the words of the C library the test runs with, so expected messages need not be
// spelled out for each system.
std::string system_says(SystemError error) {
    switch (error) {
        case SystemError::is_a_directory:
            return std::strerror(EISDIR);
        case SystemError::permission_denied:
            return std::strerror(EACCES);
        case SystemError::file_too_large:
            return std::strerror(EFBIG);
        case SystemError::not_found:
            return std::strerror(ENOENT);
    }
    return "";
}

// Clearing and then setting does not restore the old mode: 0644 becomes 0444, then 0666, since
// write is added for owner, group and others alike. Without an error_code argument, a failure
// throws.
void set_read_only(const std::string& path, bool read_only) {
    using std::filesystem::perms;
    std::filesystem::permissions(
        path, perms::owner_write | perms::group_write | perms::others_write,
        read_only ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644 gives
// 0644. stat follows links, so a link reports its target's mode. A failed stat also gives 0, just
// like a file with no permissions at all.
unsigned file_mode(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

void set_file_mode(const std::string& path, unsigned mode) {
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

// umask cannot be read without being set, so the returned value is what a caller passes back to
// restore the mask. It belongs to the whole process, and children inherit it.
unsigned set_umask(unsigned mask) {
    return ::umask(static_cast<mode_t>(mask));
}

void set_hidden(const std::string&) {}

bool is_hidden(const std::string&) {
    return false;
}

// The umask still trims the requested 0666. An existing name makes mkfifo fail, so nothing is
// replaced.
bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0666) == 0;
}

bool make_null_device(const std::string& path) {
    // 1 and 3 are the major and minor numbers of /dev/null on Linux.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool is_special_file(const std::string& path) {
    struct stat status;
    // lstat looks at the name itself, so a symbolic link to a device does not count as one.
    return ::lstat(path.c_str(), &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

bool make_symbolic_link(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

std::string link_text(const std::string& path) {
    std::error_code error;
    // The error_code overload turns a missing path or a plain file into an empty result instead of
    // an exception.
    std::filesystem::path text = std::filesystem::read_symlink(path, error);
    return error ? "" : text.string();
}

bool is_symbolic_link(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

FolderWatch::FolderWatch(const std::string& folder)
    : folder_(folder), before_(folder_entries(folder)) {
#if defined(__linux__)
    // Close-on-exec keeps the descriptor out of programs the test starts, and non-blocking keeps a
    // read from hanging when no event is there.
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // A file renamed into the folder raises IN_MOVED_TO rather than IN_CREATE, so both are needed
    // to see every way a name arrives.
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd_);
        // With -1 here, waiting falls back to comparing listings and the destructor closes
        // nothing.
        fd_ = -1;
    }
#endif
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

// A timeout of 0 returns false without looking, because the deadline is checked first.
bool FolderWatch::wait_for_new_name(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fd_ >= 0) {
            struct pollfd ready = {fd_, POLLIN, 0};
            // The wait is cut into slices of 1 ms so that the deadline is checked between them.
            if (::poll(&ready, 1, 1) > 0) {
                // The kernel writes inotify_event records into the buffer, hence the alignment.
                // One read can take several events at once, so a later call waits for names newer
                // than those.
                alignas(struct inotify_event) char buffer[4096];
                if (::read(fd_, buffer, sizeof buffer) > 0) return true;
            }
        } else if (folder_entries(folder_) != before_) {
            return true;
        } else {
            ::usleep(200);
        }
    }
    return false;
}

std::uint64_t this_process_id() {
    return static_cast<std::uint64_t>(::getpid());
}

std::uint64_t no_process_id() {
    return 4194305;  // Linux's largest pid_max is 4194304; macOS stops at 99999
}

// handle_ keeps its null default, so held() is false here.
FileHeldOpen::FileHeldOpen(const std::string&) {}
FileHeldOpen::~FileHeldOpen() = default;

std::string sharing_violation_text() {
    return "";
}

}  // namespace titleimport::testing
