/*
 * Does set arithmetic on areas made of rectangles. Adding and subtracting both come down to
 * SubtractRect, which cuts a rectangle into the strips around a hole; Covers and equality are
 * built on Subtract in turn. Changes keep the rectangles disjoint, and Area depends on that, since
 * it just sums them.
 */
#include "platform/ui/region.h"

namespace platform {
namespace {

// The parts of `r` outside `hole`, appended to `out` (at most four pieces).
void SubtractRect(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
    Rect h = r.Intersect(hole);
    if (h.IsEmpty()) {
        out.push_back(r);
        return;
    }
    // The top and bottom strips take the full width and the side strips only the hole's height, so
    // no pixel lands in two pieces. Cutting {10,10,20,20} out of {0,0,100,100} gives {0,0,100,10},
    // {0,20,100,100}, {0,10,10,20} and {20,10,100,20}: 9900 pixels.
    if (h.top > r.top) {
        out.push_back({r.left, r.top, r.right, h.top});
    }
    if (h.bottom < r.bottom) {
        out.push_back({r.left, h.bottom, r.right, r.bottom});
    }
    if (h.left > r.left) {
        out.push_back({r.left, h.top, h.left, h.bottom});
    }
    if (h.right < r.right) {
        out.push_back({h.right, h.top, r.right, h.bottom});
    }
}

}  // namespace

Rect Region::Bounds() const {
    Rect b;
    for (const Rect& r : rects_) {
        b = b.Union(r);
    }
    return b;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : rects_) {
        if (r.Contains(p)) {
            return true;
        }
    }
    return false;
}

bool Region::Covers(const Rect& r) const {
    if (r.IsEmpty()) {
        return true;
    }
    // Subtracting also handles an `r` that only several rectangles cover together, which testing
    // them one at a time would miss.
    Region rest(r);
    rest.Subtract(*this);
    return rest.IsEmpty();
}

long long Region::Area() const {
    long long a = 0;
    for (const Rect& r : rects_) {
        a += static_cast<long long>(r.Width()) * r.Height();
    }
    return a;
}

void Region::Add(const Rect& r) {
    if (r.IsEmpty()) {
        return;
    }
    // Keep rectangles disjoint: add only the parts not yet covered.
    std::vector<Rect> pieces{r};
    for (const Rect& have : rects_) {
        std::vector<Rect> next;
        for (const Rect& p : pieces) {
            SubtractRect(p, have, next);
        }
        pieces.swap(next);
        if (pieces.empty()) {
            return;
        }
    }
    // A rectangle that swallows existing ones replaces them, which keeps the
    // list short when a window is invalidated whole after small changes.
    std::vector<Rect> kept;
    for (const Rect& have : rects_) {
        if (!r.Contains(have)) {
            kept.push_back(have);
        }
    }
    if (kept.size() != rects_.size()) {
        rects_.swap(kept);
        // The pieces were cut around the rectangles just dropped, so they no longer fill `r` and
        // must be worked out again. The second pass finds nothing to drop, so it goes no deeper.
        Add(r);
        return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& other) {
    for (const Rect& r : other.rects_) {
        Add(r);
    }
}

void Region::Subtract(const Rect& r) {
    if (r.IsEmpty()) {
        return;
    }
    std::vector<Rect> out;
    for (const Rect& have : rects_) {
        SubtractRect(have, r, out);
    }
    rects_.swap(out);
}

void Region::Subtract(const Region& other) {
    for (const Rect& r : other.rects_) {
        Subtract(r);
    }
}

void Region::Intersect(const Rect& r) {
    std::vector<Rect> out;
    for (const Rect& have : rects_) {
        Rect i = have.Intersect(r);
        if (!i.IsEmpty()) {
            out.push_back(i);
        }
    }
    rects_.swap(out);
}

void Region::Intersect(const Region& other) {
    std::vector<Rect> out;
    for (const Rect& have : rects_) {
        for (const Rect& r : other.rects_) {
            Rect i = have.Intersect(r);
            if (!i.IsEmpty()) {
                out.push_back(i);
            }
        }
    }
    rects_.swap(out);  // both inputs are disjoint, so the pieces are too
}

void Region::Offset(int dx, int dy) {
    for (Rect& r : rects_) {
        r = r.Offset(dx, dy);
    }
}

bool operator==(const Region& a, const Region& b) {
    if (a.Area() != b.Area()) {
        return false;
    }
    Region rest = a;
    // With equal areas, finding nothing of `a` outside `b` is enough to prove them the same,
    // however differently each is split up.
    rest.Subtract(b);
    return rest.IsEmpty();
}

}  // namespace platform
