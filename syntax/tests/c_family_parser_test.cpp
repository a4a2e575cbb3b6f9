/*
 * Checks how single lines of C-family, Basic, plain and markup text split into colour blocks, and
 * which parse state each line hands to the next. Table-driven tests paint a line and also run the
 * state-only pass, and both must give the same state. Isolated lines start from a state written in
 * the table, while chained lines start from the result of the line before. The remaining tests
 * call the number rule, the keyword lookups and the line parser directly.
 */
#include "syntax/c_family_parser.h"

#include <gtest/gtest.h>

#include "syntax/tests/parse_helpers.h"

namespace {

constexpr int T = CLR_TEXT;
constexpr int K = CLR_KEYWORD;
constexpr int C = CLR_COMMENT;
constexpr int N = CLR_NUMBER;
constexpr int S = CLR_STRING;
constexpr int P = CLR_PREPROCESSOR;

// One line parsed on its own: state is what the line above left open, result is what this line
// leaves open.
struct LineCase {
    int language;
    uint32_t state;
    std::u16string line;
    // Pairs of start column and colour, each running to the next start. The first takes its colour
    // from the incoming state and is empty when a token begins at column 0: "return 0x1F;" gives
    // text at 0, keyword at 0, text at 6, number at 7, text at 11. Neighbours may share a colour,
    // because the end of a word also starts a block.
    std::vector<ColourBlock> blocks;
    uint32_t result;
};

void CheckCases(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        // The cases share the same EXPECT lines, so this trace is what tells which one failed.
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()) + " (language " +
                     std::to_string(c.language) + ", state " + std::to_string(c.state) + ")");
        // PaintLine and LineState take no language argument, so the scope must be in place before
        // either is called.
        LanguageScope language(c.language);
        ExactLineSource source({c.line});
        const Painted painted = PaintLine(source, 0, c.state);
        EXPECT_EQ(painted.blocks, c.blocks);
        EXPECT_EQ(painted.state, c.result);
        EXPECT_EQ(LineState(source, 0, c.state), c.result);
    }
}

// Covers what ends a token and what survives the line end. An empty line keeps the block comment
// bit and drops the others, so a state combining string, comment and preprocessor comes out as the
// comment alone.
TEST(CFamilyParser, CLines) {
    CheckCases({
        {CFamily, 0, u"#include <a.h> // x", {{0, T}, {0, P}, {15, C}}, 0},
        {CFamily, 0, u"   #define X 1", {{0, T}, {3, P}}, 0},
        {CFamily, 0, u"\t#pragma once", {{0, T}, {1, P}}, 0},
        {CFamily, 0, u"x #y", {{0, T}, {1, T}}, 0},
        // '#' opens a preprocessor line only when the line began in code or a block comment.
        {CFamily, PS_STRING, u"\" #x", {{0, S}, {1, T}}, 0},
        {CFamily, PS_BLOCK_COMMENT, u"*/ #if", {{0, C}, {2, T}, {3, P}}, 0},
        {CFamily, 0, u"return 0x1F;", {{0, T}, {0, K}, {6, T}, {7, N}, {11, T}}, 0},
        {CFamily, 0, u"Class x", {{0, T}, {5, T}}, 0},
        {CFamily, 0, u"string base", {{0, T}, {0, K}, {6, T}, {7, K}}, 0},
        {CFamily, 0, u"int a; /* b", {{0, T}, {0, K}, {3, T}, {5, T}, {7, C}}, PS_BLOCK_COMMENT},
        {CFamily, PS_BLOCK_COMMENT, u"c */ int d;", {{0, C}, {4, T}, {5, K}, {8, T}, {10, T}}, 0},
        // Slash, asterisk, slash is a whole comment.
        {CFamily, 0, u"/*/x", {{0, T}, {0, C}, {3, T}}, 0},
        {CFamily, 0, u"c = 'x';", {{0, T}, {1, T}, {4, S}, {7, T}}, 0},
        {CFamily, 0, u"'\\'' x", {{0, T}, {0, S}, {4, T}}, 0},
        // A doubled backslash still escapes the quote: the string runs on.
        {CFamily, 0, u"\"a\\\\\" b", {{0, T}, {0, S}}, 0},
        // A quote does not end a word: it runs on through the string and is no keyword.
        {CFamily, 0, u"int\"x\"", {{0, T}, {3, S}, {6, T}}, 0},
        {CFamily, 0, u"1.5", {{0, T}, {0, N}, {1, T}, {2, N}}, 0},
        {CFamily, 0, u"", {}, 0},
        {CFamily, PS_BLOCK_COMMENT, u"", {}, PS_BLOCK_COMMENT},
        {CFamily, PS_STRING, u"", {}, 0},
        {CFamily, PS_STRING | PS_BLOCK_COMMENT | PS_PREPROCESSOR, u"", {}, PS_BLOCK_COMMENT},
        // Only a final backslash carries a state other than the block comment.
        {CFamily, 0, u"s = \"abc\\", {{0, T}, {1, T}, {4, S}}, PS_STRING},
        {CFamily, 0, u"s = \"abc", {{0, T}, {1, T}, {4, S}}, 0},
        {CFamily, 0, u"x = 'a\\", {{0, T}, {1, T}, {4, S}}, PS_CHAR},
        {CFamily, 0, u"// comment \\", {{0, T}, {0, C}}, PS_LINE_COMMENT},
        {CFamily, 0, u"#define A \\", {{0, T}, {0, P}}, PS_PREPROCESSOR},
        {CFamily, PS_PREPROCESSOR, u"  B /* c", {{0, P}, {4, C}}, PS_BLOCK_COMMENT},
    });
}

