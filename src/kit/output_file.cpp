/*
 * Writes an output file and returns the outcome instead of printing it: Done, or a Refusal whose
 * code tells which rule or step stopped it. The input is compared with the output before
 * replace_file is called, so that refusal leaves both files alone.
 */
#include "kit/output_file.h"

#include "kit/kit_console.h"
#include "util/file_system.h"

namespace titleimport {

Read<Done> write_output(const Kit& kit, const std::string& input, const std::string& output,
                        bool force, std::span<const std::span<const std::uint8_t>> pieces,
                        bool in_place) {
    // An in-place write replaces an existing file, so it needs the same mode as `force`.
    force |= in_place;
    if (!in_place && same_file(kit.folder, input, output)) {
        if (output == input) return Refusal{RefusalCode::output_is_input};
        return Refusal{RefusalCode::output_is_another_name_for_input, {input}};
    }
    const ReplaceResult result =
        replace_file(kit.folder, output, pieces,
                     force ? ReplaceMode::replace_existing : ReplaceMode::keep_existing);
    if (result.error == 0) return Done{};
    // Without --force an old file is refused before anything is written.
    if (result.had_old && !force) return Refusal{RefusalCode::output_exists};
    // The system's reason travels as the refusal's value, without its full stop.
    return Refusal{
        result.had_old ? RefusalCode::output_not_written_old_kept : RefusalCode::output_not_written,
        {sentence_part(result.reason)}};
}

bool ends_in_png(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return end == ".png";
}

}  // namespace titleimport
