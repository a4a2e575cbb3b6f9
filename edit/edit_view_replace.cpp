// CEditView: replacing the selection, and the Replace command with the
// Replace dialog's settings kept in the application's profile.

#include "edit/edit_view.h"
#include "edit/replace_dialog.h"
#include "platform/framework/win_app.h"

namespace {

constexpr char16_t kReplaceSection[] = u"Editor\\Replace";

}  // namespace

bool CEditView::ReplaceSelection(std::u16string_view text) {
    if (!HasSelection() || !CanEdit())
        return false;
    DeleteSelection();
    const TextPos s = CaretPosition();
    TextPos e = s;
    // Nothing to insert makes no change, and so no empty step to undo.
    if (!text.empty() && !Buffer_->InsertAt(this, s.y, s.x, text, e.y, e.x))
        return false;
    SetAnchorPos(e);
    SelectRange(s, e);
    MoveCaret(e);
    BringIntoView(e);
    return true;
}

void CEditView::ReplaceCommand() {
    if (!CanEdit())
        return;
    CReplaceDialog dialog(this);
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app != nullptr) {
        dialog.MatchCase = app->ReadProfileNumber(kReplaceSection, u"MatchCase", 0) != 0;
        dialog.WholeWord = app->ReadProfileNumber(kReplaceSection, u"WholeWord", 0) != 0;
        dialog.FindWhat = app->ReadProfileString(kReplaceSection, u"FindWhat", u"");
        dialog.ReplaceWith = app->ReadProfileString(kReplaceSection, u"ReplaceWith", u"");
    }
    if (HasSelection()) {
        SelectedRange(SavedSelectionFrom, SavedSelectionTo);
        SavedSelectionValid = true;
        dialog.StartPos = SavedSelectionFrom;
    } else {
        dialog.StartPos = CaretPosition();
    }

    SetShowSelectionUnfocused(true);
    dialog.DoModal(this);
    SetShowSelectionUnfocused(false);

    if (SavedSelectionValid) {
        SelectRange(SavedSelectionFrom, SavedSelectionTo);
        SavedSelectionValid = false;
    }
    if (app != nullptr) {
        app->WriteProfileNumber(kReplaceSection, u"MatchCase", dialog.MatchCase ? 1 : 0);
        app->WriteProfileNumber(kReplaceSection, u"WholeWord", dialog.WholeWord ? 1 : 0);
        app->WriteProfileString(kReplaceSection, u"FindWhat", dialog.FindWhat);
        app->WriteProfileString(kReplaceSection, u"ReplaceWith", dialog.ReplaceWith);
    }
}
