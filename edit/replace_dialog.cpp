// CReplaceDialog: Find Next, Replace and Replace All over an editing view.

#include "edit/replace_dialog.h"

#include "edit/edit_view.h"
#include "edit/find_replace_templates.h"
#include "edit/match_in_view.h"
#include "edit/search_history.h"
#include "platform/system/codepage.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/message_box.h"

namespace {

int ReplaceTemplateId() {
    RegisterFindReplaceTemplates();
    return IDD_REPLACE;
}

}  // namespace

CReplaceDialog::CReplaceDialog(CEditView* view) : CDialog(ReplaceTemplateId()), View(view) {}

const platform::CommandTable& CReplaceDialog::Commands() const {
    static const platform::CommandTable table =
        platform::CommandTable(&platform::CommandTarget::ClassCommands())
            .On(IDC_REPLACE_FIND_NEXT, &CReplaceDialog::FindNextCommand)
            .On(IDC_REPLACE, &CReplaceDialog::ReplaceCommand)
            .On(IDC_REPLACE_ALL, &CReplaceDialog::ReplaceAllCommand);
    return table;
}

bool CReplaceDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterOverOwner();
    if (View != nullptr)
        KeepCaretLineInView(*this, *View);
    Found = false;
    FillHistory();
    return true;
}

void CReplaceDialog::DoDataExchange(platform::DataExchange& dx) {
    dx.Check(IDC_MATCH_CASE, MatchCase);
    dx.Check(IDC_WHOLE_WORD, WholeWord);
    dx.Text(IDC_FIND_WHAT, FindWhat);
    dx.Text(IDC_REPLACE_WITH, ReplaceWith);
    dx.Check(IDC_REGEX, Regex);
}

bool CReplaceDialog::OnNotify(platform::Window* child, int code) {
    if (child != nullptr && child->ControlId() == IDC_FIND_WHAT &&
        code == platform::NOTIFY_CHANGE) {
        EnableItem(IDC_REPLACE_FIND_NEXT, !ItemText(IDC_FIND_WHAT).empty());
        return true;
    }
    if (code == platform::NOTIFY_SELCHANGE) {
        if (SearchHistory::Chosen(*this, child, IDC_FIND_HISTORY, IDC_FIND_WHAT)) {
            EnableItem(IDC_REPLACE_FIND_NEXT, true);
            return true;
        }
        if (SearchHistory::Chosen(*this, child, IDC_REPLACE_HISTORY, IDC_REPLACE_WITH))
            return true;
    }
    return CDialog::OnNotify(child, code);
}

void CReplaceDialog::FillHistory() {
    SearchHistory::Fill(*this, IDC_FIND_HISTORY, IDC_FIND_WHAT, HistoryKind::Find);
    SearchHistory::Fill(*this, IDC_REPLACE_HISTORY, IDC_REPLACE_WITH, HistoryKind::Replace);
}

void CReplaceDialog::Remember(bool replacing) {
    SearchHistory::Add(HistoryKind::Find, FindWhat);
    if (replacing)
        SearchHistory::Add(HistoryKind::Replace, ReplaceWith);
    FillHistory();
}

void CReplaceDialog::OnCancel() {
    UpdateData(true);
    EndDialog(platform::COMMAND_CANCEL);
}

unsigned CReplaceDialog::SearchFlags() const {
    unsigned flags = 0;
    if (MatchCase)
        flags |= SEARCH_MATCHCASE;
    if (WholeWord)
        flags |= SEARCH_WHOLEWORD;
    if (Regex)
        flags |= SEARCH_REGEX;
    return flags;
}

bool CReplaceDialog::Search(bool silent) {
    if (View->SearchText(FindWhat, CurrentPos, SearchFlags(), false, CurrentPos)) {
        View->SelectFound(CurrentPos, View->FoundLength());
        KeepCaretLineInView(*this, *View);
        return true;
    }
    NotFound(silent);
    return false;
}

void CReplaceDialog::NotFound(bool silent) {
    // A pattern that is not valid says what is wrong with it, and where.
    const std::u16string& error = View->SearchError();
    if (!silent || !error.empty())
        platform::ShowMessageBox(this, error.empty() ? std::u16string(kTextNotFound) : error, u"",
                                 platform::MessageButtons::Ok, platform::MessageIcon::None);
    StartPos = {0, 0};
}

