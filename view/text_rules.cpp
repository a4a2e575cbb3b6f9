#include "view/text_rules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/charclass.h"

namespace {

// The first tab in [p, end), or end; eight characters at a time where the
// processor can (every line is measured once when a file opens).
const char16_t* FindTab(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi16(u'\t');
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, tab));
        if (mask != 0)
            return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    return std::find(p, end, u'\t');
}

}  // namespace

bool IsWordChar(char16_t c) {
    return c == u'_' || platform::IsAlnum(c);
}

bool IsWhiteChar(char16_t c) {
    return platform::IsSpace(c);
}

bool IsPunctChar(char16_t c) {
    return !IsWordChar(c) && !IsWhiteChar(c);
}

int AdvanceColumns(const char16_t* chars, int count, int column, int tabWidth) {
    // Most lines hold no tab after the indentation, so find the tabs with a
    // fast scan and count the stretches between them in one step.
    const char16_t* p = chars;
    const char16_t* end = chars + count;
    while (p < end) {
        const char16_t* tab = FindTab(p, end);
        column += static_cast<int>(tab - p);
        if (tab == end)
            break;
        column += tabWidth - column % tabWidth;
        p = tab + 1;
    }
    return column;
}

int CharHoldingColumn(const char16_t* chars, int count, int column, int tabWidth, int target,
                      int& startColumn) {
    // Stretches without a tab take one column a character: step over them whole.
    const char16_t* p = chars;
    const char16_t* end = chars + count;
    while (p < end) {
        const char16_t* tab = FindTab(p, end);
        const int stretch = static_cast<int>(tab - p);
        if (column + stretch > target) {
            startColumn = std::max(target, column);
            return static_cast<int>(p - chars) + (startColumn - column);
        }
        column += stretch;
        if (tab == end)
            break;
        const int next = column + tabWidth - column % tabWidth;
        if (next > target) {
            startColumn = column;
            return static_cast<int>(tab - chars);
        }
        column = next;
        p = tab + 1;
    }
    startColumn = column;
    return count;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool SplitsSurrogatePair(const char16_t* chars, int length, int x) {
    return x > 0 && x < length && IsHighSurrogate(chars[x - 1]) && IsLowSurrogate(chars[x]);
}

int FindInText(const char16_t* text, int textLength, const char16_t* what, int whatLength,
               bool wholeWord) {
    if (whatLength <= 0)
        return 0;
    const char16_t* end = text + textLength;
    const char16_t* from = text;
    while (true) {
        const char16_t* hit = std::search(from, end, what, what + whatLength);
        if (hit == end)
            return -1;
        const int p = static_cast<int>(hit - text);
        // Half a character is no match: selecting or replacing it would split it.
        const bool whole = !SplitsSurrogatePair(text, textLength, p) &&
                           !SplitsSurrogatePair(text, textLength, p + whatLength);
        const bool leftOk = !wholeWord || p == 0 || !IsWordChar(text[p - 1]);
        const bool rightOk =
            !wholeWord || p + whatLength >= textLength || !IsWordChar(text[p + whatLength]);
        if (whole && leftOk && rightOk)
            return p;
        from = hit + 1;
    }
}
