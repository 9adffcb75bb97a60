#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "util/kernel_path.h"

namespace titleimport {

// Kernels over packed 4-bit pixels, two to a byte. Pure, so they can be tested and measured
// alone.

// Bit n set: some nibble of the `count` bytes at `pixels` is n.
std::uint16_t used_nibbles(const std::uint8_t* pixels, std::size_t count);
// Each nibble n of the `count` bytes at `from` becomes `numbers[n]` at `to`. `numbers` holds
// values 0..15. `to` may be `from`, for renumbering in place.
void renumber_nibbles(const std::uint8_t* from, std::uint8_t* to, std::size_t count,
                      const std::array<std::uint8_t, 16>& numbers);
// Adds to `counts[n]` how many nibbles of the `count` bytes at `pixels` are n.
void count_nibbles(const std::uint8_t* pixels, std::size_t count,
                   std::array<std::uint64_t, 16>& counts);

// The same on a chosen path, for tests and benchmarks; an unavailable path falls back to the
// portable one.
std::uint16_t used_nibbles_with(KernelPath path, const std::uint8_t* pixels, std::size_t count);
void renumber_nibbles_with(KernelPath path, const std::uint8_t* from, std::uint8_t* to,
                           std::size_t count, const std::array<std::uint8_t, 16>& numbers);

}  // namespace titleimport
