/*
 * Keeps a table of columns and rows, paints it under a header, and turns keys, typed letters, taps
 * and scrolling into a selection reported to the parent. Rows live here or come from a
 * ListRowSource; ItemCount, ImageOf, GetItemText and GetItemData hide the difference, so painting
 * and searching work for both. Changes to content go through Redraw, which fits the scroll bars
 * and repaints unless redraw is off. User selection passes through SelectByUser, which notifies,
 * while Select does not. The selection, the mark and the first shown row are plain indexes, so
 * code that moves rows must move them too.
 */
#include "platform/ui/controls/list_view.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/application.h"
#include "platform/ui/controls/item_list.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

unsigned ListView::WindowStyleFor(std::uint32_t controlStyle) const {
    return Control::WindowStyleFor(controlStyle) | WINDOW_BORDER | WINDOW_DOUBLECLICKS |
           WINDOW_VSCROLL | WINDOW_HSCROLL;
}

int ListView::HeaderHeight() const {
    return GetFont().Metrics().height + 4;
}

int ListView::RowHeight() const {
    // The taller of text and image sets the height of every row: a font height of 13 gives 15, and
    // 16-pixel images raise that to 17.
    int h = GetFont().Metrics().height + 2;
    if (images_ != nullptr) {
        h = std::max(h, images_->ImageSize().height + 1);
    }
    return h;
}

int ListView::VisibleRows() const {
    // Whole rows only: with a 205-pixel client, a 20-pixel header and 18-pixel rows, 185 / 18
    // gives 10. At least 1 even when the window is tiny, so paging and clamping have a usable
    // page.
    return std::max(1, (ClientRect().Height() - HeaderHeight()) / RowHeight());
}

int ListView::TotalWidth() const {
    int w = 0;
    for (const Column& c : columns_)
        w += c.width;
    return w;
}

void ListView::Redraw() {
    // While redraw is off the callers still update their state; only the scroll bars and the
    // repaint wait for SetRedraw(true).
    if (redraw_) {
        UpdateScrollBars();
        Invalidate();
    }
}

void ListView::SetRowSource(const ListRowSource* source, int count) {
    // Rows held here and rows of a source never coexist: the stored ones go first, and without a
    // source the source count is 0. The old indexes mean nothing in the new rows, so selection,
    // mark and scroll position start over.
    rows_.clear();
    source_ = source;
    sourceRows_ = source != nullptr ? std::max(0, count) : 0;
    selected_ = mark_ = -1;
    top_ = 0;
    Redraw();
}

void ListView::SetSourceRowCount(int count) {
    if (source_ == nullptr)
        return;
    sourceRows_ = std::max(0, count);
    // An index past the new end is dropped, not moved to the last row: with row 9 selected, a
    // count of 9 leaves no selection.
    if (selected_ >= sourceRows_)
        selected_ = -1;
    if (mark_ >= sourceRows_)
        mark_ = -1;
    Redraw();
}

int ListView::ImageOf(int item) const {
    // The index is not checked here; OnPaint, the caller, passes only rows below ItemCount().
    return source_ != nullptr ? source_->RowImage(item)
                              : rows_[static_cast<std::size_t>(item)].image;
}

int ListView::InsertColumn(int index, std::u16string_view text, int width, ColumnAlign align) {
    if (index < 0 || index > ColumnCount())
        index = ColumnCount();
    columns_.insert(columns_.begin() + index, Column{std::u16string(text), width, align});
    for (Row& r : rows_) {
        // Each row's texts shift along with the columns. A row with fewer texts than `index` is
        // left short, since GetItemText reads a missing cell as empty.
        if (static_cast<std::size_t>(index) <= r.texts.size()) {
            r.texts.insert(r.texts.begin() + index, std::u16string());
        }
    }
    Redraw();
    return index;
}

int ListView::ColumnWidth(int column) const {
    return column >= 0 && column < ColumnCount() ? columns_[static_cast<std::size_t>(column)].width
                                                 : 0;
}

