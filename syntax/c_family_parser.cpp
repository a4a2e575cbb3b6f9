#include "syntax/c_family_parser.h"

#include <algorithm>
#include <climits>

#include "platform/system/charclass.h"
#include "syntax/basic_keywords.h"
#include "syntax/char_scan.h"
#include "syntax/markup_parser.h"
#include "syntax/ruled_parser.h"

using syntax_scan::IsBlank;
using syntax_scan::IsWordChar;

// clang-format off
const std::u16string_view kCKeywords[] = {
    u"__asm",                   u"enum",                    u"__multiple_inheritance",
    u"template",                u"auto",                    u"__except",
    u"__single_inheritance",    u"this",                    u"__based",
    u"explicit",                u"__virtual_inheritance",   u"thread",
    u"bool",                    u"extern",                  u"mutable",
    u"throw",                   u"break",                   u"false",
    u"naked",                   u"true",                    u"case",
    u"__fastcall",              u"namespace",               u"try",
    u"catch",                   u"__finally",               u"new",
    u"__try",                   u"__cdecl",                 u"float",
    u"operator",                u"typedef",                 u"char",
    u"for",                     u"private",                 u"typeid",
    u"class",                   u"friend",                  u"protected",
    u"typename",                u"const",                   u"goto",
    u"public",                  u"union",                   u"const_cast",
    u"if",                      u"register",                u"unsigned",
    u"continue",                u"inline",                  u"reinterpret_cast",
    u"using",                   u"__declspec",              u"__inline",
    u"return",                  u"uuid",                    u"default",
    u"int",                     u"short",                   u"__uuidof",
    u"delete",                  u"__int8",                  u"signed",
    u"virtual",                 u"dllexport",               u"__int16",
    u"sizeof",                  u"void",                    u"dllimport",
    u"__int32",                 u"static",                  u"volatile",
    u"do",                      u"__int64",                 u"static_cast",
    u"wmain",                   u"double",                  u"__leave",
    u"__stdcall",               u"while",                   u"dynamic_cast",
    u"long",                    u"struct",                  u"xalloc",
    u"else",                    u"main",                    u"switch",
    u"interface",               u"persistent",              u"_persistent",
    u"transient",               u"depend",                  u"ondemand",
    u"transient",               u"cset",                    u"useindex",
    u"indexdef",                u"until",                   u"event",
    u"get",                     u"set",                     u"internal",
    u"override",                u"bool",                    u"string",
    u"event",                   u"delegate",                u"base",
};
// clang-format on
const int kCKeywordCount = static_cast<int>(std::size(kCKeywords));
// Fixes the entry count, so a change to the list has to be repeated here. Repeated entries such as
// u"event" count twice but do not alter the result of a search.
static_assert(std::size(kCKeywords) == 108);

// Exact and case-sensitive, unlike the Basic lookup: int is a keyword, Int is not. The text is
// never modified.
bool IsCKeyword(const char16_t* text, int length) {
    if (text == nullptr || length <= 0)
        return false;
    const std::u16string_view word(text, static_cast<size_t>(length));
    for (const std::u16string_view& entry : kCKeywords) {
        if (entry == word)
            return true;
    }
    return false;
}

