/*
 * Runs the import's stages on a work area of its own, to build a picture's archive in memory or to
 * check that a given file is that archive. Both start from the same begun directory entry, wrap
 * the picture and finish the entry in the order the import uses, then take header, directory and
 * data area in that sequence. Building converts real pixels; checking needs only the body's
 * length.
 */
#include "driver/import_in_memory.h"

#include <cstring>
#include <span>

#include "driver/import_driver.h"
#include "driver/work_area.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"

namespace titleimport {

namespace {

// A run's work area for a picture of that size, its directory entry begun as the import begins
// it, its console muted.
WorkArea work_for(std::int64_t width, std::int64_t height) {
    WorkArea work;
    work.console = muted_console();
    work.image_width = static_cast<std::int32_t>(width);
    work.image_height = static_cast<std::int32_t>(height);
    start_directory_entry(work, derive_entry_name(ByteString(title_bitmap_name)), 0.0f);
    return work;
}

}  // namespace

ByteString archive_titleimport_writes(std::int64_t width, std::int64_t height,
                                      const std::uint8_t* numbers) {
    WorkArea work = work_for(width, height);
    const std::uint64_t count =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    std::uint8_t* rows = work.pixel_rows.append_uninitialised(count / 2);
    for (std::uint64_t i = 0; i + 1 < count; i += 2) {
        // Left pixel in the high nibble, as `pixel_rows` holds them: numbers 3 and 10 give 0x3A.
        // The masks keep a number above 15 from spilling into its neighbour.
        rows[i / 2] = static_cast<std::uint8_t>((numbers[i] & 15) << 4 | (numbers[i + 1] & 15));
    }
    convert_bitmap_to_ilbm(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, 0.0f);
    ByteString archive = archive_header(work);
    archive.append(work.directory);
    archive.append(work.data_area);
    return archive;
}

bool is_archive_titleimport_writes(const ByteString& file, std::int64_t width, std::int64_t height,
                                   std::uint64_t body_at, std::uint64_t body_length) {
    WorkArea work = work_for(width, height);
    // Only its length is read: the headers put in front of it say how long it is.
    work.data_area.reserve(picture_header_room, body_length);
    work.data_area.append_uninitialised(body_length);
    put_ilbm_headers(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, 0.0f);
    const ByteString header = archive_header(work);
    // Everything from here on is the unfilled body, whose bytes must not be compared.
    const std::uint64_t before_body = work.data_area.size() - body_length;
    const std::span<const std::uint8_t> expected[] = {header.bytes(), work.directory.bytes(),
                                                      work.data_area.bytes().first(before_body)};
    std::uint64_t at = 0;
    for (const std::span<const std::uint8_t> piece : expected) {
        // `at` never passes the file's end, so the subtraction cannot wrap, and a short file fails
        // before `memcmp` reads beyond it.
        if (file.size() - at < piece.size() ||
            std::memcmp(file.data() + at, piece.data(), piece.size()) != 0) {
            return false;
        }
        at += piece.size();
    }
    // The body must start right after the headers and run to the file's last byte; even one
    // trailing byte gives false.
    return at == body_at && file.size() - at == body_length;
}

}  // namespace titleimport
