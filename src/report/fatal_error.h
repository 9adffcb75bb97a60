#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "driver/work_area.h"
#include "util/byte_string.h"

namespace titleimport {

// Names one message of the error screen. The first four are the game tools' own numbers.
enum class FatalErrorCode : std::int16_t {
    wrong_width = 3,
    wrong_height = 4,
    wrong_colour_count = 5,
    compressed_bitmap = 20,
    file_not_found = 30,
    file_empty = 31,
    file_unreadable = 32,
    file_too_large = 33,
    damaged_bitmap = 34,
    out_of_memory = 35,
    unexpected_failure = 36,
    name_in_several_cases = 37,
    archive_not_written = 40,
    archive_is_the_bitmap = 41,
};

// What a message may depend on besides its code.
enum class FatalDetail {
    none,
    no_old_file,  // the file the run was to replace was not there before
};

struct FatalMessage {
    FatalErrorCode code;
    std::span<const std::string_view> lines;
    FatalDetail detail = FatalDetail::none;
};

// The message lines of every code, in table order.
extern const std::span<const FatalMessage> fatal_messages;

// Shows the error screen for `file_name` and `code` (the message for `detail`), with `reason`
// on a line of its own when one is given (the system's words; for unexpected_failure the
// fault's, for name_in_several_cases the names), waits for one line of input and ends the run
// with exit status 1. The run's pending notices and then `advice` (whole lines) go to the error
// stream after the message, before the wait: the screen's own bytes stay as the game's tools
// printed them.
[[noreturn]] void report_fatal_error(WorkArea& work, const ByteString& file_name,
                                     FatalErrorCode code, std::string_view reason = {},
                                     std::string_view advice = {},
                                     FatalDetail detail = FatalDetail::none);

}  // namespace titleimport
