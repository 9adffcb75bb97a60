#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace titleimport {

// The bytes of the game's title archive and of the ILBM picture inside it, shared by the
// writers and the readers.

// The archive: little-endian throughout.
inline constexpr std::string_view archive_name = "ZORIDAZ.CMP";
inline constexpr std::string_view archive_tag = "SLIB";
inline constexpr std::int64_t archive_version = 2;
inline constexpr std::size_t archive_header_length = 8;  // tag, version, entry count
inline constexpr std::size_t directory_entry_length = 30;
inline constexpr std::size_t entry_name_length = 16;
inline constexpr std::string_view cunk_tag = "CUNK";
inline constexpr std::size_t cunk_header_length = 10;  // tag, length, reserved
// The game's entry end, entry length and CUNK length all count the CUNK chunk less 2 bytes.
// The game reads them that way; do not "fix" them.
inline constexpr std::int64_t game_length_adjustment = -2;

// The picture: an IFF ILBM, big-endian.
inline constexpr std::string_view form_tag = "FORM";
inline constexpr std::string_view ilbm_tag = "ILBM";
inline constexpr std::string_view bmhd_tag = "BMHD";
inline constexpr std::string_view body_tag = "BODY";
inline constexpr std::size_t chunk_header_length = 8;  // tag, length
inline constexpr std::size_t form_header_length = 12;  // FORM, length, ILBM
inline constexpr std::int64_t bmhd_data_length = 20;
// The game's FORM length counts the 8 bytes of its own header too (B + 48, where IFF has
// B + 40).
inline constexpr std::int64_t game_form_length_extra = 8;
// BMHD compression values.
inline constexpr int ilbm_uncompressed = 0;
inline constexpr int ilbm_byte_run_1 = 1;

}  // namespace titleimport
