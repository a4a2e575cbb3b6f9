/*
 * Turns a scroll range into pixels and back. LayoutScrollBar places the arrows, trough and thumb;
 * hit testing, drawing and the conversion from a dragged thumb to a position work from that
 * layout, so they agree on where things are. Steps is shared by clamping and by both conversions.
 * No state is kept here: a new position is returned, not stored.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/surface.h"

namespace platform {
namespace {

constexpr int kMinThumb = 8;

int Range(const ScrollInfo& info) { return info.max - info.min + 1; }

// Positions the thumb can take beyond min.
int Steps(const ScrollInfo& info) {
    // A page of 0 counts as one position, so 0..99 gives 99 steps; with a page of 10 it gives 90.
    // A page larger than the range gives 0, not a negative count.
    int page = std::max(info.page, 1);
    return std::max(Range(info) - page, 0);
}

void DrawArrow(Surface& s, const Rect& box, bool vertical, bool before, Colour colour) {
    int cx = box.left + box.Width() / 2;
    int cy = box.top + box.Height() / 2;
    for (int i = 0; i < 4; ++i) {
        // A small triangle pointing away from the trough.
        int d = before ? -1 + i : 2 - i;
        if (vertical) {
            s.DrawLine({cx - i, cy + d}, {cx + i + 1, cy + d}, colour);
        } else {
            s.DrawLine({cx + d, cy - i}, {cx + d, cy + i + 1}, colour);
        }
    }
}

}  // namespace

int ClampScrollPos(const ScrollInfo& info, int pos) {
    int top = info.min + Steps(info);
    return std::clamp(pos, info.min, std::max(info.min, top));
}

bool ScrollBarUsable(const ScrollInfo& info) {
    return info.max > info.min && (info.page == 0 || info.page < Range(info));
}

ScrollLayout LayoutScrollBar(const Rect& bar, bool vertical, const ScrollInfo& info,
                             bool usePos) {
    ScrollLayout l;
    int length = vertical ? bar.Height() : bar.Width();
    // On a short bar the arrows share the length: at 20 pixels each gets 10 and the trough is
    // empty.
    int arrow = std::min(kScrollBarSize, length / 2);
    if (vertical) {
        l.arrowBefore = {bar.left, bar.top, bar.right, bar.top + arrow};
        l.arrowAfter = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        l.trough = {bar.left, bar.top + arrow, bar.right, bar.bottom - arrow};
    } else {
        l.arrowBefore = {bar.left, bar.top, bar.left + arrow, bar.bottom};
        l.arrowAfter = {bar.right - arrow, bar.top, bar.right, bar.bottom};
        l.trough = {bar.left + arrow, bar.top, bar.right - arrow, bar.bottom};
    }
    int trough = vertical ? l.trough.Height() : l.trough.Width();
    // Leaves the thumb empty and thumbTravel 0, which hit testing, painting and
    // ScrollPosFromThumbOffset check for. It also ensures that the trough is at least kMinThumb,
    // as the clamp of the thumb below requires.
    if (!ScrollBarUsable(info) || trough < kMinThumb) {
        return l;
    }
    // The thumb is to the trough as the page is to the range: 200 pixels with a page of 10 out of
    // 100 gives 20. The product is taken in long long so that a large range does not overflow int.
    int thumb = info.page > 0 ? static_cast<int>(static_cast<long long>(trough) * info.page /
                                                 Range(info))
                              : kScrollBarSize;
    thumb = std::clamp(thumb, kMinThumb, trough);
    l.thumbTravel = trough - thumb;
    int pos = (usePos ? info.pos : info.trackPos) - info.min;
    int steps = Steps(info);
    int offset = steps > 0 ? static_cast<int>(static_cast<long long>(l.thumbTravel) * pos / steps)
                           : 0;
    offset = std::clamp(offset, 0, l.thumbTravel);
    if (vertical) {
        l.thumb = {bar.left, l.trough.top + offset, bar.right, l.trough.top + offset + thumb};
    } else {
        l.thumb = {l.trough.left + offset, bar.top, l.trough.left + offset + thumb, bar.bottom};
    }
    return l;
}

ScrollPart HitTestScrollBar(const ScrollLayout& l, bool vertical, Point p) {
    if (l.arrowBefore.Contains(p)) {
        return ScrollPart::ArrowBefore;
    }
    if (l.arrowAfter.Contains(p)) {
        return ScrollPart::ArrowAfter;
    }
    if (!l.trough.Contains(p)) {
        return ScrollPart::None;
    }
    if (l.thumb.IsEmpty()) {
        return ScrollPart::None;  // a disabled bar's trough does nothing
    }
    if (l.thumb.Contains(p)) {
        return ScrollPart::Thumb;
    }
    bool before = vertical ? p.y < l.thumb.top : p.x < l.thumb.left;
    return before ? ScrollPart::TroughBefore : ScrollPart::TroughAfter;
}

int ScrollPosFromThumbOffset(const ScrollInfo& info, const ScrollLayout& layout, int offset) {
    // No travel means no thumb, or one that fills the trough; dividing by it below would fail.
    if (layout.thumbTravel <= 0) {
        return info.min;
    }
    offset = std::clamp(offset, 0, layout.thumbTravel);
    // Adding half of thumbTravel before dividing rounds to the nearest: offset 91 of 180 with 90
    // steps is 8280 / 180 = 46, where plain division gives 45.
    int steps = Steps(info);
    // Rounded, so the thumb lands where it was let go.
    int pos = static_cast<int>((static_cast<long long>(offset) * steps + layout.thumbTravel / 2) /
                               layout.thumbTravel);
    return info.min + pos;
}

std::optional<int> ScrollTargetFor(int code, int thumb, int current, const ScrollSteps& steps) {
    // A step may pass the ends: page up from 5 with a page of 10 gives -5, which ClampScrollPos
    // can bring back to min.
    switch (code) {
        case SCROLL_LINEUP:
            return current - steps.line;
        case SCROLL_LINEDOWN:
            return current + steps.line;
        case SCROLL_PAGEUP:
            return current - steps.page;
        case SCROLL_PAGEDOWN:
            return current + steps.page;
        case SCROLL_THUMBTRACK:
        case SCROLL_THUMBPOSITION:
            return thumb;
        case SCROLL_TOP:
            return 0;
        case SCROLL_BOTTOM:
            return steps.bottom;
        default:
            return std::nullopt;
    }
}

void PaintScrollBar(Surface& s, const Rect& bar, bool vertical, const ScrollInfo& info,
                    bool enabled, ScrollPart pressed) {
    // Draws from trackPos, so the thumb follows a drag before pos changes.
    ScrollLayout l = LayoutScrollBar(bar, vertical, info, false);
    Colour face = SystemColour(SystemColourIndex::ButtonFace);
    Colour shadow = SystemColour(SystemColourIndex::ButtonShadow);
    Colour text = enabled && ScrollBarUsable(info) ? SystemColour(SystemColourIndex::ButtonText)
                                                  : SystemColour(SystemColourIndex::GreyText);
    s.FillRect(l.trough, SystemColour(SystemColourIndex::ScrollBar));
    for (int i = 0; i < 2; ++i) {
        const Rect& box = i == 0 ? l.arrowBefore : l.arrowAfter;
        bool down = pressed == (i == 0 ? ScrollPart::ArrowBefore : ScrollPart::ArrowAfter);
        s.FillRect(box, down ? shadow : face);
        s.FrameRect(box, shadow);
        DrawArrow(s, box, vertical, i == 0, text);
    }
    if (enabled && !l.thumb.IsEmpty()) {
        s.FillRect(l.thumb, pressed == ScrollPart::Thumb ? shadow : face);
        s.FrameRect(l.thumb, shadow);
    }
    // The pressed stretch runs from the thumb's edge to the end of the trough, so it needs a
    // layout with a thumb; HitTestScrollBar reports these two parts only for such a layout.
    if (pressed == ScrollPart::TroughBefore || pressed == ScrollPart::TroughAfter) {
        Rect part = l.trough;
        if (vertical) {
            (pressed == ScrollPart::TroughBefore ? part.bottom : part.top) =
                pressed == ScrollPart::TroughBefore ? l.thumb.top : l.thumb.bottom;
        } else {
            (pressed == ScrollPart::TroughBefore ? part.right : part.left) =
                pressed == ScrollPart::TroughBefore ? l.thumb.left : l.thumb.right;
        }
        s.FillRect(part, shadow);
    }
}

}  // namespace platform
