// CEditView: replacing the selection, and the Replace command with the
// Replace dialog's settings kept in the application's profile.

#include "edit/edit_view.h"
#include "edit/replace_dialog.h"
#include "edit/search_settings.h"
#include "platform/system/charclass.h"
#include "platform/ui/application.h"
#include "view/text_rules.h"

bool CEditView::ReplaceSelection(std::u16string_view text) {
    if (!HasSelection() || !CanEdit())
        return false;
    DeleteSelection();
    const TextPos s = CaretPosition();
    TextPos e = s;
    // Nothing to insert makes no change, and so no empty step to undo.
    if (!text.empty() && !Buffer_->InsertAt(this, s.y, s.x, text, e.y, e.x))
        return false;
    SetAnchorPos(s);
    SelectRange(s, e);
    MoveCaret(e);
    BringIntoView(e);
    return true;
}

bool CEditView::ReplaceAll(std::u16string_view what, std::u16string_view with, unsigned flags,
                           bool selectionFirst, TextPos from, TextPos& end) {
    if (!CanEdit() || what.empty())
        return false;
    platform::WaitCursor wait;
    flags &= ~SEARCH_UP;
    TextPos s = from, e = from;
    bool replaced = false;
    // One step to undo; the scroll bars follow once, at the end.
    Buffer_->OpenUndoGroup(false);
    SetHorzScrollHold(true);
    if (selectionFirst && HasSelection()) {
        TextPos b, to;
        SelectedRange(b, to);
        s = e = b;
        replaced = Buffer_->DeleteRange(this, b.y, b.x, to.y, to.x) &&
                   (with.empty() || Buffer_->InsertAt(this, s.y, s.x, with, e.y, e.x));
        from = e;
    }
    if (!selectionFirst || replaced) {
        TextPos lastS, lastE;
        const bool more = with.find(u'\r') == std::u16string_view::npos
                              ? ReplaceInLines(what, with, flags, from, lastS, lastE)
                              : ReplaceEachFound(what, with, flags, from, lastS, lastE);
        if (more) {
            s = lastS;
            e = lastE;
            replaced = true;
        }
    }
    SetHorzScrollHold(false);
    Buffer_->CloseUndoGroup();
    UpdateHorzScrollBar(false);
    if (!replaced)
        return false;
    Buffer_->KeepGroupApart();
    SetAnchorPos(s);
    SelectRange(s, e);
    MoveCaret(e);
    BringIntoView(e);
    end = e;
    return true;
}

bool CEditView::ReplaceInLines(std::u16string_view what, std::u16string_view with, unsigned flags,
                               TextPos from, TextPos& s, TextPos& e) {
    const bool matchCase = (flags & SEARCH_MATCHCASE) != 0;
    const bool wholeWord = (flags & SEARCH_WHOLEWORD) != 0;
    std::u16string pattern(what);
    if (!matchCase) {
        for (char16_t& c : pattern)
            c = platform::ToUpper(c);
    }
    const auto length = static_cast<std::int32_t>(pattern.size());
    const auto newLength = static_cast<std::int32_t>(with.size());
    std::u16string upper;
    std::vector<std::int32_t> starts;
    bool replaced = false;
    for (int y = std::max(from.y, 0); y < LineCount(); ++y) {
        const int column = y == from.y ? std::max(from.x, 0) : 0;
        const int n = LineLength(y);
        if (n - column < length)
            continue;
        const char16_t* text = LineText(y);
        if (!matchCase) {
            upper.assign(text, static_cast<std::size_t>(n));
            for (char16_t& c : upper)
                c = platform::ToUpper(c);
            text = upper.data();
        }
        // Each search starts after the previous occurrence, as the next search
        // after a replacement starts after its new text. The whole-word test
        // reads the character really before a match: the line's own, or the
        // new text's last when the match follows a replaced one directly.
        starts.clear();
        int previousEnd = -1;
        char16_t leftOfEnd = 0;  // what stands before previousEnd once replaced
        for (int at = column;;) {
            const int i = FindInText(text, n, at, pattern.data(), length, false);
            if (i < 0)
                break;
            const bool touches = i == previousEnd;
            const bool hasLeft = touches ? leftOfEnd != 0 : i > 0;
            const char16_t left = touches ? leftOfEnd : (i > 0 ? text[i - 1] : 0);
            const bool accepted =
                !wholeWord || ((!hasLeft || !IsWordChar(left)) &&
                               (i + length >= n || !IsWordChar(text[i + length])));
            if (!accepted) {
                at = i + 1;
                continue;
            }
            starts.push_back(i);
            leftOfEnd = with.empty() ? (hasLeft ? left : 0) : with.back();
            previousEnd = at = i + length;
        }
        if (starts.empty())
            continue;
        if (!Buffer_->ReplaceInLine(this, y, starts, length, with))
            break;
        const auto before = static_cast<std::int32_t>(starts.size() - 1);
        s = {starts.back() + before * (newLength - length), y};
        e = {s.x + newLength, y};
        replaced = true;
    }
    return replaced;
}

bool CEditView::ReplaceEachFound(std::u16string_view what, std::u16string_view with, unsigned flags,
                                 TextPos from, TextPos& s, TextPos& e) {
    bool replaced = false;
    TextPos found;
    const int length = static_cast<int>(what.size());
    while (SearchText(what, from, flags, false, found)) {
        TextPos end = found;
        if (!Buffer_->DeleteRange(this, found.y, found.x, found.y, found.x + length) ||
            !Buffer_->InsertAt(this, found.y, found.x, with, end.y, end.x))
            break;
        s = found;
        e = from = end;
        replaced = true;
    }
    return replaced;
}

void CEditView::ReplaceCommand() {
    if (!CanEdit())
        return;
    CReplaceDialog dialog(this);
    SearchSettings settings = SearchSettings::Load();
    dialog.MatchCase = settings.MatchCase;
    dialog.WholeWord = settings.WholeWord;
    dialog.FindWhat = settings.FindWhat;
    dialog.ReplaceWith = settings.ReplaceWith;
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
        // Anchor and caret at its ends, so the next key acts on what is selected.
        SetAnchorPos(SavedSelectionFrom);
        SelectRange(SavedSelectionFrom, SavedSelectionTo);
        MoveCaret(SavedSelectionTo);
        BringIntoView(SavedSelectionTo);
        SavedSelectionValid = false;
    }
    settings.MatchCase = dialog.MatchCase;
    settings.WholeWord = dialog.WholeWord;
    settings.FindWhat = dialog.FindWhat;
    settings.ReplaceWith = dialog.ReplaceWith;
    settings.Save();
}
