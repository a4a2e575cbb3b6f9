#pragma once
// A position in a text buffer: x = character (UTF-16 unit) index within the
// line, y = line index, both zero-based; x may equal the line's length.

#include <cstdint>

struct TextPos {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
};