namespace {

// Digits by the platform's classification, as in the decimal rule; letters A-F only.
bool IsHexDigit(char16_t c) {
    return platform::IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

}  // namespace

// Checks which characters occur, not their order. After a leading digit, further digits, signs,
// points and exponent letters are accepted, so 1e+5 passes and 10L does not. The hexadecimal
// branch wants a lower-case x and at least one digit after it; 0x alone falls through to the
// decimal rule and fails there on the x.
bool IsCNumber(const char16_t* text, int length) {
    if (text == nullptr || length <= 0)
        return false;
    if (length > 2 && text[0] == u'0' && text[1] == u'x') {
        return std::all_of(text + 2, text + length, IsHexDigit);
    }
    if (!platform::IsDigit(text[0]))
        return false;
    return std::all_of(text + 1, text + length, [](char16_t c) {
        return platform::IsDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u'E' ||
               c == u'e';
    });
}

// The text is not const because the Basic branch may correct its capitalisation in place. Markup
// accepts any text and plain text none, without looking at it.
bool IsKeyword(char16_t* text, int length) {
    switch (SourceLanguage) {
        case Basic:
            return IsBasicKeyword(text, length);
        case Markup:
            return true;
        case PlainText:
            return false;
        default:
            if (IsRuledLanguage(SourceLanguage))
                return IsRuledKeyword(SourceLanguage, text, length);
            // CFamily, and the C rules for any unknown value as in the parser
            return IsCKeyword(text, length);
    }
}

namespace {

// The order of the tests is the precedence when several bits are set. A block comment on a
// preprocessor line carries both bits and shows as a comment; once it closes, the remaining bit
// brings the preprocessor colour back.
inline int ColourOfState(uint32_t s) {
    if (s & (PS_LINE_COMMENT | PS_BLOCK_COMMENT))
        return CLR_COMMENT;
    if (s & (PS_STRING | PS_CHAR))
        return CLR_STRING;
    if (s & PS_PREPROCESSOR)
        return CLR_PREPROCESSOR;
    return CLR_TEXT;
}

// "Rem" as a whole word starts a Basic comment; inside a word (isRemote,
// Remark) it is only letters.
bool StartsRem(const char16_t* t, int i, int n) {
    return t[i] == u'R' && i + 2 < n && t[i + 1] == u'e' && t[i + 2] == u'm' &&
           (i == 0 || !IsWordChar(t[i - 1])) && (i + 3 >= n || !IsWordChar(t[i + 3]));
}

// Keyword test of a word in the line. Basic matches without regard to case;
// the editor corrects the case of a finished word as the user types.
template <int Lang>
bool WordIsKeyword(const char16_t* t, int start, int length) {
    if constexpr (Lang == CFamily) {
        return IsCKeyword(t + start, length);
    } else if constexpr (Lang == Basic) {
        return FindBasicKeyword(t + start, length) != nullptr;
    } else {
        return false;
    }
}

// The painting pass, step by step; blocks are given. It starts at `from`
// (the line start, or a point an earlier pass reported) and reports to
// `stops`, if any, the point at each position they ask for; it ends early
// when they say so (`stopped`).
template <int Lang>
uint32_t ColourLineIn(LineSource& source, const ParsePoint& from, int line, ColourBlock* blocks,
                      int& blockCount, int room, ParseStops* stops, bool& stopped) {
    stopped = false;
    uint32_t s = from.State;
    const int n = source.LineLength(line);
    if (n <= 0)
        return s & PS_BLOCK_COMMENT;
    const char16_t* t = source.LineText(line);
    if (t == nullptr)
        return s & PS_BLOCK_COMMENT;

    auto block = [&](int pos, int colour) { AppendBlock(blocks, room, blockCount, pos, colour); };
    auto testWord = [&](int start, int end) {
        if (WordIsKeyword<Lang>(t, start, end - start)) {
            block(start, CLR_KEYWORD);
        } else if (IsCNumber(t + start, end - start)) {
            block(start, CLR_NUMBER);
        }
    };

    bool atStart = from.AtStart;
    bool redefine = from.Pos == 0;
    bool back = false;
    int wordStart = from.Pos == 0 ? -1 : from.WordStart;
    int i = std::clamp(from.Pos, 0, n);
    int nextStop = stops != nullptr ? stops->NextStop() : INT_MAX;
    for (;; ++i) {
        if (redefine) {
            block(back ? i - 1 : i, ColourOfState(s));
            redefine = false;
            back = false;
        }
        if (i == n)
            break;
        if (i >= nextStop) {
            if (stops->Stop(ParsePoint{i, s, atStart, wordStart, blockCount})) {
                stopped = true;
                return 0;
            }
            nextStop = stops->NextStop();
        }
        const char16_t c = t[i];
        if (s & PS_LINE_COMMENT) {
            block(i, CLR_COMMENT);
            break;
        }
        if (s & PS_STRING) {
            if (c == u'"' && (i == 0 || t[i - 1] != u'\\')) {
                s &= ~PS_STRING;
                redefine = true;
            }
            continue;
        }
        if (Lang == CFamily && (s & PS_CHAR)) {
            if (c == u'\'' && (i == 0 || t[i - 1] != u'\\')) {
                s &= ~PS_CHAR;
                redefine = true;
            }
            continue;
        }
        if (s & PS_BLOCK_COMMENT) {
            if (i > 0 && c == u'/' && t[i - 1] == u'*') {
                s &= ~PS_BLOCK_COMMENT;
                redefine = true;
            }
            continue;
        }
        // Ordinary code, a preprocessor line, or an apostrophe literal that
        // only C closes.
        if (i > 0 && c == u'/' && t[i - 1] == u'/') {
            block(i - 1, CLR_COMMENT);
            s |= PS_LINE_COMMENT;
            break;
        }
        if (Lang == Basic && (c == u'\'' || StartsRem(t, i, n))) {
            block(i, CLR_COMMENT);
            s |= PS_LINE_COMMENT;
            break;
        }
        if (s & PS_PREPROCESSOR) {
            if (i > 0 && c == u'*' && t[i - 1] == u'/') {
                block(i - 1, CLR_COMMENT);
                s |= PS_BLOCK_COMMENT;
            }
            continue;
        }
        if (c == u'"') {
            block(i, CLR_STRING);
            s |= PS_STRING;
            continue;
        }
        if (c == u'\'') {
            block(i, CLR_STRING);
            s |= PS_CHAR;
            continue;
        }
        if (i > 0 && c == u'*' && t[i - 1] == u'/') {
            block(i - 1, CLR_COMMENT);
            s |= PS_BLOCK_COMMENT;
            continue;
        }
        if (atStart) {
            if (c == u'#') {
                block(i, CLR_PREPROCESSOR);
                s |= PS_PREPROCESSOR;
                continue;
            }
            if (!IsBlank(c))
                atStart = false;
        }
        if (IsWordChar(c)) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0) {
            testWord(wordStart, i);
            redefine = true;
            back = true;
            wordStart = -1;
        }
    }
    // The word that runs to the line end or to a comment start gets its block
    // (dropped if the comment's is later) and, in Basic, its case correction.
    if (wordStart >= 0)
        testWord(wordStart, i);
    return t[n - 1] == u'\\' ? s : (s & PS_BLOCK_COMMENT);
}

using syntax_scan::CharSet;
using syntax_scan::FindFirstOf;
using syntax_scan::Only;

// Characters that can change the state in code and on a preprocessor line;
// the state-only pass skips everything else.
template <int Lang>
constexpr CharSet kCodeChars = Lang == Basic ? CharSet{{u'/', u'*', u'"', u'\'', u'R'}}
                                             : CharSet{{u'/', u'*', u'"', u'\'', u'\''}};
// Double quotes are left out because they change nothing on a preprocessor line. Repeated
// characters fill the list up to five and add nothing to what is matched.
template <int Lang>
constexpr CharSet kPreprocessorChars = Lang == Basic ? CharSet{{u'/', u'*', u'\'', u'R', u'R'}}
                                                     : CharSet{{u'/', u'*', u'*', u'*', u'*'}};

// The state-only pass: the same transitions as ColourLineIn, but runs of
// characters that cannot change the state are skipped. With Points it starts
// at `from` and reports to `stops` points where the painting pass can start
// with no word open (see LineStatePoints): inside a run of code, after a
// character that ends a word; anywhere in a run of a preprocessor line or a
// block comment.
template <int Lang, bool Points = false>
uint32_t LineStateOnly(LineSource& source, uint32_t s, int line, const ParsePoint* from = nullptr,
                       ParseStops* stops = nullptr, bool* stopped = nullptr) {
    const int n = source.LineLength(line);
    if (n <= 0)
        return s & PS_BLOCK_COMMENT;
    thread_local std::u16string scratch;
    const char16_t* t = source.LineTextIn(line, scratch).data();
    if (t == nullptr)
        return s & PS_BLOCK_COMMENT;

    bool atStart = (s & ~PS_BLOCK_COMMENT) == 0;
    int i = 0;
    int nextStop = INT_MAX;
    // The colour of the painting pass's last block, which is that of the
    // state but where a comment opened by the '/' that closed the one before
    // (its block comes too late and is dropped) and after a '#' inside an
    // apostrophe literal that never closes.
    int colour = ColourOfState(s);
    int closedAt = -1;  // the '/' that closed the last block comment
    if constexpr (Points) {
        *stopped = false;
        if (from->Pos > 0) {
            s = from->State;
            atStart = from->AtStart;
            i = std::min(from->Pos, n);
            colour = from->Colour >= 0 ? from->Colour : ColourOfState(s);
        }
        nextStop = stops->NextStop();
    }
    // Reports the first acceptable position from nextStop on in [first, last];
    // true when the stops end the pass.
    auto report = [&](int first, int last, bool anywhere) {
        if constexpr (Points) {
            for (int p = std::max(first, nextStop); p <= last; ++p) {
                // Never between the halves of a surrogate pair.
                if ((!anywhere && IsWordChar(t[p - 1])) || platform::IsHighSurrogate(t[p - 1]))
                    continue;
                ParsePoint point{p, s, atStart, -1, 0};
                if (colour != ColourOfState(s))
                    point.Colour = colour;
                if (stops->Stop(point))
                    return true;
                nextStop = stops->NextStop();
                if (nextStop > last)
                    break;
                p = std::max(p, nextStop - 1);
            }
        }
        return false;
    };
    // A line that starts in a line comment stays in it.
    while (i < n && !(s & PS_LINE_COMMENT)) {
        if (s & PS_STRING) {
            i = FindFirstOf(t, i, n, Only(u'"'));
            if (i == n)
                break;
            if (i == 0 || t[i - 1] != u'\\') {
                s &= ~PS_STRING;
                colour = ColourOfState(s);
            }
            ++i;
            continue;
        }
        if (Lang == CFamily && (s & PS_CHAR)) {
            i = FindFirstOf(t, i, n, Only(u'\''));
            if (i == n)
                break;
            if (i == 0 || t[i - 1] != u'\\') {
                s &= ~PS_CHAR;
                colour = ColourOfState(s);
            }
            ++i;
            continue;
        }
        if (s & PS_BLOCK_COMMENT) {
            const int j = FindFirstOf(t, i, n, Only(u'/'));
            if (Points && nextStop <= j && report(std::max(i, 1), std::min(j, n - 1), true)) {
                *stopped = true;
                return 0;
            }
            i = j;
            if (i == n)
                break;
            if (i > 0 && t[i - 1] == u'*') {
                s &= ~PS_BLOCK_COMMENT;
                closedAt = i;
                colour = ColourOfState(s);
            }
            ++i;
            continue;
        }
        if (!atStart) {
            const bool preprocessor = (s & PS_PREPROCESSOR) != 0;
            const int j =
                FindFirstOf(t, i, n, preprocessor ? kPreprocessorChars<Lang> : kCodeChars<Lang>);
            // The run [i, j) holds no character that changes the state; in
            // code, one that is no word character ends the word before it,
            // and the word's end gives the colour of the state.
            if (!preprocessor)
                colour = ColourOfState(s);
            if (Points && nextStop <= j && report(i + 1, std::min(j, n - 1), preprocessor)) {
                *stopped = true;
                return 0;
            }
            i = j;
            if (i == n)
                break;
        }
        const char16_t c = t[i];
        if (i > 0 && c == u'/' && t[i - 1] == u'/') {
            s |= PS_LINE_COMMENT;
            break;
        }
        if (Lang == Basic && (c == u'\'' || StartsRem(t, i, n))) {
            s |= PS_LINE_COMMENT;
            break;
        }
        if (i > 0 && c == u'*' && t[i - 1] == u'/') {
            s |= PS_BLOCK_COMMENT;
            if (closedAt != i - 1)
                colour = CLR_COMMENT;
        } else if (s & PS_PREPROCESSOR) {
            // nothing else changes the state on a preprocessor line
        } else if (c == u'"' || c == u'\'') {
            s |= c == u'"' ? PS_STRING : PS_CHAR;
            colour = CLR_STRING;
        } else if (atStart) {
            if (c == u'#') {
                s |= PS_PREPROCESSOR;
                colour = CLR_PREPROCESSOR;
                atStart = false;  // nothing clears the preprocessor bit within the line
            } else if (!IsBlank(c)) {
                atStart = false;
            }
        }
        ++i;
    }
    return t[n - 1] == u'\\' ? s : (s & PS_BLOCK_COMMENT);
}

// A null block array selects the state-only pass. That pass does not look words up, so Basic
// capitalisation is corrected only when blocks are requested.
template <int Lang>
uint32_t ColourLineFor(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                       int& blockCount, int room) {
    if (blocks != nullptr) {
        bool stopped = false;
        return ColourLineIn<Lang>(source, LineStartPoint(state), line, blocks, blockCount, room,
                                  nullptr, stopped);
    }
    return LineStateOnly<Lang>(source, state, line);
}

// Ends a painting pass at the first point past `to` where no word is open.
// The step at a point can still colour the character before it (a comment
// opens there), so the colours are final up to the character before.
class WindowEnd final : public ParseStops {
  public:
    explicit WindowEnd(int to) : to_(to) {}
    int NextStop() const override { return to_ + 1; }
    bool Stop(const ParsePoint& point) override {
        if (point.WordStart >= 0)
            return false;
        end = point.Pos - 1;
        return true;
    }
    int end = -1;

