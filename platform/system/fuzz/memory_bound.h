#pragma once
// Fails the run when what a load keeps allocated is out of proportion to its
// input: a damaged or hostile file may cost a bounded multiple of its size
// (every entry of a project is a small object of its own), never more.

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

class MemoryBound {
  public:
    // The costliest shape known, a .vbp of bare "Form=" lines, keeps under 80
    // bytes per input byte; the slack covers the line reader's chunk.
    static constexpr std::size_t kPerInputByte = 128;
    static constexpr std::size_t kSlack = 1 << 20;

    explicit MemoryBound(std::size_t inputSize)
        : inputSize_(inputSize), before_(__sanitizer_get_current_allocated_bytes()) {}

    // Call while the loaded objects are still alive.
    void Check(const char* what) const {
        std::size_t now = __sanitizer_get_current_allocated_bytes();
        std::size_t kept = now > before_ ? now - before_ : 0;
        if (kept > inputSize_ * kPerInputByte + kSlack) {
            std::fprintf(stderr, "%s keeps %zu bytes for %zu input bytes\n", what, kept,
                         inputSize_);
            std::abort();
        }
    }

  private:
    std::size_t inputSize_;
    std::size_t before_;
};
