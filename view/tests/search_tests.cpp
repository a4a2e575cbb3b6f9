// The search engine: case, whole words, direction, wrap and range.

#include "view/tests/view_fixture.h"

namespace {

TEST(FindInString, WholeWordRejectsTouchingWordCharacters) {
    struct Case {
        std::u16string_view text, what;
        bool wholeWord;
        int expected;
    };
    const Case cases[] = {
        {u"xab ab", u"ab", false, 1},
        {u"xab ab", u"ab", true, 4},  // the candidate inside xab is
                                      // rejected
        {u"ab_ ab", u"ab", true, 4},  // an underscore counts as a word character
        {u"ab", u"ab", true, 0},      // the ends of the text are no word characters
        {u"xabab", u"ab", true, -1},
        {u"a+b", u"+", true, -1},  // punctuation between letters
                                   // still touches them
        {u"a + b", u"+", true, 2},
        {u"abc", u"", true, 0},
        {u"", u"a", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextView::FindInString(c.text, c.what, c.wholeWord), c.expected)
            << std::string(c.text.begin(), c.text.end()) << " / "
            << std::string(c.what.begin(), c.what.end());
}

class SearchTest : public ViewTest {
  protected:
    // The found position, or (-1, -1) when the search fails.
    TextPos Find(std::u16string_view what, TextPos from, unsigned flags, bool wrap = true) {
        TextPos found{-1, -1};
        view.SearchText(what, from, flags, wrap, found);
        return found;
    }
};

TEST_F(SearchTest, CaseWordAndDirection) {
    SetText(u"first line\nxab AB ab_ ab\nsecond xab\nend AB here\nab");
    struct Case {
        std::u16string_view what;
        TextPos from;
        unsigned flags;
        bool wrap;
        TextPos expected;
    };
    const Case cases[] = {
        {u"ab", {0, 1}, 0, true, {1, 1}},  // case-blind
        {u"AB", {0, 1}, SEARCH_MATCHCASE, true, {4, 1}},
        {u"ab", {2, 1}, SEARCH_MATCHCASE, true, {7, 1}},
        {u"ab", {0, 1}, SEARCH_WHOLEWORD, true, {4, 1}},
        {u"ab", {5, 1}, SEARCH_WHOLEWORD | SEARCH_MATCHCASE, true, {11, 1}},  // not ab_
        // The x before the start column still makes the ab of xab part of a word.
        {u"ab", {8, 2}, SEARCH_WHOLEWORD, true, {4, 3}},
        {u"ab", {1, 2}, SEARCH_WHOLEWORD, true, {4, 3}},
        {u"ab", {12, 1}, 0, false, {8, 2}},  // on to the next line
        {u"zz", {0, 0}, 0, true, {-1, -1}},
        {u"line\r\nxab", {0, 0}, 0, true, {-1, -1}},  // never across a line break
        // Upward: the last occurrence that starts before the start column, then
        // the last of each earlier line.
        {u"ab", {3, 3}, SEARCH_UP, true, {8, 2}},
        {u"ab", {4, 3}, SEARCH_UP, true, {8, 2}},  // not the one at the start itself
        {u"ab", {5, 3}, SEARCH_UP, true, {4, 3}},
        {u"ab", {12, 1}, SEARCH_UP, false, {11, 1}},
        {u"ab", {11, 1}, SEARCH_UP, false, {7, 1}},
        {u"ab", {5, 1}, SEARCH_UP | SEARCH_WHOLEWORD, false, {4, 1}},
        {u"ab", {0, 1}, SEARCH_UP, false, {-1, -1}},
        {u"ab", {0, 1}, SEARCH_UP, true, {0, 4}},  // wraps to the last line
        {u"second", {0, 1}, SEARCH_UP, false, {-1, -1}},
        {u"second", {0, 1}, SEARCH_UP, true, {0, 2}},  // wraps to the last line upward
    };
    for (const Case& c : cases) {
        const TextPos found = Find(c.what, c.from, c.flags, c.wrap);
        EXPECT_EQ(found, c.expected) << std::string(c.what.begin(), c.what.end()) << " from "
                                     << c.from << " flags " << c.flags;
    }
}

TEST_F(SearchTest, WrapFindsTheOnlyOccurrenceAgainAndFailsWithoutWrap) {
    SetText(u"one\ntwo target\nthree");
    TextPos found;
    ASSERT_TRUE(view.SearchText(u"target", {0, 0}, 0, true, found));
    ASSERT_EQ(found, (TextPos{4, 1}));
    view.SelectFound(found, 6);
    ExpectCaret({10, 1});
    ExpectSelection({4, 1}, {10, 1});
    TextPos again{-7, -7};
    EXPECT_FALSE(view.SearchText(u"target", view.CaretPosition(), 0, false, again));
    EXPECT_EQ(again, (TextPos{-7, -7}));  // untouched on failure
    EXPECT_TRUE(view.SearchText(u"target", view.CaretPosition(), 0, true, again));
    EXPECT_EQ(again, (TextPos{4, 1}));
}

TEST_F(SearchTest, RangeEndStopsADownwardSearch) {
    SetText(u"ab ab ab\nab");
    TextPos found{-1, -1};
    EXPECT_TRUE(view.SearchTextInRange(u"ab", {1, 0}, {0, 0}, {5, 0}, 0, false, found));
    EXPECT_EQ(found, (TextPos{3, 0}));
    EXPECT_FALSE(view.SearchTextInRange(u"ab", {4, 0}, {0, 0}, {6, 0}, 0, false, found));
    EXPECT_TRUE(view.SearchTextInRange(u"ab", {4, 0}, {0, 0}, {6, 0}, 0, true, found));
    EXPECT_EQ(found, (TextPos{0, 0}));  // the wrap starts again at the range's beginning
}

TEST_F(SearchTest, EmptyTextAndZeroCharacters) {
    TextPos found{-1, -1};
    EXPECT_FALSE(view.SearchText(u"", {0, 0}, 0, true, found));  // one empty line
    std::u16string line = u"a";
    line.push_back(u'\0');
    line += u"needle";
    int endLine = 0, endChar = 0;
    buffer.InsertRaw(nullptr, 0, 0, line, endLine, endChar);
    // A zero inside a line is an ordinary character: the text after it is searched.
    EXPECT_TRUE(view.SearchText(u"needle", {0, 0}, 0, true, found));
    EXPECT_EQ(found, (TextPos{2, 0}));
}

}  // namespace
