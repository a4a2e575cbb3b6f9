#pragma once
// The bits of the character class table, shared by charclass.cpp and the
// program that makes the table at build time.

#include <cstdint>

namespace platform::charclass_flags {

enum : std::uint8_t {
    kLetter = 1,
    kDigit = 2,
    kSpace = 4,
    kUpper = 8,
    kLower = 16,
};

}  // namespace platform::charclass_flags
