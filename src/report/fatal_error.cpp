/*
 * Holds the texts of the error screen and shows one of them as the last act of a run.
 * report_fatal_error picks its lines from message_table by code and detail, adds the optional
 * reason under a heading chosen by reason_heading, then sends notices and advice to the error
 * stream. It waits for a line of input before it ends the run, so the user can read the screen
 * first.
 */
#include "report/fatal_error.h"

#include <array>

#include "util/run_end.h"

namespace titleimport {

namespace {

using namespace std::string_view_literals;

// The sv suffix makes the array deduce string_view elements, which the span in FatalMessage needs;
// a plain literal would deduce const char*.
constexpr std::array wrong_width_lines{"Image is wrong width!"sv};
constexpr std::array wrong_height_lines{"Image is wrong height!"sv};
constexpr std::array wrong_colour_count_lines{"Image is wrong type (Wrong number of colors)"sv};
// Each element is one screen line without a line end, since report_fatal_error writes one after
// it.
constexpr std::array compressed_bitmap_lines{
    "Bitmap is compressed in some manner. I cannot read such bitmaps yet! I suggest"sv,
    "you contact Quorvane and get her to support this type of compression or"sv,
    "save the bitmap in a simpler program, like Paint."sv,
};
constexpr std::array file_not_found_lines{"File not found!"sv};
constexpr std::array file_empty_lines{"File is empty!"sv};
constexpr std::array file_unreadable_lines{"Cannot read the file!"sv};
constexpr std::array file_too_large_lines{
    "File is too large! I cannot read files over 2147483647 bytes."sv};
constexpr std::array damaged_bitmap_lines{
    "Bitmap is damaged or cut short! Its pixels do not fit in the file."sv};
constexpr std::array out_of_memory_lines{"Not enough memory to convert this bitmap!"sv};
constexpr std::array unexpected_failure_lines{
    "Something went wrong that I did not expect, so I stopped!"sv};
constexpr std::array name_in_several_cases_lines{
    "Several files have this name in other case! Keep the one to use and rename the others."sv};
constexpr std::array archive_not_written_lines{
    "Could not write the archive! An old one is left as it was."sv};
// Shares its code with the text above and is chosen by FatalDetail::no_old_file, when there is no
// old archive to speak of.
constexpr std::array archive_not_created_lines{
    "Could not write the archive! Nothing was written."sv};

constexpr std::array archive_is_the_bitmap_lines{
    "The archive is the bitmap itself, through a link or another name for it!"sv,
    "Nothing was written: the bitmap is left as it was."sv};

// Rows hold spans, not copies, so the line arrays must have static lifetime. A code and detail
// pair without a row prints no message text, so a new code needs a row here.
constexpr std::array message_table{
    FatalMessage{FatalErrorCode::wrong_width, wrong_width_lines},
    FatalMessage{FatalErrorCode::wrong_height, wrong_height_lines},
    FatalMessage{FatalErrorCode::wrong_colour_count, wrong_colour_count_lines},
    FatalMessage{FatalErrorCode::compressed_bitmap, compressed_bitmap_lines},
    FatalMessage{FatalErrorCode::file_not_found, file_not_found_lines},
    FatalMessage{FatalErrorCode::file_empty, file_empty_lines},
    FatalMessage{FatalErrorCode::file_unreadable, file_unreadable_lines},
    FatalMessage{FatalErrorCode::file_too_large, file_too_large_lines},
    FatalMessage{FatalErrorCode::damaged_bitmap, damaged_bitmap_lines},
    FatalMessage{FatalErrorCode::out_of_memory, out_of_memory_lines},
    FatalMessage{FatalErrorCode::unexpected_failure, unexpected_failure_lines},
    FatalMessage{FatalErrorCode::name_in_several_cases, name_in_several_cases_lines},
    FatalMessage{FatalErrorCode::archive_not_written, archive_not_written_lines},
    FatalMessage{FatalErrorCode::archive_not_written, archive_not_created_lines,
                 FatalDetail::no_old_file},
    FatalMessage{FatalErrorCode::archive_is_the_bitmap, archive_is_the_bitmap_lines},
};

// What the line after the message says its words are.
std::string_view reason_heading(FatalErrorCode code) {
    // The reason follows on the same line, hence the trailing spaces. A new code whose reason is
    // not the system's own words needs its own case, or the default credits them to the system.
    switch (code) {
        case FatalErrorCode::unexpected_failure:
            return "Something went wrong inside titleimport: ";
        case FatalErrorCode::name_in_several_cases:
            return "The files: ";
        default:
            return "The system says: ";
    }
}

constexpr std::string_view frame_line = "****************************************";
static_assert(frame_line.size() == 40);
constexpr std::string_view line_end = "\r\n";

}  // namespace

// The extern declaration in the header gives this const external linkage; the table behind it
// stays private to this file.
const std::span<const FatalMessage> fatal_messages = message_table;

void report_fatal_error(WorkArea& work, const ByteString& file_name, FatalErrorCode code,
                        std::string_view reason, std::string_view advice, FatalDetail detail) {
    // Every file of the run is owned by a routine that has closed it before calling here, so
    // nothing written is left in a buffer.
    const Console& console = work.console;
    // Comes before all other output, because clearing later would wipe the message.
    console_clear_screen(console);

    // The banner's bare line feeds and the two 0 bytes after it are what the game's tools
    // have always printed; keep them.
    console_write(console, frame_line);
    console_write(console, "\n");
    console_write(console, "ERROR WITH FILE ");
    console_write(console, file_name.bytes());
    console_write(console, "\n");
    console_write(console, frame_line);
    // The explicit length is needed: built from the literal alone, the view would stop at the
    // first 0 and be empty.
    console_write(console, std::string_view("\0\0", 2));
    console_write(console, line_end);
    for (const FatalMessage& message : fatal_messages) {
        // Both fields must match: archive_not_written with no detail says the old archive is left,
        // with no_old_file that nothing was written.
        if (message.code != code || message.detail != detail) continue;
        for (std::string_view line : message.lines) {
            console_write(console, line);
            console_write(console, line_end);
        }
    }
    if (!reason.empty()) {
        console_write(console, reason_heading(code));
        console_write(console, reason);
        console_write(console, line_end);
    }
    // The notices stay in the work area: the run ends here, and a muted caller reads them.
    if (!work.notices.empty()) console_write_error(console, work.notices);
    // Written as it stands, so the caller's text must bring its own line ends.
    if (!advice.empty()) console_write_error(console, advice);

    // Asked once, so that the prompt and the closing line end appear together or not at all.
    bool asking = console_input_is_terminal(console);
    if (asking) console_write_prompt(console, "? ");
    // Also runs when input is not a terminal: it then takes one line from the file or pipe, or
    // returns at end of input. The text is discarded.
    console_read_line(console);
    if (asking) console_write(console, line_end);

    // The header declares this function noreturn, so end_run must not come back. The enum's
    // underlying type is std::int16_t, so the cast loses nothing.
    end_run(1, static_cast<std::int16_t>(code));
}

}  // namespace titleimport
