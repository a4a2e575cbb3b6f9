/*
 * Runs a menu bar at the bottom of an owner window, with its drop-down popups, image buttons, tool
 * tips and status text. Popups and tips are separate windows created on the owner; the bar holds
 * them and shares its indexes, capture and focus with them. Opening a popup copies its items, lets
 * callbacks change them and fixes their states, then moves focus and capture to the new window. A
 * choice by key, mouse or script closes the popup first and then posts the command to the owner.
 * CreateBar must come first, since popups and tips need the owner.
 */
#include "platform/ui/controls/menu_bar.h"

#include <algorithm>
#include <memory>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

namespace {

// OnTimer tells the two timers apart by these ids, so they must differ.
constexpr int kToolTipTimer = 1;
constexpr int kToolTipDelayMs = 500;
// While a tip shown on hover is up: how often to look whether the pointer has left.
constexpr int kHoverCheckTimer = 2;
constexpr int kHoverCheckMs = 100;
constexpr int kImageButtonWidth = 24;
constexpr int kSeparatorWidth = 8;
constexpr int kStatusGap = 6;  // between the last button, the status text and the edge
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
// The function keys have consecutive codes, so nine past F1 is F10.
constexpr int kKeyF10 = VK_F1 + 9;

// A popup or tip may be closed from inside its own handlers: the window goes
// at once, the object once the handler has returned.
template <class T>
void Retire(std::unique_ptr<T>& window) {
    // Nothing to do for an empty pointer, so callers need not check first. On return the pointer
    // is null whichever branch below ran.
    if (!window)
        return;
    if (window->Exists())
        window->Destroy();
    if (Application::Exists()) {
        // The posted lambda holds the only reference, so the object is deleted when the queue
        // drops the call. A shared_ptr is used because a lambda that captures a unique_ptr cannot
        // be copied.
        std::shared_ptr<T> doomed(window.release());
        Application::Current().PostCall([doomed] {});
    } else {
        window.reset();
    }
}

std::string Narrow(std::u16string_view s) {
    return ToUtf8(s);
}

// A drop-down button shows its popup's text with every '&' taken out.
std::u16string BarLabel(std::u16string_view text) {
    // A doubled mark goes too: "R&&D" becomes "RD". ChooseByText compares menu names in this same
    // form.
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'&')
            out += c;
    }
    return out;
}

}  // namespace

// --- the tool tip: a small label above its button

class ToolTipWindow : public Window {
  public:
    void OnPaint(Surface& surface, const Rect& invalid) override {
        (void)invalid;
        const Rect r = ClientRect();
        surface.FillRect(r, SystemColour(SystemColourIndex::InfoBackground));
        surface.FrameRect(r, SystemColour(SystemColourIndex::WindowFrame));
        DrawTextIn(surface, ControlFont(), r.Inflate(-3, 0), Caption(),
                   SystemColour(SystemColourIndex::InfoText));
    }
    bool OnMouseDown(Point, unsigned) override { return false; }
};

// --- the open popup

class MenuPopupWindow : public Window {
  public:
    MenuPopupWindow(MenuBar& bar, MenuPopup items, std::vector<MenuCommandState> states)
        : bar_(bar), items_(std::move(items)), states_(std::move(states)) {}

