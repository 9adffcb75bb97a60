#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/title_format.h"
#include "util/byte_string.h"
#include "util/refusal.h"

namespace titleimport {

// Whose rules a length follows: the game's (the CUNK lengths less 2, the FORM length counting
// its own header) or the plain ones (IFF's, or the chunk's whole size in the directory).
enum class LengthStyle { game, standard };

struct ArchiveEntry {
    std::string name;          // the name field up to its first 0 byte
    std::uint32_t offset = 0;  // where the entry's chunk starts, from the data area's start
    std::uint32_t end = 0;     // the directory's end and length fields, as they stand
    std::uint32_t length = 0;
    std::uint32_t cunk_length = 0;
    std::uint64_t chunk_at = 0;    // the CUNK chunk's first byte in the file
    std::uint64_t chunk_size = 0;  // the whole CUNK chunk, its 10-byte header included
    LengthStyle directory_lengths = LengthStyle::game;
    LengthStyle cunk_lengths = LengthStyle::game;

    // The chunk's content: for a picture, its FORM chunk.
    std::uint64_t content_at() const { return chunk_at + cunk_header_length; }
    std::uint64_t content_size() const { return chunk_size - cunk_header_length; }
};

struct TitleArchive {
    std::uint16_t version = 0;
    std::vector<ArchiveEntry> entries;
    std::uint64_t data_at = 0;             // the data area's first byte in the file
    std::uint64_t bytes_after_chunks = 0;  // the file's bytes past the last entry's chunk
};

// Checks the header, every directory entry and every CUNK chunk header against the file, and
// accepts the game's lengths and plain ones, as long as every field of an entry tells the same
// chunk size. Reads nothing past what it has checked is in the file. In steps: the header, then
// each entry.
Read<TitleArchive> read_title_archive(const ByteString& file);

// The entry the title is in: the one named TITLESCR.LBM, or else the only one.
Read<std::size_t> find_title_entry(const TitleArchive& archive);

inline constexpr std::string_view title_entry_name = "TITLESCR.LBM";

}  // namespace titleimport
