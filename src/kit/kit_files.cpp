/*
 * Carries a command from its input to its output: load_input fills a byte string, a TitleBitmap
 * gathers rows of colour numbers, and write_title_bitmap hands its header and pixels as two pieces
 * to write_output, which protects the input and existing files. These steps complain themselves,
 * so a caller only has to stop on false. TitleBitmap::fits is to be asked before a TitleBitmap is
 * made, as the constructor does not check the size. For the game's archive, the title picture is
 * taken out, or the import's own stages are run in memory to build or recognise what titleimport
 * writes.
 */
#include "kit/kit_files.h"

#include <cstring>
#include <span>

#include "bitmap/bmp_layout.h"
#include "bitmap/title_bitmap_reader.h"
#include "bitmap/whole_file_loader.h"
#include "driver/import_driver.h"
#include "formats/ilbm_builder.h"
#include "formats/title_archive.h"
#include "formats/title_archive_reader.h"
#include "picture/title_bitmap_writer.h"
#include "util/file_system.h"
#include "util/little_endian.h"
#include "util/picture_size.h"
#include "util/run_end.h"

namespace titleimport {

namespace {

constexpr std::int64_t game_width = 320;
constexpr std::int64_t game_height = 200;

// Rounds up to a multiple of 8 and leaves a multiple as it is: 321 + 7 = 328, / 8 = 41, * 8 = 328,
// while 320 gives 327 / 8 = 40 and so 320 again.
std::int64_t padded(std::int64_t width) {
    return (width + 7) / 8 * 8;
}

// The system's words inside a sentence of ours: without the full stop some systems end them with.
std::string sentence_part(std::string words) {
    if (!words.empty() && words.back() == '.') words.pop_back();
    return words;
}

}  // namespace

void report(const Kit& kit, std::string_view line) {
    console_write(kit.console, std::string(line) + "\n");
}

void complain(const Kit& kit, std::string_view text) {
    console_write_error(kit.console, "titlekit: " + std::string(text) + "\n");
}

std::uint64_t largest_input_file() {
    return largest_loadable_file;
}

bool load_input(const Kit& kit, const std::string& name, ByteString& into, bool writes) {
    // The limit given to the reader and the one named in the complaint come from the same
    // function, so they cannot drift apart.
    const ReadResult read = read_whole_file(kit.folder, name, largest_input_file(), into);
    // Brings its own semicolon, so each message below ends properly with or without it.
    const std::string nothing = writes ? "; nothing was written" : "";
    switch (read.failure) {
        case ReadFailure::none:
            return true;
        case ReadFailure::not_found:
            complain(kit, name + ": no such file" + nothing);
            break;
        case ReadFailure::empty:
            complain(kit, name + ": the file is empty" + nothing);
            break;
        case ReadFailure::too_large:
            complain(kit, name + ": the file is larger than titlekit reads (" +
                              std::to_string(largest_input_file()) + " bytes)" + nothing);
            break;
        case ReadFailure::unreadable:
            complain(kit, name + ": cannot read it: " + sentence_part(read.reason) + nothing);
            break;
    }
    return false;
}

std::string size_text(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Sets `why` only on a refusal, as a phrase without a full stop, which read_archive_title puts
// inside a sentence of its own.
bool TitleBitmap::fits(std::int64_t width, std::int64_t height, std::string& why) {
    // The padded width is the one stored, so it is the one tested: 65528 passes, but 65529 pads to
    // 65536 and is refused although it is under the limit itself.
    if (padded(width) > largest_picture_side) {
        why = "a picture " + std::to_string(width) + " pixels wide, which pads to " +
              std::to_string(padded(width)) + ", more than the " +
              std::to_string(largest_picture_side) + " the game's picture holds";
        return false;
    }
    if (height > largest_picture_side) {
        why = "a picture " + std::to_string(height) + " pixels high, more than the " +
              std::to_string(largest_picture_side) + " the game's picture holds";
        return false;
    }
    return true;
}

// The order of the members in the class matters: padded_width_ is set before row_bytes_ and
// header_, which are worked out from it. The unpadded width is kept as well, because set_row reads
// that many numbers.
TitleBitmap::TitleBitmap(std::int64_t width, std::int64_t height)
    : width_(width),
      padded_width_(padded(width)),
      height_(height),
      row_bytes_(title_bitmap_row_bytes(padded_width_)),
      header_(title_bitmap_header(padded_width_, height)) {
    // Room for all the rows is made at once, so rows can be set in any order, each at its own
    // place.
    pixels_.append_to_fill(row_bytes_ * static_cast<std::uint64_t>(height));
}

// `y` has to lie between 0 and height - 1, and `numbers` has to hold width() entries; neither is
// checked here.
void TitleBitmap::set_row(std::int64_t y, const std::uint8_t* numbers) {
    // Bottom row first.
    const std::uint64_t stored = static_cast<std::uint64_t>(height_ - 1 - y);
    // In a picture 200 rows high, row 0 goes to stored row 199 and row 199 to stored row 0. The
    // packer gets the unpadded width and the full stored length, so it knows how much of the row
    // is padding.
    pack_title_bitmap_row(numbers, static_cast<std::size_t>(width_),
                          pixels_.data() + stored * row_bytes_, row_bytes_);
}

// Copies without looking at the numbers, so unlike set_row it relies on the caller to have padded
// the row with colour 0 already.
void TitleBitmap::set_packed_row(std::int64_t y, const std::uint8_t* packed) {
    const std::uint64_t stored = static_cast<std::uint64_t>(height_ - 1 - y);
    // The padded width is a multiple of 8, so halving it loses no pixel: 328 pixels take 164
    // bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(padded_width_) / 2;
    std::uint8_t* row = pixels_.data() + stored * row_bytes_;
    std::memcpy(row, packed, bytes);
    // Clears what the stored row holds beyond the numbers. The subtraction is unsigned, so a
    // stored row must never be shorter than `bytes`.
    std::memset(row + bytes, 0, row_bytes_ - bytes);
}

bool write_title_bitmap(const Kit& kit, const std::string& input, const std::string& output,
                        bool force, const TitleBitmap& bitmap, bool in_place) {
    // The pieces are views into the bitmap's own header and pixels, in the order they have in the
    // file.
    const std::span<const std::uint8_t> pieces[] = {bitmap.header().bytes(),
                                                    bitmap.pixels().bytes()};
    return write_output(kit, input, output, force, pieces, in_place);
}

bool write_output(const Kit& kit, const std::string& input, const std::string& output, bool force,
                  std::span<const std::span<const std::uint8_t>> pieces, bool in_place) {
    // Writing in place means replacing a file that exists, which keep_existing would refuse.
    force |= in_place;
    // Compared as files and not only as names, so a second path to the input is caught too. This
    // comes before replace_file, so the input is still untouched when the complaint is made.
    if (!in_place && same_file(kit.folder, input, output)) {
        complain(kit, (output == input ? output + " is the input"
                                       : output + " is another name for the input " + input) +
                          "; titlekit never writes over its input, so nothing was written. Name "
                          "another OUTPUT.");
        return false;
    }
    const ReplaceResult result =
        replace_file(kit.folder, output, pieces,
                     force ? ReplaceMode::replace_existing : ReplaceMode::keep_existing);
    if (result.error == 0) return true;
    // Without --force an old file is refused before anything is written.
    if (result.had_old && !force) {
        complain(kit,
                 output + " exists already, so nothing was written; give --force to replace it");
    } else {
        complain(kit, "cannot write " + output + ": " + sentence_part(result.reason) +
                          (result.had_old ? "; the old file is left as it was"
                                          : "; nothing was written"));
    }
    return false;
}

bool ends_in_png(const std::string& name) {
    // A shorter name would make size() - 4 wrap round to a huge number. A name that is just ".png"
    // counts as ending in it.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // Only A to Z are lowered, by hand, so the answer does not depend on the locale and other
    // bytes of the name stay as they are.
    for (char& c : end) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return end == ".png";
}

// Goes through four steps, each with its own complaint: read the archive, find the title's entry,
// decode it, check its size. `read_line` is set only on success, but `title` is already replaced
// when the size check fails, so a caller must not use it after false.
bool read_archive_title(const Kit& kit, const std::string& name, const ByteString& file,
                        IlbmPicture& title, std::string& read_line) {
    const Read<TitleArchive> read = read_title_archive(file);
    if (!read) {
        complain(kit, name + ": " + describe(read.refusal()) + "; nothing was written");
        return false;
    }
    const Read<std::size_t> index = find_title_entry(*read);
    if (!index) {
        complain(kit, name + ": " + describe(index.refusal()) + "; nothing was written");
        return false;
    }
    // The entry gives its place as an offset and a size in `file`, so the picture is decoded
    // straight from the archive's bytes. The reference points into `read`, which has to stay alive
    // to the end.
    const ArchiveEntry& entry = read->entries[*index];
    Read<IlbmPicture> picture = decode_ilbm(file, entry.content_at(), entry.content_size(),
                                            PictureLimits{}.largest_pixel_count);
    if (!picture) {
        complain(kit, name + ": " + entry.name + " is " + describe(picture.refusal()) +
                          "; nothing was written");
        return false;
    }
    title = std::move(*picture);
    std::string why;
    if (!TitleBitmap::fits(title.width, title.height, why)) {
        complain(kit, name + ": " + entry.name + " is " + why + "; nothing was written");
        return false;
    }
    const std::size_t entries = read->entries.size();
    read_line = "Read " + name + ": the game's archive, " + std::to_string(entries) +
                (entries == 1 ? " entry" : " entries") + "; took " + entry.name + ": " +
                describe_ilbm_picture(title) + ".";
    return true;
}

ByteString archive_titleimport_writes(std::int64_t width, std::int64_t height,
                                      const std::uint8_t* numbers) {
    WorkArea work;
    work.console = Console{-1, -1, -1};
    work.image_width = static_cast<std::int32_t>(width);
    work.image_height = static_cast<std::int32_t>(height);
    const std::uint64_t count =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Two pixels share a byte. The width is a multiple of 8, so `count` is even and the loop below
    // fills each of these uninitialised bytes.
    std::uint8_t* rows = work.pixel_rows.append_uninitialised(count / 2);
    // Testing i + 1 keeps numbers[i + 1] inside the picture, and a count of 0 skips the loop.
    for (std::uint64_t i = 0; i + 1 < count; i += 2) {
        // The left pixel takes the high nibble: numbers 3 and 12 become 0x3C. The masks stop a
        // larger number from spilling into its neighbour.
        rows[i / 2] = static_cast<std::uint8_t>((numbers[i] & 15) << 4 | (numbers[i + 1] & 15));
    }
    // These stages and their order have to match is_archive_titleimport_writes, which differs only
    // in calling put_ilbm_headers where this calls convert_bitmap_to_ilbm. A change to one alone
    // would make the kit misjudge its own archives.
    start_directory_entry(work, derive_entry_name(ByteString(title_bitmap_name)), 0.0f);
    convert_bitmap_to_ilbm(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, 0.0f);
    // The header as write_archive puts it in front.
    ByteString archive(archive_tag);
    archive.append(encode_le16(archive_version));
    // The number of entries is worked out from the directory's length, so it is taken only after
    // the entry is finished.
    archive.append(
        encode_le16(static_cast<std::int64_t>(work.directory.size() / directory_entry_length)));
    archive.append(work.directory);
    archive.append(work.data_area);
    return archive;
}

bool is_archive_titleimport_writes(const ByteString& file, std::int64_t width, std::int64_t height,
                                   std::uint64_t body_at, std::uint64_t body_length) {
    WorkArea work;
    work.console = Console{-1, -1, -1};
    work.image_width = static_cast<std::int32_t>(width);
    work.image_height = static_cast<std::int32_t>(height);
    start_directory_entry(work, derive_entry_name(ByteString(title_bitmap_name)), 0.0f);
    // Only its length is read: the headers put in front of it say how long it is.
    work.data_area.reserve(picture_header_room, body_length);
    // These bytes are never given a value, so nothing below may compare them: the expected pieces
    // stop just before them.
    work.data_area.append_uninitialised(body_length);
    put_ilbm_headers(work);
    wrap_in_cunk(work);
    finish_directory_entry(work, 0.0f);
    ByteString header(archive_tag);
    header.append(encode_le16(archive_version));
    header.append(
        encode_le16(static_cast<std::int64_t>(work.directory.size() / directory_entry_length)));
    // The body is the last thing in the data area, so taking its length off the total leaves the
    // headers in front of it.
    const std::uint64_t before_body = work.data_area.size() - body_length;
    const std::span<const std::uint8_t> expected[] = {header.bytes(), work.directory.bytes(),
                                                      work.data_area.bytes().first(before_body)};
    std::uint64_t at = 0;
    for (const std::span<const std::uint8_t> piece : expected) {
        // `at` never passes the file's end, so the subtraction cannot wrap, and testing the length
        // first keeps memcmp from reading beyond a short file.
        if (file.size() - at < piece.size() ||
            std::memcmp(file.data() + at, piece.data(), piece.size()) != 0) {
            return false;
        }
        at += piece.size();
    }
    // The headers must end exactly where the caller found the BODY, and the BODY must reach the
    // file's end, so even one extra byte after it gives false.
    return at == body_at && file.size() - at == body_length;
}

// The checks are independent, so one file can collect several notes, in the order of the checks;
// an empty list means that none of them applied.
std::vector<std::string> import_odd_fields(const ByteString& file) {
    using namespace bmp_layout;
    std::vector<std::string> notes;
    if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
        notes.push_back("it does not begin with \"BM\"; titleimport does not read the signature");
    }
    const std::uint32_t header_size = read_u32le_or_zero(file, info_header_size_at);
    if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
        header_size != 124) {
        notes.push_back("its info header is " + std::to_string(header_size) +
                        " bytes, a size no Windows bitmap has; titleimport reads the fields of "
                        "the 40 bytes it begins with");
    }
    const std::uint16_t planes = read_u16le_or_zero(file, planes_at);
    if (planes != 1) {
        notes.push_back("the planes field reads " + std::to_string(planes) +
                        "; titleimport does not read it");
    }
    const std::uint16_t bits = read_u16le_or_zero(file, bits_per_pixel_at);
    // The field is two bytes wide but only the low one counts: 260 is told as 260 & 255 = 4.
    if (bits > 255) {
        notes.push_back("the bits field reads " + std::to_string(bits) +
                        "; titleimport reads its low byte, " + std::to_string(bits & 255) +
                        ", as the game's tools did");
    }
    // Read as a signed number, so a field of 0xFFFFFFFF is told as -1 and falls under the values
    // below 1.
    const std::int32_t compression = read_i32le_or_zero(file, compression_at);
    if (compression < 0) {
        notes.push_back("the compression field reads " + std::to_string(compression) +
                        "; titleimport takes any value below 1 as uncompressed, as the game's "
                        "tools did");
    }
    // With the usual 14-byte file header and a 40-byte info header, this is an offset of 54: no
    // byte is left between header and pixels for a palette.
    if (read_u32le_or_zero(file, pixel_data_offset_at) == file_header_size + header_size) {
        notes.push_back(
            "its pixels start right after its header, with no palette; titleimport "
            "takes the colour numbers as they are");
    }
    return notes;
}

// Speaks of the file as written, so it belongs after a write_title_bitmap that returned true.
void report_written(const Kit& kit, const std::string& output, const TitleBitmap& bitmap) {
    if (bitmap.padded_width() != bitmap.width()) {
        report(kit, "Padded the width from " + std::to_string(bitmap.width()) + " to " +
                        std::to_string(bitmap.padded_width()) +
                        " pixels with colour 0 on the right: the game needs a multiple of 8.");
    }
    // The padded size is compared, so a picture of 315 x 200, stored as 320 x 200, gets the line
    // on padding but not this note.
    if (bitmap.padded_width() != game_width || bitmap.height() != game_height) {
        report(kit, "Note: the game's title screen is " + size_text(game_width, game_height) +
                        "; this picture is " + size_text(bitmap.padded_width(), bitmap.height()) +
                        ".");
    }
    report(kit, "Wrote " + output + ": " + size_text(bitmap.padded_width(), bitmap.height()) +
                    ", 4 bits per pixel in the 16 EGA colours, " +
                    std::to_string(bitmap.file_size()) + " bytes.");
}

}  // namespace titleimport
