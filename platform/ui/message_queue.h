#pragma once
// The message queue: posted messages and calls (also from other threads) and the
// windows' timers, handed out in order. May call: the window registry, windows' handlers.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/ui/message.h"
#include "platform/ui/window_registry.h"

namespace platform {

// Hands `message` to the handler of `target` that its kind names.
void Dispatch(Window& target, const Message& message);

class MessageQueue {
  public:
    explicit MessageQueue(const WindowRegistry& registry) : registry_(registry) {}

    // --- posted messages
    void Post(WindowId target, Message message);
    void PostCall(std::function<void()> call);
    // From any thread; the caller wakes whoever waits for input.
    void PostFromAnyThread(std::function<void()> call);
    // Moves what other threads posted to the end of the queue.
    void TakeForeign();
    // Runs the oldest posted message (dropped when its window is gone); false
    // when none is waiting.
    bool DispatchNext();

    // --- timers
    // A period below 1 ms counts as 1 ms; setting a timer again restarts it.
    void SetTimer(WindowId window, int timerId, int periodMs, std::int64_t now);
    bool KillTimer(WindowId window, int timerId);
    bool HasTimer(WindowId window, int timerId) const;
    // The earliest time a timer is due, or -1 without timers.
    std::int64_t NextTimerDue() const;
    // Fires the timer most overdue at `now`; false when none is due.
    bool FireDueTimer(std::int64_t now);
    // Drops the timers of a window that goes away.
    void ForgetWindow(WindowId window);

  private:
    struct Posted {
        WindowId target;
        Message message;
    };
    struct Timer {
        WindowId window;
        int id;
        int period;
        std::int64_t due;
    };

    const WindowRegistry& registry_;
    std::deque<Posted> posted_;
    std::mutex foreignMutex_;
    std::vector<std::function<void()>> foreign_;  // posted by other threads
    std::vector<Timer> timers_;
};

}  // namespace platform
