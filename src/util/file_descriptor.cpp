#include "util/file_descriptor.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace titleimport {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int FileDescriptor::close() {
    if (fd_ < 0) return 0;
    int result = ::close(fd_);
    fd_ = -1;
    // EINTR from close leaves the descriptor closed on Linux; there is nothing to retry.
    return result == 0 || errno == EINTR ? 0 : errno;
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

int write_all(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    constexpr std::size_t most_pieces = 8;
    if (pieces.size() > most_pieces) {
        for (auto piece : pieces) {
            if (int error = write_all(fd, piece); error != 0) return error;
        }
        return 0;
    }
    iovec vectors[most_pieces];
    std::size_t count = 0;
    for (auto piece : pieces) {
        if (piece.empty()) continue;
        vectors[count++] = {const_cast<std::uint8_t*>(piece.data()), piece.size()};
    }
    iovec* next = vectors;
    while (count > 0) {
        ssize_t written = ::writev(fd, next, static_cast<int>(count));
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        // Skip what was written, which may end inside a piece.
        auto left = static_cast<std::size_t>(written);
        while (count > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return 0;
}

}  // namespace titleimport
