#include "bitmap/whole_file_loader.h"

#include <string>
#include <string_view>

#include "report/fatal_error.h"
#include "util/file_system.h"

namespace titleimport {

namespace {

FatalErrorCode code_for(ReadFailure failure) {
    switch (failure) {
        case ReadFailure::not_found:
            return FatalErrorCode::file_not_found;
        case ReadFailure::empty:
            return FatalErrorCode::file_empty;
        case ReadFailure::too_large:
            return FatalErrorCode::file_too_large;
        case ReadFailure::none:
        case ReadFailure::unreadable:
            break;
    }
    return FatalErrorCode::file_unreadable;
}

}  // namespace

// The file a fixed name means in the run's folder: a TITLESCR.bmp or zoridaz.cmp is the one,
// as DOS and Windows would find it. A spelling in other case is noted; two or more are refused.
std::string name_as_the_folder_spells_it(WorkArea& work, std::string_view name) {
    const NameInAnyCase found = find_name_in_any_case(work.folder, name);
    if (!found.ambiguous.empty()) {
        std::string names;
        for (const std::string& one : found.ambiguous) names += (names.empty() ? "" : ", ") + one;
        report_fatal_error(work, ByteString(name), FatalErrorCode::name_in_several_cases, names,
                           std::string(name) + " is not here, but " +
                               std::to_string(found.ambiguous.size()) +
                               " files have its name in other case: " + names +
                               ". Rename the one to use to " + std::string(name) + ".\n");
    }
    if (found.other_case) {
        work.notices +=
            found.name + ": taken as " + std::string(name) + ", the same name in other case.\n";
    }
    return found.name;
}

void load_whole_file(WorkArea& work, const ByteString& name) {
    const std::string_view file_name(reinterpret_cast<const char*>(name.data()), name.size());
    const ReadResult read =
        read_whole_file(work.folder, file_name, largest_loadable_file, work.file_buffer);
    if (read.failure != ReadFailure::none) {
        report_fatal_error(work, name, code_for(read.failure), read.reason);
    }
}

}  // namespace titleimport
