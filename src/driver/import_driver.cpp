#include "driver/import_driver.h"

#include <exception>
#include <new>

#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "report/fatal_error.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

void release_picture_buffers(WorkArea& work) {
    work.file_buffer.release();
    work.pixel_rows.release();
    for (ByteString& plane : work.planes) plane.release();
    work.data_area.release();
}

}  // namespace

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

void run_import(WorkArea& work) {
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
        console_write(work.console, "done.\r\n");
        working_on = ByteString(archive_name);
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
    end_run(0);
}

}  // namespace titleimport
