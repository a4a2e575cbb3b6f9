/*
 * Shows the program in an SDL window and turns SDL's events into the program's own input events.
 * WaitForInput takes events from SDL, Translate queues none, one or several results in pending_,
 * and the caller gets them one at a time. Present goes the other way, copying the drawn frame with
 * the caret inverted into the window's surface or, failing that, a texture. The program counts in
 * logical pixels, so sizes and points are divided by zoom_ on the way in and multiplied on the way
 * out. Wake may come from other threads and shares a lock with the destructor.
 */
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/backend/sdl/x11_wake_errors.h"
#include "platform/system/codepage.h"
#include "platform/ui/keys.h"

namespace platform::sdl {
namespace {

// SDL's masks cover the left and right key together, so the side is lost here. Lock keys such as
// Caps Lock are dropped.
unsigned ModifiersFromSdl(Uint16 mod) {
    unsigned m = 0;
    if (mod & KMOD_SHIFT) {
        m |= MOD_SHIFT;
    }
    if (mod & KMOD_CTRL) {
        m |= MOD_CTRL;
    }
    if (mod & KMOD_ALT) {
        m |= MOD_ALT;
    }
    return m;
}

// Keys whose character SDL does not report as text input.
char16_t ControlCharOfKey(int vk) {
    // Zero means the key has no character of its own here; Translate then queues the key alone.
    switch (vk) {
        case VK_ENTER:
            return 13;
        case VK_BACKSPACE:
            return 8;
        case VK_TAB:
            return 9;
        case VK_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

}  // namespace

// Steps down until both sides fit, and stops at 1 even if that is still too large. With a device
// of 800x600 and 1920x1040 usable, zoom 3 is too wide (2400), zoom 2 too high (1200), so the
// result is 1.
int FittingZoom(int zoom, Size device, Size usable) {
    while (zoom > 1 &&
           (device.width * zoom > usable.width || device.height * zoom > usable.height)) {
        --zoom;
    }
    return std::max(1, zoom);
}

// Picks a first size in logical pixels: two thirds of the usable height, but no less than the
// device's, with the width following the device's proportions. For 640x480 on 1920x1080 at zoom 1
// the height is 720 and the width 720 * 640 / 480 = 960. At zoom 2 the room is 960x540, two thirds
// of it is 360, and so the device's own 640x480 wins.
Size FirstWindowSize(Size device, Size usable, int zoom) {
    zoom = std::max(1, zoom);
    // Without a positive height the proportions below would divide by zero.
    if (device.width <= 0 || device.height <= 0 || usable.width <= 0 || usable.height <= 0)
        return device;
    // Wide integers keep the products of two sides from overflowing.
    const long long roomW = usable.width / zoom, roomH = usable.height / zoom;
    long long h = std::max<long long>(roomH * 2 / 3, device.height);
    long long w = h * device.width / device.height;
    if (w > roomW) {
        w = roomW;
        h = w * device.height / device.width;
    }
    // Still needed after the width check, as the device's height may exceed the room: 400x600 in a
    // room of 1000x500 becomes 333x500.
    if (h > roomH) {
        h = roomH;
        w = h * device.width / device.height;
    }
    return {static_cast<int>(std::max(1LL, w)), static_cast<int>(std::max(1LL, h))};
}

// Returns 0 for a key with no counterpart, which Translate takes as a sign to drop it. Letters,
// digits and F1 to F12 are consecutive in both numberings, so an offset is enough: SDLK_c gives
// 'A' + 2 = 67.
int VirtualKeyFromSdl(std::int32_t key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + (key - SDLK_F1);
    }
    switch (key) {
        case SDLK_BACKSPACE:
            return VK_BACKSPACE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_ENTER;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_EQUALS:  // + with Shift on many layouts
        case SDLK_PLUS:
            return VK_OEM_PLUS;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_RIGHTBRACKET:
            return VK_OEM_6;
        // The keypad's plus and minus keep codes of their own, unlike its Enter, which counts as
        // the main one.
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_PAGEUP:
            return VK_PAGEUP;
        case SDLK_PAGEDOWN:
            return VK_PAGEDOWN;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        // Left and right share one code.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_ALT;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- clipboard

std::u16string LineEndsForDesktop(std::u16string_view text) {
    // Turns both "\r\n" and a lone "\r" into "\n" and leaves a lone "\n" as it is, so "a\r\nb\rc"
    // becomes "a\nb\nc".
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Puts "\r" before a "\n" that lacks one, so "a\nb\r\n" becomes "a\r\nb\r\n" with no "\r" doubled.
// Text written with "\r\n" survives the trip out and back; a lone "\r" comes back as "\r\n".
std::u16string LineEndsFromDesktop(std::u16string_view text) {
    std::u16string out;
    // Leaves some room for added "\r"; with more line ends than that the string just grows.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            out += u'\r';
        }
        out += text[i];
    }
    return out;
}

void SdlClipboard::Empty() {
    SetUnicodeText(u"");
}

// The flag primary_ chooses between the primary selection and the clipboard, here and in the calls
// below. SDL reports success as 0.
bool SdlClipboard::SetUnicodeText(std::u16string_view text) {
    const std::string utf8 = ToUtf8(LineEndsForDesktop(text));
    return (primary_ ? SDL_SetPrimarySelectionText(utf8.c_str())
                     : SDL_SetClipboardText(utf8.c_str())) == 0;
}

// Leaves `text` untouched when it returns false.
bool SdlClipboard::GetUnicodeText(std::u16string& text) {
    if (!HasUnicodeText()) {
        return false;
    }
    char* utf8 = primary_ ? SDL_GetPrimarySelectionText() : SDL_GetClipboardText();
    if (!utf8) {
        return false;
    }
    text = LineEndsFromDesktop(FromUtf8(utf8));
    // The string belongs to the caller of SDL's getter and is released once it has been converted.
    SDL_free(utf8);
    return true;
}

// The desktop offers text in one form; it counts as both.
bool SdlClipboard::HasText8() {
    return HasUnicodeText();
}
bool SdlClipboard::HasUnicodeText() {
    return (primary_ ? SDL_HasPrimarySelectionText() : SDL_HasClipboardText()) == SDL_TRUE;
}

// ---------------------------------------------------------------- backend

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string& error) {
    // Returns null with `error` filled in on failure. A driver named in SDL_VIDEODRIVER counts as
    // the user's choice: it skips both the check for a display here and the refusal of invisible
    // drivers after SDL_Init, so a dummy driver can be used on purpose.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool chosen = driver && *driver;
    if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // Compositions longer than an editing event holds come whole, as extended events.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // Applies where X11 may be used: DISPLAY is set, and the driver is either left open or named
    // as x11.
    if (!(chosen && std::string(driver) != "x11") && std::getenv("DISPLAY"))
        IgnoreWakesToGoneWindows();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that show nothing; that is no window at all.
    std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (current == "offscreen" || current == "dummy")) {
        // No backend exists yet whose destructor would shut SDL down, so it is done by hand.
        SDL_Quit();
        error = "no display could be opened";
        return nullptr;
    }
    // From here on an early return destroys `b`, and its destructor releases whatever was made so
    // far and quits SDL.
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->size_ = options.size;
    int zoom = options.zoom;
    if (zoom <= 0) {
        // High-density screens get whole-number zoom so pixels stay sharp.
        float ddpi = 0, hdpi = 0, vdpi = 0;
        zoom = 1;
        if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && vdpi > 0) {
            // 96 dpi counts as zoom 1, and a further step is taken from three quarters of the way:
            // 144 dpi gives 1.75 and stays at 1, 168 dpi gives 2.
            zoom = std::max(1, static_cast<int>(std::floor(vdpi / 96.0f + 0.25f)));
        }
    }
    // Chosen or asked for, the window never outgrows the screen's usable area.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        b->usable_ = {usable.w, usable.h};
        zoom = FittingZoom(zoom, options.size, b->usable_);
        if (options.sizeForScreen) {
            const Size& kept = options.kept;
            // The kept size is in window pixels. It must hold at least one logical pixel each way
            // and still fit the screen: 1300x900 at zoom 2 becomes 650x450, while an empty or
            // oversized one is replaced by a fresh size.
            const bool fits = kept.width >= zoom && kept.height >= zoom &&
                              kept.width <= b->usable_.width && kept.height <= b->usable_.height;
            b->size_ = fits ? Size{kept.width / zoom, kept.height / zoom}
                            : FirstWindowSize(options.size, b->usable_, zoom);
        }
    }
    b->zoom_ = zoom;
    b->window_ = SDL_CreateWindow(ToUtf8(options.title).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, b->size_.width * zoom,
                                  b->size_.height * zoom, SDL_WINDOW_RESIZABLE);
    if (!b->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    // The program draws every pixel itself: the frame goes into the window's
    // own surface and only what changed is sent to the screen, with no GPU
    // renderer and none of the GL libraries it loads. A window whose pixels
    // are laid out otherwise than the frame's gets the renderer and a texture.
    // SDL would put a renderer behind the window's surface by itself; the
    // hint keeps the surface a plain shared-memory image.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 format = SDL_GetWindowPixelFormat(b->window_);
    // Both formats hold red, green and blue in the same bits of a 32-bit pixel, so frame rows can
    // be copied as they are.
    if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
        SDL_GetWindowSurface(b->window_) != nullptr) {
        b->surfacePresent_ = true;
    } else {
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
        if (!b->renderer_) {
            b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!b->renderer_ || !b->MakeTexture()) {
            error = SDL_GetError();
            return nullptr;
        }
    }
    // A cursor that cannot be made is not fatal, since SetCursor checks for null.
    b->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    b->wait_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    // SDL sends its text and composition events only while text input is on.
    SDL_StartTextInput();
    return b;
}

