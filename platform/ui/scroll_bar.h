#pragma once
// The scroll bars built into a window's frame: their state, layout, hit
// testing and drawing.

#include <optional>

#include "platform/ui/gfx/geometry.h"
#include "platform/ui/message.h"

namespace platform {

class Surface;

struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;      // 0: no page (the thumb has a fixed size)
    int pos = 0;
    int trackPos = 0;  // the thumb's position while it is dragged, else pos
};

inline constexpr int kScrollBarSize = 13;  // width of a vertical bar, height of a horizontal one

// Parts of a bar, in the order along it.
enum class ScrollPart { None, ArrowBefore, TroughBefore, Thumb, TroughAfter, ArrowAfter };

struct ScrollLayout {
    Rect arrowBefore, arrowAfter, trough, thumb;  // thumb empty when disabled
    int thumbTravel = 0;                          // pixels the thumb can move
};

// Positions are kept within min .. max - page + 1, as a window's bars do.
int ClampScrollPos(const ScrollInfo& info, int pos);
// A bar is disabled (drawn, but inert) when the whole range fits in a page.
bool ScrollBarUsable(const ScrollInfo& info);

ScrollLayout LayoutScrollBar(const Rect& bar, bool vertical, const ScrollInfo& info,
                             bool usePos = true);
ScrollPart HitTestScrollBar(const ScrollLayout& layout, bool vertical, Point p);
// How far a window moves for the scroll codes: `line` per arrow, `page` per
// trough tap; SCROLL_TOP goes to 0 and SCROLL_BOTTOM to `bottom`.
struct ScrollSteps {
    int line = 1;
    int page = 1;
    int bottom = 0;
};
// The position a scroll code (SCROLL_*) asks for from `current`, `thumb` being
// the position the thumb codes carry; not clamped, since each window keeps
// its own range. Nothing for codes that do not move (SCROLL_ENDSCROLL).
std::optional<int> ScrollTargetFor(int code, int thumb, int current, const ScrollSteps& steps);
// The position the thumb shows when its leading edge is `offset` pixels into the trough.
int ScrollPosFromThumbOffset(const ScrollInfo& info, const ScrollLayout& layout, int offset);

void PaintScrollBar(Surface& surface, const Rect& bar, bool vertical, const ScrollInfo& info,
                    bool enabled, ScrollPart pressed);

}  // namespace platform
