// CTextView mouse selection by character, word and line, and the timer that
// scrolls while the caret sits near the top or bottom edge.

#include <algorithm>

#include "platform/ui/keys.h"
#include "view/text_view.h"

namespace {

// Turns mouse presses, drags, releases and double clicks into a caret and a selection, and scrolls
// on a timer during a drag. A press outside the selection fixes AnchorPos, or keeps it with Shift,
// and sets the flags that choose characters, words or lines. Moves and scroll ticks act only while
// MouseSelecting is set, and the release applies the final range before ending the drag. PointerY,
// stored by the presses and moves, tells the timer which side of the window the pointer is on.
bool Before(TextPos p, TextPos q) {
    return p.y < q.y || (p.y == q.y && p.x < q.x);
}

}  // namespace

// Orders the two positions first, so a backward drag still covers both end words whole: with a at
// column 12 and b at column 4 of one line, the span runs from the start of the word at 4 to the
// end of the word at 12.
void CTextView::WordSpan(TextPos a, TextPos b, TextPos& begin, TextPos& end) const {
    if (Before(b, a)) {
        begin = WordStartBefore(b.x, b.y);
        end = WordEndAfter(a.x, a.y);
    } else {
        begin = WordStartBefore(a.x, a.y);
        end = WordEndAfter(b.x, b.y);
    }
}

bool CTextView::OnMouseDown(platform::Point point, unsigned modifiers) {
    SetFocus();
    PointerY = point.y;
    const bool shift = (modifiers & platform::MOD_SHIFT) != 0;
    const bool ctrl = (modifiers & platform::MOD_CTRL) != 0;

    if (point.x < MarginWidth()) {
        const platform::Point snapped = Snapped(point);
        if (ctrl) {
            SelectWholeText();
            return true;
        }
        CaretPos = LineStartOf(PointToPos(snapped).y);
        if (!shift)
            AnchorPos = CaretPos;
        PlaceCaret();
        BringIntoView(CaretPos);
        SelectRange(LineEndOf(AnchorPos.y), CaretPos);
        StartAutoScroll();
        WordSelecting = false;
        LineSelecting = true;
        MouseSelecting = true;
        return true;
    }

    const TextPos p = PointToPos(point);
    OrderSelection();
    // A press inside the selection leaves it and the caret alone and starts no drag; OnMouseUp
    // then collapses it to the release point.
    if (IsInSelection(p.x, p.y)) {
        PressedInSelection = true;
        return true;
    }
    CaretPos = NearestPos(point);
    if (!shift)
        AnchorPos = CaretPos;
    TextPos begin = AnchorPos;
    TextPos end = CaretPos;
    if (ctrl) {
        WordSpan(AnchorPos, CaretPos, begin, end);
        // AnchorPos stays at the pressed position rather than the word's edge, so later moves can
        // widen the span in either direction.
        CaretPos = end;
    }
    PlaceCaret();
    BringIntoView(CaretPos);
    SelectRange(begin, end);
    StartAutoScroll();
    WordSelecting = ctrl;
    LineSelecting = false;
    MouseSelecting = true;
    AllowCaret();
    return true;
}

bool CTextView::OnMouseMove(platform::Point point, unsigned modifiers) {
    (void)modifiers;
    PointerY = point.y;
    if (!MouseSelecting)
        return true;
    const bool inMargin = point.x < MarginWidth();
    const TextPos p = NearestPos(point);
    // Line mode lasts only while the pointer stays in the margin. Once it leaves, the drag goes on
    // by characters, and coming back does not restore line mode.
    if (LineSelecting) {
        if (inMargin) {
            CaretPos = LineStartOf(p.y);
            PlaceCaret();
            if (Before(p, AnchorPos))
                SelectRange(CaretPos, LineEndOf(AnchorPos.y));
            else
                SelectRange(LineEndOf(p.y), LineStartOf(AnchorPos.y));
            return true;
        }
        LineSelecting = false;
        WordSelecting = false;
    }
    TextPos begin = AnchorPos;
    TextPos end = p;
    if (WordSelecting) {
        WordSpan(AnchorPos, p, begin, end);
        CaretPos = end;
    } else {
        CaretPos = p;
    }
    PlaceCaret();
    SelectRange(begin, end);
    return true;
}

