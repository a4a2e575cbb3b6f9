/*
 * Wraps two memory hints to the system: populating a block's pages ahead of use and trimming the C
 * library's free heap memory.
 */
#include "platform/system/page_advice.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

namespace platform {

void PrefaultPages(void* block, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
    constexpr int kPopulateWrite = 23;  // Linux 5.14 and later; older ones refuse it
#endif
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Only whole pages count: 10000 bytes from address 5000 give 8192 to 12288, one page.
    const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kPage - 1);
    if (block != nullptr && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);  // advice only
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform
