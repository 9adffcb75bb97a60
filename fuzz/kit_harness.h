#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace titleimport {

// The pictures the kit's fuzz targets decode are bounded to this many pixels, so one input
// stays quick and small.
inline constexpr std::uint64_t fuzz_largest_pixel_count = std::uint64_t{1} << 16;

// Decodes `data` as a BMP file and, when it is one, fixes it in memory as `titlekit fix` does.
// Returns an empty string when everything holds, or what went wrong: a refusal without words,
// the import reading other numbers than the decoder (compare_bmp_readers),
// a picture outside its limits, a pixel not given the nearest EGA colour of its colour, a
// number that is not its palette colour, or a fixed bitmap the import refuses or reads
// otherwise.
std::string check_bmp_decoder(const std::uint8_t* data, std::size_t size);

// The import's title bitmap reader and titlekit's BMP decoder on the same file: where both take
// it, the same size and, pixel for pixel, the same colour number (the decoder's as the import
// renumbers it by its palette match). `difference` is empty when they agree.
struct ReadersCompared {
    bool both_take = false;
    std::string difference;
};
ReadersCompared compare_bmp_readers(const std::uint8_t* data, std::size_t size);

// Reads `data` as the game's archive and, when its title decodes, exports it in memory as
// `titlekit export` does, imports that and reads it back. Returns an empty string when
// everything holds, or what went wrong: an entry outside the file, numbers beyond the planes,
// an export the import refuses, or a round trip that changes a pixel.
std::string check_archive_reader(const std::uint8_t* data, std::size_t size);

}  // namespace titleimport