    const MenuPopup& Items() const { return items_; }
    // Needs i within the items; states_ runs parallel to them, one entry per item with separators
    // included. A separator or an item greyed by its flag stays disabled whatever its state says.
    bool Enabled(std::size_t i) const {
        const MenuItem& item = items_.items[i];
        return (item.flags & (MENU_SEPARATOR | MENU_GREYED)) == 0 && states_[i].enabled;
    }
    // Compares with the access marks and the shortcut part removed. The first match wins, and -1
    // means none.
    int FindByLabel(std::u16string_view label) const {
        for (std::size_t i = 0; i < items_.items.size(); ++i) {
            const MenuItem& item = items_.items[i];
            if ((item.flags & MENU_SEPARATOR) == 0 && StripAccessMarks(MenuLabel(item)) == label) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The width is a 2 pixel frame, 20 for the check mark column, the widest label, 16 plus the
    // widest shortcut if there is one, and 12 spare. A label of 80 and a shortcut of 40 give 2 +
    // 20 + 80 + 56 + 12 = 170. Three items and a separator are 2 + 60 + 7 = 69 high. OnPaint's
    // text offsets and ItemRect's heights must stay in step with this.
    Size Measure() const {
        const Font& font = ControlFont();
        int label = 0, shortcut = 0, height = 2;
        for (const MenuItem& item : items_.items) {
            if ((item.flags & MENU_SEPARATOR) != 0) {
                height += kSeparatorHeight;
                continue;
            }
            height += kItemHeight;
            label = std::max(label, font.TextExtent(StripAccessMarks(MenuLabel(item))).width);
            shortcut = std::max(shortcut, font.TextExtent(MenuShortcut(item)).width);
        }
        return {2 + 20 + label + (shortcut > 0 ? 16 + shortcut : 0) + 12, height};
    }

    // Rows are stacked from y = 1 to leave the frame free, so the top of a row depends on the
    // kinds of all rows above it. An index past the end gives an empty rectangle.
    Rect ItemRect(std::size_t index) const {
        int y = 1;
        for (std::size_t i = 0; i < items_.items.size(); ++i) {
            const int h =
                (items_.items[i].flags & MENU_SEPARATOR) != 0 ? kSeparatorHeight : kItemHeight;
            if (i == index)
                return {1, y, ClientRect().right - 1, y + h};
            y += h;
        }
        return {};
    }

    // May return a separator; Enabled then refuses it, so Activate does nothing there. -1 means no
    // row, as on the frame.
    int ItemAt(Point p) const {
        for (std::size_t i = 0; i < items_.items.size(); ++i) {
            if (ItemRect(i).Contains(p))
                return static_cast<int>(i);
        }
        return -1;
    }

    void SetHot(int index) {
        if (index != hot_) {
            hot_ = index;
            Invalidate();
        }
    }
    int Hot() const { return hot_; }

    // Steps over separators and wraps at both ends: with 5 items, going up from 0 gives (0 - 1 +
    // 5) % 5 = 4. With nothing hot it starts at the first or last row. Greyed items can become
    // hot, though Activate ignores them.
    void MoveHot(int direction) {
        const int n = static_cast<int>(items_.items.size());
        if (n == 0)
            return;
        int i = hot_;
        // At most n steps, so a popup of separators alone ends the loop with hot_ unchanged.
        for (int step = 0; step < n; ++step) {
            i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
            if ((items_.items[static_cast<std::size_t>(i)].flags & MENU_SEPARATOR) == 0) {
                SetHot(i);
                return;
            }
        }
    }

    void OnPaint(Surface& surface, const Rect& invalid) override {
        (void)invalid;
        const Rect r = ClientRect();
        const Font& font = ControlFont();
        surface.FillRect(r, SystemColour(SystemColourIndex::Menu));
        surface.FrameRect(r, SystemColour(SystemColourIndex::WindowFrame));
        for (std::size_t i = 0; i < items_.items.size(); ++i) {
            const MenuItem& item = items_.items[i];
            const Rect ir = ItemRect(i);
            if ((item.flags & MENU_SEPARATOR) != 0) {
                const int y = ir.top + ir.Height() / 2;
                surface.DrawLine({ir.left + 2, y}, {ir.right - 2, y},
                                 SystemColour(SystemColourIndex::ButtonShadow));
                continue;
            }
            const bool hot = static_cast<int>(i) == hot_;
            const bool enabled = Enabled(i);
            if (hot)
                surface.FillRect(ir, SystemColour(SystemColourIndex::Highlight));
            // Grey wins over the highlight colour, so a hot greyed item still reads as greyed.
            const Colour ink = !enabled ? SystemColour(SystemColourIndex::GreyText)
                               : hot    ? SystemColour(SystemColourIndex::HighlightText)
                                        : SystemColour(SystemColourIndex::MenuText);
            // The mark shows if either the item's own flag or the state from updateCommand asks
            // for it.
            if (states_[i].checked || (item.flags & MENU_CHECKED) != 0) {
                const int x = ir.left + 5, y = ir.top + ir.Height() / 2;
                surface.DrawLine({x, y}, {x + 3, y + 3}, ink);
                surface.DrawLine({x + 3, y + 3}, {x + 9, y - 3}, ink);
            }
            const Rect text{ir.left + 20, ir.top, ir.right - 8, ir.bottom};
            const std::u16string label = StripAccessMarks(MenuLabel(item));
            DrawTextIn(surface, font, text, label, ink);
            // Underline the access letter.
            const std::size_t at = AccessLetterIndex(MenuLabel(item));
            // The index counts in the stripped label: "E&xit" is drawn as "Exit" with index 1, so
            // the line runs from the width of "E" to the width of "Ex". The size test keeps substr
            // within the label.
            if (at != std::u16string_view::npos && at < label.size()) {
                const int x0 =
                    text.left + font.TextExtent(std::u16string_view(label).substr(0, at)).width;
                const int x1 =
                    text.left + font.TextExtent(std::u16string_view(label).substr(0, at + 1)).width;
                const int y = text.top + (text.Height() + font.Metrics().height) / 2;
                surface.DrawLine({x0, y}, {x1, y}, ink);
            }
            DrawTextIn(surface, font, text, MenuShortcut(item), ink, 2);
        }
    }

    bool OnKeyDown(int key, unsigned modifiers) override {
        (void)modifiers;
        switch (key) {
            case VK_UP:
                MoveHot(-1);
                return true;
            case VK_DOWN:
                MoveHot(1);
                return true;
            case VK_ESCAPE:
            case kKeyF10:
            case VK_ALT:
                bar_.ClosePopup();
                return true;
            case VK_LEFT:
            case VK_RIGHT: {
                // Adding n - 1 steps left without going below zero in unsigned arithmetic: with 4
                // popups and the first open, Left gives (0 + 3) % 4 = 3.
                const std::size_t n = bar_.PopupCount();
                const std::size_t next = (static_cast<std::size_t>(bar_.OpenPopupIndex()) +
                                          (key == VK_RIGHT ? 1 : n - 1)) %
                                         n;
                // This retires the window whose handler is running. The object lives until the
                // posted call, but nothing after this should rely on its window.
                bar_.OpenPopup(next, true);
                return true;
            }
            case VK_ENTER:
            case VK_SPACE:
                if (hot_ >= 0)
                    Activate(static_cast<std::size_t>(hot_));
                return true;
            default:
                break;
        }
        // An access letter chooses its item.
        for (std::size_t i = 0; i < items_.items.size(); ++i) {
            const MenuItem& item = items_.items[i];
            if ((item.flags & MENU_SEPARATOR) == 0 && AccessLetter(MenuLabel(item)) == key) {
                // The first item with the letter is taken. A greyed one becomes hot, but Activate
                // leaves the menu open.
                SetHot(static_cast<int>(i));
                Activate(i);
                return true;
            }
        }
        return true;  // keys stay with the open menu
    }
    bool OnChar(char16_t) override { return true; }
    // Keys go to the open menu before its owner's accelerators and menu keys
    // see them: Ctrl+N does not run behind it, and the Alt that closes it
    // does not open it again when it comes up.
    bool PreTranslateMessage(const Message& message) override {
        if (message.kind == MessageKind::KeyDown) {
            OnKeyDown(message.key, message.modifiers);
            return true;
        }
        return message.kind == MessageKind::KeyUp && message.key == VK_ALT;
    }

    bool OnMouseDown(Point p, unsigned modifiers) override {
        (void)modifiers;
        if (ClientRect().Contains(p)) {
            SetHot(ItemAt(p));
            return true;
        }
        // A tap on the bar switches popups or closes this one; anywhere else closes it.
        const Point screen = ClientToScreen(p);
        // The popup holds the mouse capture, so presses on the bar arrive here in popup
        // coordinates. They go through screen coordinates to the bar's before ButtonAt can test
        // them.
        const Point inBar = bar_.ScreenToClient(screen);
        const int b = bar_.ButtonAt(inBar);
        if (b >= 0 && bar_.buttons_[static_cast<std::size_t>(b)].dropDown) {
            const std::size_t index = bar_.buttons_[static_cast<std::size_t>(b)].popup;
            if (static_cast<int>(index) == bar_.OpenPopupIndex()) {
                bar_.ClosePopup();
            } else {
                bar_.OpenPopup(index, false);
            }
            return true;
        }
        // A press on an image button also ends here: it closes the popup and does not press the
        // button.
        bar_.ClosePopup();
        return true;
    }
    bool OnMouseMove(Point p, unsigned modifiers) override {
        (void)modifiers;
        if (ClientRect().Contains(p))
            SetHot(ItemAt(p));
        return true;
    }
    bool OnMouseUp(Point p, unsigned modifiers) override {
        (void)modifiers;
        // The release of the tap that opened the popup lands on the bar, outside this window, and
        // must leave the popup open. Dragging from the bar onto an item and releasing there
        // chooses it.
        if (!ClientRect().Contains(p))
            return true;
        const int i = ItemAt(p);
        if (i >= 0)
            Activate(static_cast<std::size_t>(i));
        return true;
    }
    bool OnDoubleClick(Point p, unsigned modifiers) override { return OnMouseDown(p, modifiers); }
    void OnFocusLost(Window* next) override {
        (void)next;
        // Another window took the keyboard (a dialog, say): the menu goes.
        if (!closing_) {
            // Posted because ClosePopup moves the focus itself, and a focus change is still under
            // way here. The bar may be gone when the call runs, so its window is looked up by id
            // before the pointer is used.
            Application::Current().PostCall([b = &bar_, id = bar_.Id()] {
                if (Application::Current().Find(id) != nullptr)
                    b->ClosePopup();
            });
        }
    }

    void Activate(std::size_t index) {
        if (!Enabled(index))
            return;  // greyed items do nothing
        // The command is read out before the popup closes. Closing first also puts the focus back
        // before the owner gets the command.
        const std::uint32_t command = items_.items[index].command;
        bar_.ClosePopup();
        bar_.Choose(command);
    }

    // Set by the bar before it takes the popup down, so that the focus loss this causes does not
    // post another ClosePopup, which could hit the popup opened next.
    bool closing_ = false;

  private:
    MenuBar& bar_;
    MenuPopup items_;
    std::vector<MenuCommandState> states_;
    int hot_ = -1;
};

// --- MenuBar

MenuBar::MenuBar() = default;
// Once this destructor has finished, a virtual call no longer reaches MenuBar::OnDestroy, and the
// popup and tip it cleans up are gone as members.
MenuBar::~MenuBar() {
    // With its own handlers, so the scripts' hook does not outlive the bar.
    if (Exists()) {
        Destroy();
    }
}

bool MenuBar::CreateBar(Window& owner, int id) {
    owner_ = &owner;
    const Rect client = owner.ClientRect();
    if (!Create(&owner, {0, client.bottom - kHeight, client.right, client.bottom},
                WINDOW_VISIBLE | WINDOW_DOUBLECLICKS, u"", id)) {
        return false;
    }
    if (Application::Exists()) {
        // The hook keeps a bare pointer to this bar, so it must not be called after the bar is
        // gone.
        Application::Current().GetAutomation().chooseMenuItem =
            [this](std::u16string_view popup, std::u16string_view item, std::string& error) {
                return ChooseByText(popup, item, error);
            };
    }
    return true;
}

void MenuBar::Reposition() {
    if (owner_ == nullptr || !Exists())
        return;
    const Rect client = owner_->ClientRect();
    Move({0, client.bottom - kHeight, client.right, client.bottom});
    // Needed after the move because button heights are taken from the bar's client rectangle.
    Layout();
}

void MenuBar::OnDestroy() {
    // The popup and the tip are created on the owner, not on the bar, so the bar has to take them
    // down itself.
    ClosePopup();
    HideToolTip();
    if (Application::Exists()) {
        // Only when no other bar has taken the hook since.
        Application::Current().GetAutomation().chooseMenuItem = nullptr;
    }
}

bool MenuBar::InsertMenu(const MenuResource& menu) {
    for (const MenuPopup& p : menu.popups) {
        // Popups are added at the end, so the indexes of those already there, which preparePopup
        // receives, do not change.
        popups_.push_back(p);
    }
    Layout();
    Invalidate();
    return true;
}

bool MenuBar::AddToolbar(const ToolbarResource& toolbar) {
    std::unique_ptr<ImageList> images =
        ImageList::FromResource(toolbar.bitmapId, toolbar.imageWidth, Rgb(192, 192, 192));
    if (!images) {
        return false;
    }
    int image = images_ ? images_->Count() : 0;
    if (!images_) {
        images_ = std::move(images);
    }
    for (const ToolbarButton& b : toolbar.buttons) {
        BarButton bb;
        bb.command = b.command;
        bb.label = b.tooltip;
        // A separator has command 0 and uses no cell of the bitmap: in the first toolbar, commands
        // 100, 0, 101 get images 0, -1, 1.
        bb.image = b.command != 0 ? image++ : -1;
        buttons_.push_back(bb);
    }
    Layout();
    Invalidate();
    return true;
}

void MenuBar::Layout() {
    // Drop-down buttons are rebuilt from the popups; image buttons kept.
    std::vector<BarButton> images;
    for (const BarButton& b : buttons_) {
        if (!b.dropDown)
            images.push_back(b);
    }
    buttons_.clear();
    const Font& font = ControlFont();
    const int h = ClientRect().Height();
    int x = 0;
    // Drop-downs come first and in popup order, so button i belongs to popup i; OpenPopup relies
    // on this when it takes a popup's index as its button's. Labels 30 and 40 wide give 0 to 46
    // and 46 to 102, and after the gap of 4 the first image button starts at 106.
    for (std::size_t i = 0; i < popups_.size(); ++i) {
        BarButton b;
        b.dropDown = true;
        b.popup = i;
        b.label = BarLabel(popups_[i].text);
        const int w = font.TextExtent(b.label).width + 16;
        b.rect = {x, 0, x + w, h};
        x += w;
        buttons_.push_back(b);
    }
    x += 4;
    for (BarButton& b : images) {
        const int w = b.command == 0 ? kSeparatorWidth : kImageButtonWidth;
        b.rect = {x, 0, x + w, h};
        x += w;
        buttons_.push_back(b);
    }
}

int MenuBar::ButtonAt(Point p) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // Separators cannot be hit. They and the free part of the bar give -1, so callers never
        // see a button with command 0.
        if (buttons_[i].rect.Contains(p) && (buttons_[i].dropDown || buttons_[i].command != 0)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

MenuCommandState MenuBar::StateOf(std::uint32_t command) const {
    // Without a callback each command counts as enabled and unchecked.
    return updateCommand ? updateCommand(command) : MenuCommandState{};
}

void MenuBar::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::ButtonFace));
    surface.DrawLine({0, 0}, {r.right, 0}, SystemColour(SystemColourIndex::ButtonShadow));
    const Font& font = ControlFont();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const BarButton& b = buttons_[i];
        if (b.dropDown) {
            // openIndex_ is -1 when nothing is open, hence the signed comparison.
            const bool open = static_cast<int>(b.popup) == openIndex_;
            if (open)
                surface.FillRect(b.rect.Inflate(0, -1), SystemColour(SystemColourIndex::Highlight));
            DrawTextIn(
                surface, font, b.rect, b.label,
                SystemColour(open ? SystemColourIndex::HighlightText : SystemColourIndex::MenuText),
                1);
            continue;
        }
        if (b.command == 0) {
            const int x = b.rect.left + b.rect.Width() / 2;
            surface.DrawLine({x, 4}, {x, r.bottom - 4},
                             SystemColour(SystemColourIndex::ButtonShadow));
            continue;
        }
        // The state is asked for on each paint and not stored, so updateCommand should be quick,
        // and a changed state shows only after the next repaint.
        const bool enabled = StateOf(b.command).enabled;
        const bool down = pressed_ == static_cast<int>(i) && pressedInside_;
        if (down)
            DrawRaisedBorder(surface, b.rect.Inflate(-1, -2), true);
        if (images_ && b.image >= 0) {
            const Size is = images_->ImageSize();
            // Centres the image and shifts it one pixel right and down while pressed: a 16 wide
            // image in a 24 wide button starts 4 pixels in, or 5 when held.
            const Point at{b.rect.left + (b.rect.Width() - is.width) / 2 + (down ? 1 : 0),
                           (r.Height() - is.height) / 2 + (down ? 1 : 0)};
            images_->Draw(surface, b.image, at);
            if (!enabled) {
                // Greyed: every other pixel in the face colour over the image.
                const Colour face = SystemColour(SystemColourIndex::ButtonFace);
                // Odd rows start one pixel later, which makes a chequered pattern: columns 0, 2, 4
                // on row 0 and 1, 3, 5 on row 1.
                for (int y = 0; y < is.height; ++y)
                    for (int x = (y & 1); x < is.width; x += 2)
                        surface.SetPixel({at.x + x, at.y + y}, face);
            }
        }
    }
    if (const Rect status = StatusRect(); !status_.empty() && !status.IsEmpty()) {
        const bool fits = font.TextExtent(status_).width <= status.Width();
        DrawTextIn(surface, font, status, status_, SystemColour(SystemColourIndex::MenuText),
                   fits ? 2 : 0);
    }
}