// The apostrophe depends on the language: it starts a comment in Basic unless inside a string, but
// opens a string in plain text. In "don't stop" the string starts at 3 and never closes, so the
// word end at 5 starts another string block.
TEST(CFamilyParser, BasicAndPlainTextLines) {
    CheckCases({
        {Basic, 0, u"x = 1 'note", {{0, T}, {1, T}, {4, N}, {5, T}, {6, C}}, 0},
        // Rem starts a comment only as a whole word.
        {Basic, 0, u"Remark = 1", {{0, T}, {6, T}, {9, CLR_NUMBER}}, 0},
        {Basic, 0, u"IsRemote = 1", {{0, T}, {8, T}, {11, CLR_NUMBER}}, 0},
        {Basic, 0, u"xRe", {{0, T}}, 0},
        {Basic, 0, u"x = \"it's\"", {{0, T}, {1, T}, {4, S}, {10, T}}, 0},
        {Basic, 0, u"#If DEBUG", {{0, T}, {0, P}}, 0},
        {PlainText, 0, u"don't stop", {{0, T}, {3, S}, {5, S}}, 0},
        {PlainText, 0, u"12 apples", {{0, T}, {0, N}, {2, T}}, 0},
        {PlainText, 0, u"int x", {{0, T}, {3, T}}, 0},
    });
}

// Feeds each line the state the line before returned, as the view does.
void CheckChain(int language, const std::vector<std::u16string>& lines,
                const std::vector<std::vector<ColourBlock>>& blocks,
                const std::vector<uint32_t>& states) {
    // blocks and states are indexed by line without a check, so both need at least as many entries
    // as lines.
    LanguageScope scope(language);
    ExactLineSource source(lines);
    uint32_t painted = 0;
    // Carried apart from the painted state, so the state-only pass lives on its own results and a
    // wrong one also shows on the lines after it.
    uint32_t stateOnly = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const Painted p = PaintLine(source, i, painted);
        EXPECT_EQ(p.blocks, blocks[i]);
        EXPECT_EQ(p.state, states[i]);
        stateOnly = LineState(source, i, stateOnly);
        EXPECT_EQ(stateOnly, states[i]);
        painted = p.state;
    }
}

