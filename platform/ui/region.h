#pragma once
// A set of pixels kept as non-overlapping rectangles: invalid areas, visible
// areas and clips of windows.

#include <vector>

#include "platform/ui/gfx/geometry.h"

namespace platform {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { Add(r); }

    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }
    Rect Bounds() const;
    bool Contains(Point p) const;
    // True when the whole of `r` is in the region.
    bool Covers(const Rect& r) const;
    long long Area() const;

    void Clear() { rects_.clear(); }
    void Add(const Rect& r);
    void Add(const Region& other);
    void Subtract(const Rect& r);
    void Subtract(const Region& other);
    void Intersect(const Rect& r);
    void Intersect(const Region& other);
    void Offset(int dx, int dy);

    friend bool operator==(const Region& a, const Region& b);

private:
    std::vector<Rect> rects_;
};

}  // namespace platform