Rect MenuBar::StatusRect() const {
    const Rect r = ClientRect();
    // With the last button ending at 200 and a bar 640 wide, the text gets 206 to 634.
    const int left = buttons_.empty() ? 0 : buttons_.back().rect.right + kStatusGap;
    if (left >= r.right - kStatusGap)
        return {};
    return {left, 1, r.right - kStatusGap, r.bottom};
}

void MenuBar::SetStatusText(std::u16string_view text) {
    if (text == status_)
        return;
    status_ = text;
    if (Exists())
        InvalidateRect(StatusRect());
}

bool MenuBar::PopupOpen() const {
    return popup_ && popup_->Exists();
}

const MenuPopup* MenuBar::OpenItems() const {
    return PopupOpen() ? &popup_->Items() : nullptr;
}

// Also switches from one open popup to another. False for an index out of range, without an owner,
// or when the window cannot be created.
bool MenuBar::OpenPopup(std::size_t index, bool fromKeyboard) {
    if (index >= popups_.size() || owner_ == nullptr)
        return false;
    Application& app = Application::Current();
    if (!PopupOpen()) {
        // Remembered only when no popup is open. On a switch the focus is in the old popup, and
        // saving that would lose the window to return to. An id is kept because that window may be
        // destroyed meanwhile.
        focusBefore_ = app.Focus() != nullptr ? app.Focus()->Id() : 0;
    }
    if (popup_) {
        // Must come before Retire, or the old popup's focus loss would post a close that reaches
        // the new one.
        popup_->closing_ = true;
        Retire(popup_);
    }
    HideToolTip();
    // Every item is brought up to date before the popup shows.
    MenuPopup items = popups_[index];
    if (preparePopup)
        preparePopup(index, items);
    std::vector<MenuCommandState> states;
    for (const MenuItem& item : items.items) {
        // Separators get an entry too, to keep the states in step with the items. This runs after
        // preparePopup, which may have added or removed some.
        states.push_back((item.flags & MENU_SEPARATOR) != 0 ? MenuCommandState{}
                                                            : StateOf(item.command));
    }
    popup_ = std::make_unique<MenuPopupWindow>(*this, std::move(items), std::move(states));
    const Size size = popup_->Measure();
    const Rect ownerClient = owner_->ClientRect();
    const Rect bar = WindowRect();
    const Rect button = buttons_[index].rect;
    // Lines up with the button unless that would cross the owner's right edge: a popup 170 wide
    // for a button at 600 in a 640 wide owner moves to 470. One wider than the owner starts at 0.
    int left = std::min(bar.left + button.left, ownerClient.right - size.width);
    left = std::max(left, 0);
    const int top = std::max(0, bar.top - size.height);
    if (!popup_->Create(owner_, Rect::FromSize({left, top}, size),
                        WINDOW_VISIBLE | WINDOW_DOUBLECLICKS)) {
        popup_.reset();
        return false;
    }
    openIndex_ = static_cast<int>(index);
    popup_->SetFocus();
    // With the capture, presses outside the popup reach its OnMouseDown, which closes it or
    // switches to another.
    popup_->SetCapture();
    // Nothing is hot yet, so this picks the first item that is not a separator. Opened by mouse,
    // the popup starts with no hot item.
    if (fromKeyboard)
        popup_->MoveHot(1);
    Invalidate();
    return true;
}

