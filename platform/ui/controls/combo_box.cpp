/*
 * Keeps a list of texts with one selected index and lets the user change it by keys, by typed
 * letters or through a drop-down list. The list is a separate window that gets a fresh copy of the
 * texts at each opening, takes focus and capture, and reports back only through CloseUp. Changes
 * by the user go through SelectByUser, which notifies the parent; changes by the program go
 * through SetCurSel, which does not.
 */
#include "platform/ui/controls/combo_box.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

// The open list: a list box over the dialog that holds the capture while it
// is up, so a tap anywhere else closes it.
class ComboDropList : public ListBox {
  public:
    explicit ComboDropList(ComboBox& owner) : owner_(owner) {}

    bool OnMouseDown(Point p, unsigned modifiers) override {
        // The capture also brings presses from outside the list, so the point has to be tested;
        // such a press closes the list and leaves the selection alone.
        if (!ClientRect().Contains(p)) {
            owner_.CloseUp(-1);
            return true;
        }
        ListBox::OnMouseDown(p, modifiers);
        return true;
    }
    bool OnMouseUp(Point p, unsigned modifiers) override {
        ListBox::OnMouseUp(p, modifiers);
        if (ClientRect().Contains(p)) {
            owner_.CloseUp(GetCurSel());
        } else {
            SetCapture();  // a drag that left the list keeps it open
        }
        return true;
    }
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }
    bool OnKeyDown(int key, unsigned modifiers) override {
        if (key == VK_ESCAPE || (key == VK_UP && (modifiers & MOD_ALT) != 0) || key == VK_F4) {
            owner_.CloseUp(-1);
            return true;
        }
        if (key == VK_ENTER) {
            owner_.CloseUp(GetCurSel());
            return true;
        }
        // Moving through the open list changes the list's own selection only; the combo box keeps
        // its old one until Enter or a tap hands the row to CloseUp.
        ListBox::OnKeyDown(key, modifiers);
        return true;  // keys stay with the open list
    }
    void OnFocusLost(Window* next) override {
        ListBox::OnFocusLost(next);
        if (IsVisible()) {
            owner_.CloseUp(-1);
        }
    }

  private:
    ComboBox& owner_;
};

ComboBox::ComboBox() : Control(ControlKind::ComboBox) {}
ComboBox::~ComboBox() = default;

int ComboBox::AddString(std::u16string_view text) {
    return InsertString(HasStyle(STYLE_SORT) ? items_.SortedIndex(text) : -1, text);
}

int ComboBox::InsertString(int index, std::u16string_view text) {
    // The index that Insert returns replaces the one asked for, because -1 is no real position and
    // the selection must be adjusted by the real one.
    index = items_.Insert(index, text);
    sel_ = IndexAfterInsert(sel_, index);
    Invalidate();
    return index;
}

bool ComboBox::DeleteString(int index) {
    if (!items_.Erase(index)) {
        return false;
    }
    sel_ = IndexAfterErase(sel_, index);
    Invalidate();
    return true;
}

void ComboBox::ResetContent() {
    items_.Clear();
    sel_ = -1;
    Invalidate();
}

bool ComboBox::SetCurSel(int index) {
    // -1 is valid and means no selection: with 3 items, -1 to 2 are accepted.
    if (index < -1 || index >= Count()) {
        return false;
    }
    sel_ = index;
    Invalidate();
    return true;
}

void ComboBox::SelectByUser(int index) {
    // Choosing the item that is already selected is no change, so the parent hears nothing.
    if (index < 0 || index >= Count() || index == sel_) {
        return;
    }
    sel_ = index;
    Invalidate();
    Notify(NOTIFY_SELCHANGE);
}

bool ComboBox::DroppedDown() const {
    return list_ && list_->Exists() && list_->IsVisible();
}

