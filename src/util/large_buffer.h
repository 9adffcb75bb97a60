#pragma once

#include <cstddef>
#include <cstdint>

namespace titleimport {

// Storage for byte buffers, in the way that suits this system best for picture buffers of
// hundreds of megabytes. Throws std::bad_alloc when there is none; `capacity` is above 0.
std::uint8_t* allocate_buffer(std::size_t capacity);
// Gives back storage from allocate_buffer; nullptr is ignored.
void free_buffer(std::uint8_t* storage);

}  // namespace titleimport
