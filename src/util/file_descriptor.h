#pragma once

#include <cstdint>
#include <span>

namespace titleimport {

// POSIX only: owns one open file descriptor and closes it when it goes.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Closes the file; returns 0, or the errno of a failed close (which can report a lost write).
    int close();

  private:
    int fd_ = -1;
};

// Writes every byte, retrying short writes and interruptions; returns 0 or the errno of the
// failure.
int write_all(int fd, std::span<const std::uint8_t> bytes);
// The same for several pieces in order, in as few calls as the system allows.
int write_all(int fd, std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace titleimport
