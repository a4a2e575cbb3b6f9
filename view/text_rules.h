#pragma once
// Character rules the text view shares between its commands, the mouse and
// the search: word classes, tab expansion and the substring test.

#include <cstddef>

#include "platform/system/charclass.h"

using platform::IsHighSurrogate;
using platform::IsLowSurrogate;
// True when index `x` of a line of `length` characters lies between the two
// halves of a surrogate pair: no caret, selection end or match may stand there.
bool SplitsSurrogatePair(const char16_t* chars, int length, int x);

// A letter, a digit or the underscore.
bool IsWordChar(char16_t c);
// Any character the platform classes as a space (blank, tab, ...).
bool IsWhiteChar(char16_t c);
// Neither a word character nor white space.
bool IsPunctChar(char16_t c);

// The width rule of the view, for one character starting at unit `i` of
// `count` units at `column`: a tab moves to the next multiple of `tabWidth`,
// an East Asian Wide or Fullwidth character (platform::CharCells) takes two
// columns, any other character one. A surrogate pair is one character of two
// units with the width of the character it encodes.
struct CharStep {
    int units;   // 1, or 2 for a surrogate pair
    int column;  // the column after the character
};
CharStep StepChar(const char16_t* chars, int count, int i, int column, int tabWidth);

// Column reached after `count` units that start at `column`, by StepChar.
int AdvanceColumns(const char16_t* chars, int count, int column, int tabWidth);

// Of `count` characters that start at `column`, the index of the one whose
// cells hold column `target` (`count` when they end before it); `startColumn`
// gets the column that character starts at.
int CharHoldingColumn(const char16_t* chars, int count, int column, int tabWidth, int target,
                      int& startColumn);

// Index of the first occurrence of `what` in `text` at or after `from` that
// the whole-word rule accepts (no word character directly before or after it
// in `text`, whatever `from` is), or -1. Both texts are counted, so a U+0000
// inside a line is searched like any other character. An empty `what`
// matches at `from`.
int FindInText(const char16_t* text, int textLength, int from, const char16_t* what, int whatLength,
               bool wholeWord);
