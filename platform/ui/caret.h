#pragma once
// The caret: one for the program, owned by a window, blinking on the clock.
// May call: the window registry (its owner and what of the owner is uncovered).

#include <cstdint>
#include <functional>

#include "platform/ui/gfx/geometry.h"
#include "platform/ui/window_registry.h"

namespace platform {

class Caret {
  public:
    static constexpr int kBlinkMs = 500;

    Caret(const WindowRegistry& registry, std::function<std::int64_t()> now)
        : registry_(registry), now_(std::move(now)) {}

    void Create(Window& owner, int width, int height);
    void Destroy() { state_ = State(); }
    void SetPos(Point client);
    Point Pos() const { return state_.pos; }
    void Show();
    void Hide() { state_.shown = false; }
    // Only when `owner` owns the caret: a window that has lost the focus must
    // not hide or show the caret of the window that has it now.
    void Show(const Window& owner);
    void Hide(const Window& owner);
    bool Visible() const;
    Window* Owner() const { return registry_.Find(state_.owner); }
    // The caret's cells on the screen now (empty when hidden or blinked off).
    Rect ScreenRect() const;

    // When the caret next blinks, on the clock.
    std::int64_t NextBlink() const { return state_.nextBlink; }
    bool BlinkOn() const { return state_.blinkOn; }
    // Blinks once when it is due at `now`.
    void BlinkIfDue(std::int64_t now);

  private:
    struct State {
        WindowId owner = 0;
        Size size;
        Point pos;
        bool shown = false;
        bool blinkOn = true;
        std::int64_t nextBlink = 0;
    };

    const WindowRegistry& registry_;
    std::function<std::int64_t()> now_;
    State state_;
};

}  // namespace platform
