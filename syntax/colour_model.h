#pragma once
// Shared vocabulary of syntax colouring: colour indices, colour blocks, the
// parse-state bits of both parsers and the program-wide source language.

#include <climits>
#include <cstdint>

// Colour indices; the view maps each to a colour (see DefaultColourOf).
enum : int32_t {
    CLR_WHITESPACE = 0,  // empty area right of a line's text and below the last line
    CLR_BACKGROUND = 1,
    CLR_TEXT = 2,
    CLR_MARGIN = 3,
    CLR_SELBACKGROUND = 4,
    CLR_SELTEXT = 5,
    CLR_KEYWORD = 6,  // also tag names in mark-up
    CLR_COMMENT = 7,
    CLR_NUMBER = 8,  // also attribute words in mark-up
    CLR_STRING = 9,  // also entities and quoted values in mark-up
    CLR_PREPROCESSOR = 10,
};

// A run of colour: it starts at CharPos and extends to the next block's
// CharPos or to the end of the line. When several blocks share a position the
// last one wins.
struct ColourBlock {
    int32_t CharPos;
    int32_t ColourIndex;
};

inline bool operator==(const ColourBlock& a, const ColourBlock& b) {
    return a.CharPos == b.CharPos && a.ColourIndex == b.ColourIndex;
}

// Parse state carried from one line end to the next line; 0 is ordinary code.
// C-family parser:
constexpr uint32_t PS_LINE_COMMENT = 0x01;
constexpr uint32_t PS_PREPROCESSOR = 0x02;
constexpr uint32_t PS_BLOCK_COMMENT = 0x04;
constexpr uint32_t PS_STRING = 0x08;
constexpr uint32_t PS_CHAR = 0x10;
// Mark-up parser:
constexpr uint32_t PS_MARKUP_COMMENT = 0x01;
constexpr uint32_t PS_TAG_START = 0x02;
constexpr uint32_t PS_IN_TAG = 0x04;
constexpr uint32_t PS_ATTR_STRING = 0x08;
constexpr uint32_t PS_ENTITY = 0x10;

// Values of SourceLanguage: the editor's four, then the languages coloured by
// rule tables (syntax/ruled_parser.h), whose states use bits 0x100 and up.
enum : int {
    CFamily = 0,
    Basic = 1,
    Markup = 2,
    PlainText = 3,
    // C-family shape: // and /* */ comments, quoted literals, numbers.
    JavaScript = 4,
    TypeScript = 5,
    Go = 6,
    Rust = 7,
    Kotlin = 8,
    Swift = 9,
    ObjectiveC = 10,
    Css = 11,
    // '#' comments.
    Python = 12,
    Shell = 13,
    Perl = 14,
    Ruby = 15,
    CMake = 16,
    Makefile = 17,
    Yaml = 18,
    Toml = 19,
    Dockerfile = 20,
    // Shapes of their own.
    Json = 21,
    Sql = 22,
    Markdown = 23,
    // Later rows, of every shape.
    Lua = 24,
    Tex = 25,
    RLanguage = 26,
    Scala = 27,
    Php = 28,
    Meson = 29,
    GoModule = 30,
    Ini = 31,   // INI files and others of "key = value" lines and '#' or ';' comment lines
    Diff = 32,  // diff and patch output
    kLanguageCount = 33,
};

// The language every parser call colours by; chosen from the file name by the
// document. CFamily at start-up. User-interface thread only.
extern int SourceLanguage;

// Block room a painter reserves for a line: three blocks per character, enough
// for anything either parser produces (at most 2 x length + 2, and 3 for a
// single character).
constexpr int BLOCKS_PER_CHAR = 3;
inline int BlockRoomFor(int length) {
    if (length <= 0)
        return 0;
    return length > INT_MAX / BLOCKS_PER_CHAR ? INT_MAX : length * BLOCKS_PER_CHAR;
}

// The append rule every parser uses: a block whose position lies before the
// last stored block is dropped, as is any block beyond the room. With blocks
// null nothing happens and blockCount is left alone.
inline void AppendBlock(ColourBlock* blocks, int room, int& blockCount, int pos, int colour) {
    if (blocks == nullptr || blockCount < 0 || blockCount >= room)
        return;
    if (blockCount == 0 || blocks[blockCount - 1].CharPos <= pos) {
        blocks[blockCount] = ColourBlock{pos, colour};
        ++blockCount;
    }
}

// Colours are 0x00BBGGRR.
constexpr uint32_t ColourRgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

// Where a default colour comes from: a fixed value or one of the system
// colours, which the view reads at each use.
enum class ColourSource { Fixed, SystemWindow, SystemWindowText, SystemScrollBar };

struct DefaultColour {
    ColourSource Source;
    uint32_t Rgb;  // meaningful when Source is Fixed
};

// Default colour of a colour index; any index outside 0..10 gives RGB(0, 0, 128).
DefaultColour DefaultColourOf(int index);