bool CTextView::OnMouseUp(platform::Point point, unsigned modifiers) {
    (void)modifiers;
    if (MouseSelecting) {
        const TextPos p = NearestPos(point);
        TextPos from;
        TextPos to;
        if (LineSelecting) {
            if (Before(p, AnchorPos)) {
                CaretPos = LineStartOf(p.y);
                from = CaretPos;
                to = LineEndOf(AnchorPos.y);
            } else {
                CaretPos = LineEndOf(p.y);
                from = CaretPos;
                to = LineStartOf(AnchorPos.y);
            }
        } else if (WordSelecting) {
            WordSpan(AnchorPos, p, from, to);
            CaretPos = to;
        } else {
            from = AnchorPos;
            // The caret left by the last press, move or scroll tick ends the range here, not the
            // release point.
            to = CaretPos;
        }
        BringIntoView(CaretPos);
        PlaceCaret();
        SelectRange(from, to);
        StopMouseSelection();
    }
    if (PressedInSelection) {
        PressedInSelection = false;
        CaretPos = NearestPos(point);
        BringIntoView(CaretPos);
        PlaceCaret();
        SelectRange(CaretPos, CaretPos);
    }
    return true;
}

bool CTextView::OnDoubleClick(platform::Point point, unsigned modifiers) {
    (void)modifiers;
    PointerY = point.y;
    if (MouseSelecting)
        return true;
    CaretPos = AnchorPos = NearestPos(point);
    const TextPos begin = WordStartBefore(CaretPos.x, CaretPos.y);
    const TextPos end = WordEndAfter(CaretPos.x, CaretPos.y);
    CaretPos = end;
    PlaceCaret();
    BringIntoView(CaretPos);
    SelectRange(begin, end);
    StartAutoScroll();
    WordSelecting = true;
    LineSelecting = false;
    MouseSelecting = true;
    return true;
}

void CTextView::OnTimer(int timerId) {
    if (timerId == static_cast<int>(PRIMARY_TIMER_ID)) {
        OfferSelection();
        return;
    }
    // A scroll tick that comes when no drag is under way changes nothing.
    if (timerId != static_cast<int>(AUTOSCROLL_TIMER_ID) || !MouseSelecting)
        return;
    TextPos p = CaretPos;
    const int top = FirstVisibleLine;
    int newTop = top;
    // Never against the drag: with the text's end in the top rows (after
    // Page Down, say) and the pointer held below the window, the caret sits in
    // both edge zones; the text must not run away upward, nor jump back up
    // to the limit.
    const bool pointerBelow = PointerY >= ClientRect().bottom;
    const bool pointerAbove = PointerY < ClientRect().top;
    if (p.y <= top + 1 && !pointerBelow) {
        newTop = std::max(top - 2, 0);
    } else if (p.y >= top + VisibleLineCount() - 2 && !pointerAbove) {
        newTop = std::max(std::min(top + 2, LineCount() - VisibleLineCount()), top);
    }
    if (newTop == top)
        return;
    FirstVisibleLine = newTop;
    ScrollPixels(0, LineHeight() * (top - newTop));
    UpdateVertScrollBar(true);
    // The caret moves by as many lines as the view, so it keeps its screen row and the next tick
    // scrolls again.
    p.y = std::clamp(p.y + newTop - top, 0, LineCount() - 1);
    // The new line may be shorter than the old one.
    p.x = std::min(p.x, LineLength(p.y));
    MoveCaret(p);
    SelectRange(AnchorPos, CaretPos);
}
