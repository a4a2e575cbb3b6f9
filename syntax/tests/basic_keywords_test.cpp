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

// Painting colours keywords in any case and leaves the line as it is: the
// case is corrected while typing, not while painting. "Rem" starts a comment
// only as a whole word.
TEST(BasicKeywords, PaintingColoursWithoutChangingTheLine) {
    struct {
        std::u16string text;
        std::vector<ColourBlock> blocks;
    } const cases[] = {
        {u"dim x as integer", {{0, T}, {0, K}, {3, T}, {5, T}, {6, K}, {8, T}}},
        {u"DIM", {{0, T}, {0, K}}},
        {u"for i", {{0, T}, {0, K}, {3, T}}},
        {u"selectcase", {{0, T}}},
        {u"dim'x", {{0, T}, {3, C}}},
        {u"\"dim\" dim", {{0, T}, {0, CLR_STRING}, {5, T}, {6, K}}},
        {u"x Rem y", {{0, T}, {1, T}, {2, C}}},
        {u"Rem", {{0, T}, {0, C}}},
        {u"isRemote = true", {{0, T}, {8, T}, {11, K}}},
        {u"Remark", {{0, T}}},
        {u"xRem", {{0, T}}},
        {u"a=Rem_x", {{0, T}, {1, T}}},
        {u"a=(Rem)", {{0, T}, {1, T}, {3, C}}},
        {u"rem x", {{0, T}, {0, K}, {3, T}}},  // a keyword, a comment once typed as Rem
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        LanguageScope scope(Basic);
        ExactLineSource source({u"dim above", c.text, u"dim below"});
        const Painted p = PaintLine(source, 1, 0);
        EXPECT_EQ(source.Text(1), c.text);
        EXPECT_EQ(p.blocks, c.blocks);
        EXPECT_EQ(source.Text(0), u"dim above");
    }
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
