#pragma once

#include <filesystem>
#include <string>

#include "support/bitmap_fixture.h"

namespace titleimport::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// test ends. Its path is readable by everyone, so a run with dropped privileges can reach it.
// Paths are UTF-8, as the program takes them.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // The path of a file in the folder, its bytes, and what the folder holds.
    std::string file(const std::string& name) const { return *this / name; }
    void put(const std::string& name, const Bytes& bytes) const;
    Bytes get(const std::string& name) const;
    std::vector<std::string> entries() const;

  private:
    std::string path_;
};

// A UTF-8 path as the system's path type, and back.
std::filesystem::path native_path(const std::string& utf8);
std::string utf8_path(const std::filesystem::path& path);

void write_file(const std::string& path, const Bytes& bytes);
Bytes read_file(const std::string& path);
// Anything of that name, a dangling symbolic link included.
bool file_exists(const std::string& path);
bool is_folder(const std::string& path);
void make_folder(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folder_entries(const std::string& path);
Bytes bytes_of(std::string_view text);

}  // namespace titleimport::testing