// Also called after a resize, so the old texture goes first. It needs renderer_, size_ and zoom_
// to be set, and its size is in window pixels: 640x480 at zoom 2 makes 1280x960.
bool SdlBackend::MakeTexture() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 size_.width * zoom_, size_.height * zoom_);
    return texture_ != nullptr;
}

SdlBackend::~SdlBackend() {
    {
        // Taking the lock lets a Wake already under way finish its push; later ones see closing_
        // and return before anything is torn down.
        const std::lock_guard<std::mutex> hold(wakeLock_);
        closing_ = true;
    }
    // The order matters: a renderer destroys its textures along with it, and it belongs to the
    // window, so each goes before what it depends on. SDL itself is shut down last.
    if (texture_) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (arrow_) {
        SDL_FreeCursor(arrow_);
    }
    if (wait_) {
        SDL_FreeCursor(wait_);
    }
    SDL_Quit();
}

void SdlBackend::Wake() {
    // Held across the push as well, so the destructor cannot start tearing down between the check
    // and the event.
    const std::lock_guard<std::mutex> hold(wakeLock_);
    if (closing_) {
        return;  // the loop has ended; a wake now would go to a window being destroyed
    }
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);  // safe from any thread
}

std::int64_t SdlBackend::NowMs() {
    return static_cast<std::int64_t>(SDL_GetTicks64());
}

