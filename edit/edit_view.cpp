// CEditView: the rule that decides whether the view may edit, typing,
// Enter, Delete, Backspace, Tab and Shift+Tab, and the command table.

#include "edit/edit_view.h"

#include "buffer/changecontext.h"
#include "platform/ui/application.h"
#include "view/text_rules.h"

// The table is built once, on the first call, and shared by every view of this class. It is
// constructed on the text view's table, so only the commands added or taken over here are listed.
// OnUpdate pairs a command with the method that reports its state.
const platform::CommandTable& CEditView::ClassCommands() {
    static const platform::CommandTable table = [] {
        platform::CommandTable t(&CTextView::ClassCommands());
        t.On<CEditView>(ID_EDIT_DELETE_FORWARD, &CEditView::DeleteForwardCommand);
        t.On<CEditView>(ID_EDIT_DELETE_BACKWARD, &CEditView::DeleteBackwardCommand);
        t.On<CEditView>(ID_EDIT_TAB, &CEditView::TabCommand);
        t.On<CEditView>(ID_EDIT_UNTAB, &CEditView::UntabCommand);
        t.On<CEditView>(ID_EDIT_OVERWRITE, &CEditView::OverwriteCommand);
        t.On<CEditView>(ID_EDIT_CUT, &CEditView::CutCommand);
        t.OnUpdate<CEditView>(ID_EDIT_CUT, &CEditView::UpdateCutCommand);
        t.On<CEditView>(ID_EDIT_PASTE, &CEditView::PasteCommand);
        t.OnUpdate<CEditView>(ID_EDIT_PASTE, &CEditView::UpdatePasteCommand);
        t.On<CEditView>(ID_EDIT_UNDO, &CEditView::UndoCommand);
        t.OnUpdate<CEditView>(ID_EDIT_UNDO, &CEditView::UpdateUndoCommand);
        t.On<CEditView>(ID_EDIT_REDO, &CEditView::RedoCommand);
        t.OnUpdate<CEditView>(ID_EDIT_REDO, &CEditView::UpdateRedoCommand);
        t.On<CEditView>(ID_EDIT_REPLACE, &CEditView::ReplaceCommand);
        return t;
    }();
    return table;
}

// The null test must come first, as the flag is read through Buffer_. Editing methods ask this
// before they touch Buffer_, so a view without a buffer ignores edits.
bool CEditView::CanEdit() const {
    return Buffer_ != nullptr && !Buffer_->ReadOnlyFlag();
}

// The view's own edits are reported here too. InsertTyped sets Typing around its changes so that
// they do not end the word they belong to.
void CEditView::OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context,
                              unsigned hints, int line) {
    CTextView::OnTextChanged(sourceView, context, hints, line);
    // A change of the text other than typing ends the word being typed (a
    // save or a bookmark changes only line flags).
    if (!Typing &&
        (context != nullptr || (hints & (HINT_RESET | HINT_LENGTHS | HINT_LINECOUNT)) != 0))
        TypedWordEnd = {-1, -1};
    // Changes that touch only line flags pass neither test, so a save leaves the note standing.
    if (context != nullptr || (hints & HINT_RESET) != 0)
        StatusNote_.clear();
    if (!SavedSelectionValid)
        return;
    if ((hints & HINT_RESET) != 0) {
        // New content: the remembered positions mean nothing in it.
        SavedSelectionValid = false;
    } else if (context != nullptr) {
        // Both saved ends move with the change, so they keep marking the same text when lines are
        // added or removed before them.
        context->AdjustPos(SavedSelectionFrom);
        context->AdjustPos(SavedSelectionTo);
    }
}

void CEditView::PlaceCaretAt(TextPos pos) {
    SetAnchorPos(pos);
    SelectRange(pos, pos);
    MoveCaret(pos);
    BringIntoView(pos);
}

// Does not ask CanEdit itself, so callers check it first and open the undo group that the deletion
// is to join.
bool CEditView::DeleteSelection() {
    if (!HasSelection())
        return false;
    TextPos b, e;
    SelectedRange(b, e);
    // The ends are already copied to b and e, because this call collapses the selection. The caret
    // goes to the start, a position the deletion leaves valid.
    PlaceCaretAt(b);
    Buffer_->DeleteRange(this, b.y, b.x, e.y, e.x);
    return true;
}

