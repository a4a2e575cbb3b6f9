#pragma once
// A drop-down list combo box: a face showing the selected text and a list
// that opens below it. Items carry data; a change of selection by the user
// sends NOTIFY_SELCHANGE to the parent.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controls/control.h"
#include "platform/ui/controls/item_list.h"

namespace platform {

class ComboDropList;

class ComboBox : public Control {
  public:
    ComboBox();
    ~ComboBox() override;

    int AddString(std::u16string_view text);  // sorted with STYLE_SORT
    int InsertString(int index, std::u16string_view text);
    bool DeleteString(int index);
    void ResetContent();
    int Count() const { return items_.Count(); }
    std::u16string GetLBText(int index) const { return items_.Text(index); }
    bool SetItemData(int index, std::intptr_t data) { return items_.SetData(index, data); }
    std::intptr_t GetItemData(int index) const { return items_.Data(index); }
    int FindStringExact(std::u16string_view text) const { return items_.FindExact(text); }

    int GetCurSel() const { return sel_; }
    bool SetCurSel(int index);  // no notification
    // Selects as the user would: notifies when the selection changes.
    void SelectByUser(int index);
    std::u16string Text() const override { return GetLBText(sel_); }

    void ShowDropDown(bool show);
    // The open list's width when the face is narrower (a history button
    // beside a field): the list then ends where the face ends.
    void SetDroppedWidth(int width) { droppedWidth_ = width; }
    bool DroppedDown() const;
    int VisibleItems() const { return 6; }

    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;  // type-ahead by first letter
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }
    void OnDestroy() override;

  private:
    friend class ComboDropList;
    void CloseUp(int chosen);

    ItemList items_;
    int sel_ = -1;
    int droppedWidth_ = 0;
    bool closing_ = false;
    std::unique_ptr<ComboDropList> list_;
};

}  // namespace platform
