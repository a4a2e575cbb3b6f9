// CTextView commands: caret movement and selection, bookmarks, copy and
// select all, and the command table that binds them.

#include <algorithm>

#include "view/text_rules.h"
#include "view/text_view.h"

// Binds command ids to handlers and carries out caret movement, bookmark jumps, copying and select
// all. A caret id is decoded into a movement and an extend flag; the movement changes CaretPos,
// then normally ends in FinishCaretMove, which settles the preferred column, scrolling, anchor and
// selection. Movements that depend on an existing selection order it first, because SelectionBegin
// and SelectionEnd are read straight afterwards. Bookmarks are flag bits on buffer lines, so they
// are changed and found through the buffer.
const platform::CommandTable& CTextView::ClassCommands() {
    static const platform::CommandTable table = [] {
        platform::CommandTable t(&platform::CView::ClassCommands());
        t.OnRange<CTextView>(ID_CARET_FIRST, ID_CARET_LAST, &CTextView::CaretCommand);
        t.OnRange<CTextView>(ID_BOOKMARK_TOGGLE_FIRST, ID_BOOKMARK_TOGGLE_LAST,
                             &CTextView::ToggleBookmarkCommand);
        t.OnRange<CTextView>(ID_BOOKMARK_GOTO_FIRST, ID_BOOKMARK_GOTO_LAST,
                             &CTextView::GoToBookmarkCommand);
        t.On<CTextView>(ID_BOOKMARK_OTHER, &CTextView::OtherBookmarkCommand);
        t.On<CTextView>(ID_EDIT_COPY, &CTextView::CopyCommand);
        t.OnUpdate<CTextView>(ID_EDIT_COPY, &CTextView::UpdateCopyCommand);
        t.On<CTextView>(ID_EDIT_SELECT_ALL, &CTextView::SelectAllCommand);
        t.On<CTextView>(ID_EDIT_REPEAT, &CTextView::RepeatCommand);
        t.OnUpdate<CTextView>(ID_EDIT_REPEAT, &CTextView::UpdateRepeatCommand);
        return t;
    }();
    return table;
}

// Ids come in pairs: the even offset moves, the odd one extends. 37107 has offset 7, so 7 / 2 = 3
// and the odd remainder give CaretToNextWord(true).
void CTextView::CaretCommand(std::uint32_t id) {
    const bool extend = (id - ID_CARET_FIRST) % 2 == 1;
    switch ((id - ID_CARET_FIRST) / 2) {
        case 0:
            CaretToPrevChar(extend);
            break;
        case 1:
            CaretToNextChar(extend);
            break;
        case 2:
            CaretToPrevWord(extend);
            break;
        case 3:
            CaretToNextWord(extend);
            break;
        case 4:
            CaretToPrevLine(extend);
            break;
        case 5:
            CaretToNextLine(extend);
            break;
        case 6:
            // This pair breaks the pattern: offsets 12 and 13 are scroll up and scroll down, so
            // `extend` means nothing here and the caret commands are not involved.
            id == ID_SCROLL_LINE_UP ? ScrollLineUp() : ScrollLineDown();
            break;
        case 7:
            CaretPageUp(extend);
            break;
        case 8:
            CaretPageDown(extend);
            break;
        case 9:
            CaretToLineEnd(extend);
            break;
        case 10:
            CaretToLineStart(extend);
            break;
        case 11:
            CaretToTextStart(extend);
            break;
        case 12:
            CaretToTextEnd(extend);
            break;
        default:
            break;
    }
}

// --- caret movement

void CTextView::FinishCaretMove(bool extend, bool keepPreferredColumn) {
    // Rounds back to the start of a surrogate pair. A movement that must pass a pair has to round
    // forward itself before coming here.
    CaretPos = OnCharBoundary(CaretPos);
    // Vertical moves keep the old column, so passing through a short line does not lose it; other
    // moves take the column they landed on.
    if (!keepPreferredColumn)
        PreferredColumn = ColumnOfChar(CaretPos.y, CaretPos.x);
    BringIntoView(CaretPos);
    PlaceCaret();
    // A plain move pulls the anchor along, which makes the range below empty; when extending, the
    // anchor stays and the selection grows from it.
    if (!extend)
        AnchorPos = CaretPos;
    SelectRange(AnchorPos, CaretPos);
}

bool CTextView::HasOrderedSelection() {
    OrderSelection();
    return !(SelectionBegin == SelectionEnd);
}

// The end of a line is the start of the next, so a span up to it takes in the line break. The last
// line has no successor and ends after its last character.
TextPos CTextView::LineEndOf(int line) const {
    if (line < LineCount() - 1)
        return {0, line + 1};
    return {LineLength(line), line};
}

