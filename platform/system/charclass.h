#pragma once
// Character classes of UTF-16 code units, the same whatever the process locale.

#include <cstddef>
#include <string_view>

namespace platform {

bool IsLetter(char16_t c);
bool IsDigit(char16_t c);  // decimal digits
bool IsAlnum(char16_t c);
bool IsSpace(char16_t c);  // blank, tab, CR, LF, VT, FF and Unicode spaces
bool IsUpper(char16_t c);
bool IsLower(char16_t c);
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);

// Cells of the monospace grid the character takes: 2 for East Asian Wide and
// Fullwidth characters (CJK, kana, Hangul, fullwidth forms, most emoji), 1 for
// every other. The one width rule of the text view and of fixed-pitch text.
int CharCells(char32_t cp);

// The two halves of a UTF-16 surrogate pair.
inline bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
// True when index `x` of `text` lies between the two halves of a pair: no
// caret, selection end or cut may stand there.
inline bool SplitsSurrogatePair(std::u16string_view text, std::size_t x) {
    return x > 0 && x < text.size() && IsHighSurrogate(text[x - 1]) && IsLowSurrogate(text[x]);
}

// Case-insensitive comparison: <0, 0, >0 like a three-way compare of the
// lower-cased texts.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
inline bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

}  // namespace platform
