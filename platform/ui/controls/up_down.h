#pragma once
// An up-down (spin) control attached to the edit field on its left: it keeps
// a range, reads the field's number, and writes the stepped number back as
// decimal text. Its arrows and the field's Up and Down keys step it; it stops
// at the ends of the range.

#include "platform/ui/controls/control.h"

namespace platform {

class Edit;

class UpDown : public Control {
  public:
    UpDown() : Control(ControlKind::UpDown) {}

    // Attaches to `buddy` and moves itself to the buddy's right edge.
    void SetBuddy(Edit* buddy);
    Edit* Buddy() const { return buddy_; }
    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }
    // The position, read from the buddy's text when there is one.
    int Pos() const;
    void SetPos(int pos);
    // One step up (+1) or down (-1), clamped to the range; notifies NOTIFY_DELTAPOS.
    void Step(int delta);

    bool IsTabStop() const override { return false; }
    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnMouseUp(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }
    void OnTimer(int timerId) override;

    static constexpr int kWidth = 15;

  private:
    Edit* buddy_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int held_ = 0;  // +1 upper arrow, -1 lower arrow, 0 none
};

}  // namespace platform