void ComboBox::ShowDropDown(bool show) {
    if (show == DroppedDown() || !IsEnabled()) {
        return;
    }
    if (!show) {
        CloseUp(-1);
        return;
    }
    Window* top = TopLevel();
    if (top == nullptr || Count() == 0) {
        return;
    }
    if (!list_) {
        list_ = std::make_unique<ComboDropList>(*this);
    }
    // The parent is told before the rows are counted and copied, so items it adds in its handler
    // still appear. An empty combo box has returned above and sends nothing.
    Notify(NOTIFY_DROPDOWN);
    // Below the face, or above it when the dialog has no room below.
    const Rect face = ScreenRect();
    const Rect topScreen = top->ScreenRect();
    // With a font height of 12, 5 items and room for 8, a row is 14 high and the list 5 * 14 + 2 =
    // 72.
    const int rowHeight = GetFont().Metrics().height + 2;
    const int rows = std::min(Count(), VisibleItems());
    const int height = rows * rowHeight + 2;
    const int width = std::max(face.Width(), droppedWidth_);
    // The list lines up with the face's right edge and grows to the left, but not past the
    // window's left edge: a face ending at 200 with a width of 120 gives 80.
    const int left = std::max(topScreen.left, face.right - width);
    Point at = top->ScreenToClient({left, face.bottom});
    // It goes above only if it fits there completely; otherwise it stays below, even when cut off.
    // In a window from 0 to 240, a face from 200 to 214 and a height of 72 reach 286, so the list
    // starts at 128.
    if (face.bottom + height > topScreen.bottom && face.top - height >= topScreen.top) {
        at = top->ScreenToClient({left, face.top - height});
    }
    const Rect rect = Rect::FromSize(at, {width, height});
    // The list window is made at the first opening, as a child of the top-level window, and
    // afterwards only moved and shown again.
    if (!list_->Exists()) {
        const std::uint32_t scroll =
            Count() > rows ? static_cast<std::uint32_t>(STYLE_VSCROLL) : 0u;
        if (!list_->CreateControl(top, rect, -1, u"", scroll)) {
            return;
        }
    } else {
        list_->Move(rect);
        list_->Show(true);
    }
    list_->SetFont(&GetFont());
    list_->ResetContent();
    for (int i = 0; i < Count(); ++i) {
        list_->AddString(items_.Text(i));
    }
    list_->SetCurSel(sel_);
    list_->SetFocus();
    list_->SetCapture();
    Invalidate();
}

// A negative `chosen` closes the list without changing the selection.
void ComboBox::CloseUp(int chosen) {
    if (!DroppedDown() || closing_) {
        return;
    }
    // Moving the focus below makes the list, still visible, lose it and call CloseUp(-1) again.
    // The flag stops that inner call, which would otherwise send a second NOTIFY_CLOSEUP.
    closing_ = true;
    list_->ReleaseCapture();
    if (IsShown()) {
        SetFocus();
    }
    list_->Show(false);
    closing_ = false;
    Notify(NOTIFY_CLOSEUP);
    // The parent hears of the closing first and of the new selection second.
    if (chosen >= 0) {
        SelectByUser(chosen);
    }
    Invalidate();
}

void ComboBox::OnDestroy() {
    // The list belongs to the top-level window, not to this control, so it has to be destroyed
    // here explicitly.
    if (list_ && list_->Exists()) {
        list_->Destroy();
    }
}

void ComboBox::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    const bool enabled = IsEnabled();
    DrawFieldFace(surface, r, enabled);
    const int arrowWidth = std::min(r.Height(), 15);
    const Rect arrow{r.right - arrowWidth, r.top, r.right, r.bottom};
    surface.FillRect(arrow.Inflate(-1, -1), SystemColour(SystemColourIndex::ButtonFace));
    DrawRaisedBorder(surface, arrow, DroppedDown());
    const Colour ink =
        SystemColour(enabled ? SystemColourIndex::ButtonText : SystemColourIndex::GreyText);
    const int cx = arrow.left + arrow.Width() / 2;
    const int cy = arrow.top + arrow.Height() / 2 - 1;
    // Each row starts one pixel further right and ends one further left, from cx - 2 to cx + 3
    // down to cx to cx + 1, which makes a triangle pointing down.
    for (int row = 0; row < 3; ++row) {
        surface.DrawLine({cx - 2 + row, cy + row}, {cx + 3 - row, cy + row}, ink);
    }
    Rect text{r.left + 2, r.top + 2, arrow.left - 1, r.bottom - 2};
    const bool focused = HasFocus() && !DroppedDown();
    if (focused) {
        surface.FillRect(text, SystemColour(SystemColourIndex::Highlight));
    }
    DrawTextIn(surface, GetFont(), text.Inflate(-1, 0), GetLBText(sel_),
               SystemColour(!enabled  ? SystemColourIndex::GreyText
                            : focused ? SystemColourIndex::HighlightText
                                      : SystemColourIndex::WindowText));
}

bool ComboBox::OnKeyDown(int key, unsigned modifiers) {
    if (Count() == 0) {
        return false;
    }
    if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && (modifiers & MOD_ALT) != 0)) {
        ShowDropDown(true);
        return true;
    }
    if (modifiers != 0) {
        return false;
    }
    // With nothing selected (-1), both directions lead to the first item: max(0, -2) and
    // min(Count() - 1, 0) are 0.
    int next = sel_;
    switch (key) {
        case VK_UP:
        case VK_LEFT:
            next = std::max(0, sel_ - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            next = std::min(Count() - 1, sel_ + 1);
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = Count() - 1;
            break;
        default:
            return false;
    }
    SelectByUser(next);
    return true;
}

bool ComboBox::OnMouseDown(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    SetFocus();
    ShowDropDown(!DroppedDown());
    return true;
}

bool ComboBox::OnChar(char16_t ch) {
    const int i = FindByFirstLetter(Count(), sel_, ch, [this](int n) { return GetLBText(n); });
    if (i < 0) {
        // A printable character without a match is still consumed; control characters such as Tab
        // (0x09) are left to others.
        return ch >= 0x20;
    }
    SelectByUser(i);
    return true;
}

}  // namespace platform
