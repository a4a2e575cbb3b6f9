#pragma once
// A list box: texts with item data, one selection, vertical and horizontal
// scroll bars (the horizontal range is the extent the owner sets), and
// NOTIFY_SELCHANGE / NOTIFY_DBLCLK (with STYLE_NOTIFY) to the parent.

#include <cstdint>
#include <string>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/item_list.h"

namespace platform {

class ListBox : public Control {
  public:
    ListBox() : Control(ControlKind::ListBox) {}

    // Appends (or inserts in order with STYLE_SORT); returns the index.
    int AddString(std::u16string_view text);
    int InsertString(int index, std::u16string_view text);  // -1 appends
    bool DeleteString(int index);
    void ResetContent();
    int Count() const { return items_.Count(); }
    std::u16string GetText(int index) const { return items_.Text(index); }
    bool SetItemData(int index, std::intptr_t data) { return items_.SetData(index, data); }
    std::intptr_t GetItemData(int index) const { return items_.Data(index); }  // 0 out of range
    // Ignoring case; -1 for none.
    int FindStringExact(std::u16string_view text) const { return items_.FindExact(text); }

    int GetCurSel() const { return sel_; }
    // -1 clears; no notification, as when the program selects.
    bool SetCurSel(int index);
    int GetTopIndex() const { return top_; }
    void SetTopIndex(int index);

    void SetHorizontalExtent(int pixels);
    int GetHorizontalExtent() const { return extent_; }
    int ItemHeight() const;
    // The width of a text in the list's font (for the horizontal extent).
    int TextWidth(std::u16string_view text) const { return GetFont().TextExtent(text).width; }

    void OnPaint(Surface& surface, const Rect& invalid) override;
    void OnSize(Size client) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;  // type-ahead by first letter
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnMouseMove(Point p, unsigned modifiers) override;
    bool OnMouseUp(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override;
    void OnVScroll(int code, int position) override;
    void OnHScroll(int code, int position) override;

  protected:
    unsigned WindowStyleFor(std::uint32_t controlStyle) const override;

  private:
    int VisibleRows() const;
    int IndexAt(Point p) const;
    void SelectByUser(int index);
    void EnsureVisible(int index);
    void UpdateScrollBars();

    ItemList items_;
    int sel_ = -1;
    int top_ = 0;
    int extent_ = 0;
    int xScroll_ = 0;
    bool tracking_ = false;
};

}  // namespace platform
