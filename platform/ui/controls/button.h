#pragma once
// Buttons: push and default buttons, the owner-drawn bitmap button, check
// boxes and radio buttons. A click reaches the parent as OnCommand(id, button).

#include <memory>

#include "platform/ui/controls/control.h"
#include "platform/ui/gfx/bitmap.h"

namespace platform {

class Button : public Control {
  public:
    explicit Button(ControlKind kind = ControlKind::Button) : Control(kind) {}

    bool IsDefault() const { return isDefault_; }
    void SetDefault(bool on);
    // What a tap does: the parent hears OnCommand(id). Disabled buttons do nothing.
    virtual void Click();

    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnKeyUp(int key, unsigned modifiers) override;
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnMouseMove(Point p, unsigned modifiers) override;
    bool OnMouseUp(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }

  protected:
    bool Pressed() const { return pressed_ && inside_; }

  private:
    bool pressed_ = false;  // the stylus or Space holds it
    bool inside_ = false;
    bool isDefault_ = false;
};

// Draws itself from four bitmaps named after its text: NAME + "U" (normal),
// "D" (pressed), "F" (focused), "X" (disabled). It takes the normal one's size.
class BitmapButton : public Button {
  public:
    BitmapButton() : Button(ControlKind::BitmapButton) {}
    // Loads the four bitmaps from the resources; false when the normal one is missing.
    bool LoadBitmaps(std::u16string_view baseName);
    bool OnCreate() override;
    void OnPaint(Surface& surface, const Rect& invalid) override;

  private:
    std::unique_ptr<Bitmap> normal_, pressed_, focused_, disabled_;
};

class CheckBox : public Button {
  public:
    CheckBox() : Button(ControlKind::CheckBox) {}
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    void Click() override;
    void OnPaint(Surface& surface, const Rect& invalid) override;

  private:
    bool checked_ = false;
};

// Radio buttons form a group from one with STYLE_GROUP up to the next one.
class RadioButton : public Button {
  public:
    RadioButton() : Button(ControlKind::RadioButton) {}
    bool Checked() const { return checked_; }
    // Checks this one and clears the others of its group.
    void SetChecked(bool on);
    void Click() override;
    // Tab stops at the checked button of a group only (or the first when none is).
    bool IsTabStop() const override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    void OnPaint(Surface& surface, const Rect& invalid) override;

    // The buttons of this one's group, in order.
    std::vector<RadioButton*> Group() const;

  private:
    bool checked_ = false;
};

}  // namespace platform
