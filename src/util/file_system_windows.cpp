#include <windows.h>

#include <algorithm>
#include <atomic>

#include "util/file_system.h"
#include "util/temporary_names.h"
#include "util/text_windows.h"

namespace titleimport {

namespace {

// Windows has no words of its own for these; POSIX's are used, so both systems say the same.
constexpr std::string_view is_a_directory = "Is a directory";
constexpr std::string_view not_a_regular_file = "Not a regular file";

bool is_absolute(std::string_view name) {
    return (!name.empty() && (name.front() == '/' || name.front() == '\\')) ||
           (name.size() >= 2 && name[1] == ':');
}

// The UTF-16 path of `name` in `folder`; false for a path that is not UTF-8.
bool path_in(const std::string& folder, std::string_view name, std::wstring& path) {
    std::string joined;
    if (folder.empty() || is_absolute(name)) {
        joined = std::string(name);
    } else {
        joined = folder;
        if (joined.back() != '/' && joined.back() != '\\') joined += '\\';
        joined += name;
    }
    return wide_from_utf8(joined, path);
}

bool not_found(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

ReadResult unreadable(DWORD error) {
    return {ReadFailure::unreadable, system_message(error)};
}

ReplaceResult failed(DWORD error, bool had_old) {
    return {static_cast<int>(error), system_message(error), had_old};
}

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
    // 0, or the error of a failed close.
    DWORD close() {
        if (!is_open()) return 0;
        const BOOL closed = ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed ? 0 : ::GetLastError();
    }

  private:
    HANDLE handle_;
};

DWORD write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return ::GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes = bytes.subspan(written);
    }
    return 0;
}

// Marks the open file to be deleted when its last handle closes, or takes the mark back.
bool delete_on_close(HANDLE file, bool deleting) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleting ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// While the finished temporary file is given its final name, Ctrl-C, Ctrl-Break and a closing
// console window wait for that step, so the run ends before it or after it, never inside.
// Before it, the handler removes the temporary file. These are global because a console
// control handler, which runs on a thread of its own, has no other way to find them.
SRWLOCK naming = SRWLOCK_INIT;
std::atomic<const wchar_t*> named_temporary{nullptr};

BOOL WINAPI end_without_temporary(DWORD) {
    // Taken and never given back: the process is about to end, and must not rename meanwhile.
    ::AcquireSRWLockExclusive(&naming);
    if (const wchar_t* name = named_temporary.load(); name != nullptr) ::DeleteFileW(name);
    return FALSE;  // the system's own handling then ends the run
}

// A run ended outright (TerminateProcess, or a kill under Wine) while its temporary file was
// being renamed leaves that file complete under its temporary name. A later run removes such
// files when the process that made them is gone; one of a live process is left alone.
void remove_stale_temporaries(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring stem = target.substr(folder.size());
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((target + L".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::uint64_t owner =
            temporary_owner(utf8_from_wide(found.cFileName), utf8_from_wide(stem));
        if (owner == 0 || owner == ::GetCurrentProcessId()) continue;
        HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(owner));
        if (process != nullptr) {
            ::CloseHandle(process);  // a live process, perhaps still writing it
        } else if (::GetLastError() == ERROR_INVALID_PARAMETER) {  // no such process
            ::DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The one owner of the temporary file. It is marked to be deleted on close from the moment it
// exists until it is renamed, so a run that ends in any way (Ctrl-C, a closed console, being
// killed) leaves nothing; the console handler covers the mark's absence during the rename, and
// only a run ended outright in those few milliseconds leaves the complete file, which the next
// run removes.
class TemporaryFile {
  public:
    TemporaryFile(const std::wstring& target, DWORD attributes) {
        remove_stale_temporaries(target);
        ::SetConsoleCtrlHandler(end_without_temporary, TRUE);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                    std::to_wstring(attempt) + L".tmp";  // as temporary_name() spells it
            // DELETE access for the mark; FILE_SHARE_DELETE so that the handler can remove it.
            file_ = ::CreateFileW(name_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, attributes, nullptr);
            if (file_ != INVALID_HANDLE_VALUE) break;
            error_ = ::GetLastError();
            if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) break;
        }
        if (file_ == INVALID_HANDLE_VALUE) {
            name_.clear();
            return;
        }
        error_ = 0;
        (void)delete_on_close(file_, true);
        ::AcquireSRWLockExclusive(&naming);
        named_temporary.store(name_.c_str());
        ::ReleaseSRWLockExclusive(&naming);
    }

    ~TemporaryFile() {
        if (!name_.empty()) {
            ::AcquireSRWLockExclusive(&naming);
            close();
            ::DeleteFileW(name_.c_str());
            named_temporary.store(nullptr);
            ::ReleaseSRWLockExclusive(&naming);
        }
        ::SetConsoleCtrlHandler(end_without_temporary, FALSE);
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    DWORD error() const { return error_; }
    HANDLE handle() const { return file_; }

    // Closes the finished file and gives it its final name. Returns 0 or the error.
    DWORD place(const std::wstring& target, ReplaceMode mode) {
        ::AcquireSRWLockExclusive(&naming);
        DWORD error = delete_on_close(file_, false) ? 0 : ::GetLastError();
        const DWORD close_error = close();
        if (error == 0) error = close_error;
        if (error == 0) {
            // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that exists.
            const DWORD flags =
                MOVEFILE_WRITE_THROUGH |
                (mode == ReplaceMode::replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
            if (!::MoveFileExW(name_.c_str(), target.c_str(), flags)) error = ::GetLastError();
        }
        if (error != 0) ::DeleteFileW(name_.c_str());
        named_temporary.store(nullptr);
        name_.clear();
        ::ReleaseSRWLockExclusive(&naming);
        return error;
    }

  private:
    DWORD close() {
        if (file_ == INVALID_HANDLE_VALUE) return 0;
        const BOOL closed = ::CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return closed ? 0 : ::GetLastError();
    }

    std::wstring name_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

}  // namespace

ReadResult read_whole_file(const std::string& folder, std::string_view name, std::uint64_t largest,
                           ByteString& into) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return {ReadFailure::not_found, ""};
    }
    std::wstring path;
    if (!path_in(folder, name, path)) return unreadable(ERROR_NO_UNICODE_TRANSLATION);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return not_found(error) ? ReadResult{ReadFailure::not_found, ""} : unreadable(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {ReadFailure::unreadable, std::string(is_a_directory)};
    }
    // Others may go on reading, writing or renaming it: the file is only read.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.is_open()) {
        const DWORD error = ::GetLastError();
        return not_found(error) ? ReadResult{ReadFailure::not_found, ""} : unreadable(error);
    }
    // A device (CON, NUL, a serial port) is refused like a FIFO on POSIX.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return {ReadFailure::unreadable, std::string(not_a_regular_file)};
    }
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.get(), &size)) return unreadable(::GetLastError());
    const std::uint64_t length = static_cast<std::uint64_t>(size.QuadPart);
    if (length == 0) return {ReadFailure::empty, ""};
    if (length > largest) return {ReadFailure::too_large, ""};

    into.release();
    std::uint8_t* bytes = into.append_to_fill(length);
    for (std::uint64_t done = 0; done < length;) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(length - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes + done, chunk, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            into.release();
            return unreadable(error);
        }
        if (got == 0) {
            into.release();
            return {ReadFailure::unreadable, "The file got shorter while it was read"};
        }
        done += got;
    }
    return {};
}

