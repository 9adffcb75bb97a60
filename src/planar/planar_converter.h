#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/work_area.h"
#include "util/kernel_path.h"

namespace titleimport {

// Flag bits of convert_to_planes.
inline constexpr std::int16_t reset_planes = 1;  // empty the four planes before converting
inline constexpr std::int16_t pad_planes = 4;    // extend planes to `plane_size` with zero bytes

// Turns `pixel_rows` (4-bit pixels, two to a byte, left pixel high) into the four bit planes.
// Every 4 input bytes give one byte of each plane, the leftmost pixel in bit 7; a short last
// group reads as zero pixels. Only a `plane_count` of 4 is supported: any other count leaves the
// planes as they are. Flag bits other than the two above are ignored.
void convert_to_planes(WorkArea& work, std::int16_t plane_count, std::int16_t flags);

void convert_groups_with(KernelPath path, const std::uint8_t* input, std::size_t group_count,
                         std::uint8_t* plane0, std::uint8_t* plane1, std::uint8_t* plane2,
                         std::uint8_t* plane3);

// The kernel: `group_count` groups of 4 input bytes into one byte of each plane. Pure, so it
// can be tested and measured alone.
void convert_groups(const std::uint8_t* input, std::size_t group_count, std::uint8_t* plane0,
                    std::uint8_t* plane1, std::uint8_t* plane2, std::uint8_t* plane3);

}  // namespace titleimport
