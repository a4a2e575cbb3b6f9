// Mouse selection by character, word and line, and the auto-scroll timer.

#include "platform/ui/keys.h"
#include "view/tests/view_fixture.h"

namespace {

class MouseTest : public ViewTest {
  protected:
    // Left edge of a position's cell, a little below the top of its row.
    platform::Point At(TextPos pos) {
        const platform::Point p = view.PosToPoint(pos);
        return {p.x + 1, p.y + 2};
    }
    platform::Point Margin(int line) {
        return {5, (line - view.FirstVisibleLine) * view.LineHeight() + 2};
    }
};

TEST_F(MouseTest, ClickPlacesTheCaretAtTheNearerBoundary) {
    SetText(u"abcdef\nxyz");
    const platform::Point p = view.PosToPoint({2, 0});
    ASSERT_TRUE(session.Click(p.x + view.CharWidth() - 1, p.y + 2));  // right half of c
    ExpectCaret({3, 0});
    EXPECT_FALSE(view.HasSelection());
    ASSERT_TRUE(session.Click(p.x + 1, p.y + 2));  // left half of c
    ExpectCaret({2, 0});
    ASSERT_TRUE(session.Click(400, p.y + 2));  // right of the text
    ExpectCaret({6, 0});
}

TEST_F(MouseTest, AClickInATabGoesToItsNearerEdge) {
    // Tabs of four cells (at 0), two (after "ab") and one (after "abc").
    struct Case {
        std::u16string_view text;
        int tab;    // the tab's index
        int cells;  // how many cells it takes
    };
    const Case cases[] = {{u"\tx", 0, 4}, {u"ab\tx", 2, 2}, {u"abc\tx", 3, 1}};
    for (const Case& c : cases) {
        SetText(c.text);
        const platform::Point left = view.PosToPoint({c.tab, 0});
        const int w = view.CharWidth();
        for (int cell = 0; cell < c.cells; ++cell) {
            for (const int dx : {1, w - 1}) {
                const int x = left.x + cell * w + dx;
                ASSERT_TRUE(session.Click(x, left.y + 2));
                const bool after = 2 * (x - left.x) >= c.cells * w;
                ExpectCaret({c.tab + (after ? 1 : 0), 0});
            }
        }
    }
}

TEST_F(MouseTest, DragSelectsCharactersAndShiftExtends) {
    SetText(u"hello world\nsecond line");
    ASSERT_TRUE(session.Drag(At({1, 0}), At({4, 1})));
    ExpectSelection({1, 0}, {4, 1});
    ExpectCaret({4, 1});
    EXPECT_FALSE(view.MouseSelecting);
    EXPECT_FALSE(session.App().HasTimer(view, 1001));
    ASSERT_TRUE(session.Click(At({6, 1}).x, At({6, 1}).y, platform::MOD_SHIFT));
    ExpectSelection({1, 0}, {6, 1});  // Shift extends from the anchor
}

TEST_F(MouseTest, MarginDragSelectsWholeLines) {
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"\n";
    SetText(text);
    ASSERT_TRUE(session.Drag(Margin(3), Margin(5)));
    ExpectSelection({0, 3}, {0, 6});
    ExpectCaret({0, 6});
    // Upward: the caret rests at the start of the topmost line.
    ASSERT_TRUE(session.Drag(Margin(5), Margin(2)));
    ExpectSelection({0, 2}, {0, 6});
    ExpectCaret({0, 2});
    // Ctrl+press in the margin selects the whole text.
    ASSERT_TRUE(session.Click(Margin(1).x, Margin(1).y, platform::MOD_CTRL));
    ExpectSelection({0, 0}, {0, 10});
    EXPECT_FALSE(view.MouseSelecting);
}

TEST_F(MouseTest, DoubleClickSelectsTheWordAtTheBoundary) {
    SetText(u"alpha beta, gamma");
    struct Case {
        TextPos at;  // the boundary the click snaps to
        TextPos begin, end;
    };
    const Case cases[] = {
        {{2, 0}, {0, 0}, {5, 0}},     // inside alpha
        {{10, 0}, {6, 0}, {10, 0}},   // directly after beta
        {{12, 0}, {12, 0}, {17, 0}},  // directly before gamma
        {{11, 0}, {11, 0}, {11, 0}},  // between ',' and ' ': nothing
    };
    for (const Case& c : cases) {
        const platform::Point p = At(c.at);
        ASSERT_TRUE(session.DoubleClick(p.x, p.y));
        ExpectSelection(c.begin, c.end);
        ExpectCaret(c.end);
        EXPECT_FALSE(view.MouseSelecting);
    }
}

TEST_F(MouseTest, CtrlSelectsWordsAndDraggingUpKeepsTheAnchorWord) {
    SetText(u"one two three four");
    ASSERT_TRUE(session.Click(At({9, 0}).x, At({9, 0}).y, platform::MOD_CTRL));
    ExpectSelection({8, 0}, {13, 0});
    // Ctrl+Shift extends word-wise from the anchor (9, 0).
    ASSERT_TRUE(
        session.Click(At({16, 0}).x, At({16, 0}).y, platform::MOD_CTRL | platform::MOD_SHIFT));
    ExpectSelection({8, 0}, {18, 0});
    // Dragging upward in word mode: the caret goes to the end of the anchor's word.
    ASSERT_TRUE(session.Click(At({0, 0}).x, At({0, 0}).y));
    ASSERT_TRUE(session.Drag(At({10, 0}), At({1, 0}), 3, platform::MOD_CTRL));
    ExpectSelection({0, 0}, {13, 0});
    ExpectCaret({13, 0});
}

TEST_F(MouseTest, PressInsideTheSelectionPlacesTheCaretOnRelease) {
    SetText(u"abcdefgh\nijkl");
    ASSERT_TRUE(session.Drag(At({1, 0}), At({6, 0})));
    ASSERT_TRUE(session.Press(At({3, 0}).x, At({3, 0}).y));
    ExpectSelection({1, 0}, {6, 0});  // unchanged by the press
    ASSERT_TRUE(session.Release(At({2, 1}).x, At({2, 1}).y));
    ExpectCaret({2, 1});
    EXPECT_FALSE(view.HasSelection());
    ASSERT_TRUE(session.Key("Shift+Right"));
    ExpectSelection({1, 0}, {3, 1});  // the old anchor stays
}

TEST_F(MouseTest, HoldingBelowTheWindowScrollsTwoLinesATick) {
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"row\n";
    text += u"last";
    SetText(text);
    const int rows = view.VisibleLineCount();
    const int bottom = view.ClientRect().bottom;
    ASSERT_TRUE(session.Press(At({1, 2}).x, At({1, 2}).y));
    ASSERT_TRUE(session.Move(30, bottom + 5));
    ASSERT_TRUE(session.App().HasTimer(view, 1001));
    const int caretRow = view.CaretPosition().y - view.FirstVisibleLine;
    ASSERT_TRUE(session.Wait(100));
    EXPECT_EQ(view.FirstVisibleLine, 2);
    EXPECT_EQ(view.CaretPosition().y - view.FirstVisibleLine, caretRow);  // keeps its row
    ExpectSelection({1, 2}, view.CaretPosition());
    ASSERT_TRUE(session.Wait(1000));
    EXPECT_EQ(view.FirstVisibleLine, 22);
    ASSERT_TRUE(session.Wait(20000));
    EXPECT_EQ(view.FirstVisibleLine, view.LineCount() - rows);  // the last line on the bottom row
    ASSERT_TRUE(session.Release(30, bottom - 5));
    EXPECT_FALSE(session.App().HasTimer(view, 1001));
    EXPECT_FALSE(view.MouseSelecting);
}

TEST_F(MouseTest, AutoScrollDownNeverMovesTheTextBackUp) {
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"row\n";
    SetText(text);
    for (int i = 0; i < 5; ++i)
        Command(37116);  // Page Down until the last line is the top row
    const int top = view.FirstVisibleLine;
    ASSERT_GT(top, view.LineCount() - view.VisibleLineCount());
    const int bottom = view.ClientRect().bottom;
    ASSERT_TRUE(session.Press(30, 2));
    ASSERT_TRUE(session.Move(30, bottom + 5));
    ASSERT_TRUE(session.Wait(300));
    EXPECT_EQ(view.FirstVisibleLine, top);
    ASSERT_TRUE(session.Release(30, bottom + 5));

    // "Bottom" on the bar leaves the top one past the limit the timer keeps.
    view.OnVScrollForTest(platform::SCROLL_BOTTOM, 0);
    session.Settle();
    const int past = view.FirstVisibleLine;
    ASSERT_EQ(past, view.LineCount() - view.VisibleLineCount() + 1);
    ASSERT_TRUE(session.Press(30, bottom - 3));
    ASSERT_TRUE(session.Move(30, bottom + 5));
    ASSERT_TRUE(session.Wait(300));
    EXPECT_EQ(view.FirstVisibleLine, past);
    ASSERT_TRUE(session.Release(30, bottom + 5));
}

TEST_F(MouseTest, LosingFocusEndsTheSelectionButKeepsIt) {
    SetText(u"abcdef\nghij");
    ASSERT_TRUE(session.Press(At({1, 0}).x, At({1, 0}).y));
    ASSERT_TRUE(session.Move(At({4, 1}).x, At({4, 1}).y));
    ASSERT_TRUE(view.MouseSelecting);
    platform::Window other;
    ASSERT_TRUE(other.Create(nullptr, {400, 600, 410, 610}, platform::WINDOW_VISIBLE));
    other.SetFocus();
    session.Settle();
    EXPECT_FALSE(view.MouseSelecting);
    EXPECT_FALSE(session.App().HasTimer(view, 1001));
    EXPECT_FALSE(view.HasCapture());
    ExpectSelection({1, 0}, {4, 1});
    other.Destroy();
}

}  // namespace