void MenuBar::ClosePopup() {
    if (!popup_)
        return;
    popup_->closing_ = true;
    // The capture is released while the window still exists, and the focus goes back only after
    // the popup is retired and popup_ is null.
    if (popup_->Exists())
        popup_->ReleaseCapture();
    Retire(popup_);
    openIndex_ = -1;
    if (Application::Exists()) {
        if (Window* f = Application::Current().Find(focusBefore_))
            f->SetFocus();
    }
    if (Exists())
        Invalidate();
}

// Command 0 posts nothing. The owner gets the command as a message, so the caller cannot take it
// as done on return.
void MenuBar::Choose(std::uint32_t command) {
    if (owner_ != nullptr && command != 0) {
        owner_->PostCommand(static_cast<int>(command));
    }
    Invalidate();  // the image buttons' states may change with it
}

// Opens the real popup, so preparePopup and updateCommand apply as they do for a user. Each
// failure after the opening closes it again, and true means the command was chosen, not that it
// has run.
bool MenuBar::ChooseByText(std::u16string_view popup, std::u16string_view item,
                           std::string& error) {
    if (owner_ == nullptr || !owner_->IsEnabled()) {
        error = "the menu bar cannot be used while a dialog is up";
        return false;
    }
    // The number of popups stands for "not found". The loop does not stop at a match, so the last
    // of several equal names is taken.
    std::size_t index = popups_.size();
    for (std::size_t i = 0; i < popups_.size(); ++i) {
        if (BarLabel(popups_[i].text) == popup)
            index = i;
    }
    if (index == popups_.size()) {
        error = "the menu bar has no menu \"" + Narrow(popup) + "\"";
        return false;
    }
    if (!OpenPopup(index, false)) {
        error = "the menu \"" + Narrow(popup) + "\" cannot open";
        return false;
    }
    const int i = popup_->FindByLabel(item);
    if (i < 0) {
        ClosePopup();
        error = "the menu \"" + Narrow(popup) + "\" has no item \"" + Narrow(item) + "\"";
        return false;
    }
    if (!popup_->Enabled(static_cast<std::size_t>(i))) {
        ClosePopup();
        error = "the item \"" + Narrow(popup) + ">" + Narrow(item) + "\" is greyed";
        return false;
    }
    popup_->SetHot(i);
    // Activate closes the popup, so popup_ is null from here on.
    popup_->Activate(static_cast<std::size_t>(i));
    return true;
}