// --- typing

bool CEditView::OnChar(char16_t ch) {
    OnCharTyped(ch);
    return true;
}

void CEditView::OnCharTyped(char16_t code) {
    platform::CView::OnChar(code);
    OnComposition({}, 0);  // the input method committed its text as these characters
    // Characters that arrive while a mouse button is held are dropped. Exists is asked first
    // because Current needs an application object.
    if (platform::Application::Exists() && platform::Application::Current().IsMouseButtonDown())
        return;

    // A first half that is not followed by its second half goes in alone,
    // as it came, so nothing typed is lost.
    if (PendingHighSurrogate != 0 && !IsLowSurrogate(code)) {
        // The half is copied and the field cleared before the insertion, so it cannot go in twice.
        // The new character is then handled as usual below.
        const char16_t lone[1] = {PendingHighSurrogate};
        PendingHighSurrogate = 0;
        if (CanEdit())
            InsertTyped({lone, 1}, true);
    }

    if (code == 13) {
        if (!CanEdit())
            return;
        const TextPos caret = CaretPosition();
        // In overwrite mode Enter only moves to the start of the next line. On the last line there
        // is none to move to, so the line is broken as in insert mode.
        if (Overwrite && caret.y < LineCount() - 1) {
            PlaceCaretAt({0, caret.y + 1});
            return;
        }
        // Must come before the new group is opened: the correction of the word joins the undo step
        // of its typing, not that of the Enter.
        FinishTypedWord();
        Buffer_->OpenUndoGroup(false);
        DeleteSelection();
        // Read only now, since finishing the word and deleting the selection can both move the
        // caret.
        const TextPos p = CaretPosition();
        std::u16string lineBreak = u"\r\n";
        if (AutoIndent) {
            const char16_t* chars = LineText(p.y);
            // Stopping at the caret keeps the indent from doubling. With four leading spaces and
            // the caret after the second, two are copied and the other two move down with the rest
            // of the line, which makes four again.
            for (int i = 0; i < p.x && (chars[i] == u' ' || chars[i] == u'\t'); ++i)
                lineBreak.push_back(chars[i]);
        }
        int endLine = 0, endChar = 0;
        if (Buffer_->InsertAt(this, p.y, p.x, lineBreak, endLine, endChar))
            PlaceCaretAt({endChar, endLine});
        Buffer_->CloseUndoGroup();
        return;
    }
    // Control characters are never inserted as text. Tab and Backspace do their work through the
    // command table.
    if (code < 32 || !CanEdit())
        return;

    // Characters arrive as UTF-16 code units and go in as they are; only a
    // surrogate pair waits to be inserted whole.
    if (IsHighSurrogate(code)) {
        PendingHighSurrogate = code;
        return;
    }
    char16_t text[2] = {code, 0};
    std::size_t length = 1;
    // A second half with no first half waiting falls through and goes in alone, as one unit.
    if (IsLowSurrogate(code) && PendingHighSurrogate != 0) {
        text[0] = PendingHighSurrogate;
        text[1] = code;
        length = 2;
        PendingHighSurrogate = 0;
    }
    // A space starts a new undo group, so undo takes back word by word.
    InsertTyped({text, length}, code != u' ');
}

// The word is looked up again in the current text, so the stored position is checked against it
// first. The span grows both ways: typing x after "foo" in "foobar" stores 4, and the span of
// "fooxbar" is 0 to 7.
bool CEditView::TypedWordSpan(int& start, int& end) const {
    const TextPos at = TypedWordEnd;
    if (at.y < 0 || at.y >= LineCount() || at.x > LineLength(at.y))
        return false;
    const char16_t* chars = LineText(at.y);
    const int n = LineLength(at.y);
    start = end = at.x;
    while (start > 0 && IsWordChar(chars[start - 1]))
        --start;
    while (end < n && IsWordChar(chars[end]))
        ++end;
    return start < end;
}

