// Typing, Enter, Delete, Backspace, Tab and Shift+Tab, and the overwrite switch.

#include "edit/tests/edit_fixture.h"

namespace {

class TypingTest : public EditTest {};

TEST_F(TypingTest, UndoTakesBackWordByWord) {
    ASSERT_TRUE(session.Type(u"ab c"));
    EXPECT_EQ(Text(), u"ab c");
    ExpectCaret({4, 0});
    EXPECT_EQ(UndoGroups(), 2);
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(caret, (TextPos{2, 0}));
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(Text(), u"");
    EXPECT_FALSE(buffer.HasUndo());
}

TEST_F(TypingTest, TypedCharactersGoInAsTheyArrive) {
    // Above U+00FF and above U+007F alike: the code unit, not its low byte.
    ASSERT_TRUE(session.Type(u"\u00e9\u20ac\u0416x"));
    EXPECT_EQ(Text(), u"\u00e9\u20ac\u0416x");
    ExpectCaret({4, 0});
    // Control characters are not text.
    view.OnCharTyped(1);
    view.OnCharTyped(27);
    EXPECT_EQ(Text(), u"\u00e9\u20ac\u0416x");
}

TEST_F(TypingTest, ASurrogatePairGoesInWholeAndComesOutWhole) {
    SetText(u"ab");
    CaretTo({1, 0});
    view.OnCharTyped(0xD83D);
    EXPECT_EQ(Text(), u"ab");  // the first half waits for the second
    ExpectCaret({1, 0});
    view.OnCharTyped(0xDE00);
    EXPECT_EQ(Text(), u"a\U0001F600b");
    ExpectCaret({3, 0});
    ASSERT_EQ(buffer.UndoRecords().size(), 1u);

    Command(ID_EDIT_DELETE_BACKWARD);
    EXPECT_EQ(Text(), u"ab");
    ExpectCaret({1, 0});
    ASSERT_TRUE(session.Type(u"\U0001F600"));
    EXPECT_EQ(Text(), u"a\U0001F600b");
    CaretTo({1, 0});
    Command(ID_EDIT_DELETE_FORWARD);
    EXPECT_EQ(Text(), u"ab");

    // Overwrite replaces the whole pair under the caret.
    SetText(u"a\U0001F600b");
    CaretTo({1, 0});
    Command(ID_EDIT_OVERWRITE);
    ASSERT_TRUE(session.Type(u"x"));
    EXPECT_EQ(Text(), u"axb");

    // A first half followed by anything else still goes in.
    Command(ID_EDIT_OVERWRITE);
    view.OnCharTyped(0xD83D);
    view.OnCharTyped(u'y');
    EXPECT_EQ(Text(), u"ax\xD83Dyb");
}

TEST_F(TypingTest, OverwriteReplacesButAppendsAtTheLineEnd) {
    SetText(u"a\tb\nabc");
    ASSERT_TRUE(session.Key("Insert"));
    ASSERT_TRUE(view.IsOverwrite());
    CaretTo({1, 0});
    ASSERT_TRUE(session.Type(u"x"));  // over the tab
    CaretTo({3, 1});
    ASSERT_TRUE(session.Type(u"yz"));  // at the end
    EXPECT_EQ(Text(), u"axb\nabcyz");
    ExpectCaret({5, 1});
    // Over a selection, overwrite only replaces the selection.
    Select({0, 1}, {2, 1});
    ASSERT_TRUE(session.Type(u"Q"));
    EXPECT_EQ(Text(), u"axb\nQcyz");
    ASSERT_TRUE(session.Key("Insert"));
    EXPECT_FALSE(view.IsOverwrite());
}

TEST_F(TypingTest, EnterSplitsTheLineWithoutIndentOrMovesInOverwrite) {
    SetText(u"  abcd\nxy");
    CaretTo({4, 0});
    ASSERT_TRUE(session.Key("Enter"));
    EXPECT_EQ(Text(), u"  ab\ncd\nxy");  // nothing copied to the new line
    ExpectCaret({0, 1});

    const std::size_t records = buffer.UndoRecords().size();
    view.Overwrite = true;
    CaretTo({1, 1});
    ASSERT_TRUE(session.Key("Enter"));  // not the last line: only moves
    EXPECT_EQ(Text(), u"  ab\ncd\nxy");
    ExpectCaret({0, 2});
    EXPECT_EQ(buffer.UndoRecords().size(), records);
    CaretTo({1, 2});
    ASSERT_TRUE(session.Key("Enter"));  // the last line: breaks it
    EXPECT_EQ(Text(), u"  ab\ncd\nx\ny");
    ExpectCaret({0, 3});

    // Enter over a selection replaces it, as one undo group.
    view.Overwrite = false;
    Select({1, 0}, {1, 1});
    ASSERT_TRUE(session.Key("Enter"));
    EXPECT_EQ(Text(), u" \nd\nx\ny");
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(Text(), u"  ab\ncd\nx\ny");
}

TEST_F(TypingTest, DeleteAndBackspaceAtTheEdges) {
    struct Case {
        const char* what;
        TextPos caret;
        const char* key;
        const char16_t* text;
        TextPos after;
    };
    const Case cases[] = {
        {"Delete at the end of the last line", {2, 2}, "Delete", u"ab\ncd\nef", {2, 2}},
        {"Delete at a line end joins", {2, 0}, "Delete", u"abcd\nef", {2, 0}},
        {"Delete inside a line", {0, 1}, "Delete", u"ab\nd\nef", {0, 1}},
        {"Backspace at the start", {0, 0}, "Backspace", u"ab\ncd\nef", {0, 0}},
        {"Backspace at a line start joins", {0, 2}, "Backspace", u"ab\ncdef", {2, 1}},
        {"Backspace inside a line", {2, 1}, "Backspace", u"ab\nc\nef", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(u"ab\ncd\nef");
        CaretTo(c.caret);
        ASSERT_TRUE(session.Key(c.key));
        EXPECT_EQ(Text(), c.text);
        ExpectCaret(c.after);
    }
    // With a selection both delete it.
    for (const char* key : {"Delete", "Backspace"}) {
        SetText(u"ab\ncd\nef");
        Select({1, 2}, {1, 0});
        ASSERT_TRUE(session.Key(key));
        EXPECT_EQ(Text(), u"af") << key;
        ExpectCaret({1, 0});
        EXPECT_FALSE(view.HasSelection());
    }
    // The join at (0, 5) puts the caret at the old end of line 4.
    SetText(u"0\n1\n2\n3\nfour\nfive");
    CaretTo({0, 5});
    ASSERT_TRUE(session.Key("Backspace"));
    EXPECT_EQ(Text(), u"0\n1\n2\n3\nfourfive");
    ExpectCaret({4, 4});
}

class IndentTest : public EditTest {
  protected:
    void SetUp() override { SetText(u"l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7"); }
};

TEST_F(IndentTest, TabIndentsTheBlockAndKeepsItSelected) {
    Select({3, 2}, {0, 5});
    ASSERT_TRUE(session.Key("Tab"));
    EXPECT_EQ(Text(), u"l0\nl1\n\tl2\n\tl3\n\tl4\nl5\nl6\nl7");
    ExpectSelection({0, 2}, {0, 5});
    ExpectCaret({0, 5});
    EXPECT_EQ(UndoGroups(), 1);

    SetUp();
    Select({1, 2}, {2, 7});
    ASSERT_TRUE(session.Key("Tab"));
    EXPECT_EQ(Text(), u"l0\nl1\n\tl2\n\tl3\n\tl4\n\tl5\n\tl6\n\tl7");
    ExpectSelection({0, 2}, {3, 7});  // to the end of the last line
    TextPos caret;
    ASSERT_TRUE(buffer.UndoStep(caret));
    EXPECT_EQ(Text(), u"l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7");
}

TEST_F(IndentTest, TabWithoutABlockInsertsOneTabOrSkipsInOverwrite) {
    Select({0, 1}, {1, 1});
    ASSERT_TRUE(session.Key("Tab"));  // a one-line selection is replaced
    EXPECT_EQ(buffer.LineView(1), u"\t1");
    ExpectCaret({1, 1});

    SetText(u"abcdefgh\na\tbc");
    view.Overwrite = true;
    CaretTo({1, 0});
    ASSERT_TRUE(session.Key("Tab"));
    ExpectCaret({4, 0});  // to the next tab stop
    CaretTo({0, 1});
    ASSERT_TRUE(session.Key("Tab"));
    ExpectCaret({2, 1});  // just past the tab it met
    CaretTo({8, 0});
    ASSERT_TRUE(session.Key("Tab"));  // at the line end it inserts
    EXPECT_EQ(buffer.LineView(0), u"abcdefgh\t");
    EXPECT_EQ(buffer.LineView(1), u"a\tbc");
}

TEST_F(IndentTest, ShiftTabRemovesOneLevelPerLine) {
    SetText(u"\tx\n   \tx\n      x\nx\n\n    \tx\n  \nend");
    Select({0, 0}, {3, 7});
    ASSERT_TRUE(session.Key("Shift+Tab"));
    EXPECT_EQ(Text(), u"x\nx\n  x\nx\n\n\tx\n\nend");
    ExpectSelection({0, 0}, {3, 7});
    EXPECT_EQ(UndoGroups(), 1);
}

TEST_F(IndentTest, ShiftTabWithoutABlockMovesToThePreviousTabStop) {
    SetText(u"abcdefgh\nab\tcd");
    CaretTo({6, 0});
    const std::u16string before = Text();
    for (int expected : {4, 0, 0}) {
        ASSERT_TRUE(session.Key("Shift+Tab"));
        ExpectCaret({expected, 0});
    }
    CaretTo({4, 1});  // column 5, after the tab's stop at 4
    ASSERT_TRUE(session.Key("Shift+Tab"));
    ExpectCaret({3, 1});
    EXPECT_EQ(Text(), before);
}

TEST_F(IndentTest, ReadOnlyTextAndHeldMouseButtonEditNothing) {
    buffer.SetReadOnlyFlag(true);
    view.Overwrite = true;
    for (const char* key : {"Enter", "Delete", "Backspace", "Tab", "Shift+Tab"}) {
        CaretTo({1, 3});
        ASSERT_TRUE(session.Key(key));
        ExpectCaret({1, 3});
    }
    ASSERT_TRUE(session.Type(u"xy"));
    buffer.SetReadOnlyFlag(false);
    EXPECT_EQ(Text(), u"l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7");
    EXPECT_FALSE(buffer.HasUndo());

    view.Overwrite = false;
    ASSERT_TRUE(session.Press(300, 5));
    ASSERT_TRUE(session.Type(u"q"));
    ASSERT_TRUE(session.Release(300, 5));
    EXPECT_EQ(buffer.LineView(0), u"l0");
}

}  // namespace