namespace {

std::uint64_t KeyCount() {
    return Application::Exists() ? Application::Current().KeySequence() : 0;
}

}  // namespace

bool MenuBar::HandleMenuKey(const Message& message) {
    if (message.kind == MessageKind::KeyDown) {
        // Alt must be the sole modifier; with Ctrl held as well it drops through and cancels.
        // False is returned so that the press still goes on to others.
        if (message.key == VK_ALT && message.modifiers == MOD_ALT) {
            altPending_ = true;
            altSequence_ = KeyCount();
            return false;
        }
        altPending_ = false;
        if (message.key == kKeyF10 && message.modifiers == 0 && !PopupOpen()) {
            return OpenPopup(0, true);
        }
        return false;
    }
    if (message.kind == MessageKind::KeyUp && message.key == VK_ALT) {
        // Only an Alt pressed and released alone: when any other key came
        // between (Alt+1, Alt+Backspace), Alt was a modifier, even if that
        // key went elsewhere and this bar never saw it.
        const bool alone = KeyCount() - altSequence_ <= 1;
        const bool open = altPending_ && alone && !PopupOpen();
        altPending_ = false;
        if (open)
            return OpenPopup(0, true);
        return false;
    }
    // Another key went by while Alt was held (Alt+Backspace, say): its down
    // may have been translated by the focused window before the owner saw
    // it, but its up or its character still comes here.
    if (message.IsKeyboard()) {
        altPending_ = false;
    }
    return false;
}