void CEditView::FinishTypedWord() {
    int start = 0, end = 0;
    const bool word = TypedWordSpan(start, end);
    const int line = TypedWordEnd.y;
    // Cleared before WordTyped runs, so a change made there finds no word in progress and the same
    // word is not finished twice. The line and the span were taken beforehand.
    TypedWordEnd = {-1, -1};
    if (!word || !CanEdit())
        return;
    // Part of typing the word: one undo takes back the word and its correction.
    Buffer_->OpenUndoGroup(true);
    WordTyped(line, start, end);
    Buffer_->CloseUndoGroup();
}

void CEditView::FinishTypedWordIfLeft() {
    int start = 0, end = 0;
    if (TypedWordEnd.y < 0)
        return;
    const TextPos caret = CaretPosition();
    // Both ends count as inside, because right after typing the caret stands at the end of the
    // word. If the span is gone, FinishTypedWord just clears the position.
    if (TypedWordSpan(start, end) && caret.y == TypedWordEnd.y && caret.x >= start &&
        caret.x <= end)
        return;
    FinishTypedWord();
}

void CEditView::WordTyped(int /*line*/, int /*start*/, int /*end*/) {}

bool CEditView::PreTranslateMessage(const platform::Message& message) {
    // Cleared before the message is handled, so a note set by the command that this very key
    // starts remains visible.
    if (message.IsKeyboard())
        StatusNote_.clear();
    const bool handled = CTextView::PreTranslateMessage(message);
    FinishTypedWordIfLeft();
    return handled;
}

bool CEditView::OnMouseDown(platform::Point point, unsigned modifiers) {
    StatusNote_.clear();
    const bool handled = CTextView::OnMouseDown(point, modifiers);
    FinishTypedWordIfLeft();
    return handled;
}

// A drag can leave the caret outside the typed word, so this is checked again on release.
bool CEditView::OnMouseUp(platform::Point point, unsigned modifiers) {
    const bool handled = CTextView::OnMouseUp(point, modifiers);
    FinishTypedWordIfLeft();
    return handled;
}

bool CEditView::OnCommand(int command, platform::Window* from) {
    const bool handled = CTextView::OnCommand(command, from);
    FinishTypedWordIfLeft();
    return handled;
}

void CEditView::InsertTyped(std::u16string_view text, bool merge) {
    // A character that cannot continue the word being typed finishes it, and
    // so does typing anywhere else.
    const bool wordChar = text.size() == 1 && IsWordChar(text[0]);
    if (wordChar)
        FinishTypedWordIfLeft();
    else
        FinishTypedWord();
    Buffer_->OpenUndoGroup(merge);
    // Covers the deletion of overwritten or selected text as well as the insertion, so neither
    // ends the word in OnTextChanged.
    Typing = true;
    // Taken after the word is finished, since WordTyped may have changed the line.
    TextPos p = CaretPosition();
    if (!HasSelection()) {
        const int length = LineLength(p.y);
        // At the end of a line overwrite has nothing to replace and inserts, so it never swallows
        // the line break.
        if (Overwrite && p.x < length) {
            // The character under the caret, both halves of a pair.
            const char16_t* chars = LineText(p.y);
            int end = p.x + 1;
            if (end < length && IsHighSurrogate(chars[p.x]) && IsLowSurrogate(chars[end]))
                ++end;
            Buffer_->DeleteRange(this, p.y, p.x, p.y, end);
        }
    } else {
        TextPos e;
        // Moves p from the caret to the start of the selection, which is where the new text
        // belongs whichever end the caret was at.
        SelectedRange(p, e);
        DeleteSelection();
    }
    int endLine = 0, endChar = 0;
    const bool inserted = Buffer_->InsertAt(this, p.y, p.x, text, endLine, endChar);
    Typing = false;
    if (inserted)
        PlaceCaretAt({endChar, endLine});
    Buffer_->CloseUndoGroup();
    // Only a word character that really went in continues the word. A surrogate pair has two
    // units, so it never counts as one.
    TypedWordEnd = inserted && wordChar ? TextPos{endChar, endLine} : TextPos{-1, -1};
}

// --- deletion

