#include <cstdlib>
#include <new>

#include "util/large_buffer.h"

namespace titleimport {

// Plain heap memory, even for buffers of hundreds of megabytes. Transparent huge pages (2 MiB
// aligned, MADV_HUGEPAGE) were measured against it on a virtual machine: they won back to back
// (the import at 8192 x 8192 took 0.90 of its I/O floor against 1.57, in alternating runs) but
// lost on the first run after a few idle seconds, which is the run a player makes (2.35 against
// 1.35). Most likely the host takes back idle memory in 2 MiB blocks, just the blocks a huge
// page needs, and faults each back in; `titlekit fix` lost cold the same way.
std::uint8_t* allocate_buffer(std::size_t capacity) {
    void* storage = std::malloc(capacity);
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(storage);
}

void free_buffer(std::uint8_t* storage) {
    std::free(storage);
}

}  // namespace titleimport