void ListView::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= ColumnCount())
        return;
    columns_[static_cast<std::size_t>(column)].width = std::max(0, width);
    Redraw();
}

int ListView::FittingColumnWidth(int column, int minimum) const {
    if (column < 0 || column >= ColumnCount())
        return minimum;
    const Font& font = GetFont();
    // The header's text sits 4 pixels inside its cell; a row's 2 pixels.
    int width = font.TextExtent(columns_[static_cast<std::size_t>(column)].text).width + 8;
    // For example, a header text 50 wide needs 58; a first-column text 60 wide with 16-pixel
    // images needs 60 + 22 = 82, so the column gets 82 unless `minimum` is larger.
    const int rowExtra = RowTextExtra(column);
    for (const Row& row : rows_) {  // none with a row source
        if (static_cast<std::size_t>(column) < row.texts.size())
            width =
                std::max(width, font.TextExtent(row.texts[static_cast<std::size_t>(column)]).width +
                                    rowExtra);
    }
    return std::max(width, minimum);
}

int ListView::RowTextExtra(int column) const {
    // Two pixels on each side of the text, and in the first column the image with a 2-pixel gap: 4
    // + 16 + 2 = 22 for 16-pixel images. These must match the offsets OnPaint uses, or fitted
    // columns would cut their texts.
    return 4 + (column == 0 && images_ != nullptr ? images_->ImageSize().width + 2 : 0);
}

void ListView::SetImageList(const ImageList* images) {
    images_ = images;
    Redraw();
}

int ListView::InsertItem(int index, std::u16string_view text, int image) {
    if (source_ != nullptr)
        return -1;
    if (index < 0 || index > ItemCount())
        index = ItemCount();
    Row row;
    // At least one text even before any column exists, so that texts[0] is valid.
    row.texts.resize(std::max<std::size_t>(1, columns_.size()));
    row.texts[0] = text;
    row.image = image;
    rows_.insert(rows_.begin() + index, std::move(row));
    // Rows at or after the new one move down: inserting at 1 turns a selection of 3 into 4, while
    // -1 stays -1.
    selected_ = IndexAfterInsert(selected_, index);
    mark_ = IndexAfterInsert(mark_, index);
    Redraw();
    return index;
}

bool ListView::SetItemText(int item, int column, std::u16string_view text) {
    if (source_ != nullptr || item < 0 || item >= ItemCount() || column < 0)
        return false;
    Row& r = rows_[static_cast<std::size_t>(item)];
    if (static_cast<std::size_t>(column) >= r.texts.size())
        r.texts.resize(column + 1);
    r.texts[static_cast<std::size_t>(column)] = text;
    Redraw();
    return true;
}

std::u16string ListView::GetItemText(int item, int column) const {
    if (item < 0 || item >= ItemCount() || column < 0)
        return {};
    // The row has been checked against the source's count, but the column only for being negative;
    // the source must cope with a column it does not have.
    if (source_ != nullptr)
        return source_->RowText(item, column);
    const Row& r = rows_[static_cast<std::size_t>(item)];
    return static_cast<std::size_t>(column) < r.texts.size()
               ? r.texts[static_cast<std::size_t>(column)]
               : std::u16string();
}

bool ListView::SetItemData(int item, std::intptr_t data) {
    if (source_ != nullptr || item < 0 || item >= ItemCount())
        return false;
    // No redraw, because item data is never painted.
    rows_[static_cast<std::size_t>(item)].data = data;
    return true;
}

std::intptr_t ListView::GetItemData(int item) const {
    if (item < 0 || item >= ItemCount())
        return 0;
    return source_ != nullptr ? source_->RowData(item) : rows_[static_cast<std::size_t>(item)].data;
}

