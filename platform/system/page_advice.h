#pragma once
// Memory about to be written in full (the lines of a big file as it loads)
// costs one page fault per 4 KB page; asking for its pages in one call costs
// far less. (Huge pages were measured too: on a busy machine the system's
// compaction for them made loading slower, not faster.)

#include <cstddef>

namespace platform {

// Makes the pages of [block, block + bytes) present at once. Only advice:
// without it the pages come one by one as they are written.
void PrefaultPages(void* block, std::size_t bytes);

// Gives the memory the program has freed back to the system. The C library
// keeps freed blocks of its heaps for later use, and the lines of a big file
// come from many of them (one a loading thread): without this, most of a
// closed file would stay resident.
void ReturnFreedMemory();

}  // namespace platform
