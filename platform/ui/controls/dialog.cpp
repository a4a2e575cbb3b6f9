#include "platform/ui/controls/dialog.h"

#include <algorithm>
#include <climits>

#include "platform/system/charclass.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/controls/message_box.h"
#include "platform/ui/controls/static_text.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

namespace {

std::vector<Dialog*>& ModalStack() {
    static std::vector<Dialog*> stack;
    return stack;
}

std::u16string Decimal(long long v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

// --- integers

bool ParseDialogInt(std::u16string_view text, int& value) {
    text = text.substr(0, std::min<std::size_t>(text.size(), 31));
    // Read on past the 32-bit range, so a number too big is refused rather
    // than wrapped round.
    long long v = 0;
    if (!ScanLeadingInt(text, static_cast<long long>(INT_MAX) + 2, v) || v > INT_MAX ||
        v < INT_MIN) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// --- DataExchange

void DataExchange::Fail(int id, std::u16string_view message) {
    failed_ = true;
    AppMessageBox(message, MessageButtons::Ok, MessageIcon::Exclamation);
    dialog_.FocusItem(id);
    if (auto* edit = dialog_.ItemAs<Edit>(id)) {
        edit->SelectAll();
    }
}

void DataExchange::Text(int id, std::u16string& value) {
    if (failed_)
        return;
    Control* c = dialog_.Item(id);
    if (c == nullptr)
        return;
    if (saving_) {
        value = c->Text();
    } else {
        c->SetText(value);
    }
}

void DataExchange::Int(int id, int& value) {
    if (failed_)
        return;
    Control* c = dialog_.Item(id);
    if (c == nullptr)
        return;
    if (!saving_) {
        c->SetText(Decimal(value));
        return;
    }
    int v = 0;
    if (!ParseDialogInt(c->Text(), v)) {
        Fail(id, u"Please enter an integer.");
        return;
    }
    value = v;
}

void DataExchange::Int(int id, int& value, int min, int max) {
    if (failed_)
        return;
    if (!saving_) {
        Int(id, value);
        return;
    }
    int v = value;
    Int(id, v);
    if (failed_)
        return;
    if (v < min || v > max) {
        Fail(id,
             u"Please enter an integer between " + Decimal(min) + u" and " + Decimal(max) + u".");
        return;
    }
    value = v;
}

void DataExchange::Check(int id, bool& value) {
    if (failed_)
        return;
    auto* box = dialog_.ItemAs<CheckBox>(id);
    if (box == nullptr)
        return;
    if (saving_) {
        value = box->Checked();
    } else {
        box->SetChecked(value);
    }
}

void DataExchange::Radio(int firstId, int& index) {
    if (failed_)
        return;
    auto* first = dialog_.ItemAs<RadioButton>(firstId);
    if (first == nullptr)
        return;
    const std::vector<RadioButton*> group = first->Group();
    if (saving_) {
        index = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->Checked())
                index = static_cast<int>(i);
        }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (static_cast<int>(i) == index) {
            group[i]->SetChecked(true);
        } else if (group[i]->Checked()) {
            group[i]->SetChecked(false);
        }
    }
}

void DataExchange::Selection(int id, int& index) {
    if (failed_)
        return;
    if (auto* combo = dialog_.ItemAs<ComboBox>(id)) {
        if (saving_)
            index = combo->GetCurSel();
        else
            combo->SetCurSel(index);
    } else if (auto* list = dialog_.ItemAs<ListBox>(id)) {
        if (saving_)
            index = list->GetCurSel();
        else
            list->SetCurSel(index);
    }
}

// --- Dialog

Dialog::Dialog(int templateId) {
    if (auto t = LoadDialogTemplate(templateId)) {
        template_ = std::move(*t);
    } else {
        haveTemplate_ = false;
        template_.id = templateId;
    }
}

Dialog::Dialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)) {}

Dialog::~Dialog() {
    TakeDown();
}

void Dialog::TakeDown() {
    auto& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (Exists()) {
        Destroy();
    }
}

Dialog* Dialog::Top() {
    auto& stack = ModalStack();
    return stack.empty() ? nullptr : stack.back();
}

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

