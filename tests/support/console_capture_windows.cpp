/*
 * Captures a work area's console in temporary files, so a test can check what was written and how
 * much input was used. The constructor fills and rewinds the input file, then puts the three
 * descriptors in work.console. The readers go through the Windows handles beneath those
 * descriptors, which share one file position with them. Closing the descriptors in the destructor
 * also deletes the files, so the capture has to outlive every use of that console.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>

#include "support/console_capture.h"

namespace titleimport::testing {

namespace {

// A C runtime descriptor on a new temporary file, in binary mode, removed when it is closed.
int temporary_file() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"tic", 0, path) == 0) {
        throw std::runtime_error("no temporary file for the console");
    }
    // GetTempFileNameW, given 0 as its number, has already created the file, so no create flag is
    // needed here.
    const int fd = ::_wopen(path, _O_RDWR | _O_BINARY | _O_TEMPORARY);
    if (fd < 0) throw std::runtime_error("cannot open a temporary file for the console");
    return fd;
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Everything in the file from `from`, leaving the file's position where it was.
std::string read_from(int fd, std::int64_t from) {
    const HANDLE file = handle_of(fd);
    // ReadFile moves the position the descriptor uses too, so it is saved here and put back at the
    // end. Otherwise unread_input() would use up the input it reports.
    LARGE_INTEGER position = {}, zero = {}, start = {};
    ::SetFilePointerEx(file, zero, &position, FILE_CURRENT);
    start.QuadPart = from;
    ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        content.append(buffer, got);
    }
    ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return content;
}

}  // namespace

ConsoleCapture::ConsoleCapture(WorkArea& work, std::string input, Input kind) {
    // Refused before any file is made, so terminal_shows() has nothing to report on this platform.
    if (kind == Input::terminal) throw std::runtime_error("no pseudo-terminals on Windows");
    output_fd_ = temporary_file();
    error_fd_ = temporary_file();
    input_fd_ = temporary_file();
    DWORD written = 0;
    if (!input.empty() && (!::WriteFile(handle_of(input_fd_), input.data(),
                                        static_cast<DWORD>(input.size()), &written, nullptr) ||
                           written != input.size())) {
        throw std::runtime_error("cannot fill the input");
    }
    LARGE_INTEGER zero = {};
    ::SetFilePointerEx(handle_of(input_fd_), zero, nullptr, FILE_BEGIN);
    work.console = Console{output_fd_, input_fd_, error_fd_};
}

ConsoleCapture::~ConsoleCapture() {
    ::_close(output_fd_);
    ::_close(error_fd_);
    ::_close(input_fd_);
}

Bytes ConsoleCapture::output() const {
    const std::string content = read_from(output_fd_, 0);
    return Bytes(content.begin(), content.end());
}

std::string ConsoleCapture::errors() const {
    return read_from(error_fd_, 0);
}

std::string ConsoleCapture::unread_input() const {
    LARGE_INTEGER position = {}, zero = {};
    ::SetFilePointerEx(handle_of(input_fd_), zero, &position, FILE_CURRENT);
    // Moving by zero from the current position only reports it, which gives the first byte not yet
    // read.
    return read_from(input_fd_, position.QuadPart);
}

std::string ConsoleCapture::terminal_shows() const {
    return "";
}

}  // namespace titleimport::testing
