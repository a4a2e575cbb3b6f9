// CTextView search: one line at a time, optionally case-blind, whole-word,
// upward and wrapping. Downward it takes the first occurrence at or after
// the start, upward the last one before it.

#include <algorithm>
#include <limits>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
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

bool CTextView::PrepareSearch(std::u16string_view what, unsigned flags) {
    SearchError_.clear();
    SearchFlags = flags;
    SearchLineY = -1;
    const bool matchCase = (flags & SEARCH_MATCHCASE) != 0;
    if ((flags & SEARCH_REGEX) != 0) {
        std::u16string error;
        if (!Regex.Compile(what, matchCase, error)) {
            SearchError_ = u"The regular expression is not valid: " + error + u".";
            return false;
        }
        return true;
    }
    SearchPattern.assign(what);
    if (!matchCase)
        UpperCase(SearchPattern);
    return true;
}

int CTextView::MatchInLine(int y, int x, int& length) {
    const int n = LineLength(y);
    const bool wholeWord = (SearchFlags & SEARCH_WHOLEWORD) != 0;
    if ((SearchFlags & SEARCH_REGEX) == 0) {
        length = static_cast<int>(SearchPattern.size());
        if (x >= n && !(length == 0 && x == n))
            return -1;
        // Read without widening the line in the buffer: a search goes
        // through many lines once. Without the case, a line kept in one byte
        // a character is widened straight into the copy that is upper-cased.
        const char16_t* text = nullptr;
        if ((SearchFlags & SEARCH_MATCHCASE) == 0) {
            // Once per line, however many matches an upward search steps over.
            if (SearchLineY != y) {
                const std::u16string_view line = LineTextIn(y, SearchLine);
                if (line.data() != SearchLine.data())
                    SearchLine.assign(line);
                UpperCase(SearchLine);
                SearchLineY = y;
            }
            text = SearchLine.data();
        } else {
            text = LineTextIn(y, SearchWide).data();
        }
        return FindInText(text, n, x, SearchPattern.data(), length, wholeWord);
    }
    // The whole line is the subject, so that lookbehind and \b see the
    // characters before the start; half a character or a touching word
    // character makes a match no match, as in the plain search.
    const char16_t* text = LineTextIn(y, SearchWide).data();
    for (int at = x; at <= n;) {
        const int i = Regex.Find(text, n, at, length);
        if (i < 0) {
            if (Regex.LimitReached())
                SearchError_ = u"The regular expression took too long on line " +
                               platform::FromUtf8(std::to_string(y + 1)) + u".";
            return -1;
        }
        const bool whole =
            !SplitsSurrogatePair(text, n, i) && !SplitsSurrogatePair(text, n, i + length);
        const bool leftOk = !wholeWord || i == 0 || !IsWordChar(text[i - 1]);
        const bool rightOk = !wholeWord || i + length >= n || !IsWordChar(text[i + length]);
        if (whole && leftOk && rightOk)
            return i;
        at = i + 1;
    }
    return -1;
}

bool CTextView::SearchTextInRange(std::u16string_view what, TextPos from, TextPos rangeBegin,
                                  TextPos rangeEnd, unsigned flags, bool wrap, TextPos& found) {
    SearchError_.clear();
    if (rangeBegin == rangeEnd)
        return false;
    TextPos cur = from;
    if (cur.y < rangeBegin.y || (cur.y == rangeBegin.y && cur.x < rangeBegin.x))
        cur = rangeBegin;
    // Only characters of the line are ever read, whatever column a caller gives.
    cur.x = std::max(cur.x, 0);
    if (!PrepareSearch(what, flags))
        return false;

    int length = 0;
    // The last acceptable occurrence in line y that starts before `limit`.
    auto lastBefore = [&](int y, int limit) -> int {
        const int n = LineLength(y);
        int last = -1;
        int lastLength = 0;
        for (int x = 0; x < limit && x <= n;) {
            const int i = MatchInLine(y, x, length);
            if (i < 0 || i >= limit)
                break;
            last = i;
            lastLength = length;
            x = i + 1;
        }
        length = lastLength;
        return last;
    };

    if ((flags & SEARCH_UP) == 0) {
        while (true) {
            while (cur.y <= rangeEnd.y) {
                const int i = MatchInLine(cur.y, cur.x, length);
                if (i < 0) {
                    cur = {0, cur.y + 1};
                    continue;
                }
                cur.x = i;
                if (cur.y != rangeEnd.y || cur.x < rangeEnd.x) {
                    found = cur;
                    FoundLength_ = length;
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
                FoundLength_ = length;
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

bool CTextView::ReplacementAt(std::u16string_view what, std::u16string_view with, unsigned flags,
                              TextPos at, std::u16string& out) {
    if (at.y < 0 || at.y >= LineCount() || !PrepareSearch(what, flags))
        return false;
    int length = 0;
    if (MatchInLine(at.y, at.x, length) != at.x)
        return false;
    if ((flags & SEARCH_REGEX) != 0)
        Regex.Expand(with, LineText(at.y), out);
    else
        out.assign(with);
    return true;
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