bool CReplaceDialog::ReplaceFound() {
    // The selected match's own replacement (its groups filled in), or the
    // text as it is when the selection is no longer a match.
    TextPos begin, end;
    View->SelectedRange(begin, end);
    std::u16string text;
    if (!View->ReplacementAt(FindWhat, ReplaceWith, SearchFlags(), begin, text))
        text = ReplaceWith;
    if (!View->ReplaceSelection(text))
        return false;
    // The end of what went in, which is CurrentPos moved by its length as
    // long as it holds no line break.
    View->SelectedRange(begin, CurrentPos);
    return true;
}

void CReplaceDialog::FindNextCommand() {
    UpdateData(true);
    // An empty text would match everywhere; it is never searched for.
    if (FindWhat.empty() || View == nullptr)
        return;
    Remember(false);
    if (Found)
        ++CurrentPos.x;  // one past the last match's start: overlaps are found
    else
        CurrentPos = StartPos;
    Found = Search(false);
}

void CReplaceDialog::ReplaceCommand() {
    UpdateData(true);
    if (FindWhat.empty() || View == nullptr)
        return;
    Remember(true);
    if (Found) {
        if (!ReplaceFound()) {
            Found = false;
            return;
        }
    } else {
        CurrentPos = StartPos;
    }
    Found = Search(false);
}

void CReplaceDialog::ReplaceAllCommand() {
    UpdateData(true);
    if (FindWhat.empty() || View == nullptr)
        return;
    Remember(true);
    // From the current match to the end of the text, never wrapping. The
    // first match is found without selecting it: the view moves once, when
    // everything is replaced.
    TextPos from;
    if (!Found) {
        CurrentPos = StartPos;
        if (!View->SearchText(FindWhat, CurrentPos, SearchFlags(), false, from)) {
            NotFound(false);
            return;
        }
        CurrentPos = from;
    }
    TextPos end;
    const TextPos started = Found ? CurrentPos : from;
    const bool replaced = View->ReplaceAll(FindWhat, ReplaceWith, SearchFlags(), Found, from, end);
    Found = false;
    if (!replaced) {
        if (!View->ReplaceError.empty())
            platform::ShowMessageBox(this, View->ReplaceError, u"", platform::MessageButtons::Ok,
                                     platform::MessageIcon::None);
        return;  // the buffer refused: nothing to go on with
    }
    // Where a run of Replace presses ends: after the last new text, with the
    // next search starting at the top.
    CurrentPos = end;
    StartPos = {0, 0};
    ReportReplaced(started, View->ReplacedCount);
}

std::u16string CReplaceDialog::CountText(int count) {
    return platform::FromUtf8(std::to_string(count)) +
           (count == 1 ? u" occurrence replaced." : u" occurrences replaced.");
}

void CReplaceDialog::ReportReplaced(TextPos started, int count) {
    if (!View->ReplaceError.empty())
        platform::ShowMessageBox(this, View->ReplaceError, u"", platform::MessageButtons::Ok,
                                 platform::MessageIcon::None);
    // Occurrences above where it started are offered, never replaced unasked.
    TextPos above;
    if ((started.y > 0 || started.x > 0) && View->ReplaceError.empty() &&
        View->SearchText(FindWhat, {0, 0}, SearchFlags(), false, above) &&
        (above.y < started.y || (above.y == started.y && above.x < started.x))) {
        if (platform::ShowMessageBox(
                this, CountText(count) + u"\r\nReplace the occurrences above it too, from the top?",
                u"", platform::MessageButtons::YesNo,
                platform::MessageIcon::Question) == platform::ANSWER_YES) {
            TextPos end;
            const TextPos keep = CurrentPos;
            if (View->ReplaceAll(FindWhat, ReplaceWith, SearchFlags(), false, {0, 0}, end,
                                 started)) {
                count += View->ReplacedCount;
                CurrentPos = end;
            } else {
                CurrentPos = keep;
            }
        }
    }
    View->SetStatusNote(CountText(count));
}