void CTextView::CaretToPrevChar(bool extend) {
    // Without extend, a selection collapses to its beginning instead of moving one character
    // further. Otherwise the caret steps back, going from a line's start to the end of the line
    // above; at the start of the text it stays.
    if (HasOrderedSelection() && !extend) {
        CaretPos = SelectionBegin;
    } else if (CaretPos.x > 0) {
        --CaretPos.x;
        CaretPos = OnCharBoundary(CaretPos);
    } else if (CaretPos.y > 0) {
        --CaretPos.y;
        CaretPos.x = LineLength(CaretPos.y);
    }
    FinishCaretMove(extend, false);
}

void CTextView::CaretToNextChar(bool extend) {
    if (HasOrderedSelection() && !extend) {
        CaretPos = SelectionEnd;
    } else if (CaretPos.x == LineLength(CaretPos.y)) {
        if (CaretPos.y < LineCount() - 1)
            CaretPos = {0, CaretPos.y + 1};
    } else {
        ++CaretPos.x;
        // Rounding forward is what gets the caret past a surrogate pair: FinishCaretMove would
        // round a position inside it back to the start, and the caret would never advance.
        CaretPos = OnCharBoundary(CaretPos, true);
    }
    FinishCaretMove(extend, false);
}

void CTextView::CaretToPrevWord(bool extend) {
    if (HasOrderedSelection() && !extend) {
        CaretToPrevChar(false);
        return;
    }
    // A caret past its line's end (its lines released under it) steps from the end.
    TextPos p = CaretPos;
    p.x = std::clamp(p.x, 0, LineLength(p.y));
    if (p.x == 0) {
        if (p.y == 0)
            return;
        --p.y;
        p.x = LineLength(p.y);
    }
    const char16_t* chars = LineText(p.y);
    // Blanks before the caret are skipped first, then one run of word or punctuation characters.
    // In "foo  bar" with the caret at 5, the blanks lead to 3 and the word to 0.
    while (p.x > 0 && IsWhiteChar(chars[p.x - 1]))
        --p.x;
    if (p.x > 0) {
        const char16_t c = chars[--p.x];
        if (IsWordChar(c)) {
            while (p.x > 0 && IsWordChar(chars[p.x - 1]))
                --p.x;
        } else {
            while (p.x > 0 && IsPunctChar(chars[p.x - 1]))
                --p.x;
        }
    }
    CaretPos = p;
    FinishCaretMove(extend, false);
}

void CTextView::CaretToNextWord(bool extend) {
    if (HasOrderedSelection() && !extend) {
        CaretToNextChar(false);
        return;
    }
    TextPos p = CaretPos;
    p.x = std::clamp(p.x, 0, LineLength(p.y));
    if (p.x == LineLength(p.y)) {
        if (p.y == LineCount() - 1)
            return;
        p = {0, p.y + 1};
    }
    const int length = LineLength(p.y);
    // True only when the step down reached an empty line. There is no character to classify, so
    // CaretToNextChar carries the caret over that line's end.
    if (p.x == length) {
        CaretPos = p;
        CaretToNextChar(extend);
        return;
    }
    const char16_t* chars = LineText(p.y);
    // Passes the run under the caret, then the blanks after it, to stop where the next run starts:
    // in "foo  bar" from 0, first to 3, then to 5.
    if (IsWordChar(chars[p.x])) {
        while (p.x < length && IsWordChar(chars[p.x]))
            ++p.x;
    } else {
        while (p.x < length && IsPunctChar(chars[p.x]))
            ++p.x;
    }
    while (p.x < length && IsWhiteChar(chars[p.x]))
        ++p.x;
    CaretPos = OnCharBoundary(p, true);
    FinishCaretMove(extend, false);
}

void CTextView::CaretToPrevLine(bool extend) {
    if (HasOrderedSelection() && !extend)
        CaretPos = SelectionBegin;
    if (CaretPos.y > 0) {
        // -1 means no column is remembered yet, so it is taken from the line being left, before y
        // changes.
        if (PreferredColumn == -1)
            PreferredColumn = ColumnOfChar(CaretPos.y, CaretPos.x);
        --CaretPos.y;
        // The remembered column is turned back into a character index on the new line, as tabs can
        // make the two differ; the minimum keeps it within a shorter line.
        CaretPos.x = std::min(CharNearColumn(CaretPos.y, PreferredColumn), LineLength(CaretPos.y));
    }
    FinishCaretMove(extend, true);
}

void CTextView::CaretToNextLine(bool extend) {
    if (HasOrderedSelection() && !extend)
        CaretPos = SelectionEnd;
    if (CaretPos.y < LineCount() - 1) {
        if (PreferredColumn == -1)
            PreferredColumn = ColumnOfChar(CaretPos.y, CaretPos.x);
        ++CaretPos.y;
        CaretPos.x = std::min(CharNearColumn(CaretPos.y, PreferredColumn), LineLength(CaretPos.y));
    }
    FinishCaretMove(extend, true);
}