bool ListView::DeleteItem(int item) {
    if (source_ != nullptr || item < 0 || item >= ItemCount())
        return false;
    rows_.erase(rows_.begin() + item);
    // Deleting the selected row leaves no selection rather than choosing a neighbour, and no
    // notification is sent; deleting row 2 turns a selection of 5 into 4.
    selected_ = IndexAfterErase(selected_, item);
    mark_ = IndexAfterErase(mark_, item);
    // Clamped here as well as in UpdateScrollBars, which Redraw skips while redraw is off.
    top_ = ClampFirstShown(top_, ItemCount(), VisibleRows());
    Redraw();
    return true;
}

void ListView::DeleteAllItems() {
    rows_.clear();
    sourceRows_ = 0;
    selected_ = mark_ = -1;
    top_ = 0;
    Redraw();
}

bool ListView::Select(int item) {
    if (item < -1 || item >= ItemCount())
        return false;
    selected_ = item;
    // Clearing the selection with -1 leaves the mark, so the arrow keys and type-ahead carry on
    // from the last row.
    if (item >= 0) {
        mark_ = item;
        EnsureVisible(item);
    }
    Redraw();
    return true;
}

void ListView::EnsureVisible(int item) {
    if (item < 0 || item >= ItemCount())
        return;
    top_ = FirstShownToShow(item, top_, VisibleRows());
    Redraw();
}

void ListView::SortItems(const Compare& compare, std::intptr_t param) {
    if (source_ != nullptr)
        return;  // the owner orders its rows
    // Sorts row numbers instead of rows, so the old positions stay known for moving the selection
    // and the mark. Data 3, 1, 2 in ascending order gives the order 1, 2, 0, and a selection of
    // row 0 becomes 2. The sort is stable: rows that compare equal keep their order.
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare(rows_[a].data, rows_[b].data, param) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    int selected = -1, mark = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == selected_)
            selected = static_cast<int>(i);
        if (static_cast<int>(order[i]) == mark_)
            mark = static_cast<int>(i);
        // Rows may be moved from only now, after the sort, because the comparison reads their data
        // in place.
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    selected_ = selected;
    mark_ = mark;
    Redraw();
}

void ListView::SetRedraw(bool on) {
    redraw_ = on;
    Redraw();
}

void ListView::UpdateScrollBars() {
    if (!Exists())
        return;
    // The scroll positions are clamped before they are handed to the bars, as fewer rows, narrower
    // columns or a larger window can leave them past the end. The vertical bar counts rows, the
    // horizontal one pixels.
    top_ = ClampFirstShown(top_, ItemCount(), VisibleRows());
    SetScrollInfo(ScrollBarKind::Vertical, 0, std::max(0, ItemCount() - 1), VisibleRows(), top_);
    const int width = ClientRect().Width();
    xScroll_ = ClampFirstShown(xScroll_, TotalWidth(), width);
    SetScrollInfo(ScrollBarKind::Horizontal, 0, std::max(0, TotalWidth() - 1), width, xScroll_);
}

void ListView::OnSize(Size client) {
    (void)client;
    UpdateScrollBars();
}

