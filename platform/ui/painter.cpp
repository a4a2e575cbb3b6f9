/*
 * Turns invalid marks on windows into pixels on the screen. InvalidateScreen spreads a screen
 * rectangle over the shown windows it touches, setting frameDirty_ and adding to invalid_.
 * PaintAll then walks the window trees parents first and hands each window to PaintWindow, which
 * draws the frame before the client area. Both paint steps clear their mark before drawing, clip
 * to the window's visible region and report the touched area with MarkChanged, for the screen to
 * show later.
 */
#include "platform/ui/painter.h"

#include <memory>

#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/font.h"

namespace platform {
namespace {

// Built once, on first use, and kept for the life of the program; when the font cannot be created,
// titles use the default one.
const Font& TitleFont() {
    static std::unique_ptr<Font> font = [] {
        FontDescription d;
        d.height = -13;
        d.weight = kFontWeightBold;
        d.SetFaceName(u"Tahoma");
        return Font::Create(d);
    }();
    return font ? *font : Font::Default();
}

}  // namespace

void Painter::InvalidateScreen(const Rect& screenRect) {
    if (screenRect.IsEmpty()) {
        return;
    }
    for (auto& [id, w] : registry_.All()) {
        if (!w->IsShown()) {
            continue;
        }
        Rect ws = w->ScreenRect();
        if (!ws.Intersects(screenRect)) {
            continue;
        }
        Rect frame = ws.Intersect(screenRect);
        Rect client = w->client_.Offset(ws.left, ws.top);
        // The frame needs painting when the touched part reaches outside the client area. If the
        // client starts at y 77 on the screen, a strip from 70 to 90 dirties the frame and also
        // invalidates the client from 77 down.
        if (!client.Contains(frame)) {
            w->frameDirty_ = true;
        }
        Rect c = client.Intersect(screenRect);
        if (!c.IsEmpty()) {
            // Back to client coordinates, which invalid_ is kept in: with the client at (101, 77),
            // screen point (111, 87) becomes (10, 10).
            w->InvalidateRect(c.Offset(-client.left, -client.top), true);
        }
    }
    screen_.MarkChanged(screenRect.Intersect(screen_.Bounds()));
}

// Parents come before their children and earlier siblings before later ones, so later entries
// paint over earlier ones. An invisible window leaves out its whole subtree.
void Painter::CollectPaintOrder(Window& window, std::vector<Window*>& out) const {
    if (!window.IsVisible()) {
        return;
    }
    out.push_back(&window);
    for (Window* c : window.children_) {
        CollectPaintOrder(*c, out);
    }
}

bool Painter::PaintPending() const {
    for (const auto& [id, w] : registry_.All()) {
        if (w->IsShown() && (w->frameDirty_ || !w->invalid_.IsEmpty())) {
            return true;
        }
    }
    return false;
}

void Painter::PaintAll() {
    std::vector<Window*> order;
    for (Window* top : registry_.TopLevelWindows()) {
        CollectPaintOrder(*top, order);
    }
    std::vector<WindowId> ids;
    ids.reserve(order.size());
    for (Window* w : order) {
        ids.push_back(w->Id());
    }
    // A handler may destroy windows; look each one up again before painting it.
    for (WindowId id : ids) {
        if (Window* w = registry_.Find(id)) {
            PaintWindow(*w);
        }
    }
    // Whatever is still invalid belongs to hidden windows; it is painted when they show.
    for (auto& [id, w] : registry_.All()) {
        if (!w->IsShown()) {
            w->frameDirty_ = false;
        }
    }
}

// A hidden window returns with its marks untouched.
void Painter::PaintWindow(Window& window) {
    if (!window.IsShown()) {
        return;
    }
    if (window.frameDirty_) {
        window.frameDirty_ = false;
        PaintFrame(window);
    }
    if (!window.invalid_.IsEmpty()) {
        PaintClient(window);
    }
}

void Painter::PaintClient(Window& window) {
    Rect screen = window.ScreenRect();
    Point origin{screen.left + window.client_.left, screen.top + window.client_.top};
    Region clip = window.invalid_;
    // Taken before the region is moved to screen coordinates, because OnPaint expects client
    // coordinates.
    Rect invalid = clip.Bounds();
    bool erase = window.erase_;
    // Cleared first: what the handlers invalidate while painting stays invalid.
    window.invalid_.Clear();
    window.erase_ = false;
    clip.Offset(origin.x, origin.y);
    clip.Intersect(registry_.VisibleRegion(window, true));
    // The marks are already cleared, so a part with no visible pixels must be invalidated again
    // once it is uncovered.
    if (clip.IsEmpty()) {
        return;
    }
    Surface surface(screen_.Pixels());
    surface.SetOrigin(origin);
    surface.SetClipRects(clip.Rects());
    surface.SetTextObserver(textObserver_);
    // Kept aside because OnEraseBackground may destroy the window; the lookup by id then skips
    // OnPaint without touching the object.
    WindowId id = window.Id();
    if (erase) {
        window.OnEraseBackground(surface);
    }
    if (registry_.Find(id)) {
        window.OnPaint(surface, invalid);
    }
    // Uses the local clip, not the window, which OnPaint may have destroyed.
    screen_.MarkChanged(clip.Bounds());
}

void Painter::PaintFrame(Window& window) {
    Region clip = registry_.VisibleRegion(window, false);
    if (clip.IsEmpty()) {
        return;
    }
    Rect screen = window.ScreenRect();
    Surface s(screen_.Pixels());
    s.SetOrigin({screen.left, screen.top});
    s.SetClipRects(clip.Rects());
    s.SetTextObserver(textObserver_);
    int w = screen.Width();
    int h = screen.Height();
    unsigned style = window.Style();
    if (style & WINDOW_BORDER) {
        s.FrameRect({0, 0, w, h}, SystemColour(SystemColourIndex::WindowFrame));
    }
    if (style & WINDOW_TITLEBAR) {
        // Keeps the title bar inside the border: a bordered window 200 wide gets a bar from 1 to
        // 199.
        int inset = (style & WINDOW_BORDER) ? 1 : 0;
        Rect bar{inset, inset, w - inset, inset + kTitleBarHeight};
        s.FillRect(bar, SystemColour(SystemColourIndex::Window));
        s.FillRect({bar.left, bar.bottom - 1, bar.right, bar.bottom},
                   SystemColour(SystemColourIndex::ButtonShadow));
        const Font* before = s.SelectFont(&TitleFont());
        s.SetTextColour(SystemColour(SystemColourIndex::ActiveCaption));
        s.SetBackColour(SystemColour(SystemColourIndex::Window));
        Rect ok = window.TitleOkRect();
        // The caption stops 4 pixels before the OK button, or 6 pixels before the bar's end
        // without one, so a long caption is cut off there.
        Rect textClip{bar.left + 6, bar.top, ok.IsEmpty() ? bar.right - 6 : ok.left - 4,
                      bar.bottom - 1};
        int textHeight = s.Metrics().height;
        // Centred above the one-pixel line at the bar's bottom: a text height of 15 leaves (26 - 1
        // - 15) / 2 = 5 pixels above.
        s.DrawText({textClip.left, bar.top + (kTitleBarHeight - 1 - textHeight) / 2},
                   window.Caption(), textClip);
        if (!ok.IsEmpty()) {
            bool pressed = input_.OkButtonPressed(window);
            Colour face = pressed ? SystemColour(SystemColourIndex::Highlight)
                                  : SystemColour(SystemColourIndex::ActiveCaption);
            s.FillRect(ok, face);
            s.SetTextColour(SystemColour(SystemColourIndex::CaptionText));
            s.SetBackColour(face);
            Size ext = s.TextExtent(u"ok");
            s.DrawText(
                {ok.left + (ok.Width() - ext.width) / 2, ok.top + (ok.Height() - ext.height) / 2},
                u"ok", ok);
        }
        s.SelectFont(before);
    }
    for (bool vertical : {true, false}) {
        ScrollBarKind kind = vertical ? ScrollBarKind::Vertical : ScrollBarKind::Horizontal;
        Rect bar = window.ScrollBarRect(kind);
        if (bar.IsEmpty()) {
            continue;
        }
        PaintScrollBar(s, bar, vertical, window.GetScrollInfo(kind), window.IsEnabled(),
                       input_.PressedScrollPart(window, vertical));
    }
    // Neither bar covers the square where they meet, so it is filled here; a client area ending at
    // 187 gives a square from 187 to 200.
    if ((style & WINDOW_VSCROLL) && (style & WINDOW_HSCROLL)) {
        Rect c = window.ClientRectInWindow();
        s.FillRect({c.right, c.bottom, c.right + kScrollBarSize, c.bottom + kScrollBarSize},
                   SystemColour(SystemColourIndex::ButtonFace));
    }
    // Marks the whole window rather than the clip, cut to the screen because a window may reach
    // past its edge.
    screen_.MarkChanged(screen.Intersect(screen_.Bounds()));
}

}  // namespace platform
