// The I/O the tool cannot avoid, and nothing else: read the bitmap whole, write as many bytes
// as the archive has to a temporary file, flush it to disk and rename it into place. Only libc,
// and no zero-filled buffer, so that nothing but the I/O is measured. OUTPUT "-" only reads: the
// floor of a command that reads a file and writes nothing (titlekit check).
// Usage: io_floor BITMAP OUTPUT BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: io_floor BITMAP OUTPUT BYTES\n");
        return 2;
    }
    int in = ::open(argv[1], O_RDONLY);
    struct stat status;
    if (in < 0 || ::fstat(in, &status) != 0) return 1;
    const std::size_t length = static_cast<std::size_t>(status.st_size);
    const std::size_t bytes = std::strtoull(argv[3], nullptr, 10);
    auto* buffer = static_cast<unsigned char*>(std::malloc(length > bytes ? length : bytes));
    if (buffer == nullptr) return 1;
    for (std::size_t done = 0; done < length;) {
        ssize_t got = ::read(in, buffer + done, length - done);
        if (got <= 0) return 1;
        done += static_cast<std::size_t>(got);
    }
    ::close(in);
    if (argv[2][0] == '-' && argv[2][1] == '\0') {
        std::free(buffer);
        return 0;
    }
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.tmp", argv[2]);
    int out = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) return 1;
    for (std::size_t done = 0; done < bytes;) {
        ssize_t put = ::write(out, buffer + done, bytes - done);
        if (put <= 0) return 1;
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(out) != 0 || ::close(out) != 0) return 1;
    std::free(buffer);
    return ::rename(temporary, argv[2]) == 0 ? 0 : 1;
}
