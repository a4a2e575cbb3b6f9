// The gutter: line numbers beside the margin's icons, and the caret's line
// highlighted. Both change the geometry or the colours only while switched on.

#include <algorithm>
#include <string>

#include "view/text_view.h"

namespace {

int DigitsOf(int number) {
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

}  // namespace

int CTextView::LineNumberWidth() {
    if (!LineNumbersShown)
        return 0;
    if (GutterDigits == 0)
        GutterDigits = std::max(2, DigitsOf(LineCount()));
    return GutterDigits * CharWidth() + 8;
}

void CTextView::SetLineNumbersShown(bool shown) {
    if (LineNumbersShown == shown)
        return;
    LineNumbersShown = shown;
    GutterDigits = 0;
    // The Part's margin comes with the numbers, for the bookmarks' icons.
    MarginShown = shown;
    if (HasWindow()) {
        VisibleColumnsCache = -1;
        Invalidate(true);
        UpdateHorzScrollBar(false);
        PlaceCaret();
    }
}

void CTextView::SetCurrentLineShown(bool shown) {
    if (CurrentLineShown == shown)
        return;
    CurrentLineShown = shown;
    HighlightedLine = shown ? CaretPos.y : -1;
    if (HasWindow())
        RedrawLines(CaretPos.y, CaretPos.y);
}

void CTextView::UpdateGutter() {
    if (!LineNumbersShown || GutterDigits == 0)
        return;
    const int digits = std::max(2, DigitsOf(LineCount()));
    if (digits == GutterDigits)
        return;
    GutterDigits = digits;
    if (HasWindow()) {
        VisibleColumnsCache = -1;
        Invalidate(true);
        UpdateHorzScrollBar(false);
    }
}

void CTextView::FollowCurrentLine() {
    if (!CurrentLineShown || CaretPos.y == HighlightedLine)
        return;
    if (HasWindow()) {
        if (HighlightedLine >= 0)
            RedrawLines(HighlightedLine, HighlightedLine);
        RedrawLines(CaretPos.y, CaretPos.y);
    }
    HighlightedLine = CaretPos.y;
}
