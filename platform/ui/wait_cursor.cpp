/*
 * Counts nested waits so that Begin and End change the backend's cursor only for the outermost
 * pair.
 */
#include "platform/ui/wait_cursor.h"

namespace platform {

WaitCursorState::~WaitCursorState() {
    if (depth_ > 0) {
        backend_.SetCursor(CursorShape::Arrow);
    }
}

void WaitCursorState::Begin() {
    if (depth_++ == 0) {
        backend_.SetCursor(CursorShape::Wait);
    }
}

void WaitCursorState::End() {
    // An End without a Begin does nothing.
    if (depth_ > 0 && --depth_ == 0) {
        backend_.SetCursor(CursorShape::Arrow);
    }
}

}  // namespace platform
