// CFindDialog: Find Next searches with wrap-around and closes on a match;
// a miss says so, starts the next search at the top and stays open.

#include "edit/find_dialog.h"

#include "edit/find_replace_templates.h"
#include "edit/match_in_view.h"
#include "edit/search_history.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/message_box.h"
#include "view/text_view.h"

namespace {

// Runs in the constructor's initializer list, so the templates are registered before the base
// class receives the id.
int FindTemplateId() {
    RegisterFindReplaceTemplates();
    return IDD_FIND;
}

}  // namespace

CFindDialog::CFindDialog(CTextView* view) : CDialog(FindTemplateId()), View(view) {}

bool CFindDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // OnNotify follows later edits; the button's first state comes from FindWhat as the caller set
    // it.
    EnableItem(IDC_FIND_NEXT, !FindWhat.empty());
    if (View != nullptr)
        KeepCaretLineInView(*this, *View);
    SearchHistory::Fill(*this, IDC_FIND_HISTORY, IDC_FIND_WHAT, HistoryKind::Find);
    return true;
}

void CFindDialog::DoDataExchange(platform::DataExchange& dx) {
    // The value counts from the Up button, 0 for Up and 1 for Down, which is why SearchFlags tests
    // for 0.
    dx.Radio(IDC_DIRECTION_UP, SearchDirection);
    dx.Check(IDC_MATCH_CASE, MatchCase);
    dx.Text(IDC_FIND_WHAT, FindWhat);
    dx.Check(IDC_WHOLE_WORD, WholeWord);
    dx.Check(IDC_REGEX, Regex);
}

bool CFindDialog::OnNotify(platform::Window* child, int code) {
    if (child != nullptr && child->ControlId() == IDC_FIND_WHAT &&
        code == platform::NOTIFY_CHANGE) {
        EnableItem(IDC_FIND_NEXT, !ItemText(IDC_FIND_WHAT).empty());
        return true;
    }
    if (code == platform::NOTIFY_SELCHANGE &&
        SearchHistory::Chosen(*this, child, IDC_FIND_HISTORY, IDC_FIND_WHAT)) {
        EnableItem(IDC_FIND_NEXT, true);
        return true;
    }
    return CDialog::OnNotify(child, code);
}

unsigned CFindDialog::SearchFlags() const {
    unsigned flags = 0;
    if (MatchCase)
        flags |= SEARCH_MATCHCASE;
    if (WholeWord)
        flags |= SEARCH_WHOLEWORD;
    if (SearchDirection == 0)
        flags |= SEARCH_UP;
    if (Regex)
        flags |= SEARCH_REGEX;
    return flags;
}

// The controls are read first because the search uses the fields. With an empty text or no view it
// closes with OK without searching.
void CFindDialog::OnOK() {
    UpdateData(true);
    if (FindWhat.empty() || View == nullptr) {
        EndDialog(platform::COMMAND_OK);
        return;
    }
    // Added before the search, so a text that is not found is remembered too.
    SearchHistory::Add(HistoryKind::Find, FindWhat);
    TextPos found;
    if (View->SearchText(FindWhat, StartPos, SearchFlags(), true, found)) {
        View->SelectFound(found, View->FoundLength());
        EndDialog(platform::COMMAND_OK);
        return;
    }
    // A pattern that is not valid says what is wrong with it, and where.
    const std::u16string& error = View->SearchError();
    platform::ShowMessageBox(this, error.empty() ? std::u16string(kTextNotFound) : error, u"",
                             platform::MessageButtons::Ok, platform::MessageIcon::None);
    if (error.empty())
        StartPos = {0, 0};
}

void CFindDialog::OnCancel() {
    // Even on cancel the fields take what was typed and ticked, so the caller can still read it.
    UpdateData(true);
    EndDialog(platform::COMMAND_CANCEL);
}
