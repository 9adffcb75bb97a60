#include "driver/import_driver.h"

#include <exception>
#include <new>

#include "bitmap/whole_file_loader.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "report/fatal_error.h"
#include "util/file_system.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

void release_picture_buffers(WorkArea& work) {
    work.file_buffer.release();
    work.pixel_rows.release();
    for (ByteString& plane : work.planes) plane.release();
    work.data_area.release();
}

constexpr std::string_view help_text =
    "Usage: titleimport\r\n"
    "Puts TITLESCR.BMP, a 16-colour Windows bitmap (4 bits per pixel, uncompressed) in the\r\n"
    "current folder, into the game's archive ZORIDAZ.CMP beside it, replacing the old\r\n"
    "archive whole. It takes no arguments and asks nothing. titlekit makes any picture\r\n"
    "into that bitmap: titlekit fix PICTURE TITLESCR.BMP\r\n"
    "\r\n"
    "  --help     show this help; nothing is read or written\r\n"
    "  --version  show the version; nothing is read or written\r\n"
    "\r\n"
    "Exit status: 0 when ZORIDAZ.CMP was written, 1 otherwise.\r\n";

// Replacing the archive must never replace the bitmap: through a link, the archive's name can
// lead to the very file the picture came from (a hard link is one file under two names).
void refuse_archive_over_bitmap(WorkArea& work) {
    const std::string_view bitmap(reinterpret_cast<const char*>(work.input_name.data()),
                                  work.input_name.size());
    if (!same_file(work.folder, bitmap, work.archive_file)) return;
    report_fatal_error(
        work, ByteString(work.archive_file), FatalErrorCode::archive_is_the_bitmap, {},
        work.archive_file + " leads to " + std::string(bitmap) + ", the bitmap: remove " +
            work.archive_file + " (or the link) and run titleimport again.\n");
}

}  // namespace

bool answer_information_request(const Console& console, const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return false;
    if (arguments[0] == "--help") {
        console_write(console, help_text);
        return true;
    }
    if (arguments[0] == "--version") {
        // The build gives the project's version.
        console_write(console, "titleimport " TITLEIMPORT_VERSION "\r\n");
        return true;
    }
    return false;
}

ByteString derive_entry_name(const ByteString& input_name) {
    const std::size_t stem = input_name.size() >= 3 ? input_name.size() - 3 : 0;
    ByteString name(input_name.bytes().first(stem));
    name.append("LBM");
    // The name field is 16 bytes wide; a longer name would shift every later field.
    name.truncate(entry_name_length);
    name.append_zeros(entry_name_length - name.size());
    return name;
}

void build_title_entry(WorkArea& work, float entry_offset) {
    build_ilbm_image(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, entry_offset);
}

int run_import(WorkArea& work) {
    // The file the run is busy with, for the screen of a failure nobody foresaw.
    ByteString working_on(title_bitmap_name);
    try {
        console_write(work.console, "Importing fullscreen ILBM graphics...");
        work.data_area.clear();
        work.input_name = ByteString(title_bitmap_name);
        const ByteString entry_name = derive_entry_name(work.input_name);
        const float entry_offset = static_cast<float>(work.data_area.size());
        start_directory_entry(work, entry_name, entry_offset);
        build_title_entry(work, entry_offset);
        if (work.fault_for_tests != nullptr) work.fault_for_tests();
        // The bitmap read may be spelled in other case; the entry keeps the fixed name.
        working_on = work.input_name;
        console_write(work.console, "done.\r\n");
        working_on = ByteString(archive_name);
        work.archive_file = name_as_the_folder_spells_it(work, archive_name);
        working_on = ByteString(work.archive_file);
        console_write_error(work.console, work.notices);
        work.notices.clear();
        refuse_archive_over_bitmap(work);
        write_archive(work);
    } catch (const RunEnded&) {
        throw;
    } catch (const std::bad_alloc&) {
        release_picture_buffers(work);
        report_fatal_error(work, working_on, FatalErrorCode::out_of_memory);
    } catch (const std::exception& failure) {
        release_picture_buffers(work);
        report_fatal_error(work, working_on, FatalErrorCode::unexpected_failure, failure.what());
    } catch (...) {
        release_picture_buffers(work);
        report_fatal_error(work, working_on, FatalErrorCode::unexpected_failure,
                           "an error of an unknown kind");
    }
    // A window of its own would close at once, before the user has read that it worked.
    if (console_window_closes_at_exit(work.console)) {
        console_write_prompt(work.console, "? ");
        console_read_line(work.console);
    }
    // The archive is written, but a screen nobody could see is a failure, as for any tool. A
    // success returns rather than throws: the first throw of a static program sorts its whole
    // unwind table, which cost a small import 30 times the rest of its work.
    return work.console.output_lost ? 1 : 0;
}

}  // namespace titleimport