// Waits without limit for a negative timeout, not at all for 0, and otherwise up to that many
// milliseconds. Events already queued are handed out at once, without asking SDL.
WaitResult SdlBackend::WaitForInput(std::int64_t timeoutMs, InputEvent& event) {
    // Fixed once, so events that translate to nothing do not stretch the wait: with 100 ms asked
    // and such an event at 60, 40 are left.
    std::int64_t deadline = timeoutMs > 0 ? NowMs() + timeoutMs : 0;
    while (pending_.empty()) {
        SDL_Event e;
        int got = 0;
        if (timeoutMs == 0) {
            got = SDL_PollEvent(&e);
        } else if (timeoutMs < 0) {
            got = SDL_WaitEvent(&e);
        } else {
            std::int64_t left = deadline - NowMs();
            if (left <= 0) {
                return WaitResult::Timeout;
            }
            // SDL takes the time as an int, hence the cap before the cast.
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::int64_t>(left, 1 << 30)));
        }
        if (!got || e.type == SDL_USEREVENT) {
            return WaitResult::Timeout;  // nothing, or woken by Wake
        }
        // May queue nothing, in which case the loop asks SDL again; it may also queue several,
        // which later calls return.
        Translate(&e);
    }
    event = pending_.front();
    pending_.pop_front();
    return WaitResult::Event;
}