void CTextView::CaretPageUp(bool extend) {
    const int page = VisibleLineCount();
    // Pages overlap by one line: with 30 visible lines and a top of 100, the new top is 71. The
    // caret moves by the same amount, so it keeps its row unless a limit at the text's start cuts
    // one of the moves short.
    ScrollVertTo(std::max(FirstVisibleLine - page + 1, 0));
    CaretPos.y = std::max(CaretPos.y - page + 1, 0);
    CaretPos.x = std::min(CaretPos.x, LineLength(CaretPos.y));
    FinishCaretMove(extend, false);
}

void CTextView::CaretPageDown(bool extend) {
    const int page = VisibleLineCount();
    const int last = LineCount() - 1;
    // The mirror of paging up, limited by the last line: top 100 with 30 visible lines becomes
    // 129.
    ScrollVertTo(std::min(FirstVisibleLine + page - 1, last));
    CaretPos.y = std::min(CaretPos.y + page - 1, last);
    CaretPos.x = std::min(CaretPos.x, LineLength(CaretPos.y));
    FinishCaretMove(extend, false);
}

void CTextView::CaretToLineStart(bool extend) {
    const char16_t* chars = LineText(CaretPos.y);
    const int length = LineLength(CaretPos.y);
    int i = 0;
    while (i < length && IsWhiteChar(chars[i]))
        ++i;
    // Toggles between indent and column 0. With four leading blanks, a caret at 7 goes to 4, then
    // to 0, then to 4 again; an empty or blank line always gives 0.
    CaretPos.x = (i == length || CaretPos.x == i) ? 0 : i;
    FinishCaretMove(extend, false);
}

void CTextView::CaretToLineEnd(bool extend) {
    CaretPos.x = LineLength(CaretPos.y);
    FinishCaretMove(extend, false);
}

void CTextView::CaretToTextStart(bool extend) {
    CaretPos = {0, 0};
    FinishCaretMove(extend, false);
}

void CTextView::CaretToTextEnd(bool extend) {
    const int last = LineCount() - 1;
    CaretPos = {LineLength(last), last};
    FinishCaretMove(extend, false);
}

// Returns x itself when no word character stands there: in "ab+cd", 3 gives 5 but 2 stays 2.
// Clamping x first keeps the reads within the line.
TextPos CTextView::WordEndAfter(int x, int y) const {
    const char16_t* chars = LineText(y);
    const int length = LineLength(y);
    x = std::clamp(x, 0, length);
    while (x < length && IsWordChar(chars[x]))
        ++x;
    return {x, y};
}

// Looks at the character before x, so a position just after a word still finds its start: in
// "ab+cd", 5 gives 3.
TextPos CTextView::WordStartBefore(int x, int y) const {
    const char16_t* chars = LineText(y);
    x = std::clamp(x, 0, LineLength(y));
    while (x > 0 && IsWordChar(chars[x - 1]))
        --x;
    return {x, y};
}

// --- bookmarks

void CTextView::ToggleBookmarkCommand(std::uint32_t id) {
    ToggleBookmark(static_cast<int>(id - ID_BOOKMARK_TOGGLE_FIRST));
}

void CTextView::GoToBookmarkCommand(std::uint32_t id) {
    GoToBookmark(static_cast<int>(id - ID_BOOKMARK_GOTO_FIRST));
}

void CTextView::ToggleBookmark(int n) {
    if (Buffer_ == nullptr)
        return;
    // Bookmark n is bit n of the line's flags, so id 37203 gives n = 3 and mask 8. The bit is set
    // when clear and cleared when set.
    const std::uint32_t mask = 1u << n;
    const int y = CaretPos.y;
    const bool on = (LineFlags(y) & mask) == 0;
    Buffer_->ChangeLineFlag(y, mask, on, true);
}

void CTextView::GoToBookmark(int n) {
    if (Buffer_ == nullptr)
        return;
    const int line = Buffer_->FindFlaggedLine(1u << n);
    // A negative result means no line carries this bookmark; caret and selection then stay as they
    // are.
    if (line < 0)
        return;
    const TextPos pos{0, line};
    MoveCaret(pos);
    SelectRange(pos, pos);
    // The anchor moves too, so a later extending move grows from the bookmarked line and not from
    // the old place.
    SetAnchorPos(pos);
    BringIntoView(pos);
}

// --- clipboard

void CTextView::UpdateCopyCommand(platform::CommandState& state) {
    state.Enable(!(SelectionFrom == SelectionTo));
}

void CTextView::CopySelection() {
    if (SelectionFrom == SelectionTo)
        return;
    // The selection may have been made backwards, while TextRange is given its beginning and end
    // in text order.
    OrderSelection();
    std::u16string text;
    TextRange(SelectionBegin, SelectionEnd, text);
    PutOnClipboard(text);
}

void CTextView::SelectWholeText() {
    const int last = LineCount() - 1;
    // The caret goes to the end of the selection, after the last character. BringIntoView is not
    // called here, unlike in the caret movements.
    CaretPos = {LineLength(last), last};
    SelectRange({0, 0}, CaretPos);
    PlaceCaret();
}
