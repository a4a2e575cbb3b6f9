// CTextView search: one line at a time, optionally case-blind, whole-word,
// upward and wrapping.

#include "platform/system/charclass.h"
#include "view/text_rules.h"
#include "view/text_view.h"

namespace {

void UpperCase(std::u16string& text) {
    for (char16_t& c : text)
        c = platform::ToUpper(c);
}

}  // namespace

int CTextView::FindInString(std::u16string_view text, std::u16string_view what, bool wholeWord) {
    return FindInText(text.data(), static_cast<int>(text.size()), what.data(),
                      static_cast<int>(what.size()), wholeWord);
}

bool CTextView::SearchText(std::u16string_view what, TextPos from, unsigned flags, bool wrap,
                           TextPos& found) {
    const int last = LineCount() - 1;
    return SearchTextInRange(what, from, {0, 0}, {LineLength(last), last}, flags, wrap, found);
}

bool CTextView::SearchTextInRange(std::u16string_view what, TextPos from, TextPos rangeBegin,
                                  TextPos rangeEnd, unsigned flags, bool wrap, TextPos& found) {
    if (rangeBegin == rangeEnd)
        return false;
    TextPos cur = from;
    if (cur.y < rangeBegin.y || (cur.y == rangeBegin.y && cur.x < rangeBegin.x))
        cur = rangeBegin;
    // Only characters of the line are ever read, whatever column a caller gives.
    if (cur.x < 0)
        cur.x = 0;
    const bool matchCase = (flags & SEARCH_MATCHCASE) != 0;
    const bool wholeWord = (flags & SEARCH_WHOLEWORD) != 0;
    SearchPattern.assign(what);
    if (!matchCase)
        UpperCase(SearchPattern);

    // The part of line cur.y from cur.x on, upper-cased unless the case matters;
    // -1 when nothing of the line is left or the pattern is not in it.
    auto examine = [&]() -> int {
        const int n = LineLength(cur.y) - cur.x;
        if (n <= 0)
            return -1;
        SearchLine.assign(LineText(cur.y) + cur.x, static_cast<std::size_t>(n));
        if (!matchCase)
            UpperCase(SearchLine);
        return FindInString(SearchLine, SearchPattern, wholeWord);
    };

    if ((flags & SEARCH_UP) == 0) {
        while (true) {
            while (cur.y <= rangeEnd.y) {
                const int i = examine();
                if (i < 0) {
                    cur = {0, cur.y + 1};
                    continue;
                }
                cur.x += i;
                if (cur.y != rangeEnd.y || cur.x < rangeEnd.x) {
                    found = cur;
                    return true;
                }
                break;
            }
            if (!wrap)
                return false;
            wrap = false;
            cur = rangeBegin;
        }
    }
    while (true) {
        while (cur.y >= 0) {
            const int i = examine();
            if (i >= 0) {
                found = {cur.x + i, cur.y};
                return true;
            }
            cur = {0, cur.y - 1};
        }
        if (!wrap)
            return false;
        wrap = false;
        cur = {0, LineCount() - 1};
    }
}

bool CTextView::SelectFound(TextPos start, int length) {
    // Whole characters only, though the search never splits one.
    CaretPos = OnCharBoundary({start.x + length, start.y}, true);
    start = OnCharBoundary(start);
    AnchorPos = CaretPos;
    SelectRange(start, CaretPos);
    PlaceCaret();
    BringIntoView(CaretPos);
    return true;
}
