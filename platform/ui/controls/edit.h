#pragma once
// A single-line edit field: caret, selection with Shift and the stylus,
// clipboard keys, an optional digits-only style and a change notification
// (NOTIFY_CHANGE) after every change of its text.

#include <cstddef>
#include <string>

#include "platform/ui/controls/control.h"

namespace platform {

class UpDown;

class Edit : public Control {
  public:
    Edit() : Control(ControlKind::Edit) {}

    void SetText(std::u16string_view text) override;
    std::u16string Text() const override { return text_; }

    // Selection as [start, end) in either order; -1 for end means the end of the text.
    void SetSel(int anchor, int caret);
    void GetSel(int& start, int& end) const;
    void SelectAll() { SetSel(0, -1); }
    // Replaces the selection (or inserts at the caret) and notifies.
    void ReplaceSel(std::u16string_view text);
    void SetLimit(std::size_t maxChars) { limit_ = maxChars; }
    int CaretIndex() const { return static_cast<int>(caret_); }

    // One level of undo, as single-line fields have: Ctrl+Z (or Alt+Backspace)
    // swaps the text with the one before the last change.
    bool CanUndo() const { return canUndo_; }
    void Undo();
    void Cut();
    void Copy();
    void Paste();

    // Up and Down go to an attached up-down control (STYLE_ARROWKEYS).
    void AttachUpDown(UpDown* upDown) { upDown_ = upDown; }

    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnMouseMove(Point p, unsigned modifiers) override;
    bool OnMouseUp(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override;
    void OnFocusGained(Window* previous) override;
    void OnFocusLost(Window* next) override;
    void OnDestroy() override;

  protected:
    unsigned WindowStyleFor(std::uint32_t controlStyle) const override;

  private:
    std::size_t IndexAt(int x) const;
    int XOf(std::size_t index) const;  // client x of the cell boundary before `index`
    void MoveCaret(std::size_t index, bool extend);
    // The boundary one character before or after `index`: a surrogate pair is one.
    std::size_t CharBefore(std::size_t index) const;
    std::size_t CharAfter(std::size_t index) const;
    void EnsureCaretVisible();
    void PlaceCaret();
    void Changed();
    bool Accepts(char16_t ch) const;
    Rect TextArea() const;

    std::u16string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    int scroll_ = 0;  // pixels of text scrolled off the left
    std::size_t limit_ = 0x7FFFFFFE;
    bool selecting_ = false;
    UpDown* upDown_ = nullptr;
    std::u16string undoText_;
    std::size_t undoCaret_ = 0;
    std::size_t undoAnchor_ = 0;
    bool canUndo_ = false;
    char16_t pendingHigh_ = 0;  // the first half of a typed pair, until its second comes
};

}  // namespace platform
