#pragma once
// The C-family line parser, which also serves Basic and plain text and hands
// mark-up lines to the mark-up parser.

#include <cstdint>
#include <string_view>

#include "syntax/colour_model.h"
#include "syntax/line_source.h"

// Colours one line in the current SourceLanguage and returns the parse state at
// the start of the next line.
//   state       the state at the start of the line (0 for line 0)
//   blocks      null when only the state is wanted, else room for `room` blocks
//   blockCount  in/out: blocks are appended at blockCount (the caller sets 0)
// A painting call (blocks given) in Basic may correct keyword case in the line
// through source.WritableLineText. The returned state does not depend on
// whether blocks are given.
uint32_t ColourCFamilyLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                           int& blockCount, int room);

// The C keyword table, in search order (108 entries, three repeated).
extern const std::u16string_view kCKeywords[];
extern const int kCKeywordCount;

// Keyword test of the current SourceLanguage: C table, Basic table (with case
// correction in place), every word in mark-up, none in plain text.
bool IsKeyword(char16_t* text, int length);
// Exact, case-sensitive match against the C keyword table.
bool IsCKeyword(const char16_t* text, int length);
// 0x followed by hex digits, or a digit followed by digits, + - . E e.
bool IsCNumber(const char16_t* text, int length);
