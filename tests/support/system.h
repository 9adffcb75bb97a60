#pragma once

#include <cstdint>
#include <string>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// What a test may need from the system it runs on. A test that needs what is missing skips
// and says why.
enum class Capability {
    pseudo_terminals,      // POSIX with /dev/ptmx
    signals,               // POSIX signals sent to the program
    symbolic_links,        // links that an unprivileged program can make
    read_only_files,       // a read-only file binds the program (POSIX: it runs unprivileged)
    read_only_folders,     // a folder's permissions bind the program (POSIX)
    unreadable_files,      // a file's permissions can forbid reading (POSIX)
    permission_bits,       // POSIX modes and umask
    file_size_limit,       // RLIMIT_FSIZE
    unnamed_file_refusal,  // Linux x86-64: a run on which O_TMPFILE fails as on FAT
    sharing_violations,    // Windows: a file held open without sharing
    consoles,              // Windows consoles that a test can make and share
    memory_accounting,     // a peak memory figure that counts what the program touched
    memory_limit,          // POSIX, without AddressSanitizer: RLIMIT_AS binds the program
    shell_tools,           // POSIX programs such as netpbm, started through the shell
    fifos,                 // POSIX FIFOs in a folder
    device_files,          // POSIX, as root: a device node made in a scratch folder
    full_device,           // Linux: /dev/full, where every write fails for want of space
    case_sensitive_names,  // a file system that tells TITLESCR.BMP from TITLESCR.bmp
};

// The ways a run can be ended from outside; 0 where the system has no such signal.
enum class Ending { interrupt, terminate, hang_up, quit };
int signal_number(Ending ending);
std::string signal_name(Ending ending);

// Empty when the capability is there; else the reason it is not.
std::string missing(Capability capability);

#define TITLEIMPORT_SKIP_WITHOUT(capability)                                                     \
    do {                                                                                         \
        if (const std::string why =                                                              \
                ::titleimport::testing::missing(::titleimport::testing::Capability::capability); \
            !why.empty()) {                                                                      \
            GTEST_SKIP() << why;                                                                 \
        }                                                                                        \
    } while (false)

// The words the program shows after "The system says: " for these errors, here.
enum class SystemError { is_a_directory, permission_denied, file_too_large, not_found };
std::string system_says(SystemError error);

// The read-only state as players set it: the write bits on POSIX, the attribute on Windows.
void set_read_only(const std::string& path, bool read_only);

// POSIX permission bits; 0 and a no-op where there are none.
unsigned file_mode(const std::string& path);
void set_file_mode(const std::string& path, unsigned mode);

// POSIX: sets the file-creation mask and returns the old one; 0 and a no-op elsewhere.
unsigned set_umask(unsigned mask);

// Windows: the hidden attribute, which a replaced file keeps; a no-op and false elsewhere.
void set_hidden(const std::string& path);
bool is_hidden(const std::string& path);

// A symbolic link at `link` holding `target` as written; false where links cannot be made.
bool make_symbolic_link(const std::string& target, const std::string& link);
// POSIX: a FIFO, or (as root) a character device like /dev/null, at `path`; false where
// none can be made. Tests that a program never replaces such a file with a plain one.
bool make_fifo(const std::string& path);
bool make_null_device(const std::string& path);
// True while `path` is still a FIFO or a character device, not a plain file.
bool is_special_file(const std::string& path);

// The text a symbolic link holds; empty when `path` is not one.
std::string link_text(const std::string& path);
bool is_symbolic_link(const std::string& path);

// Watches a folder for names that appear in it (Linux: inotify; elsewhere: by looking).
class FolderWatch {
  public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    // Waits until a name is created in the folder after the watch began; false after
    // `timeout_ms` without one.
    bool wait_for_new_name(int timeout_ms);

  private:
    std::string folder_;
    std::vector<std::string> before_;
    int fd_ = -1;
};

// This process's id, and one that no process has (beyond the system's largest).
std::uint64_t this_process_id();
std::uint64_t no_process_id();

// Holds a file open, sharing nothing, as the game or a virus scanner may (Windows).
class FileHeldOpen {
  public:
    explicit FileHeldOpen(const std::string& path);
    ~FileHeldOpen();
    FileHeldOpen(const FileHeldOpen&) = delete;
    FileHeldOpen& operator=(const FileHeldOpen&) = delete;
    bool held() const { return handle_ != nullptr; }

  private:
    void* handle_ = nullptr;
};

// The system's message for the sharing violation that FileHeldOpen causes (Windows).
std::string sharing_violation_text();

}  // namespace titleimport::testing
