#pragma once

#include <string>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends. Its path is readable by everyone, so a run with dropped privileges can reach it.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // An open descriptor of the folder, for routines that work relative to one.
    int fd() const { return fd_; }

  private:
    std::string path_;
    int fd_ = -1;
};

void write_file(const std::string& path, const Bytes& bytes);
Bytes read_file(const std::string& path);
bool file_exists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folder_entries(const std::string& path);
Bytes bytes_of(std::string_view text);

}  // namespace titleimport::testing
