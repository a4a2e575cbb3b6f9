// Cut, paste, undo and redo through the keys of table 22901.

#include "edit/tests/edit_fixture.h"
#include "platform/ui/application.h"

namespace {

// Works on three lines of four characters. Positions are {character, line}, both from 0, so {1, 2}
// stands after the i.
class ClipboardEditTest : public EditTest {
  protected:
    void SetUp() override { SetText(u"abcd\nefgh\nijkl"); }
    // Asks the view for the command's state as a menu would; a command the view does not handle
    // fails the test.
    bool Enabled(std::uint32_t id) {
        platform::CommandState state(id);
        EXPECT_TRUE(view.RunUpdate(state));
        return state.Enabled();
    }
};

TEST_F(ClipboardEditTest, PasteOverASelectionIsUndoneInOneStep) {
    PutOnClipboard(u"X\r\nYY\r\nZ");
    // Selects "bcd", the line break and "ef", so "a" and "gh" are what remains around the pasted
    // text.
    Select({1, 0}, {2, 1});
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(session.Key("Ctrl+V"));
    EXPECT_EQ(Text(), u"aX\nYY\nZgh\nijkl");
    ExpectCaret({1, 2});  // after the last pasted character
    EXPECT_FALSE(view.HasSelection());

    // One undo has to take back both the removal of the selection and the insertion.
    ASSERT_TRUE(session.Key("Ctrl+Z"));
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    ExpectCaret({2, 1});  // after the restored text
    ASSERT_TRUE(session.Key("Ctrl+Y"));
    EXPECT_EQ(Text(), u"aX\nYY\nZgh\nijkl");
    ExpectCaret({1, 2});
}

TEST_F(ClipboardEditTest, ALineFeedAloneStaysInTheLine) {
    PutOnClipboard(u"1\n2");
    CaretTo({2, 2});
    ASSERT_TRUE(session.Key("Shift+Insert"));
    EXPECT_EQ(buffer.LineCount(), 3);
    // Only CR LF broke lines in the test above; the lone line feed counts as a character, so the
    // caret goes from 2 to 5.
    EXPECT_EQ(buffer.LineView(2), u"ij1\n2kl");
    ExpectCaret({5, 2});
}

TEST_F(ClipboardEditTest, PasteWithNothingToTakeKeepsTheSelection) {
    // 8-bit text only: offered, so the command is enabled, but it cannot
    // be read as Unicode; a busy clipboard gives nothing either.
    session.Clipboard().SetText8Only("plain");
    Select({1, 0}, {3, 0});
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    ASSERT_TRUE(session.Key("Ctrl+V"));
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    ExpectSelection({1, 0}, {3, 0});

    PutOnClipboard(u"new");
    platform::Application& app = platform::Application::Current();
    // Holding the clipboard open here keeps the view's paste from getting at it.
    ASSERT_TRUE(app.OpenClipboard(nullptr));
    ASSERT_TRUE(session.Key("Ctrl+V"));
    app.CloseClipboard();
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    // Covers both failed pastes: had either removed the selection before it had the text, a step
    // would be left here.
    EXPECT_FALSE(buffer.HasUndo());

    session.Clipboard().Empty();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
}

TEST_F(ClipboardEditTest, CutMovesTheSelectionToTheClipboard) {
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    CaretTo({1, 1});
    ASSERT_TRUE(session.Key("Ctrl+X"));  // nothing selected: nothing happens
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    EXPECT_FALSE(session.Clipboard().UnicodeText().has_value());

    // Selected backwards, from the lower end up: the cut text is the same and the caret ends at
    // the upper end.
    Select({2, 1}, {2, 0});
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    ASSERT_TRUE(session.Key("Shift+Delete"));
    EXPECT_EQ(Text(), u"abgh\nijkl");
    ExpectCaret({2, 0});
    ASSERT_TRUE(session.Clipboard().UnicodeText().has_value());
    // The line break goes out as CR LF, though the buffer's text shows it as a line feed.
    EXPECT_EQ(*session.Clipboard().UnicodeText(), u"cd\r\nef");
    ASSERT_TRUE(session.Key("Alt+Backspace"));  // undo
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    ExpectCaret({2, 1});

    // A clipboard that does not take the text: the text stays.
    Select({0, 2}, {4, 2});
    platform::Application& app = platform::Application::Current();
    ASSERT_TRUE(app.OpenClipboard(nullptr));
    ASSERT_TRUE(session.Key("Ctrl+X"));
    app.CloseClipboard();
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    // A cut may remove the text only once the clipboard has taken it, or the text would be lost.
    ExpectSelection({0, 2}, {4, 2});
}

TEST_F(ClipboardEditTest, ReadOnlyTextIsNeitherCutNorPastedInto) {
    PutOnClipboard(u"new");
    buffer.SetReadOnlyFlag(true);
    Select({0, 0}, {2, 0});
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));  // the enable rules ignore the read-only state
    ASSERT_TRUE(session.Key("Ctrl+X"));
    ASSERT_TRUE(session.Key("Ctrl+V"));
    EXPECT_EQ(Text(), u"abcd\nefgh\nijkl");
    // The refused cut must not have put "ab" on the clipboard either.
    EXPECT_EQ(*session.Clipboard().UnicodeText(), u"new");
}

TEST_F(ClipboardEditTest, UndoAndRedoFollowTheHistory) {
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    CaretTo({4, 0});
    ASSERT_TRUE(session.Type(u"xy z"));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    // The typing makes two steps, split before the space: this takes back " z", the next one "xy".
    ASSERT_TRUE(session.Key("Ctrl+Z"));
    EXPECT_EQ(buffer.LineView(0), u"abcdxy");
    ExpectCaret({6, 0});
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    ASSERT_TRUE(session.Key("Ctrl+Z"));
    EXPECT_EQ(buffer.LineView(0), u"abcd");
    ExpectCaret({4, 0});
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(session.Key("Ctrl+Z"));  // disabled: nothing
    ExpectCaret({4, 0});

    // While read-only the buffer refuses the step and the caret stays.
    buffer.SetReadOnlyFlag(true);
    // Away from the place of the edit, so a caret moved by the refused redo would show.
    CaretTo({0, 2});
    ASSERT_TRUE(session.Key("Ctrl+Y"));
    EXPECT_EQ(buffer.LineView(0), u"abcd");
    ExpectCaret({0, 2});
    buffer.SetReadOnlyFlag(false);
    // The refusal used up no step: two redos bring back "xy" and " z", and the caret ends at 4 +
    // 4.
    ASSERT_TRUE(session.Key("Ctrl+Y"));
    ASSERT_TRUE(session.Key("Ctrl+Y"));
    EXPECT_EQ(buffer.LineView(0), u"abcdxy z");
    ExpectCaret({8, 0});
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
}

}  // namespace
