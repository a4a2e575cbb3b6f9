/*
 * Keeps posted messages, calls from other threads and timers in three lists. Other threads add
 * calls under a lock; TakeForeign moves them behind the posted messages, and DispatchNext runs
 * those oldest first. SetTimer stores absolute due times that FireDueTimer compares with the
 * caller's `now`, so both need the same clock. Windows are held by id and looked up on delivery.
 * Apart from PostFromAnyThread, the methods touch unlocked state and belong on one thread.
 */
#include "platform/ui/message_queue.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(WindowId target, Message message) {
    posted_.push_back({target, std::move(message)});
}

void MessageQueue::PostCall(std::function<void()> call) {
    Message m;
    m.kind = MessageKind::Call;
    m.call = std::move(call);
    posted_.push_back({0, std::move(m)});
}

void MessageQueue::PostFromAnyThread(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(foreignMutex_);
    foreign_.push_back(std::move(call));
}

// The lock covers the move alone; the calls run later without it, so one of them may itself use
// PostFromAnyThread.
void MessageQueue::TakeForeign() {
    std::lock_guard<std::mutex> lock(foreignMutex_);
    for (std::function<void()>& call : foreign_) {
        PostCall(std::move(call));
    }
    foreign_.clear();
}

bool MessageQueue::DispatchNext() {
    if (posted_.empty()) {
        return false;
    }
    // Taken off the queue before it runs, so a handler that dispatches again gets the next
    // message, not this one.
    Posted p = std::move(posted_.front());
    posted_.pop_front();
    if (p.target == 0) {
        if (p.message.call) {
            p.message.call();
        }
    } else if (Window* w = registry_.Find(p.target)) {
        Dispatch(*w, p.message);
    }
    return true;
}

// The handlers' bool answers are dropped, so a refused key or click is not handed to the parent
// here.
void Dispatch(Window& target, const Message& m) {
    switch (m.kind) {
        case MessageKind::Command:
            target.OnCommand(m.id, nullptr);
            break;
        case MessageKind::Timer:
            target.OnTimer(m.id);
            break;
        case MessageKind::Notify:
            target.OnNotify(target.ChildById(m.id), m.code);
            break;
        case MessageKind::VScroll:
            target.OnVScroll(m.code, m.position);
            break;
        case MessageKind::HScroll:
            target.OnHScroll(m.code, m.position);
            break;
        case MessageKind::Close:
            target.OnClose();
            break;
        case MessageKind::KeyDown:
            target.OnKeyDown(m.key, m.modifiers);
            break;
        case MessageKind::KeyUp:
            target.OnKeyUp(m.key, m.modifiers);
            break;
        case MessageKind::Char:
            target.OnChar(m.ch);
            break;
        case MessageKind::MouseDown:
            target.OnMouseDown(m.point, m.modifiers);
            break;
        case MessageKind::MouseMove:
            target.OnMouseMove(m.point, m.modifiers);
            break;
        case MessageKind::MouseUp:
            target.OnMouseUp(m.point, m.modifiers);
            break;
        case MessageKind::DoubleClick:
            target.OnDoubleClick(m.point, m.modifiers);
            break;
        case MessageKind::Call:
            if (m.call) {
                m.call();
            }
            break;
    }
}

void MessageQueue::SetTimer(WindowId window, int timerId, int periodMs, std::int64_t now) {
    // With a period of 0 the new due time would not pass `now`, and FireDueTimer would keep
    // returning true. A period of 0 set at 500 is due at 501.
    periodMs = std::max(periodMs, 1);
    std::int64_t due = now + periodMs;
    for (Timer& t : timers_) {
        if (t.window == window && t.id == timerId) {
            t.period = periodMs;
            t.due = due;
            return;
        }
    }
    timers_.push_back({window, timerId, periodMs, due});
}

bool MessageQueue::KillTimer(WindowId window, int timerId) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.window == window && t.id == timerId; });
    if (it == timers_.end()) {
        return false;
    }
    timers_.erase(it);
    return true;
}

bool MessageQueue::HasTimer(WindowId window, int timerId) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.window == window && t.id == timerId; });
}

std::int64_t MessageQueue::NextTimerDue() const {
    std::int64_t next = -1;
    for (const Timer& t : timers_) {
        // A negative value means no timer was seen yet, so due times must not be negative.
        if (next < 0 || t.due < next) {
            next = t.due;
        }
    }
    return next;
}

bool MessageQueue::FireDueTimer(std::int64_t now) {
    Timer* due = nullptr;
    for (Timer& t : timers_) {
        // On equal due times the strict comparison keeps the timer that comes first in the list.
        if (t.due <= now && (!due || t.due < due->due)) {
            due = &t;
        }
    }
    if (!due) {
        return false;
    }
    // A late timer fires once, not once for every period it missed.
    due->due += due->period;
    // With period 50 and due 100, firing at 120 gives 150 and keeps the rhythm; firing at 270
    // finds 150 already past and gives 320.
    if (due->due <= now) {
        due->due = now + due->period;
    }
    // Copied out because OnTimer may set or kill timers, which can leave `due` dangling.
    WindowId window = due->window;
    int id = due->id;
    if (Window* w = registry_.Find(window)) {
        w->OnTimer(id);
    }
    return true;
}

void MessageQueue::ForgetWindow(WindowId window) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [window](const Timer& t) { return t.window == window; }),
                  timers_.end());
}

}  // namespace platform
