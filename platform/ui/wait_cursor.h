#pragma once
// The wait cursor: shown while any wait is running (waits nest), the arrow again when
// the last one ends. May call: the backend.

#include "platform/ui/backend.h"

namespace platform {

class WaitCursorState {
  public:
    explicit WaitCursorState(Backend& backend) : backend_(backend) {}
    // A wait still running when the program ends leaves the arrow behind.
    ~WaitCursorState();
    WaitCursorState(const WaitCursorState&) = delete;
    WaitCursorState& operator=(const WaitCursorState&) = delete;

    void Begin();
    void End();
    bool Shown() const { return depth_ > 0; }

  private:
    Backend& backend_;
    int depth_ = 0;
};

// Shows the wait cursor for its lifetime (nested uses count).
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform
