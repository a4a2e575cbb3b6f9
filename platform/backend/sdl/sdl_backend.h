#pragma once
// The backend with a real window: SDL2 shows the screen (drawn at integer
// zoom times the layout's resolution), and its keyboard, text, mouse and
// window events become input records.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct SDL_Surface;

namespace platform::sdl {

// The desktop's clipboard, or with `primary` its primary selection (what
// the user selected last, in any program).
class SdlClipboard : public ClipboardStore {
  public:
    explicit SdlClipboard(bool primary = false) : primary_(primary) {}
    void Empty() override;
    bool SetUnicodeText(std::u16string_view text) override;
    bool GetUnicodeText(std::u16string& text) override;
    bool HasText8() override;
    bool HasUnicodeText() override;

  private:
    bool primary_;
};

struct SdlOptions {
    Size size{480, 640};  // device pixels
    // The size given is only the proportions: the window takes the size the
    // user gave it before (`kept`) where that fits the screen, else a size
    // suited to the screen (FirstWindowSize).
    bool sizeForScreen = false;
    Size kept;     // screen pixels; empty for none
    int zoom = 0;  // 0: chosen from the display's density
    std::u16string title = u"Tessel";
};

class SdlBackend : public Backend {
  public:
    // Null with a reason when no window can be opened (no display, for one).
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    int Zoom() const { return zoom_; }
    // The screen's usable area in screen pixels (empty when unknown).
    Size UsableArea() const { return usable_; }

    Size ScreenSize() const override { return size_; }
    int ScreenScale() const override { return zoom_; }
    std::int64_t NowMs() override;
    WaitResult WaitForInput(std::int64_t timeoutMs, InputEvent& event) override;
    void Present(const Bitmap& screen, const Rect& changed, const Rect& caret) override;
    bool CaretBlinks() const override { return true; }
    ClipboardStore& Clipboard() override { return clipboard_; }
    ClipboardStore* PrimarySelection() override { return &primary_; }
    void SetCursor(CursorShape shape) override;
    void SetTitle(std::u16string_view title) override;
    void Raise() override;
    void Wake() override;

  private:
    SdlBackend() = default;
    // Turns one SDL event into input records (none for events we ignore).
    void Translate(const void* sdlEvent);
    bool MakeTexture();
    // The frame straight into the window's own surface, only `changed` of it.
    void PresentToSurface(const Bitmap& screen, const Rect& changed, const Rect& caret);
    // Window pixels a side for each raster pixel of `screen`.
    int Replication(const Bitmap& screen) const;
    // The input method's candidate list goes beside the caret.
    void PlaceInputRect(const Rect& caret);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The window's surface when the frame is presented through it (no
    // renderer then), and the one presented last: a new one (after a
    // resize) is filled whole.
    bool surfacePresent_ = false;
    SDL_Surface* shownSurface_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* wait_ = nullptr;
    Size size_;
    int zoom_ = 1;
    Size usable_;
    Rect inputRect_;  // where the input method's window was told the caret is
    std::deque<InputEvent> pending_;
    SdlClipboard clipboard_;
    SdlClipboard primary_{true};
    int dropped_ = 0;  // files of the drop under way so far
    // Other threads wake the loop through SDL, which sends the wake to the
    // window: once the window is going, no wake may be under way or start.
    std::mutex wakeLock_;
    bool closing_ = false;
};

// The largest zoom up to `zoom` at which a screen of `device` pixels fits in
// `usable`; never below 1.
int FittingZoom(int zoom, Size device, Size usable);

// A first window's size in device pixels on a screen whose usable area is
// `usable` screen pixels, at `zoom`: two thirds of the screen's height in the
// proportions of `device`, never smaller than `device` and never larger than
// the usable area.
Size FirstWindowSize(Size device, Size usable, int zoom);

// The composition record of an input method's text being edited (SDL's
// text-editing event): its UTF-8 text, and its cursor counted in characters,
// which becomes a count of UTF-16 units.
InputEvent CompositionFromSdl(const char* utf8, int startChars);

// The virtual key of an SDL key code, 0 for keys the program does not use.
int VirtualKeyFromSdl(std::int32_t sdlKey);

// The desktop's clipboard holds LF line ends; the program's holds CR LF.
// Going out, CR LF and a lone CR become LF; coming in, LF becomes CR LF.
std::u16string LineEndsForDesktop(std::u16string_view text);
std::u16string LineEndsFromDesktop(std::u16string_view text);

}  // namespace platform::sdl
