// Bracket matching: the bracket beside the caret and its partner, found by
// counting the same kind of bracket in code only (a bracket the line's
// colouring puts in a comment or a string does not count), framed while
// they are shown, and the caret taken from one to the other.

#include <algorithm>
#include <vector>

#include "syntax/bracket_pairs.h"
#include "syntax/colour_model.h"
#include "view/text_view.h"

namespace {

// The partner of an opening or closing bracket and the way to it; 0 when
// `c` is none. `<>` count only in mark-up.
char16_t PartnerOf(char16_t c, int& direction) {
    if ((c == u'<' || c == u'>') && SourceLanguage != Markup)
        return 0;
    if (const char16_t close = bracket_pairs::ClosingOf(c); close != 0) {
        direction = 1;
        return close;
    }
    if (const char16_t open = bracket_pairs::OpeningOf(c); open != 0) {
        direction = -1;
        return open;
    }
    return 0;
}

bool IsCodeColour(int colour) {
    return colour != CLR_COMMENT && colour != CLR_STRING;
}

// How far a search goes: a bracket whose partner lies further is shown
// without one, so a keystroke never waits on the whole of a large file.
constexpr int kMaxScanLines = 4000;
constexpr int kMaxLineLength = 20000;

}  // namespace

void CTextView::CodeMask(int line, std::vector<bool>& code) {
    const int length = LineLength(line);
    code.assign(static_cast<std::size_t>(length), true);
    if (length == 0 || length > kMaxLineLength)
        return;
    const int room = BlockRoomFor(length);
    std::vector<ColourBlock> blocks(static_cast<std::size_t>(room));
    int count = 0;
    ColourLine(LineEndState(line - 1), line, blocks.data(), count, room);
    for (int b = 0; b < count; ++b) {
        const int from = std::clamp(static_cast<int>(blocks[b].CharPos), 0, length);
        const int to =
            b + 1 < count ? std::clamp(static_cast<int>(blocks[b + 1].CharPos), 0, length) : length;
        if (!IsCodeColour(blocks[b].ColourIndex))
            std::fill(code.begin() + from, code.begin() + std::max(from, to), false);
    }
}

bool CTextView::FindBracketPair(TextPos caret, TextPos& bracket, TextPos& match) {
    if (caret.y < 0 || caret.y >= LineCount() || LineLength(caret.y) > kMaxLineLength)
        return false;
    std::vector<bool> code;
    CodeMask(caret.y, code);
    const char16_t* chars = LineText(caret.y);
    const int length = LineLength(caret.y);
    // The bracket after the caret first, then the one before it.
    for (const int x : {caret.x, caret.x - 1}) {
        if (x < 0 || x >= length || !code[static_cast<std::size_t>(x)])
            continue;
        int direction = 0;
        const char16_t partner = PartnerOf(chars[x], direction);
        if (partner == 0)
            continue;
        const char16_t self = chars[x];
        int depth = 0;
        int line = caret.y;
        int at = x;
        std::vector<bool> lineCode = code;
        for (int scanned = 0; scanned <= kMaxScanLines;) {
            const char16_t* text = LineText(line);
            const int n = LineLength(line);
            for (; at >= 0 && at < n; at += direction) {
                if (!lineCode[static_cast<std::size_t>(at)])
                    continue;
                if (text[at] == self) {
                    ++depth;
                } else if (text[at] == partner && --depth == 0) {
                    bracket = {x, caret.y};
                    match = {at, line};
                    return true;
                }
            }
            line += direction;
            ++scanned;
            if (line < 0 || line >= LineCount() || LineLength(line) > kMaxLineLength)
                break;
            CodeMask(line, lineCode);
            at = direction > 0 ? 0 : LineLength(line) - 1;
        }
        return false;  // an unmatched bracket: no other is looked for
    }
    return false;
}

void CTextView::SetBracketsShown(bool shown) {
    if (BracketsShown == shown)
        return;
    BracketsShown = shown;
    FollowBrackets();
}

void CTextView::FollowBrackets() {
    TextPos bracket{-1, -1}, match{-1, -1};
    if (BracketsShown && !FindBracketPair(CaretPos, bracket, match))
        bracket = match = {-1, -1};
    if (bracket == ShownBracket && match == ShownMatch)
        return;
    if (HasWindow()) {
        for (const TextPos p : {ShownBracket, ShownMatch, bracket, match})
            if (p.y >= 0)
                RedrawLines(p.y, p.y);
    }
    ShownBracket = bracket;
    ShownMatch = match;
}

void CTextView::FrameBrackets(platform::Surface& dc, int line, int height) {
    for (const TextPos p : {ShownBracket, ShownMatch}) {
        if (p.y != line || p.y < 0)
            continue;
        const int left =
            MarginWidth() + (ColumnOfChar(p.y, p.x) - FirstVisibleColumn) * CharWidth();
        if (left >= MarginWidth())
            dc.FrameRect({left, 0, left + CharWidth(), height}, kBracketFrameColour);
    }
}

bool CTextView::GoToMatchingBracket() {
    TextPos bracket, match;
    if (!FindBracketPair(CaretPos, bracket, match))
        return false;
    // The same side of the partner as the caret stood of the bracket, so a
    // second press comes back.
    const bool after = CaretPos.x == bracket.x + 1;
    const TextPos target{match.x + (after ? 1 : 0), match.y};
    AnchorPos = target;
    SelectRange(target, target);
    MoveCaret(target);
    BringIntoView(target);
    return true;
}