  private:
    int to_;
};

template <int Lang>
int ColourWindowFor(LineSource& source, const ParsePoint& from, int line, int to,
                    ColourBlock* blocks, int& blockCount, int room) {
    AppendBlock(blocks, room, blockCount, from.Pos,
                from.Colour >= 0 ? from.Colour : ColourOfState(from.State));
    WindowEnd end(std::max(to, from.Pos + 1));
    bool stopped = false;
    ColourLineIn<Lang>(source, from, line, blocks, blockCount, room, &end, stopped);
    return stopped ? end.end : source.LineLength(line);
}

}  // namespace

bool LineStatePoints(LineSource& source, const ParsePoint& from, int line, ParseStops& stops,
                     bool& stopped, uint32_t& endState) {
    stopped = false;
    uint32_t state = 0;
    switch (SourceLanguage) {
        case Markup:
        case Basic:
            return false;
        case PlainText:
            state =
                LineStateOnly<PlainText, true>(source, from.State, line, &from, &stops, &stopped);
            break;
        default:
            if (IsRuledLanguage(SourceLanguage))
                return RuledLineStatePoints(SourceLanguage, source, from, line, stops, stopped,
                                            endState);
            state = LineStateOnly<CFamily, true>(source, from.State, line, &from, &stops, &stopped);
            break;
    }
    if (!stopped)
        endState = state;
    return true;
}

