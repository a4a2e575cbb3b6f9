/*
 * Turns taps and the Space key into commands for the parent window, and paints push buttons,
 * picture buttons, check boxes and radio buttons. A press sets pressed_ and inside_, and the
 * release ends the press and calls the virtual Click. Check boxes and radio buttons override Click
 * to change their own state first and then call Button::Click, so the parent reads the new state
 * when OnCommand arrives. Painting works from the stored state alone, which is why a change of
 * state is followed by Invalidate.
 */
#include "platform/ui/controls/button.h"

#include <string>

#include "platform/system/codepage.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

// Changes this button only. Code that moves the default to another button has to clear the old one
// itself.
void Button::SetDefault(bool on) {
    if (isDefault_ != on) {
        isDefault_ = on;
        Invalidate();
    }
}

// A hidden button is refused as well as a disabled one, and without a parent the click goes
// nowhere. The parent gets both the id and the button itself.
void Button::Click() {
    if (!IsEnabled() || !IsShown()) {
        return;
    }
    if (Window* parent = Parent()) {
        parent->OnCommand(ControlId(), this);
    }
}

void Button::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::ButtonFace));
    DrawRaisedBorder(surface, r, Pressed());
    // This second frame lies over the light and shadow lines of the raised border, so a pressed
    // default button is recognised by its shifted text.
    if (isDefault_) {
        surface.FrameRect(r.Inflate(-1, -1), SystemColour(SystemColourIndex::WindowFrame));
    }
    Rect text = r.Inflate(-3, -2);
    if (Pressed()) {
        text = text.Offset(1, 1);
    }
    DrawLabelIn(
        surface, GetFont(), text, Caption(),
        SystemColour(IsEnabled() ? SystemColourIndex::ButtonText : SystemColourIndex::GreyText), 1);
    if (HasFocus()) {
        DrawFocusRect(surface, r.Inflate(-3, -3));
    }
}

// Space only starts the press; the click waits for the key to come up, so a repeating key still
// gives one click. inside_ is set too because Pressed() needs both flags. Other keys return false
// and stay open to the caller.
bool Button::OnKeyDown(int key, unsigned modifiers) {
    if (key == VK_SPACE && modifiers == 0) {
        pressed_ = inside_ = true;
        Invalidate();
        return true;
    }
    return false;
}

bool Button::OnKeyUp(int key, unsigned modifiers) {
    (void)modifiers;
    if (key == VK_SPACE && pressed_) {
        // The press is over before Click runs, since the parent may do anything in its handler,
        // including repainting this button.
        pressed_ = inside_ = false;
        Invalidate();
        Click();
        return true;
    }
    return false;
}

bool Button::OnMouseDown(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    SetFocus();
    pressed_ = inside_ = true;
    // With the capture, moves and the release reach this button even when the pointer has left it.
    SetCapture();
    Invalidate();
    return true;
}

bool Button::OnMouseMove(Point p, unsigned modifiers) {
    (void)modifiers;
    // While held, the button looks pressed only with the pointer over it. It repaints just when
    // the pointer crosses the edge, not at each move.
    if (pressed_) {
        const bool in = ClientRect().Contains(p);
        if (in != inside_) {
            inside_ = in;
            Invalidate();
        }
    }
    return true;
}

// Sliding off the button before letting go cancels the click. The capture is released before
// Click, so a handler that opens another window does not find the mouse still tied to this button.
bool Button::OnMouseUp(Point p, unsigned modifiers) {
    (void)modifiers;
    if (!pressed_) {
        return true;
    }
    pressed_ = false;
    ReleaseCapture();
    Invalidate();
    if (ClientRect().Contains(p)) {
        Click();
    }
    return true;
}

// --- BitmapButton

