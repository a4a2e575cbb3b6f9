#pragma once
// The program's one message queue and the state that belongs to the whole
// window system: the screen, top-level windows, focus, capture, the caret,
// timers, the clipboard and the cursor. Everything runs on one thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/backend.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/message.h"
#include "platform/ui/region.h"
#include "platform/ui/window.h"

namespace platform {

enum class LoopResult {
    Done,       // the condition of a modal loop became true
    Quit,       // Quit() was called
    Exhausted,  // the backend will give no more input (a script ran out)
};

class Application {
  public:
    // The window system over `backend`, which must outlive it. Only one
    // exists at a time; Current() finds it.
    explicit Application(Backend& backend);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& Current();
    static bool Exists();

    Backend& GetBackend() { return backend_; }
    Automation& GetAutomation() { return automation_; }
    Bitmap& Screen() { return screen_; }
    Size ScreenSize() const { return screen_.Dimensions(); }
    std::int64_t NowMs() { return backend_.NowMs(); }

    // --- the loop
    // Runs until Quit() or until the backend has no more input.
    LoopResult Run();
    // A nested loop for a modal dialog or message box: runs until `done`
    // returns true. When the backend runs out of input first, the stuck
    // handler hears the caption and the loop returns Exhausted.
    LoopResult RunModal(const std::function<bool()>& done, std::u16string_view caption);
    // Handles everything that is waiting, paints, and returns when the
    // program would wait for input.
    void RunUntilIdle();
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quit_; }
    int ExitCode() const { return exitCode_; }
    int ModalDepth() const { return modalDepth_; }
    void SetStuckHandler(std::function<void(std::u16string_view caption)> handler) {
        stuck_ = std::move(handler);
    }
    // Called when the program's window gets the focus back from another program.
    void SetActivateHandler(std::function<void()> handler) { activate_ = std::move(handler); }
    // Called whenever the loop has handled everything that waits, before it
    // paints: state shown apart from what changed it (a status line) is
    // brought up to date here, once for a burst of input.
    void SetIdleHandler(std::function<void()> handler) { idle_ = std::move(handler); }

    void Post(Window* target, Message message);
    void PostCall(std::function<void()> call);
    // From any thread: `call` runs on the UI thread soon; a loop that waits
    // for input is woken for it.
    void PostFromAnyThread(std::function<void()> call);

    // --- top-level windows, bottom to top
    const std::vector<Window*>& TopLevelWindows() const { return topLevels_; }
    // The topmost shown top-level window (where keys go without a focus).
    Window* ActiveWindow() const;
    Window* Find(WindowId id) const;
    Window* WindowAt(Point screenPoint) const;  // the deepest shown window there

    // --- focus and capture
    Window* Focus() const { return Find(focus_); }
    void SetFocus(Window* window);
    Window* Capture() const { return Find(capture_); }
    void SetCapture(Window* window);
    void ReleaseCapture();

    // --- keyboard and mouse state
    unsigned Modifiers() const { return modifiers_; }
    // Counts every key event taken from the backend (down, up, character),
    // wherever it went: who sees only some of them can tell that others came.
    std::uint64_t KeySequence() const { return keySequence_; }
    bool IsKeyDown(int key) const;  // Shift, Ctrl and Alt
    bool IsMouseButtonDown() const { return mouseDown_; }
    // Where the pointer was last seen, screen coordinates; outside the
    // screen once it has left the window.
    Point MousePosition() const { return mousePosition_; }

    // --- the host window's title: the caption of the window on top, worded
    // by `format` (the caption itself without one); brought up to date
    // whenever the screen is shown.
    void SetHostTitleFormat(std::function<std::u16string(std::u16string_view caption)> format) {
        hostTitleFormat_ = std::move(format);
    }
    const std::u16string& HostTitle() const { return hostTitle_; }

    // --- caret: one for the program, owned by a window
    void CreateCaret(Window& owner, int width, int height);
    void DestroyCaret();
    void SetCaretPos(Point client);
    Point CaretPos() const { return caret_.pos; }
    void ShowCaret();
    void HideCaret();
    // Only when `owner` owns the caret: a window that has lost the focus must
    // not hide or show the caret of the window that has it now.
    void ShowCaret(const Window& owner);
    void HideCaret(const Window& owner);
    bool CaretVisible() const;
    Window* CaretOwner() const { return Find(caret_.owner); }
    // The caret's cells on the screen now (empty when hidden or blinked off).
    Rect CaretScreenRect() const;