void ListView::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const Font& font = GetFont();
    const int headerHeight = HeaderHeight();
    const int rowHeight = RowHeight();
    auto alignOf = [](ColumnAlign a) {
        // Spelled out because the enum's order is Left, Right, Centre; a plain cast would swap the
        // last two.
        return a == ColumnAlign::Left ? 0 : a == ColumnAlign::Centre ? 1 : 2;
    };
    // Header
    int x = -xScroll_;
    for (const Column& c : columns_) {
        const Rect cell{x, 0, x + c.width, headerHeight};
        surface.FillRect(cell, SystemColour(SystemColourIndex::ButtonFace));
        DrawRaisedBorder(surface, cell, false);
        DrawTextIn(surface, font, cell.Inflate(-4, 0), c.text,
                   SystemColour(SystemColourIndex::ButtonText), alignOf(c.align));
        x += c.width;
    }
    if (x < r.right) {
        surface.FillRect({x, 0, r.right, headerHeight},
                         SystemColour(SystemColourIndex::ButtonFace));
    }
    // Rows: the selection shows with the focus in the highlight colour, and
    // greyed without it (it is always shown).
    const bool focused = HasFocus();
    int y = headerHeight;
    // Runs until a row starts below the client area, so a partly visible last row is painted too,
    // and a row source is asked only for rows on screen.
    for (int i = top_; i < ItemCount() && y < r.bottom; ++i, y += rowHeight) {
        const bool selected = i == selected_;
        x = -xScroll_;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const Column& col = columns_[c];
            Rect cell{x, y, x + col.width, y + rowHeight};
            int textLeft = cell.left + 2;
            if (c == 0 && images_ != nullptr) {
                if (const int image = ImageOf(i); image >= 0) {
                    const Size is = images_->ImageSize();
                    images_->Draw(surface, image, {cell.left + 2, y + (rowHeight - is.height) / 2});
                }
                // The image's space is kept even for a row without an image, so the texts of the
                // first column line up.
                textLeft += images_->ImageSize().width + 2;
            }
            const std::u16string text = GetItemText(i, static_cast<int>(c));
            Rect textRect{textLeft, y, cell.right - 2, cell.bottom};
            Colour ink = SystemColour(SystemColourIndex::WindowText);
            if (selected && c == 0) {
                // The mark covers the text with 2 pixels on each side but never passes the cell's
                // right edge: in a 100-pixel cell without images, a text 30 wide gives 34, and one
                // 200 wide gives 100.
                const int w = std::min(font.TextExtent(text).width + 4, cell.right - textLeft + 2);
                const Rect mark{textLeft - 2, y, textLeft - 2 + w, y + rowHeight};
                surface.FillRect(mark, SystemColour(focused ? SystemColourIndex::Highlight
                                                            : SystemColourIndex::ButtonFace));
                ink = SystemColour(focused ? SystemColourIndex::HighlightText
                                           : SystemColourIndex::WindowText);
                if (focused)
                    DrawFocusRect(surface, mark);
            }
            DrawTextIn(surface, font, textRect, text, ink, alignOf(col.align));
            x += col.width;
        }
    }
}

int ListView::RowAt(Point p) const {
    // Tested first because division rounds towards zero: a point just above the rows would
    // otherwise count as the first shown row.
    if (p.y < HeaderHeight())
        return -1;
    // With a 20-pixel header, 18-pixel rows and row 5 on top, y = 60 gives 5 + 40 / 18 = 7.
    const int i = top_ + (p.y - HeaderHeight()) / RowHeight();
    return i < ItemCount() ? i : -1;
}

int ListView::ColumnAt(int px) const {
    int x = -xScroll_;
    for (int c = 0; c < ColumnCount(); ++c) {
        const int w = columns_[static_cast<std::size_t>(c)].width;
        // The right edge belongs to the next column, so a column of width 0 is never hit.
        if (px >= x && px < x + w)
            return c;
        x += w;
    }
    return -1;
}

void ListView::SelectByUser(int item) {
    if (item < 0 || item >= ItemCount())
        return;
    // Compared before the assignment, so choosing the selected row again scrolls it into view but
    // sends no NOTIFY_SELCHANGE.
    const bool changed = item != selected_;
    selected_ = item;
    mark_ = item;
    EnsureVisible(item);
    // Repaints even while redraw is off, which the Redraw inside EnsureVisible does not.
    Invalidate();
    // Set before Notify, so that the parent can read NotifyItem() while handling the change.
    notifyItem_ = item;
    if (changed) {
        Notify(NOTIFY_SELCHANGE);
    }
}