bool BitmapButton::LoadBitmaps(std::u16string_view baseName) {
    // A caption of OK, for example, looks for OKU, OKD, OKF and OKX. Pictures that are not found
    // leave a null pointer, which OnPaint copes with.
    const std::string base = ToUtf8(baseName);
    normal_ = LoadBitmapResource(base + "U");
    pressed_ = LoadBitmapResource(base + "D");
    focused_ = LoadBitmapResource(base + "F");
    disabled_ = LoadBitmapResource(base + "X");
    // The window is resized only once it exists; its top left corner stays where it was.
    if (normal_ && Exists()) {
        const Rect r = WindowRect();
        Move(Rect::FromSize({r.left, r.top}, normal_->Dimensions()));
    }
    Invalidate();
    return normal_ != nullptr;
}

// The result of loading is ignored on purpose of the fallback in OnPaint: a button without
// pictures is still created.
bool BitmapButton::OnCreate() {
    LoadBitmaps(Caption());
    return true;
}

// Disabled goes before pressed, and pressed before focused. A state whose picture is missing falls
// through to the next test and in the end to the normal picture.
void BitmapButton::OnPaint(Surface& surface, const Rect& invalid) {
    const Bitmap* image = normal_.get();
    if (!IsEnabled() && disabled_) {
        image = disabled_.get();
    } else if (Pressed() && pressed_) {
        image = pressed_.get();
    } else if (HasFocus() && focused_) {
        image = focused_.get();
    }
    if (image == nullptr) {
        Button::OnPaint(surface, invalid);  // no pictures: an ordinary button
        return;
    }
    // The background is filled first because the picture may not cover the whole client area.
    surface.FillRect(ClientRect(), SystemColour(SystemColourIndex::Window));
    surface.DrawBitmap({0, 0}, *image);
}

// --- CheckBox

namespace {

constexpr int kBoxSize = 13;

// Puts the mark at the left edge, centred in height. A client area 20 high gives (20 - 13) / 2 = 3
// pixels above the box.
Rect BoxRect(const Rect& client) {
    const int top = client.top + (client.Height() - kBoxSize) / 2;
    return {client.left, top, client.left + kBoxSize, top + kBoxSize};
}

void PaintLabel(Button& b, Surface& surface, const Rect& client, const Font& font) {
    const Rect text{client.left + kBoxSize + 4, client.top, client.right, client.bottom};
    DrawLabelIn(
        surface, font, text, b.Caption(),
        SystemColour(b.IsEnabled() ? SystemColourIndex::WindowText : SystemColourIndex::GreyText));
    if (b.HasFocus()) {
        // The focus rectangle hugs the words rather than the whole row: 2 pixels on either side,
        // cut to the room there is. Access marks are stripped before measuring because they are
        // not drawn.
        const int w =
            std::min(font.TextExtent(StripAccessMarks(b.Caption())).width + 4, text.Width());
        const int h = font.Metrics().height + 2;
        const int top = text.top + (text.Height() - h) / 2;
        DrawFocusRect(surface, {text.left - 2, top, text.left - 2 + w, top + h});
    }
}

}  // namespace

// Sends nothing to the parent, so a dialog can set its initial state without hearing a command.
void CheckBox::SetChecked(bool on) {
    if (checked_ != on) {
        checked_ = on;
        Invalidate();
    }
}

void CheckBox::Click() {
    if (!IsEnabled()) {
        return;
    }
    SetChecked(!checked_);
    Button::Click();
}

void CheckBox::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const Rect box = BoxRect(r);
    surface.FillRect(
        box, SystemColour(Pressed() ? SystemColourIndex::ButtonFace : SystemColourIndex::Window));
    surface.FrameRect(box, SystemColour(SystemColourIndex::WindowFrame));
    if (checked_) {
        const Colour c =
            SystemColour(IsEnabled() ? SystemColourIndex::WindowText : SystemColourIndex::GreyText);
        // A tick: down from the left, then up to the right.
        for (int t = 0; t < 2; ++t) {
            // The second pass draws the same tick one pixel lower, which makes the stroke thicker.
            surface.DrawLine({box.left + 3, box.top + 6 + t}, {box.left + 5, box.top + 8 + t}, c);
            surface.DrawLine({box.left + 5, box.top + 8 + t}, {box.left + 10, box.top + 3 + t}, c);
        }
    }
    PaintLabel(*this, surface, r, GetFont());
}

