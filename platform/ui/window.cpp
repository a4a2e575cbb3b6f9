/*
 * Implements the window tree and each window's geometry, pending repaints and frame state. Create
 * registers a window with the Application, which holds what windows share, such as focus, capture,
 * caret and screen. rect_ is relative to the parent's client area and client_ to the window's own
 * corner, so conversions to screen coordinates add both. Changes to content collect in invalid_
 * and changes to the frame set frameDirty_, while moving, hiding or destroying a shown window
 * invalidates the screen area it covered.
 */
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/surface.h"

namespace platform {

Window::Window() = default;

Window::~Window() {
    if (Exists()) {
        // The derived part is already gone here, so OnDestroy runs as Window's own version; a
        // subclass that needs its override called must Destroy the window before this point.
        DestroyTree(true);
    }
}

bool Window::Create(Window* parent, const Rect& rect, unsigned style, std::u16string_view caption,
                    int controlId) {
    if (Exists() || (parent && !parent->Exists()) || !Application::Exists()) {
        return false;
    }
    app_ = &Application::Current();
    rect_ = rect;
    style_ = style;
    caption_ = std::u16string(caption);
    controlId_ = controlId;
    parent_ = parent;
    // The client area must be worked out before OnCreate runs, so that OnCreate sees its real
    // size.
    LayoutClient();
    id_ = app_->Register(*this, parent);
    if (parent) {
        parent->children_.push_back(this);
    }
    if (!OnCreate()) {
        Destroy();
        return false;
    }
    if (!Exists()) {
        return false;  // OnCreate destroyed it
    }
    // The size goes out before the first paint. Whatever OnCreate and OnSize invalidated is then
    // replaced by the whole client area, to be erased.
    OnSize({client_.Width(), client_.Height()});
    invalid_.Clear();
    Invalidate(true);
    frameDirty_ = true;
    return true;
}

void Window::Destroy() {
    if (Exists()) {
        DestroyTree(true);
    }
}

void Window::DestroyTree(bool runHandlers) {
    Application& app = *app_;
    // Taken now because both depend on parent_ and on the window still existing, which are gone by
    // the time the area is invalidated.
    Rect screen = ScreenRect();
    bool shown = IsShown();
    Window* focus = app.Focus();
    if (focus && IsAncestorOf(focus) && runHandlers) {
        app.SetFocus(nullptr);  // otherwise Unregister forgets it quietly
    }
    if (runHandlers) {
        OnDestroy();
    }
    // A copy, because each child erases itself from children_ while being destroyed. A handler may
    // also have destroyed a later child already, hence the Exists test.
    std::vector<Window*> children = children_;
    for (Window* child : children) {
        if (child->Exists()) {
            child->DestroyTree(runHandlers);
        }
    }
    if (app.CaretOwner() == this) {
        app.DestroyCaret();
    }
    if (app.Capture() == this) {
        app.ReleaseCapture();
    }
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    app.Unregister(*this);  // also drops its timers and posted messages' target
    id_ = 0;
    children_.clear();
    Window* parent = parent_;
    parent_ = nullptr;
    invalid_.Clear();
    if (shown && (!parent || parent->Exists())) {
        app.InvalidateScreen(screen);
    }
}

Window* Window::TopLevel() {
    Window* w = this;
    while (w->parent_) {
        w = w->parent_;
    }
    return w;
}

Window* Window::ChildById(int controlId) const {
    for (Window* child : children_) {
        if (child->controlId_ == controlId) {
            return child;
        }
    }
    return nullptr;
}

// A window counts as its own ancestor, and null gives false; Show and DestroyTree rely on this to
// find the focus in the window itself or below it.
bool Window::IsAncestorOf(const Window* other) const {
    for (const Window* w = other; w; w = w->parent_) {
        if (w == this) {
            return true;
        }
    }
    return false;
}

Rect Window::ScreenRect() const {
    Rect r = rect_;
    for (const Window* p = parent_; p; p = p->parent_) {
        // A child at {10, 10} in a parent at {100, 50} whose client area begins at {1, 20} is at
        // {111, 80} on the screen.
        r = r.Offset(p->rect_.left + p->client_.left, p->rect_.top + p->client_.top);
    }
    return r;
}

Rect Window::ClientRect() const { return {0, 0, client_.Width(), client_.Height()}; }

Rect Window::ClientRectInWindow() const { return client_; }

Point Window::ClientToScreen(Point p) const {
    Rect s = ScreenRect();
    return {p.x + s.left + client_.left, p.y + s.top + client_.top};
}

Point Window::ScreenToClient(Point p) const {
    Rect s = ScreenRect();
    return {p.x - s.left - client_.left, p.y - s.top - client_.top};
}

void Window::LayoutClient() {
    Rect c{0, 0, rect_.Width(), rect_.Height()};
    if (style_ & WINDOW_BORDER) {
        c = c.Inflate(-1, -1);
    }
    if (style_ & WINDOW_TITLEBAR) {
        c.top += kTitleBarHeight;
    }
    if (style_ & WINDOW_VSCROLL) {
        c.right -= kScrollBarSize;
    }
    if (style_ & WINDOW_HSCROLL) {
        c.bottom -= kScrollBarSize;
    }
    // Keeps a window too small for its frame from getting a negative client size: at 10 wide with
    // a border and a vertical bar, right would be -4 and becomes 1.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    client_ = c;
}

void Window::Move(const Rect& rect) {
    if (!Exists() || rect == rect_) {
        return;
    }
    Rect oldScreen = ScreenRect();
    Size oldClient{client_.Width(), client_.Height()};
    rect_ = rect;
    LayoutClient();
    if (IsShown()) {
        // The old place must be repainted by what lay beneath and the new one by this window.
        // OnSize follows only when the client size changed, not for a plain move.
        app_->InvalidateScreen(oldScreen);
        app_->InvalidateScreen(ScreenRect());
    }
    Size client{client_.Width(), client_.Height()};
    if (client != oldClient) {
        OnSize(client);
    }
}

void Window::Show(bool show) {
    if (!Exists() || show == IsVisible()) {
        return;
    }
    Rect screen = ScreenRect();
    if (show) {
        style_ |= WINDOW_VISIBLE;
    } else {
        // Focus and capture are dropped from the whole subtree, since children disappear with
        // their parent.
        Window* focus = app_->Focus();
        if (focus && IsAncestorOf(focus)) {
            app_->SetFocus(nullptr);
        }
        if (app_->Capture() && IsAncestorOf(app_->Capture())) {
            app_->ReleaseCapture();
        }
        style_ &= ~WINDOW_VISIBLE;
    }
    // Asks the parent, because this window's own IsShown is false once it has been hidden, yet the
    // area it leaves must still be repainted.
    if (!parent_ || parent_->IsShown()) {
        app_->InvalidateScreen(screen);
    }
}

bool Window::IsShown() const {
    for (const Window* w = this; w; w = w->parent_) {
        if (!w->IsVisible()) {
            return false;
        }
    }
    return Exists();
}

void Window::Enable(bool enable) {
    if (enable == IsEnabled()) {
        return;
    }
    if (enable) {
        style_ &= ~WINDOW_DISABLED;
    } else {
        style_ |= WINDOW_DISABLED;
    }
    // ScrollBarEnabled depends on the enabled state, so the frame has to be drawn again.
    frameDirty_ = true;
}

void Window::SetCaption(std::u16string_view caption) {
    caption_ = std::u16string(caption);
    if (!Exists()) {
        return;
    }
    if (style_ & WINDOW_TITLEBAR) {
        frameDirty_ = true;
    }
}

void Window::SetFocus() {
    if (Exists()) {
        app_->SetFocus(this);
    }
}

bool Window::HasFocus() const { return Exists() && app_->Focus() == this; }

void Window::SetCapture() {
    if (Exists()) {
        app_->SetCapture(this);
    }
}

void Window::ReleaseCapture() {
    if (HasCapture()) {
        app_->ReleaseCapture();
    }
}

bool Window::HasCapture() const { return Exists() && app_->Capture() == this; }

void Window::Invalidate(bool erase) { InvalidateRect(ClientRect(), erase); }

void Window::InvalidateRect(const Rect& clientRect, bool erase) {
    if (!Exists()) {
        return;
    }
    Rect r = clientRect.Intersect(ClientRect());
    if (r.IsEmpty()) {
        return;
    }
    invalid_.Add(r);
    // One erasing request makes the whole pending repaint erase, until Validate clears it.
    erase_ = erase_ || erase;
}

void Window::InvalidateRegion(const Region& clientRegion, bool erase) {
    for (const Rect& r : clientRegion.Rects()) {
        InvalidateRect(r, erase);
    }
}

void Window::Validate() {
    invalid_.Clear();
    erase_ = false;
}

void Window::UpdateNow() {
    if (Exists()) {
        app_->PaintWindow(*this);
    }
}

void Window::ScrollPixels(int dx, int dy, const Rect& area) {
    if (!Exists() || (dx == 0 && dy == 0)) {
        return;
    }
    Rect a = area.IsEmpty() ? ClientRect() : area.Intersect(ClientRect());
    if (a.IsEmpty()) {
        return;
    }
    // What was waiting to be painted moves with the pixels.
    Region inside = invalid_;
    inside.Intersect(a);
    invalid_.Subtract(a);
    // With dy = -10, a pending {0, 50, 100, 60} becomes {0, 40, 100, 50}; parts pushed out of the
    // area are dropped.
    inside.Offset(dx, dy);
    inside.Intersect(a);
    invalid_.Add(inside);

    Point origin = ClientToScreen({0, 0});
    Rect screenArea = a.Offset(origin.x, origin.y);
    // Pixels are copied only if all of the area is visible. Scrolling a 100 by 100 area by dy =
    // -10 then leaves just the strip {0, 90, 100, 100} to paint.
    if (IsShown() && app_->VisibleRegion(*this, true).Covers(screenArea)) {
        Surface surface(app_->Screen());
        surface.ScrollPixels(screenArea, dx, dy);
        app_->MarkChanged(screenArea);
        Region strip(a);
        strip.Subtract(a.Offset(dx, dy));
        InvalidateRegion(strip, true);
    } else {
        // Pixels under other windows are not ours to move: paint it all again.
        InvalidateRect(a, true);
    }
}

void Window::SetScrollInfo(ScrollBarKind bar, int min, int max, int page, int pos, bool redraw) {
    ScrollInfo& info = bars_[bar == ScrollBarKind::Vertical ? 1 : 0];
    // A trackPos that differs from pos is taken as a drag in progress and is then left alone, so
    // that new limits do not pull the thumb away. It must be read before pos changes.
    bool tracking = info.trackPos != info.pos;
    info.min = min;
    // The limits are put in order first, because ClampScrollPos works from them: 0..99 with page
    // 10 turns a pos of 95 into 90.
    info.max = std::max(min, max);
    info.page = std::max(0, page);
    info.pos = ClampScrollPos(info, pos);
    if (!tracking) {
        info.trackPos = info.pos;
    }
    if (redraw) {
        frameDirty_ = true;
    }
}

void Window::SetScrollPos(ScrollBarKind bar, int pos, bool redraw) {
    ScrollInfo info = bars_[bar == ScrollBarKind::Vertical ? 1 : 0];
    SetScrollInfo(bar, info.min, info.max, info.page, pos, redraw);
}

ScrollInfo Window::GetScrollInfo(ScrollBarKind bar) const {
    return bars_[bar == ScrollBarKind::Vertical ? 1 : 0];
}

bool Window::ScrollBarEnabled(ScrollBarKind bar) const {
    return IsEnabled() && ScrollBarUsable(GetScrollInfo(bar));
}

Rect Window::ScrollBarRect(ScrollBarKind bar) const {
    if (bar == ScrollBarKind::Vertical) {
        if (!(style_ & WINDOW_VSCROLL)) {
            return {};
        }
        // The bar fills the strip that LayoutClient took from the right of the client area; with
        // both bars, the corner between them belongs to neither.
        return {client_.right, client_.top, client_.right + kScrollBarSize, client_.bottom};
    }
    if (!(style_ & WINDOW_HSCROLL)) {
        return {};
    }
    return {client_.left, client_.bottom, client_.right, client_.bottom + kScrollBarSize};
}

Rect Window::TitleOkRect() const {
    if ((style_ & (WINDOW_TITLEBAR | WINDOW_TITLE_OK)) != (WINDOW_TITLEBAR | WINDOW_TITLE_OK)) {
        return {};
    }
    int inset = (style_ & WINDOW_BORDER) ? 1 : 0;
    // The button is 28 wide with a gap of 3: in a bordered window 240 wide it spans 208 to 236.
    int right = rect_.Width() - inset - 3;
    return {right - 28, inset + 3, right, inset + kTitleBarHeight - 3};
}

bool Window::SetTimer(int timerId, int periodMs) {
    return Exists() && app_->SetTimer(*this, timerId, periodMs);
}

bool Window::KillTimer(int timerId) { return Exists() && app_->KillTimer(*this, timerId); }

void Window::Post(Message message) {
    if (Exists()) {
        app_->Post(this, std::move(message));
    }
}

void Window::PostCommand(int command) {
    Message m;
    m.kind = MessageKind::Command;
    m.id = command;
    Post(std::move(m));
}

void Window::OnPaint(Surface& surface, const Rect& invalid) {
    (void)surface;
    (void)invalid;
}

bool Window::OnEraseBackground(Surface& surface) {
    if (!(style_ & WINDOW_BACKGROUND)) {
        return false;
    }
    surface.FillRect(ClientRect(), SystemColour(SystemColourIndex::Window));
    return true;
}

bool Window::OnKeyDown(int, unsigned) { return false; }
bool Window::OnKeyUp(int, unsigned) { return false; }
bool Window::OnChar(char16_t) { return false; }
bool Window::OnMouseDown(Point, unsigned) { return false; }
bool Window::OnMouseMove(Point, unsigned) { return false; }
bool Window::OnMouseUp(Point, unsigned) { return false; }
bool Window::OnDoubleClick(Point, unsigned) { return false; }
bool Window::OnCommand(int, Window*) { return false; }
bool Window::OnNotify(Window*, int) { return false; }

void Window::OnClose() {
    // Closing a window without a parent ends the application; for a child this does nothing.
    if (!parent_ && app_) {
        app_->Quit(0);
    }
}

}  // namespace platform
