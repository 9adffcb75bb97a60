/*
 * Gives tests a throwaway folder and file helpers that take UTF-8 paths. Paths pass through
 * native_path on their way to the file system and through utf8_path on their way back, so tests
 * handle one form of text on every system. Reading, writing and making folders throw on failure,
 * while the two queries and the destructor take an error code instead.
 */
#include "support/scratch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace titleimport::testing {

// char8_t text makes the path read the bytes as UTF-8; a plain std::string would be taken in the
// system's narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path native_path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
    // The generic form separates with "/" on Windows too, matching what operator/ appends.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

ScratchFolder::ScratchFolder() {
    static std::mt19937_64 random(std::random_device{}());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("titleimport-test-" + std::to_string(random() % 1'000'000'000'000));
        // False means the name is already taken, so another is tried; other failures throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = utf8_path(candidate);
            using std::filesystem::perms;
            // Set outright, because the process's umask may have narrowed the mode that
            // create_directory gave.
            std::filesystem::permissions(candidate, perms::owner_all | perms::group_read |
                                                        perms::group_exec | perms::others_read |
                                                        perms::others_exec);
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    const std::filesystem::path root = native_path(path_);
    // Tests make folders and files read-only; give the owner back the right to remove them.
    // Links are left alone: their targets may be outside.
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // An entry gets its rights before increment steps into it, so a locked folder can be listed
    // when the walk goes down. A failed increment yields the end iterator, which ends the loop.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_symlink(ignored)) continue;
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root, ignored);
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(native_path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(native_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(native_path(path), error));
}

bool is_folder(const std::string& path) {
    std::error_code error;
    // Follows links, so a link to a folder counts; a missing path gives false.
    return std::filesystem::is_directory(native_path(path), error);
}

void make_folder(const std::string& path) {
    // A folder that already exists is a failure too, and the parent must be there.
    if (!std::filesystem::create_directory(native_path(path))) {
        throw std::runtime_error("cannot make " + path);
    }
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(native_path(path))) {
        names.push_back(utf8_path(entry.path().filename()));
    }
    // Directory order is unspecified; sorting by byte value puts "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Folders named within `name` must exist already, since write_file makes none.
void ScratchFolder::put(const std::string& name, const Bytes& bytes) const {
    write_file(file(name), bytes);
}

Bytes ScratchFolder::get(const std::string& name) const {
    return read_file(file(name));
}

std::vector<std::string> ScratchFolder::entries() const {
    return folder_entries(path_);
}

}  // namespace titleimport::testing
