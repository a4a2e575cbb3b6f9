#pragma once
// Large blocks of memory that fill page by page (the lines of a big file)
// cost one page fault per 4 KB page; asking for huge pages over them lets
// the system back them 2 MB at a time where it offers that.

#include <cstddef>

namespace platform {

// Advises huge pages for the whole 2 MB steps inside [block, block + bytes);
// a block smaller than a few of them, or a system without the advice, is
// left alone. The memory stays the caller's, allocated and freed as before.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace platform
