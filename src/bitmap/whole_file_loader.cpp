#include "bitmap/whole_file_loader.h"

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

void load_whole_file(WorkArea& work, const ByteString& name) {
    const std::string_view file_name(reinterpret_cast<const char*>(name.data()), name.size());
    const ReadResult read =
        read_whole_file(work.folder, file_name, largest_loadable_file, work.file_buffer);
    if (read.failure != ReadFailure::none) {
        report_fatal_error(work, name, code_for(read.failure), read.reason);
    }
}

}  // namespace titleimport
