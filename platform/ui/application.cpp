/*
 * Joins the window registry, message queue, input, painter, caret, clipboard and screen to one
 * backend and runs the loop that drives them. Run, RunUntilIdle and RunModal share Pump and differ
 * in what ends it. Each pass does one piece of work and starts over, in a fixed order: queued
 * messages, input, timers, painting. Only when none is left does it show the screen and sleep
 * until the next deadline. The WaitCursor guard at the end reaches the running Application through
 * Current.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "platform/system/notify.h"

namespace platform {
namespace {

// Not an owner: it points to the live Application between its constructor and destructor. It is
// cleared before the members are destroyed, so Exists already answers false while they go.
Application* g_current = nullptr;

}  // namespace

// Several members keep references to others, such as the painter to the registry, screen and
// input. Members are built in the order the class declares them, so that order has to match these
// needs. The backend is only referred to and must outlive the object.
Application::Application(Backend& backend)
    : backend_(backend),
      screen_(backend.ScreenSize(), backend.ScreenScale()),
      registry_(screen_),
      caret_(registry_, [&backend] { return backend.NowMs(); }),
      clipboard_(backend.Clipboard()),
      waitCursor_(backend),
      hostTitle_(backend),
      queue_(registry_),
      input_(registry_, [&backend] { return backend.NowMs(); }),
      painter_(registry_, screen_, input_) {
    assert(g_current == nullptr && "one window system at a time");
    g_current = this;
}

Application::~Application() {
    g_current = nullptr;
}

Application& Application::Current() {
    assert(g_current && "no window system");
    return *g_current;
}

bool Application::Exists() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------- wiring

void Application::Unregister(Window& window) {
    // Everything that refers to the window by id lets go before the registry does, so no queued
    // message or timer is left for a window that is gone.
    WindowId id = window.Id();
    queue_.ForgetWindow(id);
    input_.ForgetWindow(id);
    clipboard_.ForgetWindow(id);
    registry_.Unregister(window);
}

void Application::BringToTop(Window& topLevel) {
    if (registry_.BringToTop(topLevel)) {
        painter_.InvalidateScreen(topLevel.ScreenRect());
    }
}

bool Application::SetTimer(Window& window, int timerId, int periodMs) {
    if (!window.Exists()) {
        return false;
    }
    queue_.SetTimer(window.Id(), timerId, periodMs, NowMs());
    return true;
}

void Application::PostFromAnyThread(std::function<void()> call) {
    // The call is queued before the wake. In the other order the loop could wake, find nothing and
    // go back to sleep with the call still waiting.
    queue_.PostFromAnyThread(std::move(call));
    backend_.Wake();
}

// ---------------------------------------------------------------- the loop

void Application::Quit(int exitCode) {
    // The first exit code stays: Quit(3) followed by Quit(0) ends with 3. The flag is not cleared
    // again, so nested modal loops end one after another.
    if (!quit_) {
        exitCode_ = exitCode;
    }
    quit_ = true;
}

LoopResult Application::Run() {
    return Pump(nullptr, false);
}

void Application::RunUntilIdle() {
    Pump(nullptr, true);
}

LoopResult Application::RunModal(const std::function<bool()>& done, std::u16string_view caption) {
    ++modalDepth_;
    LoopResult r = Pump(done, false);
    --modalDepth_;
    // The input ended before the dialog was done, so nothing can finish it any more. The handler
    // is told which one, after the depth has been put back.
    if (r == LoopResult::Exhausted && stuck_) {
        stuck_(caption);
    }
    return r;
}

LoopResult Application::Pump(const std::function<bool()>& done, bool returnWhenIdle) {
    while (true) {
        // The last resort for a command that ran out of memory: said so, and
        // the program goes on (an editing command has already taken back
        // what it changed).
        try {
            // Tested at the start of each pass, so after each message or event; quitting goes
            // before a finished dialog when both hold.
            if (quit_) {
                return LoopResult::Quit;
            }
            if (done && done()) {
                return LoopResult::Done;
            }
            queue_.TakeForeign();
            if (queue_.DispatchNext()) {
                continue;
            }
            InputEvent event;
            // A timeout of 0 only looks for input without waiting. Since the queue is emptied
            // first, an event is handled after the messages of the one before it.
            if (backend_.WaitForInput(0, event) == WaitResult::Event) {
                HandleInput(event);
                continue;
            }
            if (FireDueTimer()) {
                continue;
            }
            // Runs before painting, so what it changes is drawn in the same round. After a paint
            // the loop comes through here again before it sleeps, so one round may call it more
            // than once.
            if (idle_) {
                idle_();
            }
            if (PaintPending()) {
                PaintAll();
                continue;
            }
            Present();
            if (returnWhenIdle) {
                return LoopResult::Done;
            }
            std::int64_t deadline = NextDeadline();
            // With a deadline of 1500 at time 1200 the wait is 300; a deadline already past gives
            // 0, and no deadline gives -1, a wait without limit.
            std::int64_t timeout =
                deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - NowMs());
            WaitResult r = backend_.WaitForInput(timeout, event);
            if (r == WaitResult::Event) {
                HandleInput(event);
            } else if (r == WaitResult::Exhausted) {
                return LoopResult::Exhausted;
            }
        } catch (const std::bad_alloc&) {
            ShowUserMessage(u"There is not enough memory.");
        }
    }
}

std::int64_t Application::NextDeadline() {
    std::int64_t next = -1;
    // Keeps the earliest time and skips negative ones, which stand for none: 500, -1 and 300 give
    // 300.
    auto consider = [&next](std::int64_t t) {
        if (t >= 0 && (next < 0 || t < next)) {
            next = t;
        }
    };
    consider(queue_.NextTimerDue());
    consider(input_.NextRepeat());
    if (caret_.Visible() && backend_.CaretBlinks()) {
        consider(caret_.NextBlink());
    }
    return next;
}

bool Application::FireDueTimer() {
    std::int64_t now = NowMs();
    // A due key repeat ends the call, so timers wait for the next pass. True makes the loop start
    // over before it paints.
    if (input_.RepeatIfDue(now)) {
        return true;
    }
    if (caret_.Visible() && backend_.CaretBlinks()) {
        // Not work that keeps the loop busy: the next Present shows it.
        caret_.BlinkIfDue(now);
    }
    return queue_.FireDueTimer(now);
}

void Application::HandleInput(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::KeyDown:
        case InputKind::KeyUp:
        case InputKind::Char:
            input_.HandleKey(event);
            break;
        case InputKind::MouseDown:
        case InputKind::MouseMove:
        case InputKind::MouseUp:
        case InputKind::DoubleClick:
            input_.HandleMouse(event);
            break;
        case InputKind::Wheel:
            input_.HandleWheel(event);
            break;
        case InputKind::Resize:
            Resize(event.size);
            break;
        case InputKind::Close:
            if (Window* w = TopLevelWindows().empty() ? nullptr : TopLevelWindows().front()) {
                w->OnClose();
            } else {
                Quit(0);
            }
            break;
        case InputKind::Expose:
            // Nothing is drawn anew; the next Present just sends the whole screen again.
            screen_.MarkAllChanged();
            break;
        case InputKind::Activate:
            if (activate_) {
                activate_();
            }
            break;
        case InputKind::Composition:
            input_.HandleComposition(event);
            break;
        case InputKind::MiddleClick:
            input_.HandleMiddleClick(event);
            break;
        case InputKind::FileDrop:
            if (drop_) {
                drop_(event.text, event.cursor);
            }
            break;
    }
}

bool Application::SetPrimarySelectionText(std::u16string_view text) {
    ClipboardStore* primary = backend_.PrimarySelection();
    return primary != nullptr && primary->SetUnicodeText(text);
}

bool Application::GetPrimarySelectionText(std::u16string& text) {
    ClipboardStore* primary = backend_.PrimarySelection();
    return primary != nullptr && primary->GetUnicodeText(text);
}

// ---------------------------------------------------------------- showing the screen

void Application::Present() {
    const Window* top = ActiveWindow();
    hostTitle_.Update(top != nullptr ? std::u16string_view(top->Caption()) : std::u16string_view());
    screen_.Present(backend_, caret_.ScreenRect());
}

void Application::Resize(Size size) {
    if (size.width <= 0 || size.height <= 0 || size == screen_.Dimensions()) {
        return;
    }
    // Taken before the screen changes, since the windows that filled it are recognized by these
    // old bounds.
    Rect old = screen_.Bounds();
    if (!screen_.Resize(size)) {
        return;
    }
    // Windows that filled the screen keep filling it.
    std::vector<Window*> tops = TopLevelWindows();
    for (Window* w : tops) {
        // Moving one window can end another, so each is checked again before it is touched.
        if (w->Exists() && w->WindowRect() == old) {
            w->Move(screen_.Bounds());
        }
    }
    // Then each is placed again: a box over its owner goes where the owner is
    // now, and a dialog that filled a small screen may take less of a large one.
    for (Window* w : tops) {
        if (w->Exists()) {
            w->OnScreenResized();
        }
    }
    InvalidateScreen(screen_.Bounds());
    screen_.MarkAllChanged();
}

// ---------------------------------------------------------------- wait cursor

WaitCursor::WaitCursor() {
    // Without an Application both ends do nothing, so code that shows a wait cursor also runs
    // where there is no window system.
    if (Application::Exists()) {
        Application::Current().BeginWaitCursor();
    }
}

WaitCursor::~WaitCursor() {
    if (Application::Exists()) {
        Application::Current().EndWaitCursor();
    }
}

}  // namespace platform
