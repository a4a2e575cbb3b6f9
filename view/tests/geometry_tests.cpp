// Tab expansion, position mapping, caret placement and the reaction to
// buffer changes.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/devicepath.h"
#include "view/tests/view_fixture.h"

namespace {

TEST_F(ViewTest, TabExpansionAndHalfTabRule) {
    SetText(u"a\tb\n\t\tx\nabcd\te");
    // a, tab, b: the tab spans columns 1 to 3.
    EXPECT_EQ(view.ColumnOfChar(0, 1), 1);
    EXPECT_EQ(view.ColumnOfChar(0, 2), 4);
    EXPECT_EQ(view.LineColumns(0), 5);
    EXPECT_EQ(view.LineColumns(1), 9);
    EXPECT_EQ(view.LineColumns(2), 9);  // a tab at a stop takes a whole stop
    EXPECT_EQ(view.MaxLineColumns(), 9);

    struct Case {
        int line, column, expected;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1},  {0, 2, 1},  // first half of the tab: before it
        {0, 3, 2}, {0, 4, 2},              // second half: after it
        {0, 5, 3}, {0, 99, 3},             // past the end: the line length
        {1, 2, 0}, {1, 3, 1},  {1, 6, 1}, {1, 7, 2}, {1, 8, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.CharNearColumn(c.line, c.column), c.expected)
            << "line " << c.line << " column " << c.column;
}

TEST_F(ViewTest, PointToPosMapsClicksToCells) {
    SetText(u"abc\n\tx\nlast");
    const int cw = view.CharWidth();
    const int lh = view.LineHeight();
    const int m = view.MarginWidth();
    struct Case {
        platform::Point point;
        TextPos expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},                // left of the text area: character 0
        {{m + cw + 1, 1}, {1, 0}},       // inside the second cell
        {{m + 10 * cw, 1}, {3, 0}},      // right of the line: its end
        {{m + 2 * cw, lh + 1}, {0, 1}},  // inside the tab's cells: the tab
        {{m + 4 * cw, lh + 1}, {1, 1}},  // the x after the tab
        {{m, -lh + 1}, {0, 0}},          // a row above the window still maps to the top line
        {{m + cw, 600}, {1, 2}},         // below the last line: the last line
    };
    for (const Case& c : cases) {
        const TextPos p = view.PointToPos(c.point);
        EXPECT_EQ(p, c.expected) << "point " << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(view.PosToPoint({1, 1}).x, m + 4 * cw);
    EXPECT_EQ(view.PosToPoint({0, 2}).y, 2 * lh);
}

TEST_F(ViewTest, WideCharactersTakeTwoColumnsAndAPairIsOneCharacter) {
    // a, an ideograph, b | an ideograph, a tab, x | an emoji (a pair), x |
    // a narrow letter outside the BMP (a pair), x | three fullwidth letters
    // | a long line, whose wide character and tab lie past the first eight
    // units, with an em dash (from the wide range's start on, but narrow)
    SetText(
        u"a\u4E2Db\n\u4E2D\tx\n\U0001F600x\n\U0001D400x\n\uFF21\uFF22\uFF23\n"
        u"abcdefghij\u4E2Dklmnopqrst\tx\u2014y");
    struct Columns {
        int line, ch, column;
    };
    const Columns columns[] = {
        {0, 1, 1}, {0, 2, 3},   {0, 3, 4},  // the ideograph spans columns 1 and 2
        {1, 1, 2}, {1, 2, 4},   {1, 3, 5},  // the tab after it runs to the stop at 4
        {2, 2, 2}, {2, 3, 3},               // the emoji's two units take two columns
        {3, 2, 1}, {3, 3, 2},               // the narrow pair takes one
        {4, 3, 6}, {5, 11, 12}, {5, 22, 24}, {5, 24, 26},
    };
    for (const Columns& c : columns)
        EXPECT_EQ(view.ColumnOfChar(c.line, c.ch), c.column) << c.line << ":" << c.ch;
    const int widths[] = {4, 5, 3, 2, 6, 27};
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(view.LineColumns(line), widths[line]) << line;
    EXPECT_EQ(view.MaxLineColumns(), 27);

    struct Near {
        int line, column, ch;
    };
    const Near nears[] = {
        {0, 1, 1}, {0, 2, 1}, {0, 3, 2}, {0, 4, 3},  // the middle of the ideograph: before it
        {2, 1, 0}, {2, 2, 2}, {2, 3, 3},             // never between the halves of a pair
        {3, 1, 2}, {4, 5, 2}, {4, 6, 3},
    };
    for (const Near& n : nears)
        EXPECT_EQ(view.CharNearColumn(n.line, n.column), n.ch) << n.line << ":" << n.column;

    const int cw = view.CharWidth();
    const int lh = view.LineHeight();
    const int m = view.MarginWidth();
    struct Click {
        int x, line;
        TextPos expected;
    };
    const Click clicks[] = {
        {m + cw + 1, 0, {1, 0}},      // the ideograph's first cell
        {m + 2 * cw + 1, 0, {1, 0}},  // and its second
        {m + 3 * cw + 1, 0, {2, 0}},  // b
        {m + cw + 1, 2, {0, 2}},      // the emoji's second cell: the emoji, not its second half
        {m + 2 * cw + 1, 2, {2, 2}}, {m + cw + 1, 3, {2, 3}},  // x after the narrow pair
    };
    for (const Click& c : clicks)
        EXPECT_EQ(view.PointToPos({c.x, c.line * lh + 1}), c.expected) << c.x << "," << c.line;
    // A click places the caret on the nearer side of the character: the
    // middle of an ideograph is the border of its two cells.
    const Click nearest[] = {
        {m + cw + 1, 0, {1, 0}},
        {m + 2 * cw - 1, 0, {1, 0}},  // its first cell
        {m + 2 * cw + 1, 0, {2, 0}},
        {m + 3 * cw - 1, 0, {2, 0}},  // its second: after it
        {m + 4 * cw - 1, 0, {3, 0}},
        {m + cw - 1, 2, {0, 2}},               // after b; the emoji's first cell
        {m + cw + 1, 2, {2, 2}},               // its second: after the pair
        {m + 3 * cw - cw / 2 - 1, 4, {1, 4}},  // fullwidth letters alike
        {m + 2 * cw + 1, 1, {1, 1}},
        {m + 4 * cw - 1, 1, {2, 1}},  // a tab as before
    };
    for (const Click& c : nearest)
        EXPECT_EQ(view.NearestPos({c.x, c.line * lh + 1}), c.expected) << c.x << "," << c.line;
    EXPECT_EQ(view.PosToPoint({2, 0}).x, m + 3 * cw);  // the caret after the ideograph
    EXPECT_EQ(view.PosToPoint({2, 2}).x, m + 2 * cw);  // and after the emoji
}

TEST_F(ViewTest, MetricsComeFromTheFontAndFillTheClient) {
    EXPECT_GT(view.CharWidth(), 0);
    EXPECT_GT(view.LineHeight(), 0);
    const platform::Rect client = view.ClientRect();
    EXPECT_EQ(view.VisibleLineCount(), client.Height() / view.LineHeight());
    EXPECT_EQ(view.VisibleColumnCount(), (client.Width() - 20) / view.CharWidth());
    view.SetMarginShown(false);
    EXPECT_EQ(view.VisibleColumnCount(), (client.Width() - 1) / view.CharWidth());
}

TEST_F(ViewTest, CaretFollowsThePositionAndHidesWithoutFocus) {
    SetText(u"hello\nworld");
    view.MoveCaret({3, 1});
    session.Settle();
    platform::Application& app = session.App();
    EXPECT_TRUE(app.CaretVisible());
    EXPECT_EQ(app.CaretPos(), view.PosToPoint({3, 1}));
    EXPECT_EQ(view.PreferredColumn, 3);

    platform::Window other;
    ASSERT_TRUE(other.Create(nullptr, {0, 0, 10, 10}, platform::WINDOW_VISIBLE));
    other.SetFocus();
    session.Settle();
    EXPECT_FALSE(view.HasFocus);
    EXPECT_FALSE(app.CaretVisible());
    other.Destroy();
}

TEST_F(ViewTest, EditsMoveCaretSelectionAndDropCachesFromTheChangedLine) {
    SetText(u"one\ntwo\nthree\nfour");
    view.MoveCaret({2, 3});
    view.SelectRange({1, 2}, {2, 3});
    EXPECT_GE(view.LineColumns(3), 0);
    session.Settle();  // paints, filling the state cache
    ASSERT_FALSE(view.LineStates.empty());
    EXPECT_NE(view.KnownState(3), -1);

    int endLine = 0, endChar = 0;
    buffer.InsertAt(nullptr, 1, 0, u"new\r\n", endLine, endChar);
    EXPECT_EQ(view.CaretPosition(), (TextPos{2, 4}));
    EXPECT_EQ(view.SelectionFrom, (TextPos{1, 3}));
    EXPECT_EQ(view.SelectionTo, (TextPos{2, 4}));
    EXPECT_EQ(view.LineStates.size(), 5u);
    EXPECT_EQ(view.KnownState(0), 0);   // above the change: kept
    EXPECT_EQ(view.KnownState(1), -1);  // from the changed line on: dropped
    EXPECT_EQ(view.KnownState(4), -1);

    buffer.DeleteRange(nullptr, 0, 1, 4, 1);  // joins everything into one line
    EXPECT_EQ(view.CaretPosition(), (TextPos{2, 0}));
    EXPECT_EQ(view.MaxLineColumns(), 4);  // "o" + "our": recomputed after the length change
}

TEST_F(ViewTest, ResetPutsEverythingBack) {
    SetText(u"one\ntwo\nthree");
    view.MoveCaret({2, 2});
    view.SelectRange({0, 0}, {2, 2});
    buffer.ReleaseAll();
    buffer.InitEmpty(LINEEND_CRLF);  // notifies a reset
    EXPECT_EQ(view.CaretPosition(), (TextPos{0, 0}));
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.FirstVisibleLine, 0);
    EXPECT_EQ(view.PreferredColumn, -1);
    EXPECT_TRUE(view.LineStates.empty());
    EXPECT_EQ(view.MaxLineColumns(), 0);
}

