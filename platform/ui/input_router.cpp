/*
 * Turns backend input events into calls on window handlers. Keys start at the focused or active
 * window and climb its parents, first through PreTranslateMessage, then through the key handlers.
 * Mouse events start at the capturing window or the one under the pointer; a press on a frame part
 * starts track_, and HandleMouse then feeds that track instead of the windows until the release.
 * Handlers may destroy windows or run a nested input loop, so ids are kept and looked up in the
 * registry again after calls.
 */
#include "platform/ui/input_router.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/keys.h"

namespace platform {
namespace {

// Zero for other keys lets the result serve both as a test and as a mask.
unsigned ModifierOfKey(int key) {
    switch (key) {
        case VK_SHIFT:
            return MOD_SHIFT;
        case VK_CTRL:
            return MOD_CTRL;
        case VK_ALT:
            return MOD_ALT;
        default:
            return 0;
    }
}

}  // namespace

// Answers from modifiers_, so a key other than these three reads as up even while it is held.
bool InputRouter::IsKeyDown(int key) const {
    unsigned m = ModifierOfKey(key);
    return m != 0 && (modifiers_ & m) != 0;
}

// Unlike HandleKey this has no fallback to the active window: without an enabled focus window the
// composition is dropped.
void InputRouter::HandleComposition(const InputEvent& event) {
    if (Window* target = registry_.Focus(); target != nullptr && EnabledInTree(target)) {
        target->OnComposition(event.text, event.cursor);
    }
}

void InputRouter::HandleKey(const InputEvent& event) {
    // Counted before any early return, so a key that ends up nowhere still shows in the sequence.
    ++keySequence_;
    modifiers_ = event.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    // The key's own event decides its bit, whatever the event's flags say: Shift going down with
    // no flags gives MOD_SHIFT, Shift going up with MOD_SHIFT still flagged gives 0.
    if (unsigned m = ModifierOfKey(event.key); m && event.kind != InputKind::Char) {
        modifiers_ = event.kind == InputKind::KeyDown ? (modifiers_ | m) : (modifiers_ & ~m);
    }
    Message m;
    m.modifiers = modifiers_;
    m.key = event.key;
    m.ch = event.ch;
    if (event.kind == InputKind::KeyDown) {
        m.kind = MessageKind::KeyDown;
        // An accelerator that makes no character leaves the flag set; clearing it here keeps the
        // next key's character from being lost.
        suppressChar_ = false;
    } else if (event.kind == InputKind::KeyUp) {
        m.kind = MessageKind::KeyUp;
        suppressChar_ = false;  // the key made no character; typing that follows is typing
    } else {
        m.kind = MessageKind::Char;
        if (suppressChar_) {
            // The key that made this character was an accelerator.
            suppressChar_ = false;
            return;
        }
    }
    Window* target = registry_.Focus();
    // A hidden or disabled focus window hands the key to the active window, which must itself be
    // enabled.
    if (!target || !target->IsShown() || !EnabledInTree(target)) {
        target = registry_.ActiveWindow();
    }
    if (!target || !EnabledInTree(target)) {
        return;
    }
    WindowId targetId = target->Id();
    // A nested loop inside a handler re-enters HandleKey and raises keySequence_, while this copy
    // stays as it was.
    const std::uint64_t sequence = keySequence_;
    // The whole parent chain may translate the key before any window handles it, so a parent's
    // accelerator wins over the focused child's OnKeyDown.
    for (Window* w = target; w; w = w->Parent()) {
        WindowId id = w->Id();
        if (w->PreTranslateMessage(m)) {
            // Only the character of this very key is swallowed: when the
            // command ran a modal dialog, the keys typed in it came and went,
            // and what follows is typing again.
            if (m.kind == MessageKind::KeyDown && keySequence_ == sequence) {
                suppressChar_ = true;
            }
            return;
        }
        // Both must live on: w to reach its parent, and the target because the second loop starts
        // from it again.
        if (!registry_.Find(id) || !registry_.Find(targetId)) {
            return;  // the handler destroyed the window
        }
    }
    for (Window* w = target; w; w = w->Parent()) {
        // A handler called so far may have disabled this window, so each step asks again.
        if (!w->IsEnabled()) {
            return;
        }
        bool handled = m.kind == MessageKind::KeyDown ? w->OnKeyDown(m.key, m.modifiers)
                       : m.kind == MessageKind::KeyUp ? w->OnKeyUp(m.key, m.modifiers)
                                                      : w->OnChar(m.ch);
        if (handled || !registry_.Find(targetId)) {
            return;
        }
    }
}

void InputRouter::HandleMouse(const InputEvent& event) {
    modifiers_ = event.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    bool press = event.kind == InputKind::MouseDown || event.kind == InputKind::DoubleClick;
    if (press) {
        // A double click counts as a press here, and this state is updated before the track's
        // early return so that it stays right during a frame drag.
        mouseDown_ = true;
    } else if (event.kind == InputKind::MouseUp) {
        mouseDown_ = false;
    }
    mousePosition_ = event.point;
    if (track_.active) {
        if (event.kind == InputKind::MouseMove) {
            FrameMove(event.point);
        } else if (event.kind == InputKind::MouseUp) {
            FrameRelease(event.point);
        }
        return;
    }
    Window* target = registry_.Capture();
    // A capturing window gets the event without a hit test or enabled check and without passing it
    // to parents, so its points may lie outside its client area.
    bool captured = target != nullptr;
    if (!target) {
        target = registry_.WindowAt(event.point);
        if (!target) {
            return;
        }
        if (!EnabledInTree(target)) {
            return;  // a disabled window swallows the mouse
        }
        Point client = target->ScreenToClient(event.point);
        // On the frame only a press does anything; moves and releases there end here and do not
        // climb to the parent.
        if (!target->ClientRect().Contains(client)) {
            if (press) {
                FramePress(*target, event.point);
            }
            return;
        }
    }
    Message m;
    m.modifiers = modifiers_;
    bool doubleClick = event.kind == InputKind::DoubleClick;
    WindowId targetId = target->Id();
    for (Window* w = target; w; w = captured ? nullptr : w->Parent()) {
        // Converted again for each window, as each has its own client origin.
        Point p = w->ScreenToClient(event.point);
        bool handled = false;
        switch (event.kind) {
            case InputKind::MouseDown:
                handled = w->OnMouseDown(p, modifiers_);
                break;
            case InputKind::DoubleClick:
                // Only windows that ask for double clicks get them as such.
                handled = (w->Style() & WINDOW_DOUBLECLICKS) ? w->OnDoubleClick(p, modifiers_)
                                                             : w->OnMouseDown(p, modifiers_);
                break;
            case InputKind::MouseMove:
                handled = w->OnMouseMove(p, modifiers_);
                break;
            case InputKind::MouseUp:
                handled = w->OnMouseUp(p, modifiers_);
                break;
            default:
                break;
        }
        (void)doubleClick;
        if (handled || !registry_.Find(targetId)) {
            return;
        }
    }
}

// Masks the modifiers into a local and leaves modifiers_ alone, while the pointer position is
// stored even when the click is then ignored.
void InputRouter::HandleMiddleClick(const InputEvent& event) {
    mousePosition_ = event.point;
    if (track_.active || mouseDown_ || registry_.Capture() != nullptr)
        return;
    Window* target = registry_.WindowAt(event.point);
    if (target == nullptr || !EnabledInTree(target))
        return;
    const unsigned modifiers = event.modifiers & (MOD_SHIFT | MOD_CTRL | MOD_ALT);
    const WindowId targetId = target->Id();
    for (Window* w = target; w != nullptr; w = w->Parent()) {
        const Point p = w->ScreenToClient(event.point);
        if (!w->ClientRect().Contains(p))
            return;  // on a frame's bar or title, not its text
        if (w->OnMiddleClick(p, modifiers) || !registry_.Find(targetId))
            return;
    }
}

void InputRouter::HandleWheel(const InputEvent& event) {
    // The wheel scrolls the nearest window under the pointer that has a
    // usable vertical bar, as three line steps per notch.
    Window* w = registry_.WindowAt(event.point);
    while (w && !((w->Style() & WINDOW_VSCROLL) && w->ScrollBarEnabled(ScrollBarKind::Vertical))) {
        w = w->Parent();
    }
    // Only the window found is checked: if it is disabled the wheel is dropped, not offered to a
    // bar further up.
    if (!w || event.wheel == 0 || !EnabledInTree(w)) {
        return;
    }
    WindowId id = w->Id();
    int code = event.wheel > 0 ? SCROLL_LINEUP : SCROLL_LINEDOWN;
    // Ten notches is the cap, so -2 gives 6 line steps down and 25 gives 30 up, not 75.
    int steps = 3 * std::min(std::abs(event.wheel), 10);
    for (int i = 0; i < steps && registry_.Find(id); ++i) {
        w->OnVScroll(code, 0);
    }
    if (registry_.Find(id)) {
        w->OnVScroll(SCROLL_ENDSCROLL, 0);
    }
}

// Returns true when a track has begun. The point is made relative to the window's whole rectangle,
// frame included, to match the title and bar rectangles.
bool InputRouter::FramePress(Window& window, Point screenPoint) {
    Rect screen = window.ScreenRect();
    Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
    if (window.TitleOkRect().Contains(p)) {
        track_ = FrameTrack();
        track_.active = true;
        track_.window = window.Id();
        track_.okButton = true;
        return true;
    }
    for (bool vertical : {true, false}) {
        ScrollBarKind kind = vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
        Rect bar = window.ScrollBarRect(kind);
        if (!bar.Contains(p) || !window.ScrollBarEnabled(kind)) {
            continue;
        }
        ScrollInfo info = window.GetScrollInfo(kind);
        ScrollLayout layout = LayoutScrollBar(bar, vertical, info);
        ScrollPart part = HitTestScrollBar(layout, vertical, p);
        if (part == ScrollPart::None) {
            return false;
        }
        // Starting from a fresh FrameTrack drops leftovers of the last press; the fields must be
        // filled before FrameRepeat reads them.
        track_ = FrameTrack();
        track_.active = true;
        track_.window = window.Id();
        track_.vertical = vertical;
        track_.part = part;
        track_.pointer = p;
        // The first step is sent at once below, then comes the longer pause: a press at 1000 steps
        // at 1000, 1400, 1500 and so on.
        track_.nextRepeat = now_() + kRepeatDelayMs;
        if (part == ScrollPart::Thumb) {
            // With the thumb's top at 40 a press at 47 stores 7; FrameMove subtracts it so the
            // thumb does not jump to the pointer.
            track_.grabOffset = vertical ? p.y - layout.thumb.top : p.x - layout.thumb.left;
        } else {
            FrameRepeat();
        }
        window.frameDirty_ = true;
        return true;
    }
    return false;
}

void InputRouter::FrameRepeat() {
    Window* w = registry_.Find(track_.window);
    if (!w) {
        track_ = FrameTrack();
        return;
    }
    // A held arrow or trough repeats only while the pointer is on that part:
    // paging stops once the thumb has come under the pointer.
    ScrollBarKind kind = track_.vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
    // Laid out anew each time, since the previous step may have moved the thumb.
    ScrollLayout layout =
        LayoutScrollBar(w->ScrollBarRect(kind), track_.vertical, w->GetScrollInfo(kind));
    // The track stays active here, so repeating resumes when the pointer comes back to the part.
    if (HitTestScrollBar(layout, track_.vertical, track_.pointer) != track_.part) {
        return;
    }
    int code = track_.part == ScrollPart::ArrowBefore    ? SCROLL_LINEUP
               : track_.part == ScrollPart::ArrowAfter   ? SCROLL_LINEDOWN
               : track_.part == ScrollPart::TroughBefore ? SCROLL_PAGEUP
                                                         : SCROLL_PAGEDOWN;
    SendScroll(*w, track_.vertical, code, 0);
}

void InputRouter::FrameMove(Point screenPoint) {
    Window* w = registry_.Find(track_.window);
    if (!w) {
        return;
    }
    Rect screen = w->ScreenRect();
    Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
    // Stored for every part, because FrameRepeat tests it for arrows and troughs.
    track_.pointer = p;
    if (track_.part != ScrollPart::Thumb) {
        return;
    }
    ScrollBarKind kind = track_.vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
    Rect bar = w->ScrollBarRect(kind);
    // A reference to the window's own entry, 1 for vertical and 0 for horizontal, because trackPos
    // is written through it.
    ScrollInfo& info = w->bars_[track_.vertical ? 1 : 0];
    ScrollLayout layout = LayoutScrollBar(bar, track_.vertical, info);
    // The thumb's distance from the trough's start: pointer 60, grab offset 7 and trough top 16
    // give 37.
    int offset = track_.vertical ? p.y - track_.grabOffset - layout.trough.top
                                 : p.x - track_.grabOffset - layout.trough.left;
    int pos = ScrollPosFromThumbOffset(info, layout, offset);
    // Moves too small to change the position send nothing.
    if (pos == info.trackPos) {
        return;
    }
    info.trackPos = pos;
    w->frameDirty_ = true;
    SendScroll(*w, track_.vertical, SCROLL_THUMBTRACK, pos);
}

void InputRouter::FrameRelease(Point screenPoint) {
    FrameTrack track = track_;
    // Cleared before any handler runs, so that input handled inside one is not taken for part of
    // this press.
    track_ = FrameTrack();
    Window* w = registry_.Find(track.window);
    if (!w) {
        return;
    }
    w->frameDirty_ = true;
    if (track.okButton) {
        Rect screen = w->ScreenRect();
        Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
        // Letting go outside the button cancels the press.
        if (w->TitleOkRect().Contains(p)) {
            w->OnCommand(COMMAND_OK, nullptr);
        }
        return;
    }
    ScrollInfo& info = w->bars_[track.vertical ? 1 : 0];
    WindowId id = w->Id();
    if (track.part == ScrollPart::Thumb) {
        int pos = info.trackPos;
        SendScroll(*w, track.vertical, SCROLL_THUMBPOSITION, pos);
        // The handler may have destroyed the window, which would leave w and info dangling.
        if (!registry_.Find(id)) {
            return;
        }
    }
    // Done after SCROLL_THUMBPOSITION, so the thumb settles on whatever position the handler left
    // in pos, even if it refused the dragged one.
    w->bars_[track.vertical ? 1 : 0].trackPos = w->bars_[track.vertical ? 1 : 0].pos;
    SendScroll(*w, track.vertical, SCROLL_ENDSCROLL, 0);
}

void InputRouter::SendScroll(Window& window, bool vertical, int code, int position) {
    if (vertical) {
        window.OnVScroll(code, position);
    } else {
        window.OnHScroll(code, position);
    }
}

std::int64_t InputRouter::NextRepeat() const {
    return Repeats() ? track_.nextRepeat : -1;
}

bool InputRouter::RepeatIfDue(std::int64_t now) {
    if (!Repeats() || track_.nextRepeat > now) {
        return false;
    }
    // Counted from now, not from the time missed: a step due at 1400 but run at 1650 is sent once
    // and the next is due at 1750. Set before FrameRepeat, whose handler may look at the track
    // again.
    track_.nextRepeat = now + kRepeatMs;
    FrameRepeat();
    return true;
}

bool InputRouter::OkButtonPressed(const Window& window) const {
    return track_.active && track_.okButton && track_.window == window.Id();
}

// The part is reported for as long as it is held, even while the pointer is off it.
ScrollPart InputRouter::PressedScrollPart(const Window& window, bool vertical) const {
    bool tracked = track_.active && !track_.okButton && track_.window == window.Id() &&
                   track_.vertical == vertical;
    return tracked ? track_.part : ScrollPart::None;
}

// The track ends silently: neither SCROLL_ENDSCROLL nor COMMAND_OK is sent.
void InputRouter::ForgetWindow(WindowId window) {
    if (track_.window == window) {
        track_ = FrameTrack();
    }
}

}  // namespace platform