ReplaceResult replace_file(const std::string& folder, std::string_view name,
                           std::span<const std::span<const std::uint8_t>> pieces,
                           ReplaceMode mode) {
    std::wstring path;
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return failed(ERROR_INVALID_NAME, false);
    }
    if (!path_in(folder, name, path)) return failed(ERROR_NO_UNICODE_TRANSLATION, false);

    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool had_old = attributes != INVALID_FILE_ATTRIBUTES;
    if (!had_old && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return failed(::GetLastError(), false);
    }
    if (had_old && mode == ReplaceMode::keep_existing) return failed(ERROR_FILE_EXISTS, true);
    if (had_old && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {ERROR_DIRECTORY, std::string(is_a_directory), true};
    }
    // The read-only attribute is how a Windows user says "do not change this file"; a rename
    // would replace it regardless (and does for an administrator).
    if (had_old && (attributes & FILE_ATTRIBUTE_READONLY)) return failed(ERROR_ACCESS_DENIED, true);
    if (had_old) {
        // The game or a virus scanner may hold the old file open without letting it be
        // replaced, or the user may not write it: find out before anything is written.
        Handle probe(::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        if (!probe.is_open()) return failed(::GetLastError(), true);
    }

    // The replacement keeps the old file's attributes (hidden, archive and the like).
    constexpr DWORD kept_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD new_attributes = had_old ? attributes & kept_attributes : 0;
    TemporaryFile file(path, new_attributes != 0 ? new_attributes : FILE_ATTRIBUTE_NORMAL);
    if (file.error() != 0) return failed(file.error(), had_old);

    DWORD error = 0;
    for (std::span<const std::uint8_t> piece : pieces) {
        error = write_all(file.handle(), piece);
        if (error != 0) break;
    }
    // Flushed before the rename, so the name never points at a partial file.
    if (error == 0 && !::FlushFileBuffers(file.handle())) error = ::GetLastError();
    if (error == 0) error = file.place(path, mode);
    if (error != 0) return failed(error, had_old);
    return {0, "", had_old};
}

namespace {

// The volume and the file's index on it, which together name a file whatever its path; false
// when the name leads to no file.
bool file_identity(const std::string& folder, std::string_view name,
                   BY_HANDLE_FILE_INFORMATION& identity) {
    std::wstring path;
    if (name.find('\0') != std::string_view::npos || !path_in(folder, name, path)) return false;
    // No access asked: only the file's information is read, and folders open too.
    Handle file(::CreateFileW(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.is_open() && ::GetFileInformationByHandle(file.get(), &identity);
}

}  // namespace

std::vector<std::string> names_in_any_case(const std::string&, std::string_view name) {
    // Windows itself finds a name in any case.
    return {std::string(name)};
}

bool name_exists(const std::string& folder, std::string_view name) {
    std::wstring path;
    return path_in(folder, name, path) &&
           ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool same_file(const std::string& folder, std::string_view first, std::string_view second) {
    BY_HANDLE_FILE_INFORMATION one, other;
    if (!file_identity(folder, first, one) || !file_identity(folder, second, other)) return false;
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace titleimport
