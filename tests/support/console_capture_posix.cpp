/*
 * Captures a work area's console in memory files, so a test can run code against it and then look
 * at what was written and read. The constructor creates the descriptors and puts their numbers in
 * work.console; the member functions later inspect those same descriptors without moving the file
 * positions. Pseudo-terminal output is the exception, since reading it uses it up. The destructor
 * closes the descriptors, so the capture has to outlive every use of that console.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

#include "support/console_capture.h"

namespace titleimport::testing {

ConsoleCapture::ConsoleCapture(WorkArea& work, std::string input, Input kind) {
    output_fd_ = ::memfd_create("console-output", MFD_CLOEXEC);
    error_fd_ = ::memfd_create("console-errors", MFD_CLOEXEC);
    if (kind == Input::text) {
        input_fd_ = ::memfd_create("console-input", MFD_CLOEXEC);
        // The position is at the end after this write, so without the rewind that follows a reader
        // would find no input.
        if (::write(input_fd_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
            throw std::runtime_error("cannot fill the input");
        }
        ::lseek(input_fd_, 0, SEEK_SET);
    } else {
        terminal_master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_master_ < 0 || ::grantpt(terminal_master_) != 0 ||
            ::unlockpt(terminal_master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        input_fd_ = ::open(::ptsname(terminal_master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct termios settings;
        if (input_fd_ >= 0 && ::tcgetattr(input_fd_, &settings) == 0) {
            // Echo goes off before the text is typed, because the terminal echoes input as it
            // arrives and the line would then turn up in terminal_shows().
            settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(input_fd_, TCSANOW, &settings);
        }
        // What the user types arrives at the terminal's input side.
        if (::write(terminal_master_, input.data(), input.size()) !=
            static_cast<ssize_t>(input.size())) {
            throw std::runtime_error("cannot type into the terminal");
        }
    }
    if (output_fd_ < 0 || input_fd_ < 0 || error_fd_ < 0) {
        throw std::runtime_error("cannot capture the console");
    }
    work.console = Console{output_fd_, input_fd_, error_fd_};
}

ConsoleCapture::~ConsoleCapture() {
    ::close(output_fd_);
    ::close(error_fd_);
    ::close(input_fd_);
    if (terminal_master_ >= 0) ::close(terminal_master_);
}

namespace {

Bytes everything_in(int fd) {
    Bytes out;
    std::uint8_t buffer[4096];
    ssize_t got;
    // pread takes its own offset, so the position at which the next console write lands stays put.
    for (off_t at = 0; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got) {
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

}  // namespace

Bytes ConsoleCapture::output() const {
    return everything_in(output_fd_);
}

std::string ConsoleCapture::errors() const {
    Bytes bytes = everything_in(error_fd_);
    return std::string(bytes.begin(), bytes.end());
}

std::string ConsoleCapture::unread_input() const {
    std::string rest;
    char buffer[256];
    ssize_t got;
    // Reads through this descriptor move its position, so it marks the first unread byte: after 3
    // of 10 bytes, the last 7 are returned.
    off_t at = ::lseek(input_fd_, 0, SEEK_CUR);
    for (; (got = ::pread(input_fd_, buffer, sizeof buffer, at)) > 0; at += got) {
        rest.append(buffer, static_cast<std::size_t>(got));
    }
    return rest;
}

std::string ConsoleCapture::terminal_shows() const {
    std::string shown;
    if (terminal_master_ < 0) return shown;
    char buffer[256];
    struct pollfd ready = {terminal_master_, POLLIN, 0};
    // The zero timeout takes what is already there without waiting. A second call returns only
    // text written since the first.
    while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        ssize_t got = ::read(terminal_master_, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    return shown;
}

}  // namespace titleimport::testing
