#pragma once
// A label: its text on the dialog's background, left, centred or right.

#include "platform/ui/controls/control.h"

namespace platform {

class StaticText : public Control {
  public:
    StaticText() : Control(ControlKind::Static) {}
    bool IsTabStop() const override { return false; }
    void OnPaint(Surface& surface, const Rect& invalid) override;
    bool OnMouseDown(Point, unsigned) override { return false; }
};

}  // namespace platform
