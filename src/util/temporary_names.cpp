/*
 * Builds the names of temporary files and takes them apart again. temporary_owner accepts what
 * temporary_name puts together, so a change to one needs the same change in the other.
 */
#include "util/temporary_names.h"

namespace titleimport {

namespace {

// Reads the decimal number at `at`, moving past it; false when there is none or it exceeds
// `most`.
bool read_number(std::string_view text, std::size_t& at, std::uint64_t most,
                 std::uint64_t& number) {
    const std::size_t start = at;
    number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Checked after each digit, so the number stops growing just past the limit and cannot
        // overflow 64 bits.
        if (number > most) return false;
        ++at;
    }
    return at > start;
}

}  // namespace

std::string temporary_name(std::string_view target, std::uint64_t process_id, int attempt) {
    return std::string(target) + "." + std::to_string(process_id) + "." + std::to_string(attempt) +
           ".tmp";
}

std::uint64_t temporary_owner(std::string_view name, std::string_view target_stem) {
    if (name.size() <= target_stem.size() || name.substr(0, target_stem.size()) != target_stem) {
        return 0;
    }
    std::size_t at = target_stem.size();
    std::uint64_t process_id = 0, attempt = 0;
    if (name[at++] != '.' || !read_number(name, at, 0xFFFFFFFF, process_id)) return 0;
    if (at >= name.size() || name[at++] != '.' || !read_number(name, at, 999, attempt)) return 0;
    // With the stem T.BMP, T.BMP.412.0.tmp gives 412, while T.BMP.412.0.tmp2 and
    // T.BMP.412.1000.tmp give 0.
    return name.substr(at) == ".tmp" ? process_id : 0;
}

}  // namespace titleimport
