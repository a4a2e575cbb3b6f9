#include "view/text_rules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/charclass.h"

namespace {

#if defined(__SSE2__)
// Bit 2k set when unit k of the eight at p is special.
int SpecialMask(const char16_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // v - 0x10FF saturates to 0 exactly for the units below U+1100.
    const __m128i plain =
        _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x10FF)), _mm_setzero_si128());
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t')),
                                         _mm_andnot_si128(plain, _mm_set1_epi16(-1)));
    return _mm_movemask_epi8(special);
}
#endif

// The first unit in [p, end) that is not a plain one-column character (a
// tab, or a unit from U+1100 on, where wide characters and surrogates are),
// or end; eight units at a time where the processor can (every line is
// measured once when a file opens), the last few of a line in an eight that
// overlaps the ones before, so most lines take no unit-by-unit step.
const char16_t* FindSpecial(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    if (end - p >= 8) {
        for (; end - p >= 8; p += 8) {
            const int mask = SpecialMask(p);
            if (mask != 0)
                return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
        }
        if (p == end)
            return end;
        // The last units, in eight that end at `end`: those before p are
        // plain already, so the first special one found is the first after p.
        const int mask = SpecialMask(end - 8);
        return mask != 0 ? end - 8 + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1) : end;
    }
#endif
    return std::find_if(p, end, [](char16_t c) { return c == u'\t' || c >= 0x1100; });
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

namespace {

// Units before the next one that is not a plain one-column character: a tab,
// or a unit from where wide characters and surrogates begin.
int PlainStretch(const char16_t* chars, int count) {
    return static_cast<int>(FindSpecial(chars, chars + count) - chars);
}

}  // namespace

CharStep StepChar(const char16_t* chars, int count, int i, int column, int tabWidth) {
    const char16_t c = chars[i];
    if (c == u'\t')
        return {1, column + tabWidth - column % tabWidth};
    if (c < 0x1100)
        return {1, column + 1};
    if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(chars[i + 1])) {
        const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(chars[i + 1]) - 0xDC00);
        return {2, column + platform::CharCells(cp)};
    }
    return {1, column + platform::CharCells(c)};
}

int AdvanceColumns(const char16_t* chars, int count, int column, int tabWidth) {
    // Most lines hold no tab after the indentation and no wide character, so
    // find those with a fast scan and count the stretches between them in one step.
    int i = 0;
    while (i < count) {
        const int plain = PlainStretch(chars + i, count - i);
        column += plain;
        i += plain;
        if (i >= count)
            break;
        const CharStep step = StepChar(chars, count, i, column, tabWidth);
        column = step.column;
        i += step.units;
    }
    return column;
}

int CharHoldingColumn(const char16_t* chars, int count, int column, int tabWidth, int target,
                      int& startColumn) {
    // Stretches of plain characters take one column a character: step over them whole.
    int i = 0;
    while (i < count) {
        const int plain = PlainStretch(chars + i, count - i);
        if (column + plain > target) {
            startColumn = std::max(target, column);
            return i + (startColumn - column);
        }
        column += plain;
        i += plain;
        if (i >= count)
            break;
        const CharStep step = StepChar(chars, count, i, column, tabWidth);
        if (step.column > target) {
            startColumn = column;
            return i;
        }
        column = step.column;
        i += step.units;
    }
    startColumn = column;
    return count;
}

bool SplitsSurrogatePair(const char16_t* chars, int length, int x) {
    return x > 0 &&
           platform::SplitsSurrogatePair({chars, static_cast<std::size_t>(std::max(length, 0))},
                                         static_cast<std::size_t>(x));
}

int FindInText(const char16_t* text, int textLength, int from, const char16_t* what, int whatLength,
               bool wholeWord) {
    from = std::clamp(from, 0, std::max(textLength, 0));
    if (whatLength <= 0)
        return from;
    const char16_t* end = text + textLength;
    const char16_t* at = text + from;
    while (true) {
        const char16_t* hit = std::search(at, end, what, what + whatLength);
        if (hit == end)
            return -1;
        const int p = static_cast<int>(hit - text);
        // Half a character is no match: selecting or replacing it would split it.
        const bool whole = !SplitsSurrogatePair(text, textLength, p) &&
                           !SplitsSurrogatePair(text, textLength, p + whatLength);
        // The character really before the match counts, wherever the search began.
        const bool leftOk = !wholeWord || p == 0 || !IsWordChar(text[p - 1]);
        const bool rightOk =
            !wholeWord || p + whatLength >= textLength || !IsWordChar(text[p + whatLength]);
        if (whole && leftOk && rightOk)
            return p;
        at = hit + 1;
    }
}
