#pragma once
// The backend without a window system: the screen is memory, the clock is
// virtual, input is queued by a script, and the clipboard lives in memory.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/ui/backend.h"

namespace platform::headless {

// An in-memory clipboard. Tests can fill it with 8-bit text only, as another
// program on the device might leave it.
class MemoryClipboard : public ClipboardStore {
public:
    void Empty() override;
    bool SetUnicodeText(std::u16string_view text) override;
    bool GetUnicodeText(std::u16string& text) override;
    bool HasText8() override { return text8_.has_value(); }
    bool HasUnicodeText() override { return unicode_.has_value(); }

    void SetText8Only(std::string text);
    const std::optional<std::u16string>& UnicodeText() const { return unicode_; }

private:
    std::optional<std::string> text8_;
    std::optional<std::u16string> unicode_;
};

class HeadlessBackend : public Backend {
public:
    // `scale`: the screen's resolution for each of its pixels (a zoom asked for).
    explicit HeadlessBackend(Size screen = {480, 640}, int scale = 1);
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // Called when the program waits for input and nothing is queued; it
    // queues input, starts a wait or checks something. False: no more input.
    using Feeder = std::function<bool()>;
    void SetFeeder(Feeder feeder) { feeder_ = std::move(feeder); }

    void Queue(const InputEvent& event) { queue_.push_back(event); }
    bool HasQueuedInput() const { return !queue_.empty(); }
    // Lets `ms` pass on the virtual clock before the next step; timers fire meanwhile.
    void BeginWait(int ms) { waitUntil_ = now_ + ms; }
    bool Waiting() const { return waitUntil_ > now_; }

    MemoryClipboard& MemoryClipboardStore() { return clipboard_; }
    MemoryClipboard& MemoryPrimarySelection() { return primary_; }
    CursorShape Cursor() const { return cursor_; }
    const std::u16string& Title() const { return title_; }
    int Presents() const { return presents_; }
    bool Raised() const { return raised_; }

    // Backend
    Size ScreenSize() const override { return size_; }
    int ScreenScale() const override { return scale_; }
    std::int64_t NowMs() override { return now_; }
    WaitResult WaitForInput(std::int64_t timeoutMs, InputEvent& event) override;
    void Present(const Bitmap& screen, const Rect& changed, const Rect& caret) override;
    bool CaretBlinks() const override { return false; }  // snapshots must not depend on time
    ClipboardStore& Clipboard() override { return clipboard_; }
    ClipboardStore* PrimarySelection() override { return &primary_; }
    void SetCursor(CursorShape shape) override { cursor_ = shape; }
    void SetTitle(std::u16string_view title) override { title_ = std::u16string(title); }
    void Raise() override { raised_ = true; }
    void Wake() override;
    // Readable after Wake: a feeder that blocks on a pipe waits on this too.
    int WakeFd() const { return wakeRead_; }

private:
    Size size_;
    int scale_ = 1;
    std::int64_t now_ = 0;
    std::int64_t waitUntil_ = 0;
    std::deque<InputEvent> queue_;
    Feeder feeder_;
    MemoryClipboard clipboard_;
    MemoryClipboard primary_;
    CursorShape cursor_ = CursorShape::Arrow;
    std::u16string title_;
    int presents_ = 0;
    bool raised_ = false;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
};

}  // namespace platform::headless
