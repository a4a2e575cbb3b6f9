#include "platform/ui/caret.h"

#include <algorithm>

namespace platform {

void Caret::Create(Window& owner, int width, int height) {
    state_ = State();
    state_.owner = owner.Id();
    state_.size = {std::max(width, 1), std::max(height, 1)};
    state_.nextBlink = now_() + kBlinkMs;
}

void Caret::SetPos(Point client) {
    if (state_.owner == 0) {
        return;
    }
    state_.pos = client;
    // A caret that moves is shown at once, not in the middle of a blink.
    state_.blinkOn = true;
    state_.nextBlink = now_() + kBlinkMs;
}

void Caret::Show() {
    if (state_.owner != 0 && !state_.shown) {
        state_.shown = true;
        state_.blinkOn = true;
        state_.nextBlink = now_() + kBlinkMs;
    }
}

void Caret::Show(const Window& owner) {
    if (owner.Exists() && state_.owner == owner.Id()) {
        Show();
    }
}

void Caret::Hide(const Window& owner) {
    if (owner.Exists() && state_.owner == owner.Id()) {
        Hide();
    }
}

bool Caret::Visible() const {
    Window* owner = Owner();
    return owner && state_.shown && owner->IsShown();
}

void Caret::BlinkIfDue(std::int64_t now) {
    if (state_.nextBlink <= now) {
        state_.blinkOn = !state_.blinkOn;
        state_.nextBlink = now + kBlinkMs;
    }
}

Rect Caret::ScreenRect() const {
    if (!Visible() || !state_.blinkOn) {
        return {};
    }
    Window* owner = Owner();
    Point origin = owner->ClientToScreen(state_.pos);
    Rect r = Rect::FromSize(origin, state_.size);
    // The caret is drawn over the window's own pixels only, never over a
    // window that lies on top of it (a drop-down menu); when it is partly
    // covered, its largest uncovered piece shows.
    Region visible = registry_.VisibleRegion(*owner, true);
    if (visible.Covers(r)) {
        return r;
    }
    Rect best;
    for (const Rect& v : visible.Rects()) {
        Rect piece = r.Intersect(v);
        if (piece.Width() * piece.Height() > best.Width() * best.Height()) {
            best = piece;
        }
    }
    return best;
}

}  // namespace platform
