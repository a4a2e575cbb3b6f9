/*
 * Checks the Basic keyword table and the case correction that goes with it. Lookups call
 * FindBasicKeyword directly, while the correction is watched through PaintLine, which lets the
 * line parser rewrite characters of an ExactLineSource through WritableLineText. The parser
 * chooses its rules by the global SourceLanguage, so a LanguageScope has to be alive before a line
 * is painted. The source counts the requests for writable text, which tells a line left alone from
 * one rewritten.
 */
#include "syntax/basic_keywords.h"

#include <gtest/gtest.h>

#include "syntax/tests/parse_helpers.h"

namespace {

constexpr int T = CLR_TEXT;
constexpr int K = CLR_KEYWORD;
constexpr int C = CLR_COMMENT;

TEST(BasicKeywords, Table) {
    EXPECT_EQ(kBasicKeywordCount, 152);
    EXPECT_EQ(kBasicKeywords[0], u"As");
    EXPECT_EQ(kBasicKeywords[151], u"Year");
    // The first of two equal entries decides.
    EXPECT_EQ(FindBasicKeyword(u"next", 4), &kBasicKeywords[9]);
    // The two words and the blank between them form one entry, so neither Select alone nor
    // selectcase is found.
    EXPECT_EQ(FindBasicKeyword(u"select case", 11), &kBasicKeywords[120]);
    EXPECT_EQ(FindBasicKeyword(u"Select", 6), nullptr);
    EXPECT_EQ(FindBasicKeyword(u"selectcase", 10), nullptr);
}

// Painting a Basic line corrects keyword case in place; only the line's
// characters change.
TEST(BasicKeywords, PaintingCorrectsCase) {
    struct {
        std::u16string before;
        std::u16string after;
        std::vector<ColourBlock> blocks;
        int writes;  // WritableLineText calls
    } const cases[] = {
        {u"dim x as integer",
         u"Dim x As integer",
         {{0, T}, {0, K}, {3, T}, {5, T}, {6, K}, {8, T}},
         2},
        {u"DIM", u"Dim", {{0, T}, {0, K}}, 1},
        {u"Dim", u"Dim", {{0, T}, {0, K}}, 0},
        {u"for i", u"For i", {{0, T}, {0, K}, {3, T}}, 1},
        {u"selectcase", u"selectcase", {{0, T}}, 0},
        // The word before a comment is corrected although its block is dropped.
        {u"dim'x", u"Dim'x", {{0, T}, {3, C}}, 1},
        {u"x = 1 ' dim", u"x = 1 ' dim", {{0, T}, {1, T}, {4, CLR_NUMBER}, {5, T}, {6, C}}, 0},
        {u"\"dim\" dim", u"\"dim\" Dim", {{0, T}, {0, CLR_STRING}, {5, T}, {6, K}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before.begin(), c.before.end()));
        LanguageScope scope(Basic);
        // The neighbours hold an uncorrected dim too, so a write to the wrong line would show in
        // the last two checks.
        ExactLineSource source({u"dim above", c.before, u"dim below"});
        const Painted p = PaintLine(source, 1, 0);
        EXPECT_EQ(source.Text(1), c.after);
        EXPECT_EQ(source.LineLength(1), static_cast<int>(c.before.size()));
        EXPECT_EQ(p.blocks, c.blocks);
        EXPECT_EQ(source.writableCalls, c.writes);
        EXPECT_EQ(source.Text(0), u"dim above");
        EXPECT_EQ(source.Text(2), u"dim below");
    }
}

TEST(BasicKeywords, NoCorrectionOutsidePainting) {
    // State-only calls, other languages and a read-only line leave the text alone.
    for (int language : {Basic, CFamily, PlainText}) {
        LanguageScope scope(language);
        ExactLineSource source({u"dim x as integer"});
        LineState(source, 0, 0);
        // Basic is left out because painting it would make the very correction that this test
        // rules out for the state-only call.
        if (language != Basic)
            PaintLine(source, 0, 0);
        EXPECT_EQ(source.Text(0), u"dim x as integer") << language;
        EXPECT_EQ(source.writableCalls, 0) << language;
    }
    LanguageScope scope(Basic);
    ExactLineSource source({u"dim x"});
    source.writable = false;
    // WritableLineText returns null here. The word still gets its keyword block although its case
    // stays as typed.
    const Painted p = PaintLine(source, 0, 0);
    EXPECT_EQ(source.Text(0), u"dim x");
    EXPECT_EQ(p.blocks, (std::vector<ColourBlock>{{0, T}, {0, K}, {3, T}}));
}

TEST(BasicKeywords, IsBasicKeywordRewritesInPlace) {
    std::u16string text = u"xWEND y";
    // Offset 1 and length 4 pick out WEND, so the word may lie inside a longer text and its
    // neighbours stay as they are.
    EXPECT_TRUE(IsBasicKeyword(text.data() + 1, 4));
    EXPECT_EQ(text, u"xWend y");
    EXPECT_FALSE(IsBasicKeyword(text.data(), 1));
    EXPECT_EQ(text, u"xWend y");
}

}  // namespace