// In the continued string, the quote at column 2 is escaped and the one at 4 closes, so text
// resumes at 5 and "if" is a keyword at 6. In the continued preprocessor line the quotes start no
// string block, yet the comment opening at 8 still does.
TEST(CFamilyParser, CarriesStateAcrossLines) {
    // Block comment over an empty line.
    CheckChain(CFamily, {u"a /* b", u"", u"c */ int"},
               {{{0, T}, {1, T}, {2, C}}, {}, {{0, C}, {4, T}, {5, K}}},
               {PS_BLOCK_COMMENT, PS_BLOCK_COMMENT, 0});
    // A string continued by a backslash; the first unescaped quote closes it.
    CheckChain(CFamily, {u"s = \"ab\\", u"c\\\"d\" if"},
               {{{0, T}, {1, T}, {4, S}}, {{0, S}, {5, T}, {6, K}}}, {PS_STRING, 0});
    // The empty line drops the continued string.
    CheckChain(CFamily, {u"s = \"ab\\", u"", u"if"},
               {{{0, T}, {1, T}, {4, S}}, {}, {{0, T}, {0, K}}}, {PS_STRING, 0, 0});
    // A continued line comment swallows the whole next line.
    CheckChain(CFamily, {u"// comment \\", u"int x;"}, {{{0, T}, {0, C}}, {{0, C}, {0, C}}},
               {PS_LINE_COMMENT, 0});
    // A continued preprocessor line, then a comment opened in it.
    CheckChain(CFamily, {u"#define A \\", u"  B \"x\" /* c", u"d */ int"},
               {{{0, T}, {0, P}}, {{0, P}, {8, C}}, {{0, C}, {4, T}, {5, K}}},
               {PS_PREPROCESSOR, PS_BLOCK_COMMENT, 0});
}

// The rule judges a whole word. Hex needs a lowercase x and at least one hex digit after it, with
// no suffix; otherwise digits may mix with e, E, signs and dots. Line colouring cuts words at the
// dot first, which is why "1.5" is painted as two numbers.
TEST(CFamilyParser, NumberRule) {
    struct {
        const char16_t* word;
        bool number;
    } const cases[] = {
        {u"0x1F", true},
        {u"0xff", true},
        {u"0X1F", false},
        {u"0xFFu", false},
        {u"0x", false},
        {u"1e5", true},
        {u"12E", true},
        {u"1+2-3", true},
        {u"7", true},
        {u"1f", false},
        {u"x1", false},
        {u"0xg", false},
        {u"_1", false},
        // Digits are the platform's, in both rules.
        {u"0x\u0663F", true},
        {u"\u0663.5", true},
    };
    for (const auto& c : cases) {
        const std::u16string w(c.word);
        EXPECT_EQ(IsCNumber(w.data(), static_cast<int>(w.size())), c.number)
            << std::string(w.begin(), w.end());
    }
}

// The count and the two end entries pin the table's extent. Lookup is case-sensitive and compares
// whole words, so both the prefix "bas" and the longer "basex" must fail.
TEST(CFamilyParser, KeywordTables) {
    EXPECT_EQ(kCKeywordCount, 108);
    EXPECT_EQ(kCKeywords[0], u"__asm");
    EXPECT_EQ(kCKeywords[107], u"base");
    const std::u16string words[] = {u"string", u"base", u"__int64", u"wmain", u"for"};
    for (const std::u16string& w : words) {
        EXPECT_TRUE(IsCKeyword(w.data(), static_cast<int>(w.size())));
    }
    const std::u16string nonWords[] = {u"Class", u"bas", u"basex", u"Int", u"integer"};
    for (const std::u16string& w : nonWords) {
        EXPECT_FALSE(IsCKeyword(w.data(), static_cast<int>(w.size())));
    }
    // IsKeyword follows the language in scope, so the same word gives different answers. Each pair
    // of braces ends one scope before the next begins.
    std::u16string w = u"for";
    {
        LanguageScope scope(PlainText);
        EXPECT_FALSE(IsKeyword(w.data(), 3));
    }
    {
        LanguageScope scope(Markup);
        EXPECT_TRUE(IsKeyword(w.data(), 3));
    }
    {
        LanguageScope scope(CFamily);
        EXPECT_TRUE(IsKeyword(w.data(), 3));
    }
}

TEST(CFamilyParser, BlocksNullLeavesCountAlone) {
    LanguageScope scope(CFamily);
    ExactLineSource source({u"int a = 1; /* x"});
    // Starts at a nonzero value so that a reset to 0 would be noticed as well as an increment.
    int count = 7;
    EXPECT_EQ(ColourCFamilyLine(source, 0, 0, nullptr, count, 0), PS_BLOCK_COMMENT);
    EXPECT_EQ(count, 7);
}

// The line ends inside a tag, so the tag state must come back through the same helper that serves
// the C-family lines.
TEST(CFamilyParser, HandsMarkupToMarkupParser) {
    LanguageScope scope(Markup);
    ExactLineSource source({u"<a"});
    const Painted p = PaintLine(source, 0, 0);
    EXPECT_EQ(p.blocks, (std::vector<ColourBlock>{{0, T}, {1, K}}));
    EXPECT_EQ(p.state, PS_TAG_START);
}

}  // namespace
