#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/byte_string.h"

namespace titleimport {

// Files by name inside a folder. `folder` is a path in UTF-8, empty for the current folder;
// `name` is a file name or a path relative to it. Every platform difference of reading and
// writing whole files lives behind these calls.

enum class ReadFailure { none, not_found, empty, unreadable, too_large };

struct ReadResult {
    ReadFailure failure = ReadFailure::none;
    std::string reason;  // the system's words for an unreadable file; empty otherwise
};

// Reads the whole regular file into `into` (its old contents are discarded). The file is only
// read. Refuses, before reading, a file that is empty or longer than `largest` bytes, and
// anything that is not a regular file; never blocks on a FIFO or a device.
ReadResult read_whole_file(const std::string& folder, std::string_view name, std::uint64_t largest,
                           ByteString& into);

enum class ReplaceMode {
    replace_existing,  // an old file is replaced, keeping its permissions
    keep_existing,     // an old file is left alone and the call fails
};

struct ReplaceResult {
    int error = 0;         // 0 on success, else the system's error number
    std::string reason;    // the system's words for `error`
    bool had_old = false;  // a file of that name was there before the call
};

// Writes `pieces`, in order, as the new content of the file: into a temporary file beside it,
// flushed to disk, then renamed into place, so the name never shows a partial file. On any
// failure the temporary file is removed and an old file keeps every byte. A folder of that
// name, or an old file the user may not write, is refused before anything is written.
ReplaceResult replace_file(const std::string& folder, std::string_view name,
                           std::span<const std::span<const std::uint8_t>> pieces,
                           ReplaceMode mode = ReplaceMode::replace_existing);

// The names in `folder` that are `name` but for the case of ASCII letters, sorted, `name`
// itself among them when it is there. DOS saw no case in names, and players' files often come
// as TITLESCR.bmp or zoridaz.cmp. Where the file system ignores case (Windows) it is just
// `name`, whether or not it is there.
std::vector<std::string> names_in_any_case(const std::string& folder, std::string_view name);

// Which file a fixed name means: `name` when it is there; else its one spelling in other case
// (`other_case`); else `name` again, to be found missing. Two or more spellings and no `name`
// leave the choice to the user: `ambiguous` lists them.
struct NameInAnyCase {
    std::string name;
    bool other_case = false;
    std::vector<std::string> ambiguous;
};

inline NameInAnyCase find_name_in_any_case(const std::string& folder, std::string_view name) {
    const std::vector<std::string> names = names_in_any_case(folder, name);
    for (const std::string& found : names) {
        if (found == name) return {found, false, {}};
    }
    if (names.size() == 1) return {names.front(), true, {}};
    if (names.empty()) return {std::string(name), false, {}};
    return {std::string(name), false, names};
}

// Whether anything has that name (a dangling link included).
bool name_exists(const std::string& folder, std::string_view name);

// Whether two names lead to one and the same file, through links or other spellings of its path.
// False when either name leads to no file.
bool same_file(const std::string& folder, std::string_view first, std::string_view second);

}  // namespace titleimport
