#pragma once
// What the window system needs from the machine it runs on. One backend is
// chosen at start-up (headless or SDL); nothing above this asks which one.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/gfx/bitmap.h"
#include "platform/ui/gfx/geometry.h"
#include "platform/ui/message.h"

namespace platform {

enum class CursorShape { Arrow, Wait };

enum class WaitResult {
    Event,      // `event` holds input
    Timeout,    // the time asked for has passed (timers may be due)
    Exhausted,  // no input will ever come (a script has run out)
};

// The clipboard's storage. Text only: what the editor exchanges.
class ClipboardStore {
public:
    virtual ~ClipboardStore() = default;
    virtual void Empty() = 0;
    virtual bool SetUnicodeText(std::u16string_view text) = 0;
    // False when no Unicode text is offered.
    virtual bool GetUnicodeText(std::u16string& text) = 0;
    virtual bool HasText8() = 0;
    virtual bool HasUnicodeText() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual Size ScreenSize() const = 0;
    // Screen pixels a side for each pixel of ScreenSize(): the screen is drawn
    // at that resolution and shown one raster pixel to one screen pixel.
    virtual int ScreenScale() const { return 1; }
    // Milliseconds on the backend's clock (real or virtual).
    virtual std::int64_t NowMs() = 0;
    // Waits up to `timeoutMs` (0 = only look, < 0 = no limit) for input.
    virtual WaitResult WaitForInput(std::int64_t timeoutMs, InputEvent& event) = 0;
    // Shows the screen; `changed` is what changed since the last call, `caret`
    // the caret's cells (empty when none is shown), drawn inverted over them;
    // both in the screen's logical pixels (times its Scale() in the raster).
    virtual void Present(const Bitmap& screen, const Rect& changed, const Rect& caret) = 0;
    virtual bool CaretBlinks() const = 0;
    virtual ClipboardStore& Clipboard() = 0;
    // The desktop's selected text (offered by selecting, pasted by the middle
    // button), apart from the clipboard; null where the desktop has none.
    virtual ClipboardStore* PrimarySelection() { return nullptr; }
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void SetTitle(std::u16string_view title) = 0;
    virtual void Raise() = 0;
    // From any thread: a WaitForInput that waits returns (Timeout) soon.
    virtual void Wake() = 0;
};

}  // namespace platform
