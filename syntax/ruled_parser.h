#pragma once
// Colouring of the languages described by rule tables rather than by a parser
// of their own: the C-family shape (JavaScript, Go, Rust, ...), the '#'-comment
// shape (Python, shell, YAML, ...), JSON, SQL, Markdown, INI files and diffs.

#include <array>
#include <cstddef>
#include <cstdint>

#include "syntax/c_family_parser.h"
#include "syntax/colour_model.h"
#include "syntax/line_source.h"

// Parse states of the ruled languages, in bits the editor's own parsers never
// use. Bits 8..11 say what is open at the line end; bit 12 a preprocessor line
// continued by a backslash; bits 16..23 the '#' count of a raw string (or the
// extra length of a Markdown fence); in a here-document bits 16..31 a key of
// its end word; in a delimited literal bits 16..23 its closing character and
// bits 24..31 how deep its brackets nest.
constexpr uint32_t RS_OPEN_MASK = 0x0F00;
constexpr uint32_t RS_BLOCK_COMMENT = 0x0100;
constexpr uint32_t RS_DOUBLE_QUOTED = 0x0200;
constexpr uint32_t RS_SINGLE_QUOTED = 0x0300;
constexpr uint32_t RS_BACK_QUOTED = 0x0400;
constexpr uint32_t RS_TRIPLE_DOUBLE = 0x0500;
constexpr uint32_t RS_TRIPLE_SINGLE = 0x0600;
constexpr uint32_t RS_RAW_STRING = 0x0700;
constexpr uint32_t RS_FENCE = 0x0800;            // Markdown ``` block
constexpr uint32_t RS_TILDE_FENCE = 0x0900;      // Markdown ~~~ block
constexpr uint32_t RS_HERE_DOC = 0x0A00;         // shell <<WORD body; bits 16..31 name WORD
constexpr uint32_t RS_DOC_BLOCK = 0x0B00;        // Perl =pod ... =cut, Ruby =begin ... =end
constexpr uint32_t RS_BRACKET_COMMENT = 0x0C00;  // CMake #[[ ... ]]; bits 16..23 its '=' count
constexpr uint32_t RS_DELIMITED = 0x0D00;    // Perl q(...) s{...}{...}, Ruby %w[...], shell $'...'
constexpr uint32_t RS_LONG_STRING = 0x0E00;  // Lua [[ ... ]]; bits 16..23 its '=' count
constexpr uint32_t RS_OUTSIDE = 0x0F00;      // PHP: text between "?>" and "<?"
constexpr uint32_t RS_PREPROCESSOR = 0x1000;
// <<-WORD, <<~WORD: the end line may be indented (by tabs in shell, by any
// blanks in Ruby and Perl).
constexpr uint32_t RS_HERE_DOC_TABS = 0x2000;
constexpr uint32_t RS_SECOND_PART = 0x4000;  // with RS_DELIMITED: a replacement part follows
constexpr uint32_t RS_TO_END = 0x4000;       // with RS_DOC_BLOCK: data after __END__, never closed
constexpr uint32_t RS_HERE_DOC_SHIFT = 16;
constexpr uint32_t RS_HASH_SHIFT = 16;
constexpr uint32_t RS_HASH_MASK = 0xFF0000;
constexpr uint32_t RS_DEPTH_SHIFT = 24;
constexpr uint32_t RS_DEPTH_MASK = 0xFF000000;

// True for the languages the rule tables colour.
inline bool IsRuledLanguage(int language) {
    return language >= JavaScript && language < kLanguageCount;
}

// Colours one line of a ruled language; arguments and result as
// ColourCFamilyLine. The state-only call (blocks null) returns the same state
// as the painting call.
uint32_t ColourRuledLine(int language, LineSource& source, uint32_t state, int line,
                         ColourBlock* blocks, int& blockCount, int room);

// The state-only pass of each ruled language (ColourRuledLine with blocks
// null), one function each, by language - JavaScript.
using RuledStateScan = uint32_t (*)(LineSource& source, uint32_t state, int line);
extern const std::array<RuledStateScan, kLanguageCount - JavaScript> kRuledStateOnly;

inline uint32_t RuledLineState(int language, LineSource& source, uint32_t state, int line) {
    return kRuledStateOnly[static_cast<std::size_t>(language - JavaScript)](source, state, line);
}

// Whether a word is in the language's keyword table (case-insensitive for
// SQL, CMake, Dockerfile and YAML).
bool IsRuledKeyword(int language, const char16_t* text, int length);

// LineStatePoints and ColourLineWindow for a ruled language (not Markdown,
// whose code spans pair up along the whole line: false and -1 there).
bool RuledLineStatePoints(int language, LineSource& source, const ParsePoint& from, int line,
                          ParseStops& stops, bool& stopped, uint32_t& endState);
int ColourRuledWindow(int language, LineSource& source, const ParsePoint& from, int line, int to,
                      ColourBlock* blocks, int& blockCount, int room);
