// Moving values between a dialog's controls and its fields, with the checks and messages of
// a value that does not fit.

#include <algorithm>
#include <climits>
#include <string>

#include "platform/system/charclass.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/message_box.h"

namespace platform {

namespace {

// Digits and a minus sign are ASCII, so copying the bytes one by one into 16-bit units already
// gives valid UTF-16.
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
    // The bound passed is 2147483649, one more than the magnitude of INT_MIN, so -2147483648 can
    // still be accepted and told apart from numbers beyond it. On failure `value` keeps what it
    // had.
    if (!ScanLeadingInt(text, static_cast<long long>(INT_MAX) + 2, v) || v > INT_MAX ||
        v < INT_MIN) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// --- DataExchange

void DataExchange::Fail(int id, std::u16string_view message) {
    // Set first, so the exchanges that follow return at once and the user sees one message per
    // pass. The focus moves only after the message box has closed, and an edit's text is selected
    // so that typing replaces the rejected entry.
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
    // An id with no control is passed over: the field keeps its value and the exchange does not
    // fail.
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
    // Parsed into a local, so a rejected text leaves the field as it was.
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
        // Loading makes no range check; a value outside [min, max] is shown as it is.
        Int(id, value);
        return;
    }
    // The plain Int reports text that is no number, and this one adds the range check. With limits
    // 1 and 10, the text "12" sets v to 12, the check fails and the field keeps its old value.
    // Without such a control, v remains the field's present value and that is what gets checked.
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
        // The index is the position within the group, not a control id, so it stays -1 when no
        // button is checked.
        index = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->Checked())
                index = static_cast<int>(i);
        }
        return;
    }
    // Buttons that are already clear are left alone. An index of -1, or one past the group,
    // matches none and so clears the group.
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
    // The type of the control decides; an id that is neither a combo box nor a list box leaves the
    // index unchanged.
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

}  // namespace platform