bool MenuBar::OnMouseDown(Point p, unsigned modifiers) {
    (void)modifiers;
    const int b = ButtonAt(p);
    if (b < 0)
        return true;
    const BarButton& button = buttons_[static_cast<std::size_t>(b)];
    if (button.dropDown) {
        if (static_cast<int>(button.popup) == openIndex_)
            ClosePopup();
        else
            OpenPopup(button.popup, false);
        return true;
    }
    // A disabled button takes no capture and gets no tip from a press.
    if (!StateOf(button.command).enabled)
        return true;
    // A press ends the hover state, so the hover check cannot take down the tip that holding the
    // button brings up.
    hover_ = -1;
    KillTimer(kHoverCheckTimer);
    HideToolTip();
    pressed_ = b;
    pressedInside_ = true;
    SetCapture();
    if (toolTips_)
        SetTimer(kToolTipTimer, kToolTipDelayMs);
    Invalidate();
    return true;
}

bool MenuBar::OnMouseMove(Point p, unsigned modifiers) {
    (void)modifiers;
    if (pressed_ < 0 && toolTips_) {
        // Resting on an image button shows its tip after the delay, as a press does.
        const int b = ButtonAt(p);
        // Drop-down buttons count as no button here, so hovering over them shows no tip.
        const int over = b >= 0 && !buttons_[static_cast<std::size_t>(b)].dropDown ? b : -1;
        // Acts only on a change, so small movements within one button do not start the delay
        // again.
        if (over != hover_) {
            hover_ = over;
            KillTimer(kHoverCheckTimer);
            HideToolTip();
            if (over >= 0)
                SetTimer(kToolTipTimer, kToolTipDelayMs);
            else
                KillTimer(kToolTipTimer);
        }
    }
    if (pressed_ >= 0) {
        // While held, the button comes up when the pointer leaves it and goes down again when it
        // returns; pressed_ keeps the same button throughout.
        const bool in = buttons_[static_cast<std::size_t>(pressed_)].rect.Contains(p);
        if (in != pressedInside_) {
            pressedInside_ = in;
            Invalidate();
        }
    }
    return true;
}

