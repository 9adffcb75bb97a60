#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "util/large_buffer.h"

namespace titleimport {

namespace {

// Picture buffers run to hundreds of megabytes, and every 4 KiB page of a fresh one costs a
// fault when first touched. Large buffers are aligned for transparent huge pages, which take
// one fault per 2 MiB.
constexpr std::size_t huge_page = std::size_t{2} << 20;

}  // namespace

std::uint8_t* allocate_buffer(std::size_t capacity) {
    void* storage = nullptr;
    if (capacity >= 2 * huge_page) {
        // Rounded up without an addition that could wrap.
        const std::size_t rounded =
            capacity / huge_page * huge_page + (capacity % huge_page != 0 ? huge_page : 0);
        if (rounded < capacity) throw std::bad_alloc();
        storage = std::aligned_alloc(huge_page, rounded);
#ifdef MADV_HUGEPAGE  // Linux only; elsewhere the alignment costs nothing
        if (storage != nullptr) (void)::madvise(storage, rounded, MADV_HUGEPAGE);
#endif
    } else {
        storage = std::malloc(capacity);
    }
    if (storage == nullptr) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(storage);
}

void free_buffer(std::uint8_t* storage) {
    std::free(storage);
}

}  // namespace titleimport
