#pragma once
// What the line parsers share: the character classes of their hot loops and
// the skipping step of the state-only passes (find the next character that
// can change a parse state, sixteen bytes at a time where the processor has
// the instructions for it).

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/system/charclass.h"

namespace syntax_scan {

// ASCII answered here, since nearly every character of a source is ASCII and
// the classification call is the dearest part of a pass; the rest asks the
// platform.
inline bool IsWordChar(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    return platform::IsAlnum(c);
}

inline bool IsBlank(char16_t c) {
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return platform::IsSpace(c);
}

// Up to five characters; repeat one to fill the unused places.
struct CharSet {
    char16_t c[5];
};

constexpr CharSet Only(char16_t c) {
    return {{c, c, c, c, c}};
}

constexpr CharSet Either(char16_t a, char16_t b) {
    return {{a, b, b, b, b}};
}

// Index of the first of t[from..n-1] that is in the set, or n.
inline int FindFirstOf(const char16_t* t, int from, int n, const CharSet& set) {
    int i = from;
#if defined(__SSE2__)
    const __m128i s0 = _mm_set1_epi16(static_cast<short>(set.c[0]));
    const __m128i s1 = _mm_set1_epi16(static_cast<short>(set.c[1]));
    const __m128i s2 = _mm_set1_epi16(static_cast<short>(set.c[2]));
    const __m128i s3 = _mm_set1_epi16(static_cast<short>(set.c[3]));
    const __m128i s4 = _mm_set1_epi16(static_cast<short>(set.c[4]));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        __m128i m = _mm_or_si128(_mm_cmpeq_epi16(v, s0), _mm_cmpeq_epi16(v, s1));
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi16(v, s2), _mm_cmpeq_epi16(v, s3)));
        m = _mm_or_si128(m, _mm_cmpeq_epi16(v, s4));
        const int mask = _mm_movemask_epi8(m);
        if (mask != 0)
            return i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = t[i];
        if (c == set.c[0] || c == set.c[1] || c == set.c[2] || c == set.c[3] || c == set.c[4]) {
            return i;
        }
    }
    return n;
}

}  // namespace syntax_scan
