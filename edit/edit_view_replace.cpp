// CEditView: replacing the selection, and the Replace command with the
// Replace dialog's settings kept in the application's profile.

#include "edit/edit_view.h"
#include "edit/replace_dialog.h"
#include "edit/search_settings.h"
#include "platform/system/charclass.h"
#include "platform/ui/application.h"
#include "view/text_rules.h"

namespace {

// Replace All over at least this many lines shows its progress.
constexpr std::uint64_t kReplaceProgressFromLines = 100000;

}  // namespace

bool CEditView::ReplaceSelection(std::u16string_view text) {
    if (!HasSelection() || !CanEdit())
        return false;
    TextPos s, e;
    // Two steps to undo, the deletion and the insertion; out of memory takes
    // back both. Nothing to insert makes no insertion, and so no empty step.
    return ChangeOrTakeBack(u"There is not enough memory to replace the text.", [&] {
        DeleteSelection();
        Buffer_->CloseUndoGroup();
        Buffer_->OpenUndoGroup(false);
        s = e = CaretPosition();
        if (!text.empty() && !Buffer_->InsertAt(this, s.y, s.x, text, e.y, e.x))
            return false;
        SetAnchorPos(s);
        SelectRange(s, e);
        MoveCaret(e);
        BringIntoView(e);
        return true;
    });
}

bool CEditView::ReplaceAll(std::u16string_view what, std::u16string_view with, unsigned flags,
                           bool selectionFirst, TextPos from, TextPos& end, TextPos until) {
    ReplacedCount = 0;
    ReplaceError.clear();
    if (!CanEdit() || what.empty())
        return false;
    platform::WaitCursor wait;
    // Over many lines the status line shows how far it has come.
    const int lastLine = std::min(until.y, LineCount() - 1);
    platform::Progress progress(u"Replacing",
                                static_cast<std::uint64_t>(std::max(lastLine - from.y + 1, 0)),
                                kReplaceProgressFromLines);
    ReplaceProgress = &progress;
    ReplaceFirst = from.y;
    flags &= ~SEARCH_UP;
    TextPos s = from, e = from;
    bool replaced = false;
    // One step to undo; the scroll bars follow once, at the end.
    SetHorzScrollHold(true);
    const bool done =
        ChangeOrTakeBack(u"There is not enough memory to replace all occurrences.", [&] {
            if (selectionFirst && HasSelection()) {
                TextPos b, to;
                SelectedRange(b, to);
                std::u16string text;
                if (!ReplacementAt(what, with, flags, b, text))
                    text.assign(with);
                s = e = b;
                replaced = Buffer_->DeleteRange(this, b.y, b.x, to.y, to.x) &&
                           (text.empty() || Buffer_->InsertAt(this, s.y, s.x, text, e.y, e.x));
                if (replaced)
                    ++ReplacedCount;
                from = e;
            }
            if (!selectionFirst || replaced) {
                TextPos lastS, lastE;
                bool more = false;
                if ((flags & SEARCH_REGEX) != 0)
                    more = ReplaceMatchesInLines(what, with, flags, from, until, lastS, lastE);
                else if (with.find(u'\r') == std::u16string_view::npos)
                    more = ReplaceInLines(what, with, flags, from, until, lastS, lastE);
                else
                    more = ReplaceEachFound(what, with, flags, from, until, lastS, lastE);
                if (more) {
                    s = lastS;
                    e = lastE;
                    replaced = true;
                }
            }
            if (!replaced)
                return false;
            Buffer_->KeepGroupApart();
            SetAnchorPos(s);
            SelectRange(s, e);
            MoveCaret(e);
            BringIntoView(e);
            return true;
        });
    ReplaceProgress = nullptr;
    SetHorzScrollHold(false);
    UpdateHorzScrollBar(false);
    if (!done) {
        ReplacedCount = 0;  // taken back, or nothing replaced
        return false;
    }
    end = e;
    return true;
}

namespace {

bool Before(TextPos p, TextPos limit) {
    return p.y < limit.y || (p.y == limit.y && p.x < limit.x);
}

}  // namespace

