#pragma once
// The window system: wires its roles together (each in a file named after it)
// and runs the loop. May call: every role. Everything runs on one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/backend.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/host_title.h"
#include "platform/ui/input_router.h"
#include "platform/ui/message.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/painter.h"
#include "platform/ui/region.h"
#include "platform/ui/screen.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/window.h"
#include "platform/ui/window_registry.h"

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
    Bitmap& Screen() { return screen_.Pixels(); }
    Size ScreenSize() const { return screen_.Dimensions(); }
    std::int64_t NowMs() { return backend_.NowMs(); }

    // --- the roles, bottom to top (each may call only those before it)
    platform::Screen& ScreenRole() { return screen_; }
    WindowRegistry& RegistryRole() { return registry_; }
    platform::Caret& CaretRole() { return caret_; }
    platform::Clipboard& ClipboardRole() { return clipboard_; }
    WaitCursorState& WaitCursorRole() { return waitCursor_; }
    platform::HostTitle& HostTitleRole() { return hostTitle_; }
    MessageQueue& QueueRole() { return queue_; }
    InputRouter& InputRole() { return input_; }
    Painter& PainterRole() { return painter_; }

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
    // Called for each file dropped on the program's window (its host path,
    // its place among the files dropped together, 0 for the first).
    void SetFileDropHandler(std::function<void(std::u16string_view path, int order)> handler) {
        drop_ = std::move(handler);
    }
    // Called when the program's window gets the focus back from another program.
    void SetActivateHandler(std::function<void()> handler) { activate_ = std::move(handler); }
    // Called whenever the loop has handled everything that waits, before it
    // paints: state shown apart from what changed it (a status line) is
    // brought up to date here, once for a burst of input.
    void SetIdleHandler(std::function<void()> handler) { idle_ = std::move(handler); }

    void Post(Window* target, Message message) {
        queue_.Post(target ? target->Id() : 0, std::move(message));
    }
    void PostCall(std::function<void()> call) { queue_.PostCall(std::move(call)); }
    // From any thread: `call` runs on the UI thread soon; a loop that waits
    // for input is woken for it.
    void PostFromAnyThread(std::function<void()> call);

    // --- top-level windows, bottom to top
    const std::vector<Window*>& TopLevelWindows() const { return registry_.TopLevelWindows(); }
    // The topmost shown top-level window (where keys go without a focus).
    Window* ActiveWindow() const { return registry_.ActiveWindow(); }
    Window* Find(WindowId id) const { return registry_.Find(id); }
    // The deepest shown window there.
    Window* WindowAt(Point screenPoint) const { return registry_.WindowAt(screenPoint); }

    // --- focus and capture
    Window* Focus() const { return registry_.Focus(); }
    void SetFocus(Window* window) { registry_.SetFocus(window); }
    Window* Capture() const { return registry_.Capture(); }
    void SetCapture(Window* window) { registry_.SetCapture(window); }
    void ReleaseCapture() { registry_.ReleaseCapture(); }

    // --- keyboard and mouse state
    unsigned Modifiers() const { return input_.Modifiers(); }
    // Counts every key event taken from the backend (down, up, character),
    // wherever it went: who sees only some of them can tell that others came.
    std::uint64_t KeySequence() const { return input_.KeySequence(); }
    bool IsKeyDown(int key) const { return input_.IsKeyDown(key); }  // Shift, Ctrl and Alt
    bool IsMouseButtonDown() const { return input_.IsMouseButtonDown(); }
    // Where the pointer was last seen, screen coordinates; outside the
    // screen once it has left the window.
    Point MousePosition() const { return input_.MousePosition(); }

    // --- the host window's title: the caption of the window on top, worded
    // by `format` (the caption itself without one); brought up to date
    // whenever the screen is shown.
    void SetHostTitleFormat(std::function<std::u16string(std::u16string_view caption)> format) {
        hostTitle_.SetFormat(std::move(format));
    }
    const std::u16string& HostTitle() const { return hostTitle_.Title(); }

    // --- caret: one for the program, owned by a window
    void CreateCaret(Window& owner, int width, int height) { caret_.Create(owner, width, height); }
    void DestroyCaret() { caret_.Destroy(); }
    void SetCaretPos(Point client) { caret_.SetPos(client); }
    Point CaretPos() const { return caret_.Pos(); }
    void ShowCaret() { caret_.Show(); }
    void HideCaret() { caret_.Hide(); }
    // Only when `owner` owns the caret: a window that has lost the focus must
    // not hide or show the caret of the window that has it now.
    void ShowCaret(const Window& owner) { caret_.Show(owner); }
    void HideCaret(const Window& owner) { caret_.Hide(owner); }
    bool CaretVisible() const { return caret_.Visible(); }
    Window* CaretOwner() const { return caret_.Owner(); }
    // The caret's cells on the screen now (empty when hidden or blinked off).
    Rect CaretScreenRect() const { return caret_.ScreenRect(); }

    // --- timers
    bool SetTimer(Window& window, int timerId, int periodMs);
    bool KillTimer(Window& window, int timerId) { return queue_.KillTimer(window.Id(), timerId); }
    bool HasTimer(const Window& window, int timerId) const {
        return queue_.HasTimer(window.Id(), timerId);
    }

    // --- clipboard
    [[nodiscard]] bool OpenClipboard(Window* owner) { return clipboard_.Open(owner); }
    bool CloseClipboard() { return clipboard_.Close(); }
    bool EmptyClipboard() { return clipboard_.Empty(); }
    [[nodiscard]] bool SetClipboardUnicodeText(std::u16string_view text) {
        return clipboard_.SetUnicodeText(text);
    }
    bool GetClipboardUnicodeText(std::u16string& text) { return clipboard_.GetUnicodeText(text); }
    bool ClipboardHasText8() { return clipboard_.HasText8(); }
    bool ClipboardHasUnicodeText() { return clipboard_.HasUnicodeText(); }
    // The desktop's selected text: offered by the program's own selection,
    // read for a middle-button paste. False where the desktop has none.
    bool SetPrimarySelectionText(std::u16string_view text);
    bool GetPrimarySelectionText(std::u16string& text);

    // --- cursor
    void BeginWaitCursor() { waitCursor_.Begin(); }
    void EndWaitCursor() { waitCursor_.End(); }
    bool WaitCursorShown() const { return waitCursor_.Shown(); }

    // --- painting
    // Told of every text output while windows paint (also into memory
    // surfaces made from the paint surface); null for none.
    void SetTextObserver(TextObserver* observer) { painter_.SetTextObserver(observer); }
    bool PaintPending() const { return painter_.PaintPending(); }
    void PaintAll() { painter_.PaintAll(); }
    // Its invalid part and its frame, now.
    void PaintWindow(Window& window) { painter_.PaintWindow(window); }
    void Present();
    // The pixel a person sees (the caret drawn over the screen).
    Colour ScreenColourAt(Point p) const { return screen_.ColourAt(p, caret_.ScreenRect()); }
    // The screen with the caret as shown, for snapshots.
    Bitmap ComposedScreen() const { return screen_.Composed(caret_.ScreenRect()); }

    // --- input, as a backend delivers it
    void HandleInput(const InputEvent& event);

    // Used by Window.
    Region VisibleRegion(const Window& window, bool client) const {
        return registry_.VisibleRegion(window, client);
    }
    void InvalidateScreen(const Rect& screenRect) { painter_.InvalidateScreen(screenRect); }
    void MarkChanged(const Rect& screenRect) { screen_.MarkChanged(screenRect); }
    WindowId Register(Window& window, Window* parent) { return registry_.Register(window, parent); }
    void Unregister(Window& window);
    void BringToTop(Window& topLevel);

  private:
    LoopResult Pump(const std::function<bool()>& done, bool returnWhenIdle);
    bool FireDueTimer();
    std::int64_t NextDeadline();
    void Resize(Size size);

    Backend& backend_;
    Automation automation_;
    platform::Screen screen_;
    WindowRegistry registry_;
    platform::Caret caret_;
    platform::Clipboard clipboard_;
    WaitCursorState waitCursor_;
    platform::HostTitle hostTitle_;
    MessageQueue queue_;
    InputRouter input_;
    Painter painter_;
    bool quit_ = false;
    int exitCode_ = 0;
    int modalDepth_ = 0;
    std::function<void(std::u16string_view)> stuck_;
    std::function<void()> activate_;
    std::function<void(std::u16string_view, int)> drop_;
    std::function<void()> idle_;
};

}  // namespace platform
