/*
 * Runs a list box whose texts live in an ItemList, while the control itself holds the selected
 * row, the first shown row and the sideways offset. Row numbers shift when items come and go, so
 * inserting and deleting correct the selection, and deleting also clamps the first row. Keys,
 * typed letters and mouse presses all end in SelectByUser, which scrolls the row into view and
 * tells the parent; SetCurSel does the same without telling it. Painting and hit testing both
 * count from the first shown row in steps of ItemHeight, so they must keep using the same height.
 */
#include "platform/ui/controls/list_box.h"

#include <algorithm>

#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

unsigned ListBox::WindowStyleFor(std::uint32_t controlStyle) const {
    unsigned style = Control::WindowStyleFor(controlStyle) | WINDOW_BORDER | WINDOW_DOUBLECLICKS;
    if ((controlStyle & STYLE_VSCROLL) != 0)
        style |= WINDOW_VSCROLL;
    if ((controlStyle & STYLE_HSCROLL) != 0)
        style |= WINDOW_HSCROLL;
    return style;
}

int ListBox::ItemHeight() const {
    return GetFont().Metrics().height + 2;
}

int ListBox::VisibleRows() const {
    // Counts whole rows only: 50 pixels with 16-pixel rows give 3. The lower bound of 1 keeps
    // paging and clamping meaningful in a window shorter than one row.
    return std::max(1, ClientRect().Height() / ItemHeight());
}

int ListBox::AddString(std::u16string_view text) {
    return InsertString(HasStyle(STYLE_SORT) ? items_.SortedIndex(text) : -1, text);
}

int ListBox::InsertString(int index, std::u16string_view text) {
    // The index that comes back replaces the argument, because a request of -1 only becomes a real
    // position here and the selection must be shifted by that position.
    index = items_.Insert(index, text);
    sel_ = IndexAfterInsert(sel_, index);
    UpdateScrollBars();
    Invalidate();
    return index;
}

bool ListBox::DeleteString(int index) {
    if (!items_.Erase(index)) {
        return false;
    }
    sel_ = IndexAfterErase(sel_, index);
    // With fewer items the old first row may lie too far down, so it is clamped before the scroll
    // bar is given its position.
    top_ = ClampFirstShown(top_, Count(), VisibleRows());
    UpdateScrollBars();
    Invalidate();
    return true;
}

void ListBox::ResetContent() {
    items_.Clear();
    sel_ = -1;
    top_ = 0;
    UpdateScrollBars();
    Invalidate();
}

bool ListBox::SetCurSel(int index) {
    if (index >= Count() || index < -1) {
        return false;
    }
    sel_ = index;
    if (sel_ >= 0)
        EnsureVisible(sel_);
    Invalidate();
    return true;
}

void ListBox::SetTopIndex(int index) {
    top_ = ClampFirstShown(index, Count(), VisibleRows());
    UpdateScrollBars();
    Invalidate();
}

void ListBox::SetHorizontalExtent(int pixels) {
    extent_ = std::max(0, pixels);
    UpdateScrollBars();
    Invalidate();
}

// Does not invalidate; both callers do that themselves afterwards.
void ListBox::EnsureVisible(int index) {
    top_ = FirstShownToShow(index, top_, VisibleRows());
    UpdateScrollBars();
}

void ListBox::UpdateScrollBars() {
    if (!Exists())
        return;
    if ((Style() & WINDOW_VSCROLL) != 0) {
        SetScrollInfo(ScrollBarKind::Vertical, 0, std::max(0, Count() - 1), VisibleRows(), top_);
    }
    if ((Style() & WINDOW_HSCROLL) != 0) {
        const int width = ClientRect().Width();
        // The extent may have shrunk or the window grown since the last scroll, so the offset is
        // brought back into range before it is shown.
        xScroll_ = ClampFirstShown(xScroll_, extent_, width);
        SetScrollInfo(ScrollBarKind::Horizontal, 0, std::max(0, extent_ - 1), width, xScroll_);
    }
}