bool CEditView::ReplaceInLines(std::u16string_view what, std::u16string_view with, unsigned flags,
                               TextPos from, TextPos until, TextPos& s, TextPos& e) {
    const bool matchCase = (flags & SEARCH_MATCHCASE) != 0;
    const bool wholeWord = (flags & SEARCH_WHOLEWORD) != 0;
    std::u16string pattern(what);
    if (!matchCase) {
        for (char16_t& c : pattern)
            c = platform::ToUpper(c);
    }
    const auto length = static_cast<std::int32_t>(pattern.size());
    const auto newLength = static_cast<std::int32_t>(with.size());
    std::u16string upper, wide;
    std::vector<std::int32_t> starts;
    bool replaced = false;
    for (int y = std::max(from.y, 0); y < LineCount() && y <= until.y; ++y) {
        AdvanceReplace(y);
        const int column = y == from.y ? std::max(from.x, 0) : 0;
        const int n = LineLength(y);
        if (n - column < length)
            continue;
        // Read without widening the line in the buffer (only the lines
        // replaced change); without the case, straight into the copy that
        // is upper-cased.
        const char16_t* text = nullptr;
        if (matchCase) {
            text = LineTextIn(y, wide).data();
        } else {
            const std::u16string_view line = LineTextIn(y, upper);
            if (line.data() != upper.data())
                upper.assign(line);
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
            if (i < 0 || !Before({i, y}, until))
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
        ReplacedCount += static_cast<int>(starts.size());
        const auto before = static_cast<std::int32_t>(starts.size() - 1);
        s = {starts.back() + before * (newLength - length), y};
        e = {s.x + newLength, y};
        replaced = true;
    }
    return replaced;
}

bool CEditView::ReplaceMatchesInLines(std::u16string_view what, std::u16string_view with,
                                      unsigned flags, TextPos from, TextPos until, TextPos& s,
                                      TextPos& e) {
    if (!PrepareSearch(what, flags)) {
        ReplaceError = SearchError();
        return false;
    }
    // Matched on the line as it was: a replacement is never searched again.
    // The line's run from the first match to the end of the last is rebuilt
    // and replaced at once: one pass and one undo step per line, whatever
    // the number of matches.
    std::u16string rebuilt, piece, wide;
    bool replaced = false;
    for (int y = std::max(from.y, 0); y < LineCount() && y <= until.y; ++y) {
        AdvanceReplace(y);
        const char16_t* text = LineTextIn(y, wide).data();
        const int n = LineLength(y);
        int first = -1, lastEnd = 0, lastStart = 0, lastLength = 0, count = 0;
        rebuilt.clear();
        for (int at = y == from.y ? std::max(from.x, 0) : 0; at < n;) {
            int length = 0;
            const int i = MatchInLine(y, at, length);
            if (i < 0 || !Before({i, y}, until))
                break;
            if (first < 0)
                first = i;
            else
                rebuilt.append(text + lastEnd, text + i);
            ExpandMatch(with, text, piece);
            lastStart = first + static_cast<int>(rebuilt.size());
            rebuilt += piece;
            lastLength = static_cast<int>(piece.size());
            lastEnd = at = i + length;
            ++count;
        }
        if (first < 0)
            continue;
        // A line holding CR characters between its matches goes match by
        // match, so that each CR stays a character of the line.
        if (rebuilt.find(u'\r') != std::u16string::npos ||
            !Buffer_->ReplaceInLine(this, y, {first}, lastEnd - first, rebuilt))
            return ReplaceEachFound(what, with, flags, {first, y}, until, s, e) || replaced;
        ReplacedCount += count;
        s = {lastStart, y};
        e = {lastStart + lastLength, y};
        replaced = true;
    }
    if (!SearchError().empty())
        ReplaceError = SearchError();
    return replaced;
}

bool CEditView::ReplaceEachFound(std::u16string_view what, std::u16string_view with, unsigned flags,
                                 TextPos from, TextPos until, TextPos& s, TextPos& e) {
    bool replaced = false;
    TextPos found;
    std::u16string text;
    while (SearchText(what, from, flags, false, found) && Before(found, until)) {
        AdvanceReplace(found.y);
        const int length = FoundLength();
        if (!ReplacementAt(what, with, flags, found, text))
            break;
        TextPos end = found;
        if (!Buffer_->DeleteRange(this, found.y, found.x, found.y, found.x + length) ||
            (!text.empty() && !Buffer_->InsertAt(this, found.y, found.x, text, end.y, end.x)))
            break;
        ++ReplacedCount;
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
    dialog.Regex = settings.Regex;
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
    settings.Regex = dialog.Regex;
    settings.Save();
}
