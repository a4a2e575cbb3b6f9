// The desktop editor's switches in Options: line numbers in a gutter, the
// caret's line highlighted and auto-indent; off by default, remembered in a
// section of their own, shown in the screen's pixels.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/app_fixture.h"
#include "dialogs/dialog_templates.h"

namespace {

// Through the Options dialog, as a person switches them.
std::string SetOptions(bool numbers, bool highlight, bool indent) {
    const auto flip = [](bool on, const char* key) {
        return std::string(on ? "key Alt+" : "") + (on ? key : "") + (on ? "\n" : "");
    };
    return "menu File>Options...\n" + flip(numbers, "L") + flip(highlight, "H") +
           flip(indent, "A") + "answer OK\n";
}

// The colour right of the text on the given row of the editor's lines.
platform::Colour RowColour(AppFixture& f, int line) {
    CSampleView& v = f.View();
    const platform::Point p = v.ClientToScreen(
        {v.ClientRect().right - 8, v.LineHeight() * (line - v.FirstVisibleLineIndex()) + 2});
    return f.session.Pixel(p.x, p.y);
}

TEST(Gutter, OffByDefaultThenLineNumbersAndTheCaretsLineAsSwitchedAndRemembered) {
    const platform::Colour white = platform::Rgb(255, 255, 255);
    {
        AppFixture f;
        std::string text;
        for (int i = 1; i <= 120; ++i)
            text += "line " + std::to_string(i) + "\n";
        ASSERT_TRUE(f.Start(f.MakeFile("n.txt", text)));
        // The Part's geometry and colours while nothing is switched on.
        EXPECT_EQ(f.View().MarginWidth(), 1);
        EXPECT_EQ(RowColour(f, 0), white);
        ASSERT_TRUE(f.Run(SetOptions(true, true, false) + "key Down\nkey Down\n")) << f.Failures();
        // Three digit cells for 121 lines, and the margin's icons beside them.
        EXPECT_EQ(f.View().MarginWidth(), 20 + 3 * f.View().CharWidth() + 8);
        ASSERT_TRUE(f.Run("expect-text 3\nexpect-text 12\n")) << f.Failures();
        EXPECT_EQ(RowColour(f, 2), CTextView::kCurrentLineColour);
        EXPECT_EQ(RowColour(f, 0), white);
        // The highlight follows the caret, also with the mouse.
        ASSERT_TRUE(f.Run("key Up\n")) << f.Failures();
        EXPECT_EQ(RowColour(f, 1), CTextView::kCurrentLineColour);
        EXPECT_EQ(RowColour(f, 2), white);
        ASSERT_TRUE(
            f.Run("key Ctrl+Home\nkey Ctrl+Shift+1\nsnapshot " + f.Host("gutter.png") + "\n"))
            << f.Failures();
        // Options shows them switched on; leaving it with OK keeps them.
        ASSERT_TRUE(f.Run("menu File>Options...\nanswer OK\n")) << f.Failures();
        EXPECT_TRUE(f.View().AreLineNumbersShown());
        EXPECT_TRUE(f.View().IsCurrentLineShown());
        EXPECT_FALSE(f.View().IsAutoIndent());
    }
    // The next start has them again.
    AppFixture next(true);
    ASSERT_TRUE(next.Start());
    EXPECT_TRUE(next.View().AreLineNumbersShown());
    EXPECT_TRUE(next.View().IsCurrentLineShown());
    EXPECT_FALSE(next.View().IsAutoIndent());
    ASSERT_TRUE(next.Run(SetOptions(true, true, true))) << next.Failures();
    EXPECT_EQ(next.View().MarginWidth(), 1);
    EXPECT_FALSE(next.View().IsCurrentLineShown());
    EXPECT_TRUE(next.View().IsAutoIndent());
    EXPECT_EQ(RowColour(next, 0), white);
}

TEST(Gutter, APressAndDragInTheGutterSelectLinesAndBookmarksShowWithoutIt) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("d.txt", "one\ntwo\nthree\nfour\n")));
    // Without the gutter a bookmark is a bar at the left edge.
    ASSERT_TRUE(f.Run("key Down\nkey Ctrl+Shift+2\nkey Ctrl+Home\n")) << f.Failures();
    CSampleView& v = f.View();
    const int h = v.LineHeight();
    const platform::Point edge = v.ClientToScreen({1, h + h / 2});
    EXPECT_NE(f.session.Pixel(edge.x, edge.y), platform::Rgb(255, 255, 255));
    const platform::Point plain = v.ClientToScreen({1, 2 * h + h / 2});
    EXPECT_EQ(f.session.Pixel(plain.x, plain.y), platform::Rgb(255, 255, 255));

    ASSERT_TRUE(f.Run(SetOptions(true, false, false))) << f.Failures();
    const platform::Point from = v.ClientToScreen({v.MarginWidth() - 4, h + h / 2});
    const platform::Point to = v.ClientToScreen({v.MarginWidth() - 4, 2 * h + h / 2});
    ASSERT_TRUE(f.session.Drag(from, to)) << f.Failures();
    ASSERT_TRUE(f.Run("expect-status Ln 4, Col 1  Sel 10  LF  UTF-8\n")) << f.Failures();
}

TEST(AutoIndent, EnterKeepsTheIndentInOneUndoStepAndBackspaceTakesBackALevel) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("i.cpp", "\tif (x) {\n")));
    // Off: the Part's Enter.
    ASSERT_TRUE(f.Run("key End\ntype \\n\nexpect-caret 0 1\nkey Ctrl+Z\n")) << f.Failures();
    ASSERT_TRUE(f.Run(SetOptions(false, false, true))) << f.Failures();
    const struct {
        const char* steps;
        const char* line1;  // the second line after the steps
        int caret;
    } cases[] = {
        // The tab and the spaces that start the line go with the Enter.
        {"key End\ntype \\n\n", "\t", 1},
        {"key Space\nkey Space\nkey Space\nkey Space\ntype x\n", "\t    x", 6},
        // Backspace after the spaces takes them back to the tab stop at once.
        {"key Left\nkey Backspace\n", "\tx", 1},
        // Only blanks before the caret count: inside the text it is one character.
        {"key End\nkey Space\ntype y\nkey Backspace\n", "\tx ", 3},
        // One Undo takes back the Enter with its indent.
        {"key Ctrl+End\nkey Up\nkey End\ntype \\n\nkey Ctrl+Z\n", "\tx ", 3},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.Run(c.steps)) << c.steps << f.Failures();
        EXPECT_EQ(platform::ToUtf8(std::u16string(f.Doc().TextBuffer().LineView(1))), c.line1)
            << c.steps;
        EXPECT_EQ(f.View().CaretPosition().x, c.caret) << c.steps;
    }
}

}  // namespace
