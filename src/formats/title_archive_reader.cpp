#include "formats/title_archive_reader.h"

#include <algorithm>
#include <cstring>

#include "util/little_endian.h"

namespace titleimport {

namespace {

// Offsets within a directory entry and a CUNK header.
constexpr std::uint64_t entry_offset_at = 16;
constexpr std::uint64_t entry_end_at = 20;
constexpr std::uint64_t entry_length_at = 24;
constexpr std::uint64_t entry_reserved_at = 28;
constexpr std::uint64_t cunk_length_at = 4;
constexpr std::uint64_t cunk_reserved_at = 8;
// A plain chunk length counts what follows the tag and the length field.
constexpr std::int64_t plain_cunk_adjustment = -8;

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// The entry's name for messages: "entry 2 (TITLESCR.LBM)".
std::string entry_label(std::size_t index, const std::string& name) {
    std::string label = "entry " + number(index + 1);
    if (!name.empty()) label += " (" + name + ")";
    return label;
}

// Reads the 16-byte name field: printable ASCII up to the first 0 byte, and 0 bytes after it.
bool read_name(const ByteString& file, std::uint64_t at, std::string& name, std::string& problem) {
    std::size_t length = 0;
    while (length < entry_name_length && file[at + length] != 0) ++length;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = file[at + i];
        if (byte < 0x21 || byte > 0x7E) {
            problem = "has a name with byte " + number(byte) + " in it";
            return false;
        }
        name += static_cast<char>(byte);
    }
    if (length == 0) {
        problem = "has no name";
        return false;
    }
    for (std::size_t i = length; i < entry_name_length; ++i) {
        if (file[at + i] != 0) {
            problem = "has bytes other than 0 after its name " + name;
            return false;
        }
    }
    return true;
}

}  // namespace

ArchiveRead read_title_archive(const ByteString& file) {
    ArchiveRead read;
    auto refuse = [&](std::string why) {
        read.refusal = std::move(why);
        return read;
    };
    if (file.size() < archive_tag.size() ||
        std::memcmp(file.data(), archive_tag.data(), archive_tag.size()) != 0) {
        return refuse("not the game's archive: it does not start with \"SLIB\"");
    }
    if (file.size() < archive_header_length) {
        return refuse("cut short: " + number(file.size()) +
                      " bytes, too few for the archive's header");
    }
    TitleArchive archive;
    archive.version = read_u16le_or_zero(file, 4);
    const std::uint16_t count = read_u16le_or_zero(file, 6);
    if (archive.version != archive_version) {
        return refuse("an archive of version " + number(archive.version) +
                      ", where the game's have version " + number(archive_version));
    }
    if (count == 0) return refuse("an archive with no entries");
    archive.data_at = archive_header_length + std::uint64_t{count} * directory_entry_length;
    if (file.size() < archive.data_at) {
        return refuse("cut short inside its directory of " + number(count) +
                      (count == 1 ? " entry" : " entries"));
    }

    std::uint64_t chunks_end = archive.data_at;
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint64_t at = archive_header_length + index * directory_entry_length;
        ArchiveEntry entry;
        std::string problem;
        if (!read_name(file, at, entry.name, problem)) {
            return refuse(entry_label(index, "") + " " + problem);
        }
        const std::string label = entry_label(index, entry.name);
        entry.offset = read_u32le_or_zero(file, at + entry_offset_at);
        entry.end = read_u32le_or_zero(file, at + entry_end_at);
        entry.length = read_u32le_or_zero(file, at + entry_length_at);
        if (const std::uint16_t reserved = read_u16le_or_zero(file, at + entry_reserved_at);
            reserved != 0) {
            return refuse(label + " has " + number(reserved) +
                          " in its reserved field, where the game's archives have 0");
        }
        // Both the game's end and a plain one are the offset plus the entry's own length.
        if (std::uint64_t{entry.end} != std::uint64_t{entry.offset} + entry.length) {
            return refuse(label + " ends at " + number(entry.end) + ", not at its offset " +
                          number(entry.offset) + " plus its length " + number(entry.length));
        }
        entry.chunk_at = archive.data_at + entry.offset;
        if (entry.chunk_at > file.size() || file.size() - entry.chunk_at < cunk_header_length) {
            return refuse(label + " starts at data offset " + number(entry.offset) +
                          ", where the file has no room for a chunk");
        }
        if (std::memcmp(file.data() + entry.chunk_at, cunk_tag.data(), cunk_tag.size()) != 0) {
            return refuse(label + " does not start with a CUNK chunk");
        }
        entry.cunk_length = read_u32le_or_zero(file, entry.chunk_at + cunk_length_at);
        if (const std::uint16_t reserved =
                read_u16le_or_zero(file, entry.chunk_at + cunk_reserved_at);
            reserved != 0) {
            return refuse(label + "'s CUNK chunk has " + number(reserved) +
                          " in its reserved field, where the game's archives have 0");
        }
        // The directory's length and the CUNK length must tell the same chunk size, each by the
        // game's rule or the plain one.
        bool agreed = false;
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
            return refuse(label + "'s lengths disagree: the directory gives " +
                          number(entry.length) + " and the CUNK chunk " +
                          number(entry.cunk_length) +
                          ", which fit neither the game's rule nor the plain one");
        }
        if (entry.chunk_size < cunk_header_length) {
            return refuse(label + " is " + number(entry.chunk_size) +
                          " bytes long, too short for its own CUNK header");
        }
        if (file.size() - entry.chunk_at < entry.chunk_size) {
            return refuse("cut short: " + label + " needs " + number(entry.chunk_size) +
                          " bytes from byte " + number(entry.chunk_at) + ", and the file holds " +
                          number(file.size() - entry.chunk_at));
        }
        chunks_end = std::max(chunks_end, entry.chunk_at + entry.chunk_size);
        archive.entries.push_back(std::move(entry));
    }
    archive.bytes_after_chunks = file.size() - chunks_end;
    read.archive = std::move(archive);
    return read;
}

std::optional<std::size_t> find_title_entry(const TitleArchive& archive, std::string& refusal) {
    for (std::size_t i = 0; i < archive.entries.size(); ++i) {
        if (archive.entries[i].name == title_entry_name) return i;
    }
    if (archive.entries.size() == 1) return 0;
    refusal = "an archive of " + number(archive.entries.size()) + " entries, none of them " +
              std::string(title_entry_name);
    return std::nullopt;
}

}  // namespace titleimport
