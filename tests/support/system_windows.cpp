/*
 * Gives the Windows answers to the same questions and actions, so tests can be written once for
 * both systems. missing() is a fixed table here: nothing is probed, and the text returned is the
 * skip reason. Operations without a counterpart return false, 0 or an empty string, which their
 * callers must be ready for. The real work lies in reading and changing file attributes, holding a
 * file open without sharing, and fetching the system's own error texts through message_of(). Paths
 * arrive as UTF-8 and pass through native_path() to reach the wide-character calls.
 */
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/scratch.h"
#include "support/system.h"

namespace titleimport::testing {

namespace {

// The system's words for an error, as the program shows them: UTF-8, no line end.
std::string message_of(DWORD error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the buffer itself and stores its
    // address here, which is why a pointer to this pointer is passed under a cast. It must be
    // released with LocalFree once the text has been copied.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A length of 0 means no text was found, and the result is then an empty string.
    std::wstring message = length > 0 ? std::wstring(text, length) : L"";
    if (text != nullptr) ::LocalFree(text);
    // System messages end in a line break, and some may leave a space before it, so all three
    // characters are stripped in whatever order they come.
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
        message.pop_back();
    }
    // Three bytes per UTF-16 unit is the worst case: a unit on its own needs at most 3 in UTF-8,
    // and a surrogate pair needs 4 for its two units. A 10-unit message therefore gets 30 bytes,
    // later cut to what was written.
    std::string utf8(message.size() * 3, '\0');
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()),
                              utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    // The conversion returns 0 on failure and for an empty message, and both end as an empty
    // string.
    utf8.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
    return utf8;
}

}  // namespace

// As there is no default case, a compiler that warns about unhandled enumerators will point here
// when Capability grows; the text after the switch is reached only by a value outside the
// enumeration.
std::string missing(Capability capability) {
    switch (capability) {
        case Capability::read_only_files:
        case Capability::sharing_violations:
        case Capability::consoles:
        case Capability::memory_accounting:
            return "";
        case Capability::pseudo_terminals:
            return "Windows has no pseudo-terminals";
        case Capability::signals:
            return "Windows programs get no POSIX signals";
        case Capability::symbolic_links:
            return "symbolic links need a privilege on Windows";
        case Capability::read_only_folders:
            return "a folder's read-only attribute does not keep Windows programs from writing in "
                   "it";
        case Capability::unreadable_files:
            return "Windows file permissions are access lists, which these tests do not set";
        case Capability::permission_bits:
            return "Windows files have attributes, not POSIX permission bits";
        case Capability::file_size_limit:
            return "Windows has no limit on the size of a process's files";
        case Capability::memory_limit:
            return "the tests set no limit on a Windows process's memory";
        case Capability::unnamed_file_refusal:
            return "unnamed temporary files are a Linux feature";
        case Capability::shell_tools:
            return "netpbm and ImageMagick here are Linux programs, which a Windows build cannot "
                   "start";
        case Capability::fifos:
        case Capability::device_files:
            return "Windows folders hold no FIFOs or device nodes";
        case Capability::full_device:
            return "Windows has no /dev/full";
        case Capability::case_sensitive_names:
            return "Windows names ignore case";
    }
    return "unknown capability";
}

// 0 is no signal, so a test has to ask missing() about signals before it uses this number.
int signal_number(Ending) {
    return 0;
}

std::string signal_name(Ending) {
    return "";
}

std::string system_says(SystemError error) {
    switch (error) {
        case SystemError::is_a_directory:
            return "Is a directory";  // Windows has no words for it; the program uses POSIX's
        case SystemError::permission_denied:
            return message_of(ERROR_ACCESS_DENIED);
        // The expected words for this case are those of a full disk.
        case SystemError::file_too_large:
            return message_of(ERROR_DISK_FULL);
        // Windows has different texts for a missing path and a missing file; this one is the
        // path's.
        case SystemError::not_found:
            return message_of(ERROR_PATH_NOT_FOUND);
    }
    return "";
}

// SetFileAttributesW replaces the whole set, so the present attributes are read first and one bit
// is changed. That keeps a hidden file hidden when its read-only state changes.
void set_read_only(const std::string& path, bool read_only) {
    const std::wstring name = native_path(path).wstring();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so it must not be taken for a set of attributes
    // to modify. A missing file is left alone without a report.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    ::SetFileAttributesW(name.c_str(), read_only ? attributes | FILE_ATTRIBUTE_READONLY
                                                 : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
}

unsigned file_mode(const std::string&) {
    return 0;
}

void set_file_mode(const std::string&, unsigned) {}

unsigned set_umask(unsigned) {
    return 0;
}

// Only the hidden bit is added, so a read-only file stays read-only.
void set_hidden(const std::string& path) {
    const std::wstring name = native_path(path).wstring();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        ::SetFileAttributesW(name.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    }
}

bool is_hidden(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(native_path(path).wstring().c_str());
    // Without the first test a missing file would look hidden, because the error value has the
    // hidden bit set too.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool make_fifo(const std::string&) {
    return false;
}

bool make_null_device(const std::string&) {
    return false;
}

bool is_special_file(const std::string&) {
    return false;
}

bool make_symbolic_link(const std::string&, const std::string&) {
    return false;
}

std::string link_text(const std::string&) {
    return "";
}

bool is_symbolic_link(const std::string&) {
    return false;
}

// The listing taken here is what every later wait compares with; it is not refreshed, so after a
// change has been seen, another call returns true at once for as long as the listing differs.
FolderWatch::FolderWatch(const std::string& folder)
    : folder_(folder), before_(folder_entries(folder)) {}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::wait_for_new_name(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The deadline is checked before the folder, so a timeout of 0 returns false without looking.
    while (std::chrono::steady_clock::now() < deadline) {
        if (folder_entries(folder_) != before_) return true;
        // The pause keeps the loop from spinning. It may last longer than asked, which is why time
        // is measured against a steady clock and not by counting rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

std::uint64_t this_process_id() {
    return ::GetCurrentProcessId();
}

std::uint64_t no_process_id() {
    return 0xFFFFFFF0;  // process ids are multiples of 4 and come nowhere near this
}

FileHeldOpen::FileHeldOpen(const std::string& path) {
    // Shares nothing: no one else may read, write, rename or delete it meanwhile.
    HANDLE file = ::CreateFileW(native_path(path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null. Storing only a
    // good handle lets held() and the destructor test for null. Opening fails when the file is
    // missing or is already open in a way that conflicts.
    if (file != INVALID_HANDLE_VALUE) handle_ = file;
}

// Closing the handle ends the hold, so the object must outlive the run that is meant to meet the
// sharing violation.
FileHeldOpen::~FileHeldOpen() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
}

std::string sharing_violation_text() {
    return message_of(ERROR_SHARING_VIOLATION);
}

}  // namespace titleimport::testing