// SDL gives the cursor in characters, while the event needs it in UTF-16 units. For "a", U+1F600,
// "b" and a start of 2 the steps are 1 and 2 units, so the cursor is 3. Null text counts as empty.
InputEvent CompositionFromSdl(const char* utf8, int startChars) {
    InputEvent in;
    in.kind = InputKind::Composition;
    in.text = FromUtf8(utf8 != nullptr ? utf8 : "");
    const int size = static_cast<int>(in.text.size());
    int units = 0;
    // A start beyond the text stops at its end, and a negative one gives 0.
    for (int chars = 0; chars < startChars && units < size; ++chars) {
        const char16_t u = in.text[static_cast<std::size_t>(units)];
        // A high surrogate counts as two units only if another unit follows, so the cursor cannot
        // pass the end.
        units += u >= 0xD800 && u < 0xDC00 && units + 1 < size ? 2 : 1;
    }
    in.cursor = units;
    return in;
}

// `raw` must point to an SDL_Event. For some kinds SDL hands over a string with the event, and it
// is freed here, so an event must be translated just once.
void SdlBackend::Translate(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    InputEvent in;
    switch (e.type) {
        case SDL_QUIT:
            in.kind = InputKind::Close;
            pending_.push_back(in);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Whole-number division drops a partial pixel at the edge: 1301 at zoom 2 gives
                // 650. A change too small to alter the logical size queues nothing.
                Size s{std::max(1, e.window.data1 / zoom_), std::max(1, e.window.data2 / zoom_)};
                if (s != size_) {
                    size_ = s;
                    // The texture has to match the new size before the next frame is copied into
                    // it.
                    if (renderer_)
                        MakeTexture();
                    in.kind = InputKind::Resize;
                    in.size = s;
                    pending_.push_back(in);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                in.kind = InputKind::Expose;
                pending_.push_back(in);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                in.kind = InputKind::Activate;
                pending_.push_back(in);
            } else if (e.window.event == SDL_WINDOWEVENT_LEAVE &&
                       SDL_GetMouseState(nullptr, nullptr) == 0) {
                // The pointer left the window: it rests on nothing of ours (a
                // tool tip shown on hover goes away).
                in.kind = InputKind::MouseMove;
                // Sent only with no button down, so a drag that leaves the window does not see its
                // point jump.
                in.point = {-1, -1};
                pending_.push_back(in);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = VirtualKeyFromSdl(e.key.keysym.sym);
            if (vk == 0) {
                // An unmapped key can still type, as its text arrives in an event of its own.
                break;
            }
            in.kind = e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
            in.key = vk;
            in.modifiers = ModifiersFromSdl(e.key.keysym.mod);
            pending_.push_back(in);
            // Enter, for one, queues a KeyDown and right behind it a Char of 13. The copy keeps
            // the key and its modifiers; with Ctrl or Alt held no character follows.
            if (e.type == SDL_KEYDOWN && !(in.modifiers & (MOD_CTRL | MOD_ALT))) {
                if (char16_t c = ControlCharOfKey(vk)) {
                    InputEvent ch = in;
                    ch.kind = InputKind::Char;
                    ch.ch = c;
                    pending_.push_back(ch);
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // The raw state is kept beside `mods` because that no longer tells the right Alt from
            // the left, which the AltGr test needs.
            SDL_Keymod held = SDL_GetModState();
            unsigned mods = ModifiersFromSdl(static_cast<Uint16>(held));
            // Ctrl or the left Alt make a shortcut, not typing; AltGr (right
            // Alt, or Ctrl+Alt) types the third character of a key.
            bool altGr =
                (held & (KMOD_RALT | KMOD_MODE)) || ((held & KMOD_CTRL) && (held & KMOD_ALT));
            if (!altGr && (mods & (MOD_CTRL | MOD_ALT))) {
                break;
            }
            // One event per UTF-16 unit, so a character beyond U+FFFF arrives as two.
            for (char16_t c : FromUtf8(e.text.text)) {
                InputEvent ch;
                ch.kind = InputKind::Char;
                ch.ch = c;
                ch.modifiers = mods;
                pending_.push_back(ch);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A middle click counts when pressed; its release falls through to the next check and
            // is dropped.
            if (e.button.button == SDL_BUTTON_MIDDLE && e.type == SDL_MOUSEBUTTONDOWN) {
                in.kind = InputKind::MiddleClick;
                in.point = {e.button.x / zoom_, e.button.y / zoom_};
                in.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
                pending_.push_back(in);
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            // The release is tested first because it carries a click count too. A third quick
            // press has a count of 3 and is an ordinary MouseDown again.
            in.kind = e.type == SDL_MOUSEBUTTONUP ? InputKind::MouseUp
                      : e.button.clicks == 2      ? InputKind::DoubleClick
                                                  : InputKind::MouseDown;
            in.point = {e.button.x / zoom_, e.button.y / zoom_};
            in.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
            pending_.push_back(in);
            break;
        case SDL_DROPBEGIN:
            dropped_ = 0;
            break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                in.kind = InputKind::FileDrop;
                in.text = FromUtf8(e.drop.file);
                // Numbers the files of one drop, 0, 1, 2 and so on, so a receiver can tell the
                // first file from those that follow.
                in.cursor = dropped_++;
                pending_.push_back(in);
                SDL_free(e.drop.file);  // the event's own copy
            }
            break;
        case SDL_DROPTEXT:
            SDL_free(e.drop.file);  // dropped text is not taken
            break;
        case SDL_DROPCOMPLETE:
            dropped_ = 0;
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            in.kind = InputKind::Wheel;
            // Undoes a reversed scroll direction, so the sign means the same turn either way.
            // Sideways scrolling leaves y at 0 and is not queued.
            in.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            in.point = {x / zoom_, y / zoom_};
            if (in.wheel != 0) {
                pending_.push_back(in);
            }
            break;
        }
        case SDL_TEXTEDITING:
            // This text lies inside the event itself, so unlike the extended form there is nothing
            // to free.
            pending_.push_back(CompositionFromSdl(e.edit.text, e.edit.start));
            break;
        case SDL_TEXTEDITING_EXT:
            pending_.push_back(CompositionFromSdl(e.editExt.text, e.editExt.start));
            SDL_free(e.editExt.text);  // the event's own copy
            break;
        case SDL_MOUSEMOTION:
            in.kind = InputKind::MouseMove;
            in.point = {e.motion.x / zoom_, e.motion.y / zoom_};
            in.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
            pending_.push_back(in);
            break;
        default:
            break;
    }
}

// Tells the input method where the caret is, in window pixels: {10, 20, 12, 36} at zoom 2 becomes
// a 4x32 box at 20,40. An empty rectangle keeps the last place, and an unchanged one is not sent
// again.
void SdlBackend::PlaceInputRect(const Rect& c) {
    if (!c.IsEmpty() && c != inputRect_) {
        inputRect_ = c;
        SDL_Rect r{c.left * zoom_, c.top * zoom_, c.Width() * zoom_, c.Height() * zoom_};
        SDL_SetTextInputRect(&r);
    }
}

namespace {

// Copies the raster of the logical rectangle `r` of `screen` to `dst` (rows
// `pitch` bytes apart), each raster pixel as `rep` x `rep` pixels there, the
// caret's cells inverted.
void CopyFrame(const Bitmap& screen, const Rect& r, const Rect& caret, int rep, unsigned char* dst,
               int pitch) {
    // Two factors make up the window's scale: `k` raster pixels per logical pixel and `rep` window
    // pixels per raster pixel. At zoom 2, a screen of scale 2 has rep 1 and one of scale 1 has rep
    // 2; z is 2 in both cases.
    const int k = screen.Scale();
    const int z = k * rep;  // window pixels a side per logical pixel
    // Clipped to the copied area, because inverting pixels that were not just copied would turn a
    // caret already shown back off. A caller therefore has to include the caret's old and new
    // places in the changed area.
    const Rect c = caret.Intersect(r);
    const auto rowPixels = static_cast<std::size_t>(r.Width()) * k;
    for (int y = r.top * k; y < r.bottom * k; ++y) {
        const Pixel* from = screen.Pixels() + static_cast<std::size_t>(y) * screen.RasterWidth();
        const bool caretRow = y >= c.top * k && y < c.bottom * k;
        for (int zy = 0; zy < rep; ++zy) {
            // Raster row 5 with rep 2 fills rows 10 and 11.
            const std::size_t line = static_cast<std::size_t>(y) * rep + zy;
            // The pitch is in bytes and may exceed the row's width, so the offset is taken before
            // the cast.
            auto* row = reinterpret_cast<Pixel*>(dst + line * static_cast<std::size_t>(pitch));
            if (rep == 1) {
                std::memcpy(row + r.left * k, from + r.left * k, rowPixels * sizeof(Pixel));
            } else {
                for (int x = r.left * k; x < r.right * k; ++x)
                    std::fill_n(row + static_cast<std::size_t>(x) * rep, rep, from[x]);
            }
            if (caretRow) {
                // Flips red, green and blue and leaves the top byte alone. It happens in the
                // destination, so the screen bitmap never holds the caret.
                for (int x = c.left * z; x < c.right * z; ++x)
                    row[x] ^= 0x00FFFFFFu;
            }
        }
    }
}

}  // namespace

// The inner max keeps a scale of 0 from dividing, the outer one keeps the result at 1 or more. At
// zoom 3, scale 1 gives 3 and scale 3 gives 1.
int SdlBackend::Replication(const Bitmap& screen) const {
    // The screen is drawn at the window's resolution, one raster pixel to one
    // window pixel; only a screen that could not be had at that scale has its
    // pixels repeated.
    return std::max(1, zoom_ / std::max(1, screen.Scale()));
}

void SdlBackend::PresentToSurface(const Bitmap& screen, const Rect& changed, const Rect& caret) {
    // Asked for each frame, as SDL replaces the surface when the window changes size.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr)
        return;
    const int rep = Replication(screen);
    const int z = screen.Scale() * rep;
    // Clipped to whole logical pixels of the surface, so a surface smaller than the frame is not
    // written past its end.
    const Rect all = screen.Bounds().Intersect({0, 0, surface->w / z, surface->h / z});
    // A surface not seen before holds nothing of earlier frames, so the whole picture is copied
    // into it instead of just the change.
    const Rect r = surface == shownSurface_ ? changed.Intersect(all) : all;
    shownSurface_ = surface;
    if (r.IsEmpty())
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    CopyFrame(screen, r, caret, rep, static_cast<unsigned char*>(surface->pixels), surface->pitch);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    PlaceInputRect(caret.Intersect(screen.Bounds()));
    const SDL_Rect shown{r.left * z, r.top * z, r.Width() * z, r.Height() * z};
    SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
}

void SdlBackend::Present(const Bitmap& screen, const Rect& changed, const Rect& caret) {
    if (screen.Width() != size_.width || screen.Height() != size_.height) {
        return;  // a resize is on its way through the queue
    }
    if (surfacePresent_) {
        PresentToSurface(screen, changed, caret);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    const Rect c = caret.Intersect(screen.Bounds());
    // A locked streaming texture need not hold its old pixels, so the whole frame is written and
    // `changed` plays no part on this path.
    CopyFrame(screen, screen.Bounds(), c, Replication(screen), static_cast<unsigned char*>(pixels),
              pitch);
    // The new pixels must be handed back before the renderer can draw the texture.
    SDL_UnlockTexture(texture_);
    PlaceInputRect(c);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlBackend::SetCursor(CursorShape shape) {
    SDL_Cursor* c = shape == CursorShape::Wait ? wait_ : arrow_;
    // A cursor that could not be made leaves the current one in place.
    if (c) {
        SDL_SetCursor(c);
    }
}

void SdlBackend::SetTitle(std::u16string_view title) {
    SDL_SetWindowTitle(window_, ToUtf8(title).c_str());
}

void SdlBackend::Raise() {
    SDL_RaiseWindow(window_);
}

}  // namespace platform::sdl
