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
// The parser never changes the line. The returned state does not depend on
// whether blocks are given.
uint32_t ColourCFamilyLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                           int& blockCount, int room);

// A point inside a line where the painting pass can go on: the state, the
// start-of-line flag, where the word being read began (-1: none) and the
// number of blocks so far are all the pass needs. Resumed at such a point on
// the same text, the pass appends exactly the blocks the whole-line pass
// appends from there.
struct ParsePoint {
    int32_t Pos = 0;
    uint32_t State = 0;
    bool AtStart = false;
    int32_t WordStart = -1;
    int32_t BlockCount = 0;
    // What the rule-table scanner carries along a line: a backslash that
    // ended a string, and a here-document opened on it.
    bool Escaped = false;
    uint32_t Carry = 0;
    // The colour in force there when it is not that of the state (-1): a
    // comment opened by the '/' that closed the one before shows in the
    // colour of the code around it.
    int32_t Colour = -1;
};

// The point a line starts at in `state`.
ParsePoint LineStartPoint(uint32_t state);

// Where a resumable pass reports: it asks NextStop() for the next position it
// wants a point at, and Stop() gets the point there (or the first one after); Stop()
// returns true to end the pass there.
class ParseStops {
  public:
    virtual ~ParseStops() = default;
    virtual int NextStop() const = 0;
    virtual bool Stop(const ParsePoint& point) = 0;
};

// The painting pass from `from` with `blockCount` blocks already in place (the
// last of them must be the last block the pass had before that point); the
// state at the start of the next line goes to `endState` unless `stopped`
// comes back true. False, with nothing done, for the rule-table languages,
// which are coloured whole or in windows (ColourLineWindow).
bool ColourCFamilyLineFrom(LineSource& source, const ParsePoint& from, int line,
                           ColourBlock* blocks, int& blockCount, int room, ParseStops& stops,
                           bool& stopped, uint32_t& endState);

// The state-only pass from `from` (the line start, or a point it reported
// before on the same text), reporting to `stops` points where a painting pass
// can start: there no word is open and everything the pass needs is in the
// point. The state at the start of the next line goes to `endState` unless
// `stopped` comes back true. False, with nothing done, for the languages whose
// painting must see the line whole: Basic (its painting corrects the case of
// keywords, which can change the state), mark-up and Markdown.
bool LineStatePoints(LineSource& source, const ParsePoint& from, int line, ParseStops& stops,
                     bool& stopped, uint32_t& endState);

// Colours a window of a line: from `from` (LineStartPoint or a point of
// LineStatePoints) up to at least `to`. The first block is at from.Pos; each
// character from there up to the returned position has the colour the
// whole-line pass gives it. -1, with nothing done, where LineStatePoints is
// false.
int ColourLineWindow(LineSource& source, const ParsePoint& from, int line, int to,
                     ColourBlock* blocks, int& blockCount, int room);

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
