/*
 * Steps a number while an arrow is held and keeps it within the range. With a buddy attached,
 * Pos() reads the number from its text and falls back on pos_ when that gives none; Step() starts
 * from Pos() and ends in SetPos(), which writes both places. A press steps at once and starts the
 * timer, which goes on stepping until the release clears held_.
 */
#include "platform/ui/controls/up_down.h"

#include <algorithm>
#include <string>

#include "platform/ui/controls/edit.h"
#include "platform/ui/gfx/surface.h"

namespace platform {

namespace {

constexpr int kRepeatTimer = 1;

}  // namespace

void UpDown::SetBuddy(Edit* buddy) {
    buddy_ = buddy;
    if (buddy_ == nullptr) {
        return;
    }
    buddy_->AttachUpDown(HasStyle(STYLE_ARROWKEYS) ? this : nullptr);
    // Sits at the buddy's right edge, as tall as the field.
    const Rect b = buddy_->WindowRect();
    Move({b.right, b.top, b.right + kWidth, b.bottom});
}

void UpDown::SetRange(int min, int max) {
    min_ = min;
    max_ = max;
    // min may exceed max, and std::clamp needs its bounds in order. The buddy's text is left alone
    // here; Pos() clamps it when reading.
    pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
}

int UpDown::Pos() const {
    if (buddy_ != nullptr) {
        long long v = 0;
        if (ScanLeadingInt(buddy_->Text(), 1ll << 40, v)) {
            // Clamped while still wide, so the cast cannot overflow: with 0 to 100, a field
            // reading 250 gives 100.
            return static_cast<int>(
                std::clamp<long long>(v, std::min(min_, max_), std::max(min_, max_)));
        }
    }
    return pos_;
}

void UpDown::SetPos(int pos) {
    pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
    if (buddy_ != nullptr) {
        const std::string digits = std::to_string(pos_);
        buddy_->SetText(std::u16string(digits.begin(), digits.end()));
    }
}

void UpDown::Step(int delta) {
    // A range given high to low turns the arrows round, as on the device.
    const int direction = min_ <= max_ ? delta : -delta;
    // With a range of 10 to 0, a step of +1 from 4 goes to 3. The sum is a long long, so stepping
    // past the largest int is clamped rather than overflowing.
    long long next = static_cast<long long>(Pos()) + direction;
    next = std::clamp<long long>(next, std::min(min_, max_), std::max(min_, max_));
    // Sent before SetPos() writes the new number; next is already settled by then.
    Notify(NOTIFY_DELTAPOS);
    SetPos(static_cast<int>(next));
    if (buddy_ != nullptr) {
        buddy_->SelectAll();
    }
}

void UpDown::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    const int mid = r.top + r.Height() / 2;
    const Rect up{r.left, r.top, r.right, mid};
    const Rect down{r.left, mid, r.right, r.bottom};
    const Colour arrow =
        SystemColour(IsEnabled() ? SystemColourIndex::ButtonText : SystemColourIndex::GreyText);
    for (int part = 0; part < 2; ++part) {
        const Rect& box = part == 0 ? up : down;
        surface.FillRect(box, SystemColour(SystemColourIndex::ButtonFace));
        DrawRaisedBorder(surface, box, held_ == (part == 0 ? 1 : -1));
        // A small triangle pointing up or down.
        const int cx = box.left + box.Width() / 2;
        const int cy = box.top + box.Height() / 2;
        for (int row = 0; row < 3; ++row) {
            const int y = part == 0 ? cy - 1 + row : cy + 1 - row;
            surface.DrawLine({cx - row, y}, {cx + row + 1, y}, arrow);
        }
    }
}

bool UpDown::OnMouseDown(Point p, unsigned modifiers) {
    (void)modifiers;
    if (!IsEnabled()) {
        return true;
    }
    held_ = p.y < ClientRect().Height() / 2 ? 1 : -1;
    SetCapture();
    Step(held_);
    SetTimer(kRepeatTimer, 400);
    Invalidate();
    return true;
}

bool UpDown::OnMouseUp(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    if (held_ != 0) {
        held_ = 0;
        KillTimer(kRepeatTimer);
        ReleaseCapture();
        Invalidate();
    }
    return true;
}

void UpDown::OnTimer(int timerId) {
    // A tick that arrives after the release finds held_ at 0 and neither steps nor restarts the
    // timer.
    if (timerId == kRepeatTimer && held_ != 0) {
        Step(held_);
        SetTimer(kRepeatTimer, 100);  // faster once held
    }
}

}  // namespace platform
