/*
 * Decodes the directory of an SLIB archive held in memory into entries whose CUNK chunks are known
 * to lie inside the file. The header check settles the entry count and the start of the data area,
 * and the entry checks lean on both, so the header must come first. The first check that fails
 * returns a Refusal with the values its message needs, and no partial archive comes back. What a
 * chunk holds is not looked at; a separate lookup picks the entry to take as the title.
 */
#include "formats/title_archive_reader.h"

#include <algorithm>
#include <cstring>

#include "util/byte_text.h"
#include "util/little_endian.h"
#include "util/number_text.h"

namespace titleimport {

namespace {

// Offsets within the header, a directory entry and a CUNK header.
constexpr std::uint64_t archive_version_at = 4;
constexpr std::uint64_t archive_count_at = 6;
constexpr std::uint64_t entry_offset_at = 16;
constexpr std::uint64_t entry_end_at = 20;
constexpr std::uint64_t entry_length_at = 24;
// A 16-bit field, which ends the 30-byte entry: 28 + 2.
constexpr std::uint64_t entry_reserved_at = 28;
constexpr std::uint64_t cunk_length_at = 4;
constexpr std::uint64_t cunk_reserved_at = 8;
// A plain chunk length counts what follows the tag and the length field.
constexpr std::int64_t plain_cunk_adjustment = -8;

// The entry's name for messages: "entry 2 (TITLESCR.LBM)".
std::string entry_label(std::size_t index, const std::string& name) {
    // Indexes count from 0 and messages from 1, so index 1 is told as "entry 2".
    std::string label = "entry " + number(index + 1);
    if (!name.empty()) label += " (" + name + ")";
    return label;
}

// Reads the 16-byte name field: printable ASCII up to the first 0 byte, and 0 bytes after it.
Read<Done> read_name(const ByteString& file, std::uint64_t at, std::size_t index,
                     std::string& name) {
    // The indexing below has no bounds check of its own: read_header has already refused a file
    // that ends before its directory does. A name may fill all 16 bytes, with no 0 byte to end it.
    std::size_t length = 0;
    while (length < entry_name_length && file[at + length] != 0) ++length;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = file[at + i];
        // The range leaves out the space (0x20) as well as control bytes and everything from 0x7F
        // up.
        if (byte < 0x21 || byte > 0x7E) {
            return Refusal{RefusalCode::archive_name_byte, {entry_label(index, ""), number(byte)}};
        }
        name += static_cast<char>(byte);
    }
    if (length == 0) return Refusal{RefusalCode::archive_no_name, {entry_label(index, "")}};
    // With a full 16-byte name this loop has nothing to look at.
    for (std::size_t i = length; i < entry_name_length; ++i) {
        if (file[at + i] != 0) {
            return Refusal{RefusalCode::archive_name_trailing, {entry_label(index, ""), name}};
        }
    }
    return Done{};
}

// The header: the tag, the version and the count of entries, with room for the directory.
Read<Done> read_header(const ByteString& file, TitleArchive& archive, std::uint16_t& count) {
    if (!bytes_are(file, 0, archive_tag)) {
        return Refusal{RefusalCode::archive_not_slib};
    }
    // Tested after the tag, so a 5-byte file that begins with SLIB is told as cut short, not as
    // something other than an archive.
    if (file.size() < archive_header_length) {
        return Refusal{RefusalCode::archive_header_cut_short, {number(file.size())}};
    }
    archive.version = read_u16le_or_zero(file, archive_version_at);
    count = read_u16le_or_zero(file, archive_count_at);
    if (archive.version != archive_version) {
        return Refusal{RefusalCode::archive_version,
                       {number(archive.version), number(archive_version)}};
    }
    if (count == 0) return Refusal{RefusalCode::archive_no_entries};
    // One entry puts the data area at 8 + 30 = 38. The count is widened first, and even 65535
    // entries come to only 1966058.
    archive.data_at = archive_header_length + std::uint64_t{count} * directory_entry_length;
    if (file.size() < archive.data_at) {
        if (count == 1) return Refusal{RefusalCode::archive_directory_cut_short_1};
        return Refusal{RefusalCode::archive_directory_cut_short, {number(count)}};
    }
    return Done{};
}

// Directory entry `index` and the CUNK chunk it points to, each field against the others and
// the file.
Read<Done> read_entry(const ByteString& file, const TitleArchive& archive, std::size_t index,
                      ArchiveEntry& entry) {
    // The index is below the header's count, so the whole entry ends at or before data_at, which
    // is within the file.
    const std::uint64_t at = archive_header_length + index * directory_entry_length;
    if (Read<Done> name = read_name(file, at, index, entry.name); !name) return name;
    const std::string label = entry_label(index, entry.name);
    entry.offset = read_u32le_or_zero(file, at + entry_offset_at);
    entry.end = read_u32le_or_zero(file, at + entry_end_at);
    entry.length = read_u32le_or_zero(file, at + entry_length_at);
    if (const std::uint16_t reserved = read_u16le_or_zero(file, at + entry_reserved_at);
        reserved != 0) {
        return Refusal{RefusalCode::archive_entry_reserved, {label, number(reserved)}};
    }
    // Both the game's end and a plain one are the offset plus the entry's own length.
    if (std::uint64_t{entry.end} != std::uint64_t{entry.offset} + entry.length) {
        return Refusal{RefusalCode::archive_entry_end,
                       {label, number(entry.end), number(entry.offset), number(entry.length)}};
    }
    entry.chunk_at = archive.data_at + entry.offset;
    // The first test guards the subtraction, which is unsigned and would wrap to a huge size for a
    // chunk that starts past the end of the file.
    if (entry.chunk_at > file.size() || file.size() - entry.chunk_at < cunk_header_length) {
        return Refusal{RefusalCode::archive_entry_no_room, {label, number(entry.offset)}};
    }
    if (!bytes_are(file, entry.chunk_at, cunk_tag)) {
        return Refusal{RefusalCode::archive_entry_not_cunk, {label}};
    }
    entry.cunk_length = read_u32le_or_zero(file, entry.chunk_at + cunk_length_at);
    if (const std::uint16_t reserved = read_u16le_or_zero(file, entry.chunk_at + cunk_reserved_at);
        reserved != 0) {
        return Refusal{RefusalCode::archive_cunk_reserved, {label, number(reserved)}};
    }
    // The directory's length and the CUNK length must tell the same chunk size, each by the
    // game's rule or the plain one.
    bool agreed = false;
    // A chunk of 100 bytes has a directory length of 98 (game) or 100 (plain) and a CUNK length of
    // 98 (game) or 92 (plain). Lengths 100 and 98 thus give a plain directory and a game CUNK. The
    // four pairs put the CUNK length 0, 6, 2 or 8 below the directory's, so no two of them can
    // match the same fields.
    for (LengthStyle directory : {LengthStyle::game, LengthStyle::standard}) {
        const std::int64_t size = std::int64_t{entry.length} -
                                  (directory == LengthStyle::game ? game_length_adjustment : 0);
        for (LengthStyle cunk : {LengthStyle::game, LengthStyle::standard}) {
            const std::int64_t adjustment =
                cunk == LengthStyle::game ? game_length_adjustment : plain_cunk_adjustment;
            if (!agreed && std::int64_t{entry.cunk_length} == size + adjustment) {
                agreed = true;
                entry.chunk_size = static_cast<std::uint64_t>(size);
                entry.directory_lengths = directory;
                entry.cunk_lengths = cunk;
            }
        }
    }
    if (!agreed) {
        return Refusal{RefusalCode::archive_lengths_disagree,
                       {label, number(entry.length), number(entry.cunk_length)}};
    }
    // content_size() takes the 10 header bytes off this size and would wrap on anything smaller.
    if (entry.chunk_size < cunk_header_length) {
        return Refusal{RefusalCode::archive_entry_too_short, {label, number(entry.chunk_size)}};
    }
    // This subtraction cannot wrap, because chunk_at was found to be within the file above.
    if (file.size() - entry.chunk_at < entry.chunk_size) {
        return Refusal{RefusalCode::archive_entry_cut_short,
                       {label, number(entry.chunk_size), number(entry.chunk_at),
                        number(file.size() - entry.chunk_at)}};
    }
    return Done{};
}

}  // namespace

