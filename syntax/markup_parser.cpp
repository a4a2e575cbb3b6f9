#include "syntax/markup_parser.h"

#include <algorithm>
#include <climits>

#include "platform/system/charclass.h"

namespace {

constexpr uint32_t kCarriedBits = 0x0F;  // everything but PS_ENTITY survives a line end

inline bool IsMarkupWordChar(char16_t c) {
    return c == u'-' || c == u'#' || c == u':' || platform::IsAlnum(c);
}

// The pass from `from` (the line start or a point it reported on the same
// text); with `stops`, a point at each position they ask for, taken at the
// top of a step, where the state, the word being read and the blocks so far
// are everything the step needs (it looks back three characters).
template <bool Paint>
uint32_t ColourMarkup(LineSource& source, const ParsePoint& from, int line, ColourBlock* blocks,
                      int& blockCount, int room, ParseStops* stops, bool& stopped) {
    stopped = false;
    uint32_t s = from.State;
    const int n = source.LineLength(line);
    if (n <= 0)
        return s & kCarriedBits;
    const char16_t* t = source.LineText(line);
    if (t == nullptr)
        return s & kCarriedBits;

    auto block = [&](int pos, int colour) {
        if constexpr (Paint)
            AppendBlock(blocks, room, blockCount, pos, colour);
    };

    bool redefine = from.Pos == 0;
    bool back = false;
    int wordStart = from.Pos == 0 ? -1 : from.WordStart;
    int nextStop = stops != nullptr ? stops->NextStop() : INT_MAX;
    for (int i = std::clamp(from.Pos, 0, n);; ++i) {
        if (redefine) {
            const int colour = (s & PS_MARKUP_COMMENT) ? CLR_COMMENT
                               : (s & PS_ATTR_STRING)  ? CLR_STRING
                                                       : CLR_TEXT;
            block(back ? i - 1 : i, colour);
            redefine = false;
            back = false;
        }
        if (i == n)
            break;
        if (stops != nullptr && i >= nextStop) {
            // Outside a tag the word being read colours nothing: the next
            // '<' forgets it. A point says none then, so that a pass after an
            // edit meets the points of the old one.
            const int word = (s & (PS_TAG_START | PS_IN_TAG)) ? wordStart : -1;
            if (stops->Stop(ParsePoint{i, s, false, word, blockCount})) {
                stopped = true;
                return 0;
            }
            nextStop = stops->NextStop();
        }
        const char16_t c = t[i];
        if (s & PS_ATTR_STRING) {
            if (c == u'"') {
                s &= ~PS_ATTR_STRING;
                redefine = true;
            }
            continue;
        }
        if (s & PS_MARKUP_COMMENT) {
            if (i > 1 && c == u'>' && t[i - 1] == u'-' && t[i - 2] == u'-') {
                s &= ~PS_MARKUP_COMMENT;
                redefine = true;
            }
            continue;
        }
        if (c == u'"' && (s & PS_IN_TAG)) {
            block(i, CLR_STRING);
            s |= PS_ATTR_STRING;
            continue;
        }
        if (c == u'&' && (i + 1 >= n || t[i + 1] != u'&')) {
            block(i, CLR_STRING);
            s |= PS_ENTITY;
            continue;
        }
        if (s & PS_ENTITY) {
            if (i > 1 && c == u';') {
                s &= ~PS_ENTITY;
                redefine = true;
            }
            continue;
        }
        if (i > 2 && c == u'-' && t[i - 1] == u'-' && t[i - 2] == u'!' && t[i - 3] == u'<') {
            block(i - 3, CLR_COMMENT);
            s &= ~PS_TAG_START;
            s |= PS_MARKUP_COMMENT;
            continue;
        }
        if constexpr (!Paint)
            continue;
        // Tag tracking, painting calls only.
        if (IsMarkupWordChar(c)) {
            if (wordStart < 0)
                wordStart = i;
            continue;
        }
        if (wordStart >= 0 && (s & PS_TAG_START)) {
            block(wordStart, CLR_KEYWORD);
            redefine = true;
            back = true;
            s = (s & ~PS_TAG_START) | PS_IN_TAG;
            wordStart = -1;
        }
        if (wordStart >= 0 && (s & PS_IN_TAG)) {
            block(wordStart, CLR_NUMBER);
            redefine = true;
            back = true;
            wordStart = -1;
        }
        if (c == u'<') {
            s |= PS_TAG_START;
            wordStart = -1;
        } else if ((s & (PS_IN_TAG | PS_TAG_START)) && c == u'>') {
            s &= ~(PS_IN_TAG | PS_TAG_START);
            wordStart = -1;
        } else if ((s & PS_IN_TAG) && (c == u'=' || platform::IsSpace(c))) {
            wordStart = -1;
        }
    }
    if (Paint && wordStart >= 0) {
        if (s & PS_TAG_START)
            block(wordStart, CLR_KEYWORD);
        if (s & PS_IN_TAG)
            block(wordStart, CLR_NUMBER);
    }
    return s & kCarriedBits;
}

}  // namespace

uint32_t ColourMarkupLine(LineSource& source, uint32_t state, int line, ColourBlock* blocks,
                          int& blockCount, int room) {
    bool stopped = false;
    const ParsePoint start{0, state, false, -1, 0};
    if (blocks != nullptr)
        return ColourMarkup<true>(source, start, line, blocks, blockCount, room, nullptr, stopped);
    return ColourMarkup<false>(source, start, line, blocks, blockCount, room, nullptr, stopped);
}

uint32_t ColourMarkupLineFrom(LineSource& source, const ParsePoint& from, int line,
                              ColourBlock* blocks, int& blockCount, int room, ParseStops& stops,
                              bool& stopped) {
    return ColourMarkup<true>(source, from, line, blocks, blockCount, room, &stops, stopped);
}