void CEditView::DeleteForward() {
    // The range b to e is the selection, or else one character after the caret. Only that range
    // differs; the deletion itself is common to both.
    if (!CanEdit())
        return;
    TextPos b, e;
    if (HasSelection()) {
        SelectedRange(b, e);
    } else {
        b = e = CaretPosition();
        const int length = LineLength(e.y);
        if (e.x >= length) {
            if (e.y >= LineCount() - 1)
                return;
            // At the end of a line the range reaches to the start of the next one, which removes
            // the break and joins the two lines.
            e = {0, e.y + 1};
        } else {
            const char16_t* chars = LineText(e.y);
            ++e.x;
            // Never half a surrogate pair.
            if (e.x < length && IsHighSurrogate(chars[e.x - 1]) && IsLowSurrogate(chars[e.x]))
                ++e.x;
        }
    }
    // Has to be asked before PlaceCaretAt, which collapses the selection. Only a deletion from a
    // bare caret that the buffer carried out is marked as forward.
    const bool forward = !HasSelection();
    PlaceCaretAt(b);
    if (Buffer_->DeleteRange(this, b.y, b.x, e.y, e.x) && forward)
        Buffer_->MarkDeletionForward();
}

void CEditView::DeleteBackward() {
    if (HasSelection()) {
        DeleteForward();
        return;
    }
    if (!CanEdit())
        return;
    const TextPos p = CaretPosition();
    TextPos s;
    // An indent level is tried first. At 0 one character goes, or at the start of a line the break
    // before it.
    if (const int level = IndentLevelBefore(p); level > 0) {
        s = {p.x - level, p.y};
    } else if (p.x > 0) {
        s = {p.x - 1, p.y};
        const char16_t* chars = LineText(p.y);
        // s now stands on the second half of a pair, so it steps back once more and the pair is
        // deleted whole.
        if (s.x > 0 && s.x < LineLength(p.y) && IsLowSurrogate(chars[s.x]) &&
            IsHighSurrogate(chars[s.x - 1]))
            --s.x;
    } else if (p.y == 0) {
        return;
    } else {
        s = {LineLength(p.y - 1), p.y - 1};
    }
    PlaceCaretAt(s);
    Buffer_->DeleteRange(this, s.y, s.x, p.y, p.x);
}

int CEditView::IndentLevelBefore(TextPos p) const {
    if (!AutoIndent || p.x < 2)
        return 0;
    const char16_t* chars = LineText(p.y);
    for (int i = 0; i < p.x; ++i) {
        if (chars[i] != u' ' && chars[i] != u'\t')
            return 0;
    }
    // Spaces back to the previous tab stop, never across a tab.
    const int column = ColumnOfChar(p.y, p.x);
    // Subtracting 1 makes a caret that is already on a stop go back a full level. With a tab width
    // of 4, column 8 gives stop 4 and column 6 gives stop 4 too, so four or two spaces go.
    const int stop = (column - 1) / TabWidth() * TabWidth();
    int count = 0;
    while (count < column - stop && p.x - count > 0 && chars[p.x - count - 1] == u' ')
        ++count;
    // A single space is what Backspace deletes anyway, so it is left to the usual path.
    return count > 1 ? count : 0;
}

// --- Tab and Shift+Tab

bool CEditView::BlockLines(int& first, int& last) {
    TextPos b, e;
    SelectedRange(b, e);
    if (b.y == e.y)
        return false;
    first = b.y;
    b.x = 0;
    if (e.x == 0) {
        // A line selected only up to its start is not part of the block.
        last = e.y - 1;
    } else {
        last = e.y;
        e = e.y == LineCount() - 1 ? TextPos{LineLength(e.y), e.y} : TextPos{0, e.y + 1};
    }
    SelectRange(b, e);
    MoveCaret(e);
    BringIntoView(e);
    return true;
}

void CEditView::SelectBlock(int first, int last) {
    // Built from line numbers alone, because the edits have shifted the characters the old ends
    // pointed at. Where no line follows, the block ends at the end of its last line.
    const TextPos b{0, first};
    const TextPos e =
        last + 1 < LineCount() ? TextPos{0, last + 1} : TextPos{LineLength(last), last};
    SetAnchorPos(b);
    SelectRange(b, e);
    MoveCaret(e);
    BringIntoView(e);
}

