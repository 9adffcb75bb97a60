#include <cstdlib>
#include <new>

#include "util/large_buffer.h"

namespace titleimport {

// Plain heap memory, even for buffers of hundreds of megabytes. Transparent huge pages (2 MiB
// aligned, MADV_HUGEPAGE) were measured against it on a virtual machine, in alternating runs
// against the I/O floor: back to back they won (the import at 8192 x 8192 took 0.91 of its floor
// against 1.57), but on the first run after a few idle seconds, the run a player makes, they lost
// (1.79 against 1.35; titlekit fix 3.4 against 1.9). Most likely the host takes back idle memory
// in 2 MiB blocks, just the blocks a huge page needs, and faults each back in 4 KiB at a time.
std::uint8_t* allocate_buffer(std::size_t capacity) {
    void* storage = std::malloc(capacity);
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(storage);
}

void free_buffer(std::uint8_t* storage) {
    std::free(storage);
}

}  // namespace titleimport
