// Bookmarks 0 to 9, copy with CR LF, select all and the clipboard primitives.

#include "view/tests/view_fixture.h"

namespace {

class BookmarkTest : public ViewTest {
  protected:
    void SetUp() override {
        std::u16string text;
        for (int i = 0; i < 12; ++i)
            text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\n";
        SetText(text);
    }
    // Caret, anchor and selection are set separately; giving all three the same position leaves an
    // empty selection there.
    void CaretTo(int line) {
        view.MoveCaret({2, line});
        view.SetAnchorPos({2, line});
        view.SelectRange({2, line}, {2, line});
    }
};

TEST_F(BookmarkTest, SettingABookmarkElsewhereMovesIt) {
    CaretTo(4);
    ASSERT_TRUE(session.Key("Ctrl+Shift+3"));
    // Bookmark n is bit n of the line's flags, so bookmark 3 reads as 8. Comparing the whole value
    // also shows that no other flag is set.
    EXPECT_EQ(buffer.LineFlags(4), 1u << 3);
    CaretTo(9);
    ASSERT_TRUE(session.Key("Ctrl+Shift+3"));
    EXPECT_EQ(buffer.LineFlags(4), 0u);
    EXPECT_EQ(buffer.LineFlags(9), 1u << 3);
    ExpectCaret({2, 9});  // toggling leaves the caret alone
    CaretTo(0);
    ASSERT_TRUE(session.Key("Alt+3"));
    ExpectCaret({0, 9});
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(BookmarkTest, TogglingTwiceClearsAndMissingBookmarksDoNothing) {
    CaretTo(4);
    ASSERT_TRUE(session.Key("Ctrl+Shift+3"));
    ASSERT_TRUE(session.Key("Ctrl+Shift+3"));
    EXPECT_EQ(buffer.LineFlags(4), 0u);
    // Bookmark 3 has just been cleared and 5 was never set, so neither jump may move the caret or
    // drop this selection.
    view.SelectRange({0, 1}, {2, 4});
    ASSERT_TRUE(session.Key("Alt+3"));
    ASSERT_TRUE(session.Key("Alt+5"));
    ExpectCaret({2, 4});
    ExpectSelection({0, 1}, {2, 4});
    ASSERT_TRUE(session.Key("Ctrl+Shift+F2"));  // bound, and does nothing
    ExpectCaret({2, 4});
    for (int line = 0; line < view.LineCount(); ++line)
        EXPECT_EQ(buffer.LineFlags(line), 0u);
}

TEST_F(BookmarkTest, BookmarksFollowTheirLinesThroughEdits) {
    CaretTo(5);
    // Commands 37200 to 37209 toggle bookmarks 0 to 9, and 37210 plus the number jumps to one, as
    // 37217 does below.
    Command(37207);  // bookmark 7
    int endLine = 0, endChar = 0;
    // Buffer calls take the line before the character, the reverse of TextPos, which is
    // {character, line}.
    buffer.InsertAt(nullptr, 1, 0, u"new\r\n", endLine, endChar);  // a line above
    EXPECT_EQ(buffer.FindFlaggedLine(1u << 7), 6);
    buffer.InsertAt(nullptr, 6, 2, u"\r\n", endLine, endChar);  // split: stays on the first part
    EXPECT_EQ(buffer.FindFlaggedLine(1u << 7), 6);
    CaretTo(8);
    Command(37202);                           // bookmark 2 on a line that a join removes
    buffer.DeleteRange(nullptr, 6, 2, 8, 1);  // joins lines 6 to 8
    EXPECT_EQ(buffer.FindFlaggedLine(1u << 7), 6);
    EXPECT_EQ(buffer.FindFlaggedLine(1u << 2), -1);
    Command(37217);
    ExpectCaret({0, 6});
}

class ClipboardTest : public ViewTest {};

TEST_F(ClipboardTest, CopyJoinsLinesWithCrLf) {
    SetText(u"abcd\nef\nghi");
    view.SelectRange({2, 0}, {1, 2});
    ASSERT_TRUE(session.Key("Ctrl+C"));
    ASSERT_TRUE(session.Clipboard().UnicodeText().has_value());
    EXPECT_EQ(*session.Clipboard().UnicodeText(), u"cd\r\nef\r\ng");

    // Ending at column 0 of the next line takes in the line end but none of that line's text.
    view.SelectRange({0, 1}, {0, 2});
    ASSERT_TRUE(session.Key("Ctrl+Insert"));
    EXPECT_EQ(*session.Clipboard().UnicodeText(), u"ef\r\n");
}

TEST_F(ClipboardTest, EmptySelectionCopiesNothingAndIsDisabled) {
    SetText(u"abc");
    session.Clipboard().SetUnicodeText(u"kept");
    platform::CommandState state(ID_EDIT_COPY);
    view.RunUpdate(state);
    EXPECT_FALSE(state.Enabled());
    ASSERT_TRUE(session.Key("Ctrl+C"));
    EXPECT_EQ(*session.Clipboard().UnicodeText(), u"kept");
    view.SelectRange({0, 0}, {1, 0});
    // The same state object is used again, so the update has to turn the command back on, not just
    // leave it alone.
    view.RunUpdate(state);
    EXPECT_TRUE(state.Enabled());
}

TEST_F(ClipboardTest, SelectAllKeepsTheAnchorAndDoesNotScroll) {
    SetText(u"one\ntwo");
    view.MoveCaret({1, 0});
    view.SetAnchorPos({1, 0});
    ASSERT_TRUE(session.Key("Ctrl+A"));
    ExpectSelection({0, 0}, {3, 1});
    ExpectCaret({3, 1});
    // The anchor stays where it was, apart from the selection's start at {0, 0}.
    EXPECT_EQ(view.GetAnchorPos(), (TextPos{1, 0}));

    SetText(u"");
    ASSERT_TRUE(session.Key("Ctrl+A"));
    EXPECT_FALSE(view.HasSelection());
    ExpectCaret({0, 0});
}

TEST_F(ClipboardTest, PrimitivesSeeOnlyUnicodeText) {
    // With 8-bit text alone the clipboard counts as having text, yet taking it fails and leaves
    // `out` unchanged. Putting an empty string is refused as well.
    session.Clipboard().SetText8Only("plain");
    EXPECT_TRUE(view.ClipboardHasText());
    std::u16string out = u"before";
    EXPECT_FALSE(view.TakeFromClipboard(out));
    EXPECT_EQ(out, u"before");
    EXPECT_FALSE(view.PutOnClipboard(u""));
    EXPECT_TRUE(view.PutOnClipboard(u"wide"));
    EXPECT_TRUE(view.TakeFromClipboard(out));
    EXPECT_EQ(out, u"wide");
}

}  // namespace
