/*
 * Runs template-based dialogs as modal windows. DoModal disables the other top-level windows and
 * creates the dialog, whose OnCreate builds the controls in template order; OnInitDialog then
 * fills them through UpdateData, and the loop runs until EndDialog sets ended_.
 * PreTranslateMessage handles Tab, access letters, Escape and Enter before the focused control
 * sees them. controls_ and entries_ run in parallel and are cleared when DoModal finishes, so
 * values have to be copied out by UpdateData(true) before that. The last functions press buttons
 * and set controls by text.
 */
#include "platform/ui/controls/dialog.h"

#include <algorithm>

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
#include "platform/ui/keys.h"

namespace platform {

namespace {

std::vector<Dialog*>& ModalStack() {
    // Holds plain pointers, innermost dialog last; DoModal adds them and TakeDown removes them.
    static std::vector<Dialog*> stack;
    return stack;
}

}  // namespace

// --- Dialog

Dialog::Dialog(int templateId) {
    if (auto t = LoadDialogTemplate(templateId)) {
        template_ = std::move(*t);
    } else {
        // A constructor cannot return failure, so it is noted here and DoModal answers
        // COMMAND_CANCEL.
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
    // Removed by value, so the dialog's place in the stack does not matter, and a second call,
    // from the destructor after DoModal, finds nothing to remove.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (Exists()) {
        Destroy();
    }
}

Dialog* Dialog::Top() {
    auto& stack = ModalStack();
    return stack.empty() ? nullptr : stack.back();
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
            // An up-down control serves the edit created just before it; if that control is
            // something else, the cast passes null. SipPref entries do not become `previous`, so
            // one lying between the two does not part them.
            spin->SetBuddy(dynamic_cast<Edit*>(previous));
        }
        if (entry.kind != ControlKind::SipPref) {
            previous = c.get();
        }
        controls_.push_back(std::move(c));
        // The pointer difference gives the template position, because a skipped entry shifts the
        // lists: if entry 2 has no control, entries_ holds 0, 1, 3. `entry` must therefore stay a
        // reference into template_.controls.
        entries_.push_back(static_cast<std::size_t>(&entry - template_.controls.data()));
    }
    return true;
}

// True lets DoModal give focus to the first tab stop; an override that has set the focus itself
// returns false.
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
    // A failed exchange leaves the dialog open with its controls as they are.
    if (UpdateData(true)) {
        EndDialog(COMMAND_OK);
    }
}

void Dialog::OnCancel() {
    EndDialog(COMMAND_CANCEL);
}

// Just records the end; the window stays until the loop in DoModal sees ended_. Called from
// OnInitDialog, it keeps the loop from starting at all.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
}

void Dialog::OnClose() {
    // Sent as a command so that closing and Escape share one path.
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
    // Windows are remembered by id, not pointer, because handlers run by the loop can destroy
    // them; on the way out Find returns null for such a window and it is passed over.
    const WindowId ownerId = owner_ != nullptr ? owner_->Id() : 0;
    const WindowId focusId = app.Focus() != nullptr ? app.Focus()->Id() : 0;
    // Take main window M, dialog D, and box B owned by M. While D runs, M is already disabled, so
    // B records false for M and lists D as beneath and active. When B closes, M stays disabled and
    // D is enabled and on top. Restoring M with a plain true would open it to clicks under D.
    const bool ownerEnabled = owner_ != nullptr && owner_->IsEnabled();
    // What was on top comes back on top: for a box over another dialog (its
    // owner the main window, disabled), that is the dialog, not the owner.
    Window* active = app.ActiveWindow();
    const WindowId activeId = active != nullptr ? active->Id() : 0;
    // Reset on each run so that one object can be shown again, and before OnInitDialog, which may
    // already call EndDialog.
    ended_ = false;
    result_ = COMMAND_CANCEL;
    // Tested before anything is disabled, so this return has nothing to restore.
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
        // Windows already disabled are left out, otherwise the restore after the loop would enable
        // them.
        if (w != owner_ && w->IsEnabled()) {
            beneath.push_back(w->Id());
        }
    }
    for (WindowId id : beneath) {
        app.Find(id)->Enable(false);
    }
    // Pushed before Create so that Top() already names this dialog while its controls are made and
    // filled.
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
                // A loop that stopped for another reason must not report an OK, even if result_
                // was set.
                result_ = COMMAND_CANCEL;
            }
        }
    }
    // The window goes while the control objects still exist, and then those are freed. Item()
    // finds nothing afterwards.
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
        // Focus comes back last, after the windows are enabled and in order.
        f->SetFocus();
    }
    return created ? result_ : COMMAND_CANCEL;
}

Control* Dialog::Item(int id) const {
    for (const auto& c : controls_) {
        // The object can outlive its window, hence Exists(); with duplicate ids the first created
        // wins.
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
        // A disabled default button is returned as well, so callers check IsEnabled() themselves.
        if (b != nullptr && b->IsDefault() && b->Exists())
            return b;
    }
    return nullptr;
}

void Dialog::SetDefaultButton(int id) {
    for (const auto& c : controls_) {
        if (auto* b = dynamic_cast<Button*>(c.get())) {
            // Button kinds other than these two keep their flag. An id that matches no push button
            // clears the flag on all of them.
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
        // With no control to go to, the dialog takes the focus itself, so keys still reach it.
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
        // size() is added before 1 is taken away because the index is unsigned: with 3 stops,
        // going back from 0 gives (0 + 3 - 1) % 3 = 2.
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
    // Shift is dropped so that Shift+Tab and Alt+Shift+letter match; Enter and Escape test
    // message.modifiers and want none at all.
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
    // Enter presses the focused push button, else the default one. A disabled default button
    // swallows the key: COMMAND_OK is sent directly only when there is no default at all.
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
    // Key codes of letters and digits equal their uppercase characters, so the key can be compared
    // with AccessLetter() directly.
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
            // A disabled button still uses up its letter, so no later control with the same letter
            // reacts.
            if (button->IsEnabled()) {
                button->SetFocus();
                button->Click();
            }
            return true;
        }
        // A label's letter goes to the field that follows it.
        for (std::size_t j = i + 1; j < controls_.size(); ++j) {
            // Controls that cannot take the focus are passed over; the letter counts as handled
            // even if no field is left.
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
    // Marks are stripped on both sides, so "Yes" and "&Yes" both find a button captioned "&Yes".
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
        // SetCurSel would change the selection without notifying the dialog.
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
        // For a list box the notification is sent from here, so the dialog reacts as it does to
        // the user's choice.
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
        // Any other text, such as "yes" or "0", means off. The box is clicked just when its state
        // differs, since a click on a box already right would change it.
        const bool on = text == u"1" || text == u"on" || text == u"true";
        if (box->Checked() != on)
            box->Click();
        return true;
    }
    if (auto* edit = dynamic_cast<Edit*>(c)) {
        edit->SetFocus();
        // Selecting everything first makes ReplaceSel swap the whole text instead of inserting at
        // the caret.
        edit->SelectAll();
        edit->ReplaceSel(text);  // as typed: a digits-only field keeps its digits
        return true;
    }
    c->SetText(text);
    return true;
}

}  // namespace platform