int ColourLineWindow(LineSource& source, const ParsePoint& from, int line, int to,
                     ColourBlock* blocks, int& blockCount, int room) {
    switch (SourceLanguage) {
        case Markup:
        case Basic:
            return -1;
        case PlainText:
            return ColourWindowFor<PlainText>(source, from, line, to, blocks, blockCount, room);
        default:
            if (IsRuledLanguage(SourceLanguage))
                return ColourRuledWindow(SourceLanguage, source, from, line, to, blocks, blockCount,
                                         room);
            return ColourWindowFor<CFamily>(source, from, line, to, blocks, blockCount, room);
    }
}

// A '#' can open a preprocessor line only if nothing but a block comment was carried in; a
// continued string, line comment or preprocessor line rules it out. The -1 means that no word is
// open.
ParsePoint LineStartPoint(uint32_t state) {
    return ParsePoint{0, state, (state & ~PS_BLOCK_COMMENT) == 0, -1, 0};
}

bool ColourCFamilyLineFrom(LineSource& source, const ParsePoint& from, int line,
                           ColourBlock* blocks, int& blockCount, int room, ParseStops& stops,
                           bool& stopped, uint32_t& endState) {
    if (IsRuledLanguage(SourceLanguage))
        return false;  // their scanner looks further back and ahead than a resumed pass may
    switch (SourceLanguage) {
        case Markup:
            endState =
                ColourMarkupLineFrom(source, from, line, blocks, blockCount, room, stops, stopped);
            return true;
        case Basic:
            endState =
                ColourLineIn<Basic>(source, from, line, blocks, blockCount, room, &stops, stopped);
            return true;
        case PlainText:
            endState = ColourLineIn<PlainText>(source, from, line, blocks, blockCount, room, &stops,
                                               stopped);
            return true;
        default:
            endState = ColourLineIn<CFamily>(source, from, line, blocks, blockCount, room, &stops,
                                             stopped);
            return true;
    }
}

uint32_t ColourCFamilyLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                           int& blockCount, int room) {
    switch (SourceLanguage) {
        case Markup:
            return ColourMarkupLine(source, state, line, blocks, blockCount, room);
        case Basic:
            return ColourLineFor<Basic>(source, state, line, blocks, blockCount, room);
        case PlainText:
            return ColourLineFor<PlainText>(source, state, line, blocks, blockCount, room);
        default:
            if (IsRuledLanguage(SourceLanguage)) {
                if (blocks == nullptr)
                    return RuledLineState(SourceLanguage, source, state, line);
                return ColourRuledLine(SourceLanguage, source, state, line, blocks, blockCount,
                                       room);
            }
            return ColourLineFor<CFamily>(source, state, line, blocks, blockCount, room);
    }
}
