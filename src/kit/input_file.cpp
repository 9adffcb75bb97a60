/*
 * Reads a whole input file from the kit's folder, up to the size limit shared with the bitmap
 * loader, and turns each way the read can fail into the refusal that the commands report.
 */
#include "kit/input_file.h"

#include "bitmap/whole_file_loader.h"
#include "kit/kit_console.h"
#include "util/file_system.h"
#include "util/number_text.h"

namespace titleimport {

std::uint64_t largest_input_file() {
    return largest_loadable_file;
}

Read<ByteString> load_input(const Kit& kit, const std::string& name) {
    ByteString file;
    const ReadResult read = read_whole_file(kit.folder, name, largest_input_file(), file);
    switch (read.failure) {
        case ReadFailure::none:
            return file;
        case ReadFailure::not_found:
            return Refusal{RefusalCode::file_not_found};
        case ReadFailure::empty:
            return Refusal{RefusalCode::file_empty};
        case ReadFailure::too_large:
            return Refusal{RefusalCode::file_too_large, {number(largest_input_file())}};
        case ReadFailure::unreadable:
            break;
    }
    // Only this refusal carries the reader's own reason, as the other failures are told by their
    // code.
    return Refusal{RefusalCode::file_unreadable, {sentence_part(read.reason)}};
}

}  // namespace titleimport
