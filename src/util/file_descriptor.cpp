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
    const std::span<const std::uint8_t> pieces[] = {bytes};
    return write_all(fd, pieces);
}

int write_all(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    // Up to this many pieces go to one writev; any more wait for the next call.
    constexpr std::size_t most_vectors = 8;
    std::size_t piece = 0;    // the first piece not yet written whole
    std::size_t written = 0;  // bytes of it already written
    for (;;) {
        iovec vectors[most_vectors];
        int count = 0;
        for (std::size_t next = piece; next < pieces.size() && count < int{most_vectors}; ++next) {
            const std::size_t skip = next == piece ? written : 0;
            if (pieces[next].size() == skip) continue;
            vectors[count++] = {const_cast<std::uint8_t*>(pieces[next].data()) + skip,
                                pieces[next].size() - skip};
        }
        if (count == 0) return 0;
        ssize_t done = ::writev(fd, vectors, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return EIO;
        // Skip what was written, which may end inside a piece.
        auto left = static_cast<std::size_t>(done);
        while (left > 0) {
            const std::size_t rest = pieces[piece].size() - written;
            if (left < rest) {
                written += left;
                break;
            }
            left -= rest;
            ++piece;
            written = 0;
        }
    }
}

}  // namespace titleimport