    // --- timers
    bool SetTimer(Window& window, int timerId, int periodMs);
    bool KillTimer(Window& window, int timerId);
    bool HasTimer(const Window& window, int timerId) const;

    // --- clipboard
    bool OpenClipboard(Window* owner);
    bool CloseClipboard();
    bool EmptyClipboard();
    bool SetClipboardUnicodeText(std::u16string_view text);
    bool GetClipboardUnicodeText(std::u16string& text);
    bool ClipboardHasText8();
    bool ClipboardHasUnicodeText();

    // --- cursor
    void BeginWaitCursor();
    void EndWaitCursor();
    bool WaitCursorShown() const { return waitDepth_ > 0; }

    // --- painting
    // Told of every text output while windows paint (also into memory
    // surfaces made from the paint surface); null for none.
    void SetTextObserver(TextObserver* observer) { textObserver_ = observer; }
    bool PaintPending() const;
    void PaintAll();
    void PaintWindow(Window& window);  // its invalid part and its frame, now
    void Present();
    // The pixel a person sees (the caret drawn over the screen).
    Colour ScreenColourAt(Point p) const;
    // The screen with the caret as shown, for snapshots.
    Bitmap ComposedScreen() const;

    // --- input, as a backend delivers it
    void HandleInput(const InputEvent& event);

    // Used by Window.
    Region VisibleRegion(const Window& window, bool client) const;
    void InvalidateScreen(const Rect& screenRect);
    void MarkChanged(const Rect& screenRect) { changed_ = changed_.Union(screenRect); }
    WindowId Register(Window& window, Window* parent);
    void Unregister(Window& window);
    void BringToTop(Window& topLevel);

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
    struct Caret {
        WindowId owner = 0;
        Size size;
        Point pos;
        bool shown = false;
        bool blinkOn = true;
        std::int64_t nextBlink = 0;
    };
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

    LoopResult Pump(const std::function<bool()>& done, bool returnWhenIdle);
    void Dispatch(Window& target, const Message& message);
    bool FireDueTimer();
    std::int64_t NextDeadline();
    void HandleKey(const InputEvent& event);
    void HandleMouse(const InputEvent& event);
    void HandleWheel(const InputEvent& event);
    bool FramePress(Window& window, Point screenPoint);
    void FrameMove(Point screenPoint);
    void FrameRelease(Point screenPoint);
    void FrameRepeat();
    void SendScroll(Window& window, bool vertical, int code, int position);
    void PaintFrame(Window& window);
    void PaintClient(Window& window);
    void CollectPaintOrder(Window& window, std::vector<Window*>& out) const;
    void Resize(Size size);
    void UpdateHostTitle();

    Backend& backend_;
    Automation automation_;
    Bitmap screen_;
    std::unordered_map<WindowId, Window*> windows_;
    std::vector<Window*> topLevels_;
    WindowId nextId_ = 1;
    std::deque<Posted> posted_;
    std::mutex foreignMutex_;
    std::vector<std::function<void()>> foreign_;  // posted by other threads
    std::vector<Timer> timers_;
    WindowId focus_ = 0;
    WindowId capture_ = 0;
    unsigned modifiers_ = 0;
    bool mouseDown_ = false;
    Point mousePosition_{-1, -1};
    bool suppressChar_ = false;
    std::uint64_t keySequence_ = 0;  // counts key events, so a nested loop is seen
    Caret caret_;
    Rect shownCaret_;
    FrameTrack track_;
    WindowId clipboardOwner_ = 0;
    bool clipboardOpen_ = false;
    int waitDepth_ = 0;
    Rect changed_;
    bool quit_ = false;
    int exitCode_ = 0;
    int modalDepth_ = 0;
    std::function<void(std::u16string_view)> stuck_;
    std::function<void()> activate_;
    std::function<void()> idle_;
    TextObserver* textObserver_ = nullptr;
    std::function<std::u16string(std::u16string_view)> hostTitleFormat_;
    std::u16string hostTitle_;
    bool hostTitleSet_ = false;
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