std::unique_ptr<Control> Dialog::MakeControl(const ControlTemplate& entry) {
    switch (entry.kind) {
        case ControlKind::Static:
            return std::make_unique<StaticText>();
        case ControlKind::Edit:
            return std::make_unique<Edit>();
        case ControlKind::Button:
            return std::make_unique<Button>();
        case ControlKind::DefaultButton: {
            auto b = std::make_unique<Button>(ControlKind::DefaultButton);
            b->SetDefault(true);
            return b;
        }
        case ControlKind::BitmapButton:
            return std::make_unique<BitmapButton>();
        case ControlKind::CheckBox:
            return std::make_unique<CheckBox>();
        case ControlKind::RadioButton:
            return std::make_unique<RadioButton>();
        case ControlKind::ComboBox:
            return std::make_unique<ComboBox>();
        case ControlKind::ListBox:
            return std::make_unique<ListBox>();
        case ControlKind::ListView:
            return std::make_unique<ListView>();
        case ControlKind::TreeView:
            return std::make_unique<TreeView>();
        case ControlKind::UpDown:
            return std::make_unique<UpDown>();
        case ControlKind::SipPref:
            return std::make_unique<SipPrefControl>();
    }
    return nullptr;
}

bool Dialog::OnCreate() {
    const Font& font = FontFor(template_.fontFace, template_.fontPoints);
    Control* previous = nullptr;
    for (const ControlTemplate& entry : template_.controls) {
        std::unique_ptr<Control> c = MakeControl(entry);
        if (!c)
            continue;
        Rect r = entry.rect;
        std::uint32_t style = entry.style;
        if (entry.kind == ControlKind::SipPref) {
            style |= STYLE_HIDDEN;  // never seen, never in the way
        }
        if (!c->CreateControl(this, r, entry.id, entry.text, style)) {
            return false;
        }
        c->SetFont(&font);
        if (auto* spin = dynamic_cast<UpDown*>(c.get())) {
            spin->SetBuddy(dynamic_cast<Edit*>(previous));
        }
        if (entry.kind != ControlKind::SipPref) {
            previous = c.get();
        }
        controls_.push_back(std::move(c));
        entries_.push_back(static_cast<std::size_t>(&entry - template_.controls.data()));
    }
    return true;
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

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

bool Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void Dialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(COMMAND_OK);
    }
}

void Dialog::OnCancel() {
    EndDialog(COMMAND_CANCEL);
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
}

void Dialog::OnClose() {
    OnCommand(COMMAND_CANCEL, nullptr);
}