void CEditView::TabOrIndent() {
    if (!CanEdit())
        return;
    // There are three cases: a selection over several lines is indented, overwrite mode before the
    // end of a line only moves the caret, and anything else puts in a tab in place of the
    // selection.
    int first = 0, last = 0;
    TextPos b, e;
    SelectedRange(b, e);
    if (b.y != e.y) {
        Buffer_->OpenUndoGroup(false);
        BlockLines(first, last);
        // One scroll-bar update for the block, not one per line.
        SetHorzScrollHold(true);
        int endLine = 0, endChar = 0;
        // A tab at character 0 adds no lines, so first and last hold for the whole loop. Empty
        // lines get one too.
        for (int line = first; line <= last; ++line)
            Buffer_->InsertAt(this, line, 0, u"\t", endLine, endChar);
        SetHorzScrollHold(false);
        UpdateHorzScrollBar(false);
        Buffer_->CloseUndoGroup();
        SelectBlock(first, last);
        return;
    }
    const TextPos caret = CaretPosition();
    const int length = LineLength(caret.y);
    if (Overwrite && caret.x < length) {
        // Overwrite moves to the next tab stop over what is there.
        const int n = TabWidth() - ColumnOfChar(caret.y, caret.x) % TabWidth();
        const char16_t* chars = LineText(caret.y);
        int x = caret.x;
        // With a tab width of 4 and the caret at column 5, n is 3 and up to three characters are
        // passed. A pair counts as one, and a tab ends the walk because it reaches a stop by
        // itself.
        for (int passed = 0; passed < n && x < length; ++passed) {
            const char16_t c = chars[x++];
            if (x < length && IsHighSurrogate(c) && IsLowSurrogate(chars[x]))
                ++x;
            if (c == u'\t')
                break;
        }
        PlaceCaretAt({x, caret.y});
        return;
    }
    FinishTypedWord();
    Buffer_->OpenUndoGroup(false);
    DeleteSelection();
    const TextPos p = CaretPosition();
    int endLine = 0, endChar = 0;
    if (Buffer_->InsertAt(this, p.y, p.x, u"\t", endLine, endChar))
        PlaceCaretAt({endChar, endLine});
    Buffer_->CloseUndoGroup();
}

void CEditView::Unindent() {
    if (!CanEdit())
        return;
    TextPos b, e;
    SelectedRange(b, e);
    if (b.y != e.y) {
        int first = 0, last = 0;
        Buffer_->OpenUndoGroup(false);
        BlockLines(first, last);
        SetHorzScrollHold(true);
        for (int line = first; line <= last; ++line) {
            const int length = LineLength(line);
            if (length <= 0)
                continue;
            // Up to one tab stop of spaces, or the spaces before a first tab
            // with that tab: one level of indentation, never more.
            const char16_t* chars = LineText(line);
            // With a tab width of 4, six leading spaces lose four, and two spaces followed by a
            // tab lose all three characters.
            int j = 0;
            while (j < TabWidth() && j < length && chars[j] == u' ')
                ++j;
            // After a full tab width of spaces the level is used up, so a tab that follows them
            // stays.
            if (j < TabWidth() && j < length && chars[j] == u'\t')
                ++j;
            if (j > 0)
                Buffer_->DeleteRange(this, line, 0, line, j);
        }
        SetHorzScrollHold(false);
        UpdateHorzScrollBar(false);
        Buffer_->CloseUndoGroup();
        SelectBlock(first, last);
        return;
    }
    // No block: the caret goes back to the previous tab stop; the text stays.
    const TextPos caret = CaretPosition();
    if (caret.x == 0)
        return;
    const int c = ColumnOfChar(caret.y, caret.x);
    int t = c / TabWidth() * TabWidth();
    // A caret already on a stop goes back one more: with a tab width of 4, column 10 goes to 8,
    // but column 8 goes to 4.
    if (c == t && t > 0)
        t -= TabWidth();
    const char16_t* chars = LineText(caret.y);
    const int length = LineLength(caret.y);
    int i = 0;
    int column = 0;
    // The target is a column, while the caret needs a character index, so the line is walked from
    // its start. Each step adds the units it crossed, and the end of the line stops the walk.
    while (column < t && i < length) {
        const CharStep step = StepChar(chars, length, i, column, TabWidth());
        column = step.column;
        i += step.units;
    }
    PlaceCaretAt({i, caret.y});
}
