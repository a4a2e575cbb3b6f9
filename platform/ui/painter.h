#pragma once
// Painting: which windows need painting, and painting their frames and client areas
// onto the screen in z-order. May call: the window registry, input routing (pressed frame parts),
// the screen.

#include <vector>

#include "platform/ui/gfx/surface.h"
#include "platform/ui/input_router.h"
#include "platform/ui/screen.h"
#include "platform/ui/window_registry.h"

namespace platform {

class Painter {
  public:
    Painter(WindowRegistry& registry, Screen& screen, const InputRouter& input)
        : registry_(registry), screen_(screen), input_(input) {}

    // Told of every text output while windows paint (also into memory
    // surfaces made from the paint surface); null for none.
    void SetTextObserver(TextObserver* observer) { textObserver_ = observer; }
    // Makes what every window shows in `screenRect` invalid.
    void InvalidateScreen(const Rect& screenRect);
    bool PaintPending() const;
    void PaintAll();
    void PaintWindow(Window& window);  // its invalid part and its frame, now

  private:
    void PaintFrame(Window& window);
    void PaintClient(Window& window);
    void CollectPaintOrder(Window& window, std::vector<Window*>& out) const;

    WindowRegistry& registry_;
    Screen& screen_;
    const InputRouter& input_;
    TextObserver* textObserver_ = nullptr;
};

}  // namespace platform
