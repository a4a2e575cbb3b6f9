/*
 * Asks the kernel to back the aligned inner part of a large block with huge pages.
 */
#include "platform/system/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (block == nullptr || bytes < 2 * kHuge)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounds inwards: a 5 MB block starting at 3 MB is advised from 4 MB to 8 MB.
    const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHuge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace platform
