/*
 * Tracks windows through raw pointers it does not own: a map by id, a list of top-level windows,
 * and the ids of the focus and capture holders. Those two ids are resolved through Find on each
 * use, so one whose window is gone yields null. Hit testing walks the stacking order from the top
 * down, while the visible region starts from one window and cuts away what lies above it and its
 * ancestors.
 */
#include "platform/ui/window_registry.h"

#include <algorithm>

namespace platform {

bool EnabledInTree(const Window* w) {
    for (; w; w = w->Parent()) {
        if (!w->IsEnabled()) {
            return false;
        }
    }
    return true;
}

// Cuts the links between the remaining windows, so that one destroyed after the registry has no
// parent or child pointer left to follow.
WindowRegistry::~WindowRegistry() {
    for (auto& [id, window] : windows_) {
        window->id_ = 0;
        window->children_.clear();
        window->parent_ = nullptr;
    }
}

// `parent` only decides whether the window joins the top-level list; parent_ and children_ are not
// set here. Ids count up from 1 and are not given back by Unregister, so a kept id does not come
// to mean a newer window.
WindowId WindowRegistry::Register(Window& window, Window* parent) {
    WindowId id = nextId_++;
    window.id_ = id;
    windows_[id] = &window;
    if (!parent) {
        topLevels_.push_back(&window);
    }
    return id;
}

void WindowRegistry::Unregister(Window& window) {
    WindowId id = window.id_;
    windows_.erase(id);
    topLevels_.erase(std::remove(topLevels_.begin(), topLevels_.end(), &window), topLevels_.end());
    // The focus is dropped silently: neither OnFocusLost nor OnFocusGained is called.
    if (focus_ == id) {
        focus_ = 0;
    }
    if (capture_ == id) {
        capture_ = 0;
    }
    window.id_ = 0;
}

bool WindowRegistry::BringToTop(Window& topLevel) {
    auto it = std::find(topLevels_.begin(), topLevels_.end(), &topLevel);
    // The end test must come first, as end() + 1 is not valid. With [a, b, c], raising a gives [b,
    // c, a].
    if (it == topLevels_.end() || it + 1 == topLevels_.end()) {
        return false;
    }
    topLevels_.erase(it);
    topLevels_.push_back(&topLevel);
    return true;
}

Window* WindowRegistry::Find(WindowId id) const {
    if (id == 0) {
        return nullptr;
    }
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
}

Window* WindowRegistry::ActiveWindow() const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        if ((*it)->IsShown()) {
            return *it;
        }
    }
    return nullptr;
}

Window* WindowRegistry::WindowAt(Point p) const {
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
        Window* w = *it;
        if (!w->IsVisible() || !w->ScreenRect().Contains(p)) {
            continue;
        }
        // Descend into the topmost child under the point, while inside the client area.
        while (true) {
            Window* next = nullptr;
            // Converted anew at each level, because a child's rect_ is relative to its parent's
            // client area. A point on the frame finds no child and gives w itself.
            Point client = w->ScreenToClient(p);
            if (w->ClientRect().Contains(client)) {
                for (auto c = w->children_.rbegin(); c != w->children_.rend(); ++c) {
                    if ((*c)->IsVisible() && (*c)->rect_.Contains(client)) {
                        next = *c;
                        break;
                    }
                }
            }
            if (!next) {
                return w;
            }
            w = next;
        }
    }
    return nullptr;
}

void WindowRegistry::SetFocus(Window* window) {
    if (window && (!window->Exists() || !EnabledInTree(window))) {
        return;
    }
    Window* old = Focus();
    if (old == window) {
        return;
    }
    // Set before either handler runs, so a handler that calls Focus() or SetFocus() starts from
    // the new holder.
    focus_ = window ? window->Id() : 0;
    // Taking the focus away from everything is a loss too: the view must
    // hide its caret and let go of the mouse.
    if (old) {
        old->OnFocusLost(window);
    }
    // The old window's handler may have moved the focus elsewhere.
    if (window && window->Exists() && focus_ == window->Id()) {
        window->OnFocusGained(old);
    }
}

Region WindowRegistry::VisibleRegion(const Window& window, bool client) const {
    Region none;
    if (!window.IsShown()) {
        return none;
    }
    Rect screen = window.ScreenRect();
    // client_ is relative to the window's own corner: with screen at (100, 50) and client_
    // starting at (4, 20), area starts at (104, 70).
    Rect area = client ? window.client_.Offset(screen.left, screen.top) : screen;
    // Clipped by every ancestor's client area.
    for (const Window* p = window.parent_; p; p = p->parent_) {
        Rect ps = p->ScreenRect();
        area = area.Intersect(p->client_.Offset(ps.left, ps.top));
    }
    area = area.Intersect(screen_.Bounds());
    Region region(area);
    if (region.IsEmpty()) {
        return region;
    }
    if (!client) {
        Rect cl = window.client_.Offset(screen.left, screen.top);
        region.Subtract(cl);
    } else {
        for (const Window* c : window.children_) {
            if (c->IsVisible()) {
                region.Subtract(c->ScreenRect());
            }
        }
    }
    // Siblings above it, and above each ancestor, cover it.
    const Window* w = &window;
    for (; w->parent_; w = w->parent_) {
        const auto& siblings = w->parent_->children_;
        auto it = std::find(siblings.begin(), siblings.end(), w);
        // Siblings later in children_ are above w. Their rects need no clipping, as region already
        // lies within the parent's client area.
        for (++it; it != siblings.end(); ++it) {
            if ((*it)->IsVisible()) {
                region.Subtract((*it)->ScreenRect());
            }
        }
    }
    // w is now the outermost ancestor, or the window itself if it has no parent.
    auto top = std::find(topLevels_.begin(), topLevels_.end(), w);
    if (top != topLevels_.end()) {
        for (++top; top != topLevels_.end(); ++top) {
            if ((*top)->IsVisible()) {
                region.Subtract((*top)->ScreenRect());
            }
        }
    }
    return region;
}

}  // namespace platform
