#pragma once
// Points, sizes and rectangles in device pixels. Rectangles are half-open:
// right and bottom are one past the last pixel.

#include <algorithm>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static constexpr Rect FromSize(Point p, Size s) {
        return {p.x, p.y, p.x + s.width, p.y + s.height};
    }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // True when `r` lies wholly inside; an empty `r` is inside anything.
    constexpr bool Contains(const Rect& r) const {
        return r.IsEmpty() ||
               (r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom);
    }
    constexpr bool Intersects(const Rect& r) const { return !Intersect(r).IsEmpty(); }
    // The common part; an empty rectangle when there is none.
    constexpr Rect Intersect(const Rect& r) const {
        Rect o{std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
               std::min(bottom, r.bottom)};
        if (o.IsEmpty())
            return {};
        return o;
    }
    // The smallest rectangle holding both; empty operands are ignored.
    constexpr Rect Union(const Rect& r) const {
        if (IsEmpty())
            return r;
        if (r.IsEmpty())
            return *this;
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
    }
    constexpr Rect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    constexpr Rect Inflate(int dx, int dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
