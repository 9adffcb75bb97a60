#pragma once

#include <cstddef>
#include <cstdint>

namespace titleimport {

// Storage for byte buffers, in the way that suits this system best for picture buffers of
// hundreds of megabytes. Throws std::bad_alloc when there is none; `capacity` is above 0.
// `filled_at_once`: the caller is about to write all of it (a file read whole, a picture's
// planes), so the system may put in all its pages now, which costs less than one at a time.
std::uint8_t* allocate_buffer(std::size_t capacity, bool filled_at_once);
// Gives back storage from allocate_buffer; nullptr is ignored.
void free_buffer(std::uint8_t* storage);

}  // namespace titleimport