TEST_F(ViewTest, ViewWithoutBufferShowsOneEmptyLine) {
    view.DetachBuffer();
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_EQ(view.LineLength(0), 0);
    EXPECT_EQ(view.LineText(0), nullptr);
    EXPECT_EQ(view.LineFlags(0), 0u);
    std::u16string text = u"x";
    view.TextRange({0, 0}, {0, 0}, text);
    EXPECT_TRUE(text.empty());
    Command(37124);  // Ctrl+End
    Command(37103);  // Shift+Right
    ExpectCaret({0, 0});
    session.Settle();
    EXPECT_FALSE(session.TextShown(u"x"));
}

}  // namespace

namespace {

// Widths of lines that an edit only moves are carried along, not measured
// again; whatever the edits, every cached width and the widest line must
// match a fresh measurement.
TEST_F(ViewTest, LineWidthsStayRightThroughRandomEdits) {
    SetText(u"a\tb\nlonger line here\n\n\t\t\tdeep\nx");
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    const std::u16string pieces[] = {u"q", u"\t", u"\r\n", u"wide wide wide wide\r\n\t",
                                     u"\r\n\r\n"};
    for (int step = 0; step < 300; ++step) {
        const int line = next(buffer.LineCount());
        const int pos = next(buffer.LineLength(line) + 1);
        if (next(3) != 0) {
            int endLine = 0, endChar = 0;
            buffer.InsertAt(nullptr, line, pos, pieces[next(5)], endLine, endChar);
        } else {
            const int endLine = std::min(buffer.LineCount() - 1, line + next(3));
            const int endChar = endLine == line ? pos + next(buffer.LineLength(line) - pos + 1)
                                                : next(buffer.LineLength(endLine) + 1);
            buffer.DeleteRange(nullptr, line, pos, endLine, endChar);
        }
        int widest = 0;
        for (int i = 0; i < buffer.LineCount(); ++i) {
            const int fresh = view.ColumnOfChar(i, buffer.LineLength(i));
            widest = std::max(widest, fresh);
            ASSERT_EQ(view.LineColumns(i), fresh) << "step " << step << " line " << i;
        }
        ASSERT_EQ(view.MaxLineColumns(), widest) << "step " << step;
    }
}

// A file as it opens: the lines the load saw as plain ASCII are measured by
// their length, every other one by the rule, and each must match the rule.
TEST_F(ViewTest, LoadedLinesMeasureAsTheRuleSays) {
    const std::string host = std::filesystem::temp_directory_path() /
                             ("tessel-widths-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(host, std::ios::binary)
        << "plain line of ASCII text, longer than sixteen bytes\n"
           "\tone tab, then more than sixteen bytes of text\n"
           "wide \xe4\xb8\x80\xe4\xb8\x80 and a pair \xf0\x9f\x98\x80 in a line\n"
           "a stray byte \xff and a control \x01\n"
           "\n"
           "the widest line of them all, plain ASCII and with no tab in it at all\n"
           "\t\t\t\t\t\t\t\t\t\tten tabs\n";
    ASSERT_TRUE(buffer.LoadTextFile(platform::HostToDevice(host), LINEEND_DETECT));
    std::filesystem::remove(host);
    int widest = 0;
    for (int i = 0; i < buffer.LineCount(); ++i)
        widest = std::max(widest, view.ColumnOfChar(i, buffer.LineLength(i)));
    EXPECT_EQ(view.MaxLineColumns(), widest);
    for (int i = 0; i < buffer.LineCount(); ++i)
        EXPECT_EQ(view.LineColumns(i), view.ColumnOfChar(i, buffer.LineLength(i))) << i;
}

}  // namespace

namespace {

TEST_F(ViewTest, ReleasedBufferShowsOneEmptyLine) {
    SetText(u"one\ntwo");
    view.MoveCaret({2, 1});
    buffer.ReleaseAll();  // no notification: the view finds the lines gone
    EXPECT_EQ(view.LineCount(), 1);
    // Word moves from a caret whose line has gone read no characters.
    Command(37104);  // Ctrl+Left
    ExpectCaret({0, 0});
    view.MoveCaret({2, 0});
    Command(37106);  // Ctrl+Right: already at the text's end, nothing moves
    ExpectCaret({2, 0});
    EXPECT_EQ(view.WordStartBefore(3, 0), (TextPos{0, 0}));
    EXPECT_EQ(view.WordEndAfter(3, 0), (TextPos{0, 0}));
    Command(37124);  // Ctrl+End
    ExpectCaret({0, 0});
    EXPECT_EQ(view.FirstVisibleLine, 0);
    view.Invalidate(false);
    session.Settle();
    buffer.InitEmpty(LINEEND_CRLF);
    EXPECT_EQ(view.LineCount(), 1);
}

}  // namespace
