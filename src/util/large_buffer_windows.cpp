#include <cstdlib>
#include <new>

#include "util/large_buffer.h"

namespace titleimport {

// Windows gives large pages only to programs with a privilege players do not have, so big
// buffers are plain heap memory.
std::uint8_t* allocate_buffer(std::size_t capacity, bool) {
    void* storage = std::malloc(capacity);
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(storage);
}

void free_buffer(std::uint8_t* storage) {
    std::free(storage);
}

}  // namespace titleimport