void ListBox::OnSize(Size client) {
    (void)client;
    top_ = ClampFirstShown(top_, Count(), VisibleRows());
    UpdateScrollBars();
}

void ListBox::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const int h = ItemHeight();
    const Font& font = GetFont();
    // Only a row's top is tested against the bottom edge, so a last row that fits partly is still
    // painted.
    for (int i = top_, y = 0; i < Count() && y < r.bottom; ++i, y += h) {
        const Rect row{0, y, r.right, y + h};
        const bool selected = i == sel_;
        if (selected) {
            surface.FillRect(row, SystemColour(SystemColourIndex::Highlight));
        }
        DrawTextIn(surface, font, {2 - xScroll_, y, r.right, y + h}, items_.Text(i),
                   SystemColour(selected ? SystemColourIndex::HighlightText
                                         : SystemColourIndex::WindowText));
        if (selected && HasFocus()) {
            DrawFocusRect(surface, row);
        }
    }
}

int ListBox::IndexAt(Point p) const {
    // Division truncates towards zero, so without this test a point at y = -5 would count as the
    // first shown row.
    if (p.y < 0)
        return -1;
    const int i = top_ + p.y / ItemHeight();
    return i < Count() ? i : -1;
}

void ListBox::SelectByUser(int index) {
    // A press below the last row arrives here as -1 and leaves the selection as it was.
    if (index < 0 || index >= Count())
        return;
    const bool changed = index != sel_;
    sel_ = index;
    EnsureVisible(index);
    Invalidate();
    // Told last, when selection and scroll position are already settled, so a handler reads the
    // new state.
    if (changed) {
        Notify(NOTIFY_SELCHANGE);
    }
}

bool ListBox::OnKeyDown(int key, unsigned modifiers) {
    if (modifiers != 0 || Count() == 0) {
        return false;
    }
    // A page step is one row less than is visible, which keeps one row in common: 10 visible rows
    // move by 9.
    const auto next = RowForKey(key, sel_, Count(), std::max(1, VisibleRows() - 1));
    if (!next) {
        return false;
    }
    SelectByUser(*next);
    return true;
}

bool ListBox::OnMouseDown(Point p, unsigned modifiers) {
    (void)modifiers;
    SetFocus();
    SelectByUser(IndexAt(p));
    tracking_ = true;
    SetCapture();
    return true;
}

bool ListBox::OnMouseMove(Point p, unsigned modifiers) {
    (void)modifiers;
    if (tracking_ && ClientRect().Contains(p)) {
        SelectByUser(IndexAt(p));
    }
    return true;
}

bool ListBox::OnMouseUp(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
    return true;
}

bool ListBox::OnDoubleClick(Point p, unsigned modifiers) {
    (void)modifiers;
    const int i = IndexAt(p);
    SelectByUser(i);
    if (i >= 0 && HasStyle(STYLE_NOTIFY)) {
        Notify(NOTIFY_DBLCLK);
    }
    return true;
}

void ListBox::OnVScroll(int code, int position) {
    if (auto top = ScrollTargetFor(code, position, top_, {1, VisibleRows(), Count()})) {
        SetTopIndex(*top);
    }
}

void ListBox::OnHScroll(int code, int position) {
    const int width = ClientRect().Width();
    if (auto x = ScrollTargetFor(code, position, xScroll_, {8, width, extent_})) {
        xScroll_ = ClampFirstShown(*x, extent_, width);
        UpdateScrollBars();
        Invalidate();
    }
}

bool ListBox::OnChar(char16_t ch) {
    const int i = FindByFirstLetter(Count(), sel_, ch, [this](int n) { return GetText(n); });
    if (i < 0) {
        // Printable characters count as handled even without a match; control characters are
        // passed on.
        return ch >= 0x20;
    }
    SelectByUser(i);
    return true;
}

}  // namespace platform
