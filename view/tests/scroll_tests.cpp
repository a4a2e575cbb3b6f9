// Scrolling: bringing positions into view, the scroll bars and their codes.

#include "view/tests/view_fixture.h"

namespace {

// Fixture that fills the view with generated lines and passes scroll codes straight to the
// vertical scroll handler, so the tests can compare the first visible line and column with exact
// values.
class ScrollTest : public ViewTest {
  protected:
    // Each line repeats one letter, cycling after 26 lines. The last line also ends in a break, so
    // an empty line follows and the view holds count + 1 lines.
    void Lines(int count, int width) {
        std::u16string text;
        for (int i = 0; i < count; ++i)
            text += std::u16string(static_cast<std::size_t>(width), u'a' + i % 26) + u"\n";
        SetText(text);
    }
    void VScroll(int code, int position = 0) {
        view.OnVScrollForTest(code, position);
        session.Settle();
    }
};

TEST_F(ScrollTest, EmptyTextKeepsTheHorizontalBarStill) {
    EXPECT_EQ(view.MaxLineColumns(), 0);
    EXPECT_FALSE(view.ScrollBarEnabled(platform::ScrollBarKind::Horizontal));
    view.BringIntoView(0, 0);
    EXPECT_EQ(view.FirstVisibleColumn, 0);
}

TEST_F(ScrollTest, BringIntoViewScrollsOnlyPastTheLastWholeColumn) {
    Lines(3, 300);
    const int columns = view.VisibleColumnCount();
    view.BringIntoView(columns, 0);  // one cell past the last whole column: no scroll
    EXPECT_EQ(view.FirstVisibleColumn, 0);
    view.BringIntoView(columns + 1, 0);
    EXPECT_EQ(view.FirstVisibleColumn, 1);
    view.BringIntoView(0, 0);
    EXPECT_EQ(view.FirstVisibleColumn, 0);
    const int rows = view.VisibleLineCount();
    // Replacing the text attaches the buffer again, which puts the first visible line and column
    // back to 0.
    Lines(200, 3);
    view.BringIntoView(0, rows);
    EXPECT_EQ(view.FirstVisibleLine, 1);  // exactly on the last visible row
    view.BringIntoView(0, 150);
    EXPECT_EQ(view.FirstVisibleLine, 150 - rows + 1);
    EXPECT_EQ(view.GetScrollInfo(platform::ScrollBarKind::Vertical).pos, 150 - rows + 1);
}

TEST_F(ScrollTest, VerticalBarCodes) {
    Lines(200, 3);
    const int rows = view.VisibleLineCount();
    const int count = view.LineCount();
    struct Case {
        int code, position, expected;
    };
    // The cases run in order on one view, each starting where the one before stopped. A page moves
    // rows - 1 lines: with 40 rows the top line goes 0, 1, 40, 39, 0.
    const Case cases[] = {
        {platform::SCROLL_LINEDOWN, 0, 1},
        {platform::SCROLL_PAGEDOWN, 0, rows},
        {platform::SCROLL_LINEUP, 0, rows - 1},
        {platform::SCROLL_PAGEUP, 0, 0},
        {platform::SCROLL_LINEUP, 0, 0},                 // not below 0
        {platform::SCROLL_BOTTOM, 0, count - rows + 1},  // the last line one row above the edge
        {platform::SCROLL_THUMBPOSITION, 17, 17},
        {platform::SCROLL_TOP, 0, 0},
        {platform::SCROLL_ENDSCROLL, 0, 0},  // ignored
    };
    for (const Case& c : cases) {
        VScroll(c.code, c.position);
        EXPECT_EQ(view.FirstVisibleLine, c.expected) << "code " << c.code;
    }
    EXPECT_TRUE(session.TextShown(u"aaa"));
}

TEST_F(ScrollTest, GrowingTheWindowSoEverythingFitsGoesBackToTheTop) {
    Lines(60, 3);
    view.Move({0, 0, 480, 320});
    session.Settle();
    view.BringIntoView(0, 59);
    ASSERT_GT(view.FirstVisibleLine, 0);
    view.Move({0, 0, 480, 2000});
    session.Settle();
    EXPECT_EQ(view.FirstVisibleLine, 0);
    EXPECT_FALSE(view.ScrollBarEnabled(platform::ScrollBarKind::Vertical));
}

}  // namespace