// --- RadioButton

std::vector<RadioButton*> RadioButton::Group() const {
    std::vector<RadioButton*> group;
    Window* parent = Parent();
    if (parent == nullptr) {
        return group;
    }
    const auto& siblings = parent->Children();
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self] != this) {
        ++self;
    }
    std::size_t first = self;
    while (first > 0) {
        auto* r = dynamic_cast<RadioButton*>(siblings[first]);
        if (r == nullptr || r->HasStyle(STYLE_GROUP)) {
            break;
        }
        auto* before = dynamic_cast<RadioButton*>(siblings[first - 1]);
        if (before == nullptr) {
            break;
        }
        --first;
    }
    for (std::size_t i = first; i < siblings.size(); ++i) {
        auto* r = dynamic_cast<RadioButton*>(siblings[i]);
        if (r == nullptr || (i != first && r->HasStyle(STYLE_GROUP))) {
            break;
        }
        group.push_back(r);
    }
    return group;
}

void RadioButton::SetChecked(bool on) {
    // The others are cleared directly, without any command to the parent. Unchecking touches this
    // button alone and may leave the group with none checked.
    if (on) {
        for (RadioButton* r : Group()) {
            if (r != this && r->checked_) {
                r->checked_ = false;
                r->Invalidate();
            }
        }
    }
    if (checked_ != on) {
        checked_ = on;
        Invalidate();
    }
}

// Tapping the button that is already checked still sends the command.
void RadioButton::Click() {
    if (!IsEnabled()) {
        return;
    }
    SetChecked(true);
    Button::Click();
}

bool RadioButton::IsTabStop() const {
    const auto group = Group();
    bool anyChecked = false;
    for (RadioButton* r : group) {
        anyChecked = anyChecked || r->checked_;
    }
    return anyChecked ? checked_ : (!group.empty() && group.front() == this);
}

bool RadioButton::OnKeyDown(int key, unsigned modifiers) {
    if (modifiers == 0 && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) {
        const auto group = Group();
        std::size_t i = 0;
        while (i < group.size() && group[i] != this) {
            ++i;
        }
        const bool forward = key == VK_DOWN || key == VK_RIGHT;
        for (std::size_t step = 1; step < group.size(); ++step) {
            // Steps round the group with wrap-around. In a group of 4, going back from index 0
            // gives (0 + 4 - 1) % 4 = 3; adding the size first keeps the unsigned sum from going
            // below zero.
            const std::size_t j =
                forward ? (i + step) % group.size() : (i + group.size() - step) % group.size();
            // Disabled and hidden buttons are passed over. The arrow moves the focus and checks
            // the button in one go, and the key counts as handled even when no other button can
            // take it.
            if (group[j]->IsEnabled() && group[j]->IsVisible()) {
                group[j]->SetFocus();
                group[j]->Click();
                break;
            }
        }
        return true;
    }
    return Button::OnKeyDown(key, modifiers);
}

void RadioButton::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const Rect box = BoxRect(r);
    const Colour frame = SystemColour(SystemColourIndex::WindowFrame);
    // A round mark drawn as an octagon outline, filled in the middle when checked.
    const int l = box.left, t = box.top, s = kBoxSize - 1;
    // With s = 12 the corners are cut by 4 pixels each. The filled middle covers offsets 4 to 8,
    // which leaves 4 pixels on every side.
    const Point pts[] = {{l + 4, t},         {l + s - 4, t}, {l + s, t + 4}, {l + s, t + s - 4},
                         {l + s - 4, t + s}, {l + 4, t + s}, {l, t + s - 4}, {l, t + 4}};
    for (int i = 0; i < 8; ++i) {
        surface.DrawLine(pts[i], pts[(i + 1) % 8], frame);
    }
    if (checked_) {
        surface.FillRect({l + 4, t + 4, l + s - 3, t + s - 3},
                         SystemColour(IsEnabled() ? SystemColourIndex::WindowText
                                                  : SystemColourIndex::GreyText));
    }
    PaintLabel(*this, surface, r, GetFont());
}

}  // namespace platform