bool MenuBar::OnMouseUp(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    if (pressed_ < 0)
        return true;
    // Copied so that the pressed state can be cleared before updateCommand and the owner are
    // involved.
    const BarButton button = buttons_[static_cast<std::size_t>(pressed_)];
    const bool inside = pressedInside_;
    pressed_ = -1;
    pressedInside_ = false;
    KillTimer(kToolTipTimer);
    HideToolTip();
    ReleaseCapture();
    Invalidate();
    // The state is asked for again because the command may have been disabled while the button was
    // held.
    if (inside && StateOf(button.command).enabled)
        Choose(button.command);
    return true;
}

void MenuBar::OnTimer(int timerId) {
    if (timerId == kHoverCheckTimer) {
        if (!PointerOver(hover_)) {
            hover_ = -1;
            KillTimer(kHoverCheckTimer);
            HideToolTip();
        }
        return;
    }
    if (timerId != kToolTipTimer)
        return;
    // Stopped at its first tick, so each rest or press brings up at most one tip.
    KillTimer(kToolTipTimer);
    if (pressed_ >= 0 && pressedInside_) {
        ShowToolTip(static_cast<std::size_t>(pressed_));
    } else if (pressed_ < 0 && PointerOver(hover_)) {
        ShowToolTip(static_cast<std::size_t>(hover_));
        SetTimer(kHoverCheckTimer, kHoverCheckMs);
    } else {
        hover_ = -1;
    }
}

