/*
 * Sends titlekit's lines to the console the Kit holds, adding the newline to each and putting the
 * program's name before an error.
 */
#include "kit/kit_console.h"

#include <string>

namespace titleimport {

void report(const Kit& kit, std::string_view line) {
    console_write(kit.console, std::string(line) + "\n");
}

void complain(const Kit& kit, std::string_view text) {
    console_write_error(kit.console, "titlekit: " + std::string(text) + "\n");
}

std::string sentence_part(std::string words) {
    if (!words.empty() && words.back() == '.') words.pop_back();
    return words;
}

}  // namespace titleimport
