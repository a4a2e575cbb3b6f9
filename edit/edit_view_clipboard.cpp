// CEditView: cut, paste, undo and redo, with their enable rules.

#include "edit/edit_view.h"
#include "platform/system/notify.h"
#include "platform/ui/application.h"

void CEditView::UpdateCutCommand(platform::CommandState& state) {
    state.Enable(HasSelection());
}

void CEditView::UpdatePasteCommand(platform::CommandState& state) {
    state.Enable(ClipboardHasText());
}

void CEditView::UpdateUndoCommand(platform::CommandState& state) {
    state.Enable(Buffer_ != nullptr && Buffer_->HasUndo());
}

void CEditView::UpdateRedoCommand(platform::CommandState& state) {
    state.Enable(Buffer_ != nullptr && Buffer_->HasRedo());
}

void CEditView::CutCommand() {
    if (!CanEdit() || !HasSelection())
        return;
    TextPos b, e;
    SelectedRange(b, e);
    std::u16string text;
    TextRange(b, e, text);
    // Text the clipboard did not take stays where it is rather than vanish.
    if (!PutOnClipboard(text))
        return;
    PlaceCaretAt(b);
    Buffer_->DeleteRange(this, b.y, b.x, e.y, e.x);
}

void CEditView::PasteCommand() {
    if (!CanEdit())
        return;
    ChangeOrTakeBack(u"There is not enough memory to paste the text.", [&] {
        // The clipboard is read first: when it has nothing to give (busy, or
        // 8-bit text only) the selection is left alone instead of deleted.
        std::u16string text;
        if (!TakeFromClipboard(text) || text.empty())
            return false;
        DeleteSelection();
        const TextPos p = CaretPosition();
        int endLine = 0, endChar = 0;
        if (!Buffer_->InsertAt(this, p.y, p.x, text, endLine, endChar))
            return false;
        PlaceCaretAt({endChar, endLine});
        return true;
    });
}

bool CEditView::OnMiddleClick(platform::Point point, unsigned /*modifiers*/) {
    StatusNote_.clear();
    SetFocus();
    if (!CanEdit())
        return true;
    std::u16string text;
    if (!platform::Application::Current().GetPrimarySelectionText(text) || text.empty())
        return true;
    FinishTypedWordIfLeft();
    const TextPos at = NearestPos(point);
    ChangeOrTakeBack(u"There is not enough memory to paste the text.", [&] {
        // At the pointer, whatever is selected; the caret ends after it.
        int endLine = 0, endChar = 0;
        if (!Buffer_->InsertAt(this, at.y, at.x, text, endLine, endChar))
            return false;
        PlaceCaretAt({endChar, endLine});
        return true;
    });
    return true;
}

CEditView::KeptSelection CEditView::OpenChange() {
    KeptSelection kept{GetAnchorPos(), CaretPosition(), {}, {}, Buffer_->Mark()};
    SelectedRange(kept.from, kept.to);
    Buffer_->OpenUndoGroup(false);
    return kept;
}

void CEditView::CloseChange() {
    Buffer_->CloseUndoGroup();
}

void CEditView::TakeBackChange(const KeptSelection& kept, std::u16string_view message) {
    // Every buffer change either completes with its undo record or changes
    // nothing, so the records taken back are all that changed.
    Buffer_->RollBackTo(kept.mark);
    SetAnchorPos(kept.anchor);
    SelectRange(kept.from, kept.to);
    MoveCaret(kept.caret);
    BringIntoView(kept.caret);
    platform::ShowUserMessage(message);
}

void CEditView::UndoCommand() {
    if (Buffer_ == nullptr || !Buffer_->HasUndo())
        return;
    // A step may be a Replace All of many lines: the scroll bar follows once.
    SetHorzScrollHold(true);
    TextPos pos;
    const bool undone = Buffer_->UndoStep(pos);
    SetHorzScrollHold(false);
    UpdateHorzScrollBar(false);
    if (undone)
        PlaceCaretAt(pos);
}

void CEditView::RedoCommand() {
    if (Buffer_ == nullptr || !Buffer_->HasRedo())
        return;
    SetHorzScrollHold(true);
    TextPos pos;
    const bool redone = Buffer_->RedoStep(pos);
    SetHorzScrollHold(false);
    UpdateHorzScrollBar(false);
    if (redone)
        PlaceCaretAt(pos);
}
