#pragma once
// Windows: a tree per top-level window, each with a rectangle, a frame
// (scroll bars, a dialog's title bar), a client area and virtual handlers.
// The object is owned by whoever made it; the window system only points at
// it between Create() and Destroy().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/gfx/geometry.h"
#include "platform/ui/message.h"
#include "platform/ui/region.h"
#include "platform/ui/scroll_bar.h"

namespace platform {

class Application;
class Surface;

enum WindowStyle : unsigned {
    WINDOW_VISIBLE = 1u << 0,
    WINDOW_DISABLED = 1u << 1,
    WINDOW_VSCROLL = 1u << 2,   // a vertical scroll bar in the frame
    WINDOW_HSCROLL = 1u << 3,   // a horizontal scroll bar in the frame
    WINDOW_TITLEBAR = 1u << 4,  // a dialog's title bar with the caption
    WINDOW_TITLE_OK = 1u << 5,  // an OK button in the title bar (sends COMMAND_OK)
    WINDOW_BORDER = 1u << 6,    // a 1-pixel frame
    // Class styles
    WINDOW_DOUBLECLICKS = 1u << 8,  // the second press of a double click arrives as such
    WINDOW_BACKGROUND = 1u << 9,    // erase with the window colour (no brush otherwise)
};

inline constexpr int kTitleBarHeight = 26;

using WindowId = std::uint32_t;

class Window {
  public:
    Window();
    virtual ~Window();  // destroys the window if it still exists (without handlers of derived
                        // classes)
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- life cycle
    // `rect` is in the parent's client coordinates (screen for a top-level
    // window). False when the window exists already or OnCreate refuses.
    [[nodiscard]] bool Create(Window* parent, const Rect& rect, unsigned style,
                              std::u16string_view caption = {}, int controlId = 0);
    // Destroys the children, then this window (OnDestroy runs first).
    void Destroy();
    bool Exists() const { return id_ != 0; }
    WindowId Id() const { return id_; }
    int ControlId() const { return controlId_; }

    // --- tree
    Window* Parent() const { return parent_; }
    const std::vector<Window*>& Children() const { return children_; }
    Window* TopLevel();
    Window* ChildById(int controlId) const;
    bool IsAncestorOf(const Window* other) const;  // true for itself too

    // --- geometry
    Rect WindowRect() const { return rect_; }  // in the parent's client coordinates
    Rect ScreenRect() const;
    Rect ClientRect() const;          // (0, 0, client width, client height)
    Rect ClientRectInWindow() const;  // the client area within WindowRect, window coordinates
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    void Move(const Rect& rect);

    // --- state
    unsigned Style() const { return style_; }
    void Show(bool show);
    bool IsVisible() const { return (style_ & WINDOW_VISIBLE) != 0; }
    // Visible with every ancestor visible.
    bool IsShown() const;
    void Enable(bool enable);
    bool IsEnabled() const { return (style_ & WINDOW_DISABLED) == 0; }
    void SetCaption(std::u16string_view caption);
    const std::u16string& Caption() const { return caption_; }

    // --- focus and capture
    void SetFocus();
    bool HasFocus() const;
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;

    // --- painting
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect& clientRect, bool erase = true);
    void InvalidateRegion(const Region& clientRegion, bool erase = true);
    void Validate();
    const Region& InvalidRegion() const { return invalid_; }
    // Repaints the invalid part now instead of when the queue is idle.
    void UpdateNow();
    // Moves the pixels of `area` (client coordinates; empty = the client area)
    // by (dx, dy); the strip that is uncovered becomes invalid, and so does
    // whatever was invalid inside `area`, moved along.
    void ScrollPixels(int dx, int dy, const Rect& area = {});

    // --- scroll bars of the frame
    void SetScrollInfo(ScrollBarKind bar, int min, int max, int page, int pos, bool redraw = true);
    void SetScrollPos(ScrollBarKind bar, int pos, bool redraw = true);
    ScrollInfo GetScrollInfo(ScrollBarKind bar) const;
    bool ScrollBarEnabled(ScrollBarKind bar) const;
    // The bar's rectangle in window coordinates (empty without the bar).
    Rect ScrollBarRect(ScrollBarKind bar) const;
    Rect TitleOkRect() const;  // window coordinates; empty without the button

    // --- timers and messages
    bool SetTimer(int timerId, int periodMs);
    bool KillTimer(int timerId);
    void Post(Message message);
    void PostCommand(int command);
    bool SendCommand(int command) { return OnCommand(command, nullptr); }
    bool SendNotify(Window* child, int code) { return OnNotify(child, code); }

    // --- handlers. Returning false from the bool ones passes input on to the parent.
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}
    virtual void OnSize(Size client) { (void)client; }
    // The screen has a new size, and the windows that filled it fill it again;
    // a top-level window that did not may take a new place.
    virtual void OnScreenResized() {}
    virtual void OnPaint(Surface& surface, const Rect& invalid);
    // True when the background counts as erased; the default fills it with
    // the window colour for WINDOW_BACKGROUND windows and leaves it otherwise.
    virtual bool OnEraseBackground(Surface& surface);
    virtual bool OnKeyDown(int key, unsigned modifiers);
    virtual bool OnKeyUp(int key, unsigned modifiers);
    virtual bool OnChar(char16_t ch);
    // An input method's text while it is composed, before it is committed as
    // characters; `cursor` in units of `text`. Empty text: the composition ended.
    virtual void OnComposition(std::u16string_view text, int cursor) {
        (void)text;
        (void)cursor;
    }
    virtual void OnFocusGained(Window* previous) { (void)previous; }
    virtual void OnFocusLost(Window* next) { (void)next; }
    virtual bool OnMouseDown(Point p, unsigned modifiers);
    virtual bool OnMouseMove(Point p, unsigned modifiers);
    virtual bool OnMouseUp(Point p, unsigned modifiers);
    virtual bool OnDoubleClick(Point p, unsigned modifiers);
    // The middle button pressed (the desktop's paste of its selected text).
    virtual bool OnMiddleClick(Point p, unsigned modifiers) {
        return (void)p, (void)modifiers, false;
    }
    virtual void OnTimer(int timerId) { (void)timerId; }
    virtual void OnVScroll(int code, int position) { (void)code, (void)position; }
    virtual void OnHScroll(int code, int position) { (void)code, (void)position; }
    virtual bool OnCommand(int command, Window* from);
    virtual bool OnNotify(Window* child, int code);
    // The user asked to close the window (the desktop's close button); the
    // default ends the program for a top-level window.
    virtual void OnClose();
    // Keyboard messages are offered here first, from the focused window up to
    // its top-level window; true consumes the message (accelerators).
    virtual bool PreTranslateMessage(const Message& message) {
        (void)message;
        return false;
    }

  private:
    friend class Application;
    friend class InputRouter;
    friend class Painter;
    friend class WindowRegistry;

    void DestroyTree(bool runHandlers);
    void LayoutClient();

    Application* app_ = nullptr;
    WindowId id_ = 0;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    Rect rect_;
    Rect client_;  // in window coordinates
    unsigned style_ = 0;
    std::u16string caption_;
    int controlId_ = 0;
    Region invalid_;  // client coordinates
    bool erase_ = false;
    bool frameDirty_ = false;
    ScrollInfo bars_[2];  // Horizontal, Vertical
};

}  // namespace platform