Read<TitleArchive> read_title_archive(const ByteString& file) {
    TitleArchive archive;
    std::uint16_t count = 0;
    if (Read<Done> header = read_header(file, archive, count); !header) return header.refusal();
    std::uint64_t chunks_end = archive.data_at;
    for (std::size_t index = 0; index < count; ++index) {
        ArchiveEntry entry;
        if (Read<Done> read = read_entry(file, archive, index, entry); !read) return read.refusal();
        // The furthest end counts, not the last entry's, since entries may point to their chunks
        // in any order. Each end is within the file, so the subtraction after the loop cannot go
        // below 0.
        chunks_end = std::max(chunks_end, entry.chunk_at + entry.chunk_size);
        archive.entries.push_back(std::move(entry));
    }
    archive.bytes_after_chunks = file.size() - chunks_end;
    return archive;
}

// The name must match exactly, case included, and the first match wins if several entries bear it.
// A lone entry is taken whatever its name.
Read<std::size_t> find_title_entry(const TitleArchive& archive) {
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        if (archive.entries[i].name == title_entry_name) return i;
    }
    if (archive.entries.size() == 1) return std::size_t{0};
    return Refusal{RefusalCode::archive_no_title,
                   {number(archive.entries.size()), std::string(title_entry_name)}};
}

}  // namespace titleimport