bool ListView::OnKeyDown(int key, unsigned modifiers) {
    notifyKey_ = key;
    // The parent hears of every key, also those with modifiers or in an empty list. The row count
    // is read afterwards, so rows the parent changes in response are taken into account.
    Notify(NOTIFY_KEYDOWN);
    if (modifiers != 0 || ItemCount() == 0)
        return false;
    const int cur = selected_ >= 0 ? selected_ : mark_;
    // A page is one row less than fits, at least 1, so with 10 visible rows it is 9 and one row
    // stays in view as a reference.
    const auto next = RowForKey(key, cur, ItemCount(), std::max(1, VisibleRows() - 1));
    if (!next)
        return false;
    SelectByUser(*next);
    return true;
}

void ListView::TapRow(Point p, int notification) {
    const int row = RowAt(p);
    if (row >= 0) {
        // Selecting comes first, so a tap on a new row sends NOTIFY_SELCHANGE before the click or
        // double click.
        SelectByUser(row);
        notifyItem_ = row;
        Notify(notification);
    }
}

bool ListView::OnMouseDown(Point p, unsigned modifiers) {
    (void)modifiers;
    SetFocus();
    if (p.y < HeaderHeight()) {
        const int c = ColumnAt(p.x);
        if (c >= 0) {
            notifyColumn_ = c;
            Notify(NOTIFY_COLUMNCLICK);
        }
        // A tap on the header beyond the last column is consumed without a notification, and no
        // header tap touches the selection.
        return true;
    }
    TapRow(p, NOTIFY_CLICK);
    return true;
}

bool ListView::OnDoubleClick(Point p, unsigned modifiers) {
    if (p.y < HeaderHeight()) {
        // A quick second tap on a header counts as another column click, so fast tapping does not
        // lose any.
        return OnMouseDown(p, modifiers);
    }
    TapRow(p, NOTIFY_DBLCLK);
    return true;
}

void ListView::OnVScroll(int code, int position) {
    const int page = VisibleRows();
    // One row per step and a screenful per page; OnHScroll does the same in pixels, 8 to a step.
    if (auto top = ScrollTargetFor(code, position, top_, {1, page, ItemCount()})) {
        top_ = ClampFirstShown(*top, ItemCount(), page);
        UpdateScrollBars();
        Invalidate();
    }
}

void ListView::OnHScroll(int code, int position) {
    const int width = ClientRect().Width();
    if (auto x = ScrollTargetFor(code, position, xScroll_, {8, width, TotalWidth()})) {
        xScroll_ = ClampFirstShown(*x, TotalWidth(), width);
        UpdateScrollBars();
        Invalidate();
    }
}

bool ListView::OnChar(char16_t ch) {
    if (ch < 0x20)
        return false;
    // Letters typed in quick succession are one prefix ("file_9" among a
    // million names that start with "file_"); the same letter again steps to
    // the next name that starts with it.
    const std::int64_t now = Application::Exists() ? Application::Current().NowMs() : 0;
    if (now - typedAt_ > kTypeAheadMs)
        typed_.clear();
    // The time limit runs from the latest letter, not from the first, so a long prefix can be
    // typed at a steady pace.
    typedAt_ = now;
    typed_ += ch;
    const int current = selected_ >= 0 ? selected_ : mark_;
    const auto text = [this](int n) { return GetItemText(n, 0); };
    // True while the prefix repeats one character: "aa" steps through the names with a, whereas
    // "ab" is searched as a prefix. The letter just added makes typed_[0] valid.
    const bool oneLetter = typed_.find_first_not_of(typed_[0]) == std::u16string::npos;
    int i = oneLetter ? FindByFirstLetter(ItemCount(), current, ch, text)
                      : FindByPrefix(ItemCount(), 0, typed_, text);
    if (i < 0 && !oneLetter) {
        // A letter that leads nowhere starts a prefix of its own.
        typed_.assign(1, ch);
        i = FindByFirstLetter(ItemCount(), current, ch, text);
    }
    if (i >= 0)
        SelectByUser(i);
    // The character counts as handled even when no row matches.
    return true;
}

}  // namespace platform
