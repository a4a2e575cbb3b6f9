#pragma once
// Input routing: keys, mouse, wheel and composition to the window they belong to,
// and presses on a frame's scroll bars and OK button. May call: the window registry, windows'
// handlers.

#include <cstdint>
#include <functional>

#include "platform/ui/message.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window_registry.h"

namespace platform {

class InputRouter {
  public:
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatMs = 100;

    InputRouter(WindowRegistry& registry, std::function<std::int64_t()> now)
        : registry_(registry), now_(std::move(now)) {}

    void HandleKey(const InputEvent& event);
    void HandleMouse(const InputEvent& event);
    void HandleWheel(const InputEvent& event);
    // To the enabled window under the pointer, then its parents, until one
    // takes it; nothing while a button is held or a frame is dragged.
    void HandleMiddleClick(const InputEvent& event);
    void HandleComposition(const InputEvent& event);

    unsigned Modifiers() const { return modifiers_; }
    // Counts every key event taken from the backend (down, up, character),
    // wherever it went: who sees only some of them can tell that others came.
    std::uint64_t KeySequence() const { return keySequence_; }
    bool IsKeyDown(int key) const;  // Shift, Ctrl and Alt
    bool IsMouseButtonDown() const { return mouseDown_; }
    // Where the pointer was last seen, screen coordinates.
    Point MousePosition() const { return mousePosition_; }

    // --- a held arrow or trough of a frame's scroll bar repeats
    // When it next repeats, or -1 when nothing is held that repeats.
    std::int64_t NextRepeat() const;
    // Repeats once when it is due at `now`.
    bool RepeatIfDue(std::int64_t now);
    // What the painter shows pressed on `window`'s frame.
    bool OkButtonPressed(const Window& window) const;
    ScrollPart PressedScrollPart(const Window& window, bool vertical) const;
    // Lets go of a press on a frame of a window that goes away.
    void ForgetWindow(WindowId window);

  private:
    // A press on a frame part: a scroll bar or the title bar's OK button.
    struct FrameTrack {
        WindowId window = 0;
        bool active = false;
        bool vertical = false;
        bool okButton = false;
        ScrollPart part = ScrollPart::None;
        int grabOffset = 0;  // pointer to the thumb's leading edge, pixels
        Point pointer;       // where the pointer is now, window coordinates
        std::int64_t nextRepeat = 0;
    };

    bool FramePress(Window& window, Point screenPoint);
    void FrameMove(Point screenPoint);
    void FrameRelease(Point screenPoint);
    void FrameRepeat();
    void SendScroll(Window& window, bool vertical, int code, int position);
    bool Repeats() const {
        return track_.active && !track_.okButton && track_.part != ScrollPart::Thumb;
    }

    WindowRegistry& registry_;
    std::function<std::int64_t()> now_;
    unsigned modifiers_ = 0;
    bool mouseDown_ = false;
    Point mousePosition_{-1, -1};
    bool suppressChar_ = false;
    std::uint64_t keySequence_ = 0;  // counts key events, so a nested loop is seen
    FrameTrack track_;
};

}  // namespace platform
