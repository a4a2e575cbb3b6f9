#pragma once
// The window registry: every window by id, the top-level windows' z-order, focus,
// capture and what of a window is uncovered. May call: windows' handlers, the screen.

#include <unordered_map>
#include <vector>

#include "platform/ui/region.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace platform {

// A window takes input only when it and every window it lies in are enabled:
// a disabled frame under a modal dialog lets nothing through to its views.
bool EnabledInTree(const Window* window);

class WindowRegistry {
  public:
    explicit WindowRegistry(const Screen& screen) : screen_(screen) {}
    // Windows still alive are left to their owners; they must not call back.
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // Gives `window` its id; a window without a parent goes on top.
    WindowId Register(Window& window, Window* parent);
    // Forgets the window, and the focus or capture it held.
    void Unregister(Window& window);
    // False when it was on top already (or is not a top-level window).
    bool BringToTop(Window& topLevel);

    Window* Find(WindowId id) const;
    const std::unordered_map<WindowId, Window*>& All() const { return windows_; }
    // Bottom to top.
    const std::vector<Window*>& TopLevelWindows() const { return topLevels_; }
    // The topmost shown top-level window (where keys go without a focus).
    Window* ActiveWindow() const;
    Window* WindowAt(Point screenPoint) const;  // the deepest shown window there

    Window* Focus() const { return Find(focus_); }
    void SetFocus(Window* window);
    Window* Capture() const { return Find(capture_); }
    void SetCapture(Window* window) { capture_ = window ? window->Id() : 0; }
    void ReleaseCapture() { capture_ = 0; }

    // What of the window (its client area, or its frame without the client
    // area) is on the screen and not covered by another window.
    Region VisibleRegion(const Window& window, bool client) const;

  private:
    const Screen& screen_;
    std::unordered_map<WindowId, Window*> windows_;
    std::vector<Window*> topLevels_;
    WindowId nextId_ = 1;
    WindowId focus_ = 0;
    WindowId capture_ = 0;
};

}  // namespace platform
