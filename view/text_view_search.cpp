// CTextView search: one line at a time, optionally case-blind, whole-word,
// upward and wrapping. Downward it takes the first occurrence at or after
// the start, upward the last one before it.

#include <algorithm>
#include <limits>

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
    return FindInText(text.data(), static_cast<int>(text.size()), 0, what.data(),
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
    cur.x = std::max(cur.x, 0);
    const bool matchCase = (flags & SEARCH_MATCHCASE) != 0;
    const bool wholeWord = (flags & SEARCH_WHOLEWORD) != 0;
    SearchPattern.assign(what);
    if (!matchCase)
        UpperCase(SearchPattern);
    const int length = static_cast<int>(SearchPattern.size());

    // Line y whole (upper-cased unless the case matters), so that the
    // whole-word test sees the character before a match even when the
    // search starts right after it.
    auto load = [&](int y) -> const char16_t* {
        const char16_t* text = LineText(y);
        if (matchCase)
            return text;
        SearchLine.assign(text, static_cast<std::size_t>(LineLength(y)));
        UpperCase(SearchLine);
        return SearchLine.data();
    };
    // The first acceptable occurrence in line y that starts at `x` or later.
    auto firstFrom = [&](int y, int x) -> int {
        const int n = LineLength(y);
        if (x >= n && !(length == 0 && x == n))
            return -1;
        return FindInText(load(y), n, x, SearchPattern.data(), length, wholeWord);
    };
    // The last acceptable occurrence in line y that starts before `limit`.
    auto lastBefore = [&](int y, int limit) -> int {
        const int n = LineLength(y);
        const char16_t* text = load(y);
        int last = -1;
        for (int x = 0; x < limit && x <= n;) {
            const int i = FindInText(text, n, x, SearchPattern.data(), length, wholeWord);
            if (i < 0 || i >= limit)
                break;
            last = i;
            x = i + 1;
        }
        return last;
    };

    if ((flags & SEARCH_UP) == 0) {
        while (true) {
            while (cur.y <= rangeEnd.y) {
                const int i = firstFrom(cur.y, cur.x);
                if (i < 0) {
                    cur = {0, cur.y + 1};
                    continue;
                }
                cur.x = i;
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
    // Upwards: the last occurrence that starts before the start column, then
    // the last of each earlier line, so that repeated searches visit every
    // occurrence once, in reverse order. After the wrap every line counts whole.
    int limit = cur.x;
    cur.y = std::min(cur.y, LineCount() - 1);
    while (true) {
        while (cur.y >= 0) {
            const int i = lastBefore(cur.y, limit);
            if (i >= 0) {
                found = {i, cur.y};
                return true;
            }
            --cur.y;
            limit = std::numeric_limits<int>::max();
        }
        if (!wrap)
            return false;
        wrap = false;
        cur.y = LineCount() - 1;
        limit = std::numeric_limits<int>::max();
    }
}

bool CTextView::SelectFound(TextPos start, int length) {
    // Whole characters only, though the search never splits one.
    CaretPos = OnCharBoundary({start.x + length, start.y}, true);
    start = OnCharBoundary(start);
    // Anchored at the match's start, so Shift+arrow extends what is selected.
    AnchorPos = start;
    SelectRange(start, CaretPos);
    PlaceCaret();
    BringIntoView(CaretPos);
    return true;
}
