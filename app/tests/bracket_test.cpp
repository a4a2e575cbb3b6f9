// Matching brackets: Ctrl+B (and Ctrl+]) take the caret to the partner of
// the bracket beside it, counting code only; with the Options switch the
// pair is framed while the caret stands by it.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/app_fixture.h"

namespace {

// The line "f(a[1], ")", {", then one whose first "}" is in a comment.
constexpr char kText[] = "f(a[1], \")\", {\n  x /* } */ }\n);\n";

TEST(Brackets, CtrlBGoesToThePartnerInCodeOnlyAndBack) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("b.cpp", kText)));
    const struct {
        const char* steps;
        int x, y;
    } moves[] = {
        // Before "(": past the ")" in the string to the one on line 3.
        {"key Right\nkey Ctrl+B\n", 0, 2},
        {"key Ctrl+B\n", 1, 0},
        // After "[" (the one before the caret): to after its "]", and back.
        {"key Right\nkey Right\nkey Right\nkey Ctrl+B\n", 6, 0},
        {"key Ctrl+B\n", 4, 0},
        // Before "{": the "}" in the comment does not count.
        {"key Ctrl+Home\nkey End\nkey Left\nkey Ctrl+B\n", 12, 1},
        // By no bracket: nothing moves.
        {"key Ctrl+Home\nkey Ctrl+B\n", 0, 0},
        // Ctrl+] does the same.
        {"key Right\nkey Ctrl+]\n", 0, 2},
    };
    for (const auto& m : moves) {
        ASSERT_TRUE(f.Run(m.steps)) << m.steps << f.Failures();
        EXPECT_EQ(f.View().CaretPosition().x, m.x) << m.steps;
        EXPECT_EQ(f.View().CaretPosition().y, m.y) << m.steps;
    }
}

TEST(Brackets, ThePairIsFramedOnlyWhileSwitchedOnAndTheCaretStandsByIt) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("b.cpp", kText)));
    CSampleView& v = f.View();
    // The left edge of the ")" that starts line 3.
    const auto partnerEdge = [&] {
        const platform::Point p = v.ClientToScreen({v.MarginWidth(), 2 * v.LineHeight() + 3});
        return f.session.Pixel(p.x, p.y);
    };
    ASSERT_TRUE(f.Run("key Right\n")) << f.Failures();
    EXPECT_NE(partnerEdge(), CTextView::kBracketFrameColour);  // off by default
    ASSERT_TRUE(f.Run("menu File>Options...\nkey Alt+B\nanswer OK\n")) << f.Failures();
    EXPECT_TRUE(v.AreBracketsShown());
    EXPECT_EQ(partnerEdge(), CTextView::kBracketFrameColour);
    ASSERT_TRUE(f.Run("key Ctrl+Home\n")) << f.Failures();
    EXPECT_NE(partnerEdge(), CTextView::kBracketFrameColour);
    ASSERT_TRUE(f.Run("key Right\n")) << f.Failures();
    EXPECT_EQ(partnerEdge(), CTextView::kBracketFrameColour);
}

}  // namespace
