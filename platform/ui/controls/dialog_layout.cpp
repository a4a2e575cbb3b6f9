// Where a dialog stands and how its controls follow its size: the place over the owner, and
// the controls moved, stretched and spread as the dialog grows past its template.

#include <algorithm>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/gfx/surface.h"

namespace platform {

namespace {

// The device's screen, for which the full-screen dialogs were drawn: on a
// screen no larger they fill it, as there; on a larger one each keeps the
// room its controls need, so the text around it stays in sight.
constexpr Size kDeviceScreen{480, 640};

// A list that reaches into the lower half grows with the dialog's height.
bool HasGrowingList(const DialogTemplate& t) {
    for (const ControlTemplate& c : t.controls) {
        const bool list = c.kind == ControlKind::ListBox || c.kind == ControlKind::ListView ||
                          c.kind == ControlKind::TreeView;
        if (list && c.rect.bottom > t.rect.Height() / 2)
            return true;
    }
    return false;
}

}  // namespace

bool Dialog::FillsOwner() const {
    const Rect area = OwnerArea();
    return template_.fullScreen && area.Width() <= kDeviceScreen.width &&
           area.Height() <= kDeviceScreen.height;
}

unsigned Dialog::DialogStyle() const {
    unsigned style = WINDOW_VISIBLE | WINDOW_BACKGROUND | WINDOW_TITLEBAR;
    if (template_.titleOk) {
        style |= WINDOW_TITLE_OK;
    }
    if (!FillsOwner()) {
        style |= WINDOW_BORDER;
    }
    return style;
}

Rect Dialog::OwnerArea() const {
    if (owner_ != nullptr) {
        return owner_->ScreenRect();
    }
    const Size s = Application::Current().ScreenSize();
    return {0, 0, s.width, s.height};
}

Rect Dialog::PlaceOnScreen() const {
    const Rect area = OwnerArea();
    if (FillsOwner()) {
        return area;
    }
    // Centred over the owner, never larger. A dialog drawn for the device's
    // screen, or for its width, keeps that width; its height is what the
    // template's controls take, and a list takes a share of a large owner.
    int w = template_.rect.Width() + 2;  // the border's two pixels, as below
    int h = template_.rect.Height() + kTitleBarHeight + 2;
    if (template_.fullScreen) {
        w = kDeviceScreen.width;
        if (HasGrowingList(template_)) {
            w = std::max(w, area.Width() / 2);
            h = std::max(h, area.Height() * 2 / 3);
        }
    } else if (template_.fillWidth) {
        w = std::max(w, std::min(kDeviceScreen.width, area.Width()) - 16);
    }
    w = std::min(w, area.Width());
    h = std::min(h, area.Height());
    return Rect::FromSize({area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2},
                          {w, h});
}

void Dialog::CenterOverOwner() {
    if (!Exists())
        return;
    const Rect r = WindowRect();
    const Rect area = OwnerArea();
    Move(Rect::FromSize(
        {area.left + (area.Width() - r.Width()) / 2, area.top + (area.Height() - r.Height()) / 2},
        {r.Width(), r.Height()}));
}

namespace {

// Controls that take whatever width (or height) they are given.
bool Stretches(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::ComboBox:
        case ControlKind::ListBox:
        case ControlKind::ListView:
        case ControlKind::TreeView:
        case ControlKind::CheckBox:
        case ControlKind::Static:
            return true;
        default:
            return false;
    }
}

bool IsList(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ListView ||
           kind == ControlKind::TreeView;
}

bool SameRow(const Rect& a, const Rect& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void Dialog::OnSize(Size client) {
    Window::OnSize(client);
    if (!controls_.empty())
        LayoutControls();
}

void Dialog::OnScreenResized() {
    Move(PlaceOnScreen());
}

void Dialog::LayoutControls() {
    const Rect client = ClientRect();
    const int w = template_.rect.Width(), h = template_.rect.Height();
    if (w <= 0 || h <= 0)
        return;
    const int dx = std::max(0, client.Width() - w);
    const int dy = std::max(0, client.Height() - h);
    const Font& font = FontFor(template_.fontFace, template_.fontPoints);
    const std::size_t n = controls_.size();
    auto entry = [&](std::size_t i) -> const ControlTemplate& {
        return template_.controls[entries_[i]];
    };

    // How much each label needs beyond its template width; labels of one
    // column (same left and right) keep one width, so their fields line up.
    std::vector<int> grow(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const ControlTemplate& e = entry(i);
        if (e.kind != ControlKind::Static || e.text.empty() || (e.style & STYLE_NOPREFIX) != 0 ||
            e.text.find(u'\n') != std::u16string::npos)
            continue;
        grow[i] = std::max(0, font.TextExtent(StripAccessMarks(e.text)).width + 2 - e.rect.Width());
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (entry(j).kind == ControlKind::Static && entry(j).rect.left == entry(i).rect.left &&
                entry(j).rect.right == entry(i).rect.right && grow[j] > grow[i])
                grow[i] = grow[j];
        }
    }
    // What follows a grown label on its row moves right by as much.
    std::vector<int> shift(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (grow[i] == 0)
            continue;
        for (std::size_t j = 0; j < n; ++j) {
            if (j != i && SameRow(entry(j).rect, entry(i).rect) &&
                entry(j).rect.left >= entry(i).rect.right)
                shift[j] = std::max(shift[j], grow[i]);
        }
    }

    const int margin = 4;
    std::vector<Rect> rects(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ControlTemplate& e = entry(i);
        if (e.kind == ControlKind::SipPref)
            continue;
        const Rect t = e.rect;
        Rect r = t;
        if (Stretches(e.kind)) {
            r.left = t.left + shift[i];
            r.right = t.right + grow[i] + shift[i] + (t.right > w / 2 ? dx : 0);
            // Never past the right margin the template gave it.
            r.right =
                std::max(r.left + 1, std::min(r.right, client.right - std::max(0, w - t.right)));
        } else if (e.kind == ControlKind::Button || e.kind == ControlKind::DefaultButton) {
            // Push buttons spread over the width, keeping their share of it.
            auto spread = [&](int x) {
                return margin +
                       (x - margin) * (client.Width() - 2 * margin) / std::max(1, w - 2 * margin);
            };
            if (dx > 0) {
                r.left = spread(t.left);
                r.right = spread(t.right);
            }
        } else {
            const int move = shift[i] + ((e.kind == ControlKind::UpDown ||
                                          e.kind == ControlKind::BitmapButton) &&
                                                 t.left > w / 2
                                             ? dx
                                             : 0);
            r.left += move;
            r.right += move;
        }
        if (IsList(e.kind) && t.bottom > h / 2)
            r.bottom = std::max(r.top + 1, t.bottom + dy);
        rects[i] = r;
    }
    // A spin control, or a narrow drop-down button (a field's history),
    // stands at the right margin, its field reaching up to it.
    for (std::size_t i = 1; i < n; ++i) {
        const ControlKind kind = entry(i).kind;
        const bool beside = kind == ControlKind::UpDown ||
                            (kind == ControlKind::ComboBox && entry(i).rect.Width() <= 20);
        if (dx > 0 && beside && entry(i - 1).kind == ControlKind::Edit &&
            entry(i).rect.left > w / 2) {
            const int width = entry(i).rect.Width();
            rects[i].right = client.right - margin;
            rects[i].left = rects[i].right - width;
            rects[i - 1].right = rects[i].left;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (entry(i).kind != ControlKind::SipPref && controls_[i]->Exists() &&
            controls_[i]->WindowRect() != rects[i])
            controls_[i]->Move(rects[i]);
    }
}

}  // namespace platform
