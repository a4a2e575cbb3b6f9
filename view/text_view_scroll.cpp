// CTextView scrolling: bringing a position into view, the two scroll bars
// and their messages, and the one-line scrolls.

#include <algorithm>
#include <optional>

#include "view/text_view.h"

#include "platform/ui/scroll_bar.h"

// Keeps the first visible line and column, the pixels in the window, the caret and the two scroll
// bars in step. A scroll stores the new first line or column, then shifts the pixels by the old
// value minus the new, then places the caret and moves the thumb. BringIntoView limits its targets
// to the text and passes them to the two ScrollTo methods, which take any value as given. The
// scroll bar handlers and one-line scrolls carry out the same steps themselves.
void CTextView::ScrollVertTo(int newTop) {
    if (newTop == FirstVisibleLine)
        return;
    const int old = FirstVisibleLine;
    FirstVisibleLine = newTop;
    if (HasWindow()) {
        ScrollPixels(0, LineHeight() * (old - newTop));
        UpdateNow();
    }
    PlaceCaret();  // the caret is drawn on its own line, or clipped away
    UpdateVertScrollBar(true);
}

void CTextView::ScrollHorzTo(int newLeft) {
    if (newLeft == FirstVisibleColumn)
        return;
    const int old = FirstVisibleColumn;
    FirstVisibleColumn = newLeft;
    if (HasWindow()) {
        const platform::Rect client = ClientRect();
        // The rectangle starts right of the margin, so the margin stays put while the text slides
        // sideways.
        ScrollPixels(CharWidth() * (old - newLeft), 0,
                     {MarginWidth(), client.top, client.right, client.bottom});
        UpdateNow();
    }
    PlaceCaret();
    UpdateHorzScrollBar(true);
}

void CTextView::BringIntoView(int x, int y) {
    const int page = VisibleLineCount();
    int top = FirstVisibleLine;
    if (y >= top + page)
        top = y - page + 1;
    // Not an else branch: with a page of 0 the step above yields y + 1, and this brings it back to
    // y.
    if (y < top)
        top = y;
    top = std::max(top, 0);
    if (top >= LineCount())
        top = LineCount() - 1;
    ScrollVertTo(top);

    const int c = ColumnOfChar(y, x);
    const int columns = VisibleColumnCount();
    int left = FirstVisibleColumn;
    // Column left + columns is still accepted, one more than the vertical test allows: with left 0
    // and 80 columns, c = 80 stays and c = 81 scrolls to 1.
    if (c > left + columns)
        left = c - columns;
    if (c < left)
        left = c;
    const int widest = MaxLineColumns();
    if (left >= widest)
        left = widest - 1;
    // Must come after the upper limit, which yields -1 when widest is 0.
    left = std::max(left, 0);
    ScrollHorzTo(left);
}

void CTextView::UpdateVertScrollBar(bool positionOnly) {
    if (!HasWindow())
        return;
    // Enough after a plain scroll; the range and page stay as the last full update set them.
    if (positionOnly) {
        SetScrollPos(platform::ScrollBarKind::Vertical, FirstVisibleLine);
        return;
    }
    const int page = VisibleLineCount();
    const int count = LineCount();
    if (page >= count && FirstVisibleLine > 0) {
        FirstVisibleLine = 0;
        Invalidate(true);
    }
    SetScrollInfo(platform::ScrollBarKind::Vertical, 0, count - 1, page, FirstVisibleLine);
}

void CTextView::UpdateHorzScrollBar(bool positionOnly) {
    if (!HasWindow())
        return;
    if (positionOnly) {
        SetScrollPos(platform::ScrollBarKind::Horizontal, FirstVisibleColumn);
        return;
    }
    const int page = VisibleColumnCount();
    const int widest = MaxLineColumns();
    if (page >= widest && FirstVisibleColumn > 0) {
        FirstVisibleColumn = 0;
        Invalidate(true);
        PlaceCaret();
    }
    // The range includes both ends, hence widest - 1.
    SetScrollInfo(platform::ScrollBarKind::Horizontal, 0, widest - 1, page, FirstVisibleColumn);
}

namespace {

// A page moves by one row (or column) less than the window shows, so the
// last row of the old page stays in view.
std::optional<int> ScrollTarget(int code, int current, int page, int thumb, int bottom) {
    return platform::ScrollTargetFor(code, thumb, current,
                                     platform::ScrollSteps{1, page - 1, bottom});
}

}  // namespace

void CTextView::OnVScroll(int code, int position) {
    platform::CView::OnVScroll(code, position);
    const platform::ScrollInfo info = GetScrollInfo(platform::ScrollBarKind::Vertical);
    // A finished thumb drag uses the position from the message, other codes the tracking position
    // read from the bar.
    const int trackPos = (code == platform::SCROLL_THUMBPOSITION) ? position : info.trackPos;
    if (const std::optional<int> target = ScrollTarget(code, FirstVisibleLine, info.page, trackPos,
                                                       LineCount() - VisibleLineCount() + 1)) {
        int top = std::max(*target, 0);
        if (top >= LineCount())
            top = LineCount() - 1;
        if (top != FirstVisibleLine) {
            const int old = FirstVisibleLine;
            FirstVisibleLine = top;
            ScrollPixels(0, LineHeight() * (old - top));
            UpdateNow();
            PlaceCaret();
        }
    }
    // Runs even when nothing scrolled, so the thumb always ends up at FirstVisibleLine.
    UpdateVertScrollBar(true);
}

void CTextView::OnHScroll(int code, int position) {
    platform::CView::OnHScroll(code, position);
    const platform::ScrollInfo info = GetScrollInfo(platform::ScrollBarKind::Horizontal);
    const int widest = MaxLineColumns();
    const int trackPos = (code == platform::SCROLL_THUMBPOSITION) ? position : info.trackPos;
    if (const std::optional<int> target = ScrollTarget(
            code, FirstVisibleColumn, info.page, trackPos, widest - VisibleColumnCount() + 1)) {
        int left = *target;
        if (left >= widest)
            left = widest - 1;
        left = std::max(left, 0);
        if (left != FirstVisibleColumn) {
            const int old = FirstVisibleColumn;
            FirstVisibleColumn = left;
            const platform::Rect client = ClientRect();
            ScrollPixels(CharWidth() * (old - left), 0,
                         {MarginWidth(), client.top, client.right, client.bottom});
            UpdateNow();
            PlaceCaret();
        }
    }
    UpdateHorzScrollBar(true);
}

void CTextView::ScrollLineUp() {
    if (FirstVisibleLine < 1)
        return;
    --FirstVisibleLine;
    if (HasWindow())
        ScrollPixels(0, LineHeight());
    PlaceCaret();
    UpdateVertScrollBar(true);
}

// Stops only when the last line is the top row, so it can go further than the bottom target in
// OnVScroll: to 99 rather than 71 in a text of 100 lines.
void CTextView::ScrollLineDown() {
    if (FirstVisibleLine >= LineCount() - 1)
        return;
    ++FirstVisibleLine;
    if (HasWindow())
        ScrollPixels(0, -LineHeight());
    PlaceCaret();
    UpdateVertScrollBar(true);
}