bool Dialog::OnCommand(int command, Window* from) {
    (void)from;
    if (command == COMMAND_OK) {
        OnOK();
        return true;
    }
    if (command == COMMAND_CANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

int Dialog::DoModal(Window* owner) {
    if (!Application::Exists() || Exists()) {
        return COMMAND_CANCEL;
    }
    Application& app = Application::Current();
    InstallDialogAutomation();
    owner_ = owner != nullptr ? owner->TopLevel() : app.ActiveWindow();
    const WindowId ownerId = owner_ != nullptr ? owner_->Id() : 0;
    const WindowId focusId = app.Focus() != nullptr ? app.Focus()->Id() : 0;
    const bool ownerEnabled = owner_ != nullptr && owner_->IsEnabled();
    // What was on top comes back on top: for a box over another dialog (its
    // owner the main window, disabled), that is the dialog, not the owner.
    Window* active = app.ActiveWindow();
    const WindowId activeId = active != nullptr ? active->Id() : 0;
    ended_ = false;
    result_ = COMMAND_CANCEL;
    if (!haveTemplate_) {
        return COMMAND_CANCEL;
    }
    if (owner_ != nullptr) {
        owner_->Enable(false);
    }
    // Every other window is disabled too, not only the owner: a dialog under
    // a message box must take no click or key while the box is up, nor run a
    // command that changes what the box's caller holds.
    std::vector<WindowId> beneath;
    for (Window* w : app.TopLevelWindows()) {
        if (w != owner_ && w->IsEnabled()) {
            beneath.push_back(w->Id());
        }
    }
    for (WindowId id : beneath) {
        app.Find(id)->Enable(false);
    }
    ModalStack().push_back(this);
    bool created = Create(nullptr, PlaceOnScreen(), DialogStyle(), template_.caption);
    if (created) {
        // The controls were laid out for the template's size; they take the
        // room the dialog really has.
        LayoutControls();
        if (OnInitDialog()) {
            NextTabStop(false);
        }
        if (!ended_) {
            const LoopResult r = app.RunModal([this] { return ended_; }, Caption());
            if (r != LoopResult::Done) {
                result_ = COMMAND_CANCEL;
            }
        }
    }
    TakeDown();
    controls_.clear();
    entries_.clear();
    for (WindowId id : beneath) {
        if (Window* w = app.Find(id)) {
            w->Enable(true);
        }
    }
    if (Window* o = app.Find(ownerId)) {
        o->Enable(ownerEnabled);
        o->Invalidate();
    }
    if (Window* a = app.Find(activeId)) {
        app.BringToTop(*a);
        a->Invalidate();
    } else if (Window* o = app.Find(ownerId)) {
        app.BringToTop(*o);
    }
    if (Window* f = app.Find(focusId)) {
        f->SetFocus();
    }
    return created ? result_ : COMMAND_CANCEL;
}

Control* Dialog::Item(int id) const {
    for (const auto& c : controls_) {
        if (c->ControlId() == id && c->Exists())
            return c.get();
    }
    return nullptr;
}

std::u16string Dialog::ItemText(int id) const {
    Control* c = Item(id);
    return c != nullptr ? c->Text() : std::u16string();
}

void Dialog::SetItemText(int id, std::u16string_view text) {
    if (Control* c = Item(id))
        c->SetText(text);
}

void Dialog::EnableItem(int id, bool enable) {
    if (Control* c = Item(id)) {
        c->Enable(enable);
        c->Invalidate();
    }
}

Button* Dialog::DefaultButton() const {
    for (const auto& c : controls_) {
        auto* b = dynamic_cast<Button*>(c.get());
        if (b != nullptr && b->IsDefault() && b->Exists())
            return b;
    }
    return nullptr;
}

void Dialog::SetDefaultButton(int id) {
    for (const auto& c : controls_) {
        if (auto* b = dynamic_cast<Button*>(c.get())) {
            const bool push =
                b->Kind() == ControlKind::Button || b->Kind() == ControlKind::DefaultButton;
            if (push)
                b->SetDefault(b->ControlId() == id);
        }
    }
}

void Dialog::FocusItem(int id) {
    if (Control* c = Item(id))
        c->SetFocus();
}

void Dialog::NextTabStop(bool backward) {
    std::vector<Control*> stops;
    for (const auto& c : controls_) {
        if (c->Exists() && c->IsShown() && c->IsEnabled() && c->IsTabStop()) {
            stops.push_back(c.get());
        }
    }
    if (stops.empty()) {
        SetFocus();
        return;
    }
    Window* focus = Application::Current().Focus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    std::size_t next;
    if (it == stops.end()) {
        next = backward ? stops.size() - 1 : 0;
    } else {
        const std::size_t i = static_cast<std::size_t>(it - stops.begin());
        next = backward ? (i + stops.size() - 1) % stops.size() : (i + 1) % stops.size();
    }
    stops[next]->SetFocus();
    if (auto* edit = dynamic_cast<Edit*>(stops[next])) {
        edit->SelectAll();
    }
}

bool Dialog::OwnsFocus() const {
    Window* focus = Application::Current().Focus();
    // Keys with no focus anywhere come to the dialog that is up.
    if (focus == this || focus == nullptr)
        return true;
    for (const auto& c : controls_) {
        if (c.get() == focus)
            return true;
    }
    return false;
}

bool Dialog::PreTranslateMessage(const Message& message) {
    if (message.kind != MessageKind::KeyDown || !OwnsFocus()) {
        return false;  // an open drop-down list keeps its keys
    }
    const unsigned mods = message.modifiers & ~MOD_SHIFT;
    if (message.key == VK_TAB && mods == 0) {
        NextTabStop((message.modifiers & MOD_SHIFT) != 0);
        return true;
    }
    if (mods == MOD_ALT && PressAccessLetter(message.key)) {
        return true;
    }
    if (message.modifiers != 0) {
        return false;
    }
    if (message.key == VK_ESCAPE) {
        OnCommand(COMMAND_CANCEL, nullptr);
        return true;
    }
    if (message.key == VK_ENTER) {
        auto* focused = dynamic_cast<Button*>(Application::Current().Focus());
        const bool push = focused != nullptr && (focused->Kind() == ControlKind::Button ||
                                                 focused->Kind() == ControlKind::DefaultButton ||
                                                 focused->Kind() == ControlKind::BitmapButton);
        if (push) {
            focused->Click();
        } else if (Button* def = DefaultButton(); def != nullptr && def->IsEnabled()) {
            def->Click();
        } else if (DefaultButton() == nullptr) {
            OnCommand(COMMAND_OK, nullptr);
        }
        return true;
    }
    return false;
}

bool Dialog::PressAccessLetter(int key) {
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) {
        return false;
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        Control* c = controls_[i].get();
        const bool label = c->Kind() == ControlKind::Static;
        auto* button = dynamic_cast<Button*>(c);
        // Only labels and buttons have access letters; a field's text is the user's.
        if ((!label && button == nullptr) || !c->Exists() || !c->IsShown() ||
            AccessLetter(c->Caption()) != static_cast<char16_t>(key)) {
            continue;
        }
        if (button != nullptr) {
            if (button->IsEnabled()) {
                button->SetFocus();
                button->Click();
            }
            return true;
        }
        // A label's letter goes to the field that follows it.
        for (std::size_t j = i + 1; j < controls_.size(); ++j) {
            Control* next = controls_[j].get();
            if (next->Exists() && next->IsShown() && next->IsEnabled() && next->IsTabStop()) {
                next->SetFocus();
                if (auto* edit = dynamic_cast<Edit*>(next)) {
                    edit->SelectAll();
                }
                break;
            }
        }
        return true;
    }
    return false;
}

bool Dialog::PressButtonByText(std::u16string_view text) {
    const std::u16string wanted = StripAccessMarks(text);
    for (const auto& c : controls_) {
        auto* b = dynamic_cast<Button*>(c.get());
        if (b == nullptr || !b->Exists() || !b->IsShown())
            continue;
        if (StripAccessMarks(b->Caption()) == wanted) {
            if (!b->IsEnabled())
                return false;
            b->Click();
            return true;
        }
    }
    // A full-screen dialog's title-bar OK, and Escape, answer to these names.
    if (wanted == u"OK" && (Style() & WINDOW_TITLE_OK) != 0) {
        OnCommand(COMMAND_OK, nullptr);
        return true;
    }
    if (wanted == u"Cancel" && template_.titleOk) {
        OnCommand(COMMAND_CANCEL, nullptr);
        return true;
    }
    return false;
}

bool Dialog::SetControlTextByUser(int id, std::u16string_view text, std::string& error) {
    Control* c = Item(id);
    if (c == nullptr) {
        error = "the dialog has no control " + std::to_string(id);
        return false;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(c)) {
        const int i = combo->FindStringExact(text);
        if (i < 0) {
            error = "combo box " + std::to_string(id) + " has no such item";
            return false;
        }
        combo->SelectByUser(i);
        return true;
    }
    if (auto* list = dynamic_cast<ListBox*>(c)) {
        const int i = list->FindStringExact(text);
        if (i < 0) {
            error = "list box " + std::to_string(id) + " has no such item";
            return false;
        }
        list->SetCurSel(i);
        SendNotify(list, NOTIFY_SELCHANGE);
        return true;
    }
    if (auto* radio = dynamic_cast<RadioButton*>(c)) {
        // "1" taps it; a radio button cannot be cleared by itself.
        if (text == u"1" || text == u"on" || text == u"true") {
            radio->Click();
            return true;
        }
        error = "radio button " + std::to_string(id) + " can only be set to 1";
        return false;
    }
    if (auto* box = dynamic_cast<CheckBox*>(c)) {
        const bool on = text == u"1" || text == u"on" || text == u"true";
        if (box->Checked() != on)
            box->Click();
        return true;
    }
    if (auto* edit = dynamic_cast<Edit*>(c)) {
        edit->SetFocus();
        edit->SelectAll();
        edit->ReplaceSel(text);  // as typed: a digits-only field keeps its digits
        return true;
    }
    c->SetText(text);
    return true;
}

}  // namespace platform