bool MenuBar::PointerOver(int button) const {
    // The index may be -1 or come from an earlier layout, so it is checked against the current
    // buttons.
    if (button < 0 || static_cast<std::size_t>(button) >= buttons_.size() || !Exists())
        return false;
    const Application& app = Application::Current();
    const Point screen = app.MousePosition();
    // Comparing the window under the pointer fails when a popup or another window covers the
    // button.
    return app.WindowAt(screen) == this &&
           buttons_[static_cast<std::size_t>(button)].rect.Contains(ScreenToClient(screen));
}

void MenuBar::ShowToolTip(std::size_t index) {
    if (owner_ == nullptr || index >= buttons_.size() || buttons_[index].label.empty())
        return;
    HideToolTip();
    const BarButton& b = buttons_[index];
    const Size text = ControlFont().TextExtent(b.label);
    const Rect bar = WindowRect();
    const int w = text.width + 8, h = text.height + 4;
    int left = std::min(bar.left + b.rect.left, owner_->ClientRect().right - w);
    left = std::max(0, left);
    tip_ = std::make_unique<ToolTipWindow>();
    // The tip sits 2 pixels above the bar: with the bar's top at 454 and text 13 high, h is 17 and
    // the tip spans 435 to 452. The label goes in as the caption, which the tip paints.
    if (!tip_->Create(owner_, Rect::FromSize({left, bar.top - h - 2}, {w, h}), WINDOW_VISIBLE,
                      b.label)) {
        tip_.reset();
    }
}

void MenuBar::HideToolTip() {
    // Leaves tip_ null, and does nothing when no tip is up.
    Retire(tip_);
}

std::u16string MenuBar::ShownToolTip() const {
    return tip_ && tip_->Exists() ? tip_->Caption() : std::u16string();
}

}  // namespace platform
