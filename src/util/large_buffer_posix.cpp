#include <sys/mman.h>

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
// With the pages put in at once (below) as well, they still lose cold: 217 ms against 112.
//
// A buffer about to be filled has its pages put in by one call instead of one fault each: the
// import at 8192 x 8192 went from 1.62 to 1.54 of its floor back to back and from 1.29 to 0.66
// cold. Through malloc, so that the sanitizers and the fuzzers' allocation limits see it.
std::uint8_t* allocate_buffer(std::size_t capacity, bool filled_at_once) {
    void* storage = std::malloc(capacity);
    if (storage == nullptr) throw std::bad_alloc();
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t populate_from = std::size_t{1} << 20;
    constexpr std::uintptr_t page = 4096;
    if (filled_at_once && capacity >= populate_from) {
        // The whole pages inside the buffer; a kernel older than 5.14 refuses, and they come
        // in one at a time as before.
        const auto start = reinterpret_cast<std::uintptr_t>(storage);
        const std::uintptr_t first = (start + page - 1) & ~(page - 1);
        const std::uintptr_t end = (start + capacity) & ~(page - 1);
        if (end > first) {
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
        }
    }
#else
    (void)filled_at_once;
#endif
    return static_cast<std::uint8_t*>(storage);
}

void free_buffer(std::uint8_t* storage) {
    std::free(storage);
}

}  // namespace titleimport
