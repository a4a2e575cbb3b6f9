// The Find and Replace dialogs, driven by script steps while they are up,
// and the Replace command with its settings.

#include <functional>

#include "edit/find_dialog.h"
#include "edit/find_replace_templates.h"
#include "edit/replace_dialog.h"
#include "edit/tests/edit_fixture.h"
#include "platform/backend/headless/script.h"
#include "platform/framework/profile.h"
#include "platform/framework/win_app.h"
#include "platform/system/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/automation.h"
#include "platform/ui/controls/message_box.h"

namespace {

class FindReplaceTest : public EditTest {
  protected:
    FindReplaceTest() {
        platform::SetApplicationMessageBox(&view, u"tessel");
        session.App().GetAutomation().caretPosition = [this](int& character, int& line) {
            character = view.CaretPosition().x;
            line = view.CaretPosition().y;
            return true;
        };
    }
    // Runs `action` from the message loop while the script's steps answer
    // the dialogs it opens.
    bool RunWith(std::function<void()> action, std::string_view script) {
        return session.RunWhile(std::move(action), script);
    }
    bool Replace(std::string_view script) {
        return RunWith([this] { view.ReplaceCommand(); }, script);
    }
    std::string Failures() const { return session.FailureText(); }
    // Undoes (or redoes) everything there is; the number of steps it took.
    int StepsThrough(bool undo) {
        int steps = 0;
        TextPos caret;
        while (undo ? buffer.HasUndo() && buffer.UndoStep(caret)
                    : buffer.HasRedo() && buffer.RedoStep(caret))
            ++steps;
        return steps;
    }
    int UndoSteps() { return StepsThrough(true); }
    int RedoSteps() { return StepsThrough(false); }
};

TEST_F(FindReplaceTest, ReplaceAllContinuesAfterEachReplacement) {
    struct Case {
        const char16_t* text;
        const char* script;
        const char16_t* result;
        int undoSteps;
    };
    const Case cases[] = {
        // One step to undo, whatever the number of replacements.
        {u"aaa", "set 8605 a\nset 8609 aa\n", u"aaaaaa", 1},
        {u"abab", "set 8605 ab\n", u"", 1},
        {u"x ab\nab ab_ ab", "set 8605 ab\nset 8609 c\nset 8603 1\n", u"x c\nc ab_ c", 1},
        {u"Ab aB", "set 8605 ab\nset 8609 -\nset 8604 1\n", u"Ab aB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        SetText(c.text);
        session.ClearFailures();
        const bool found = std::u16string(c.text) != c.result;
        std::string script = std::string(c.script) + "answer Replace All\n";
        if (!found)
            script += "expect-message Text not found.\nanswer OK\n";
        ASSERT_TRUE(Replace(script + "answer OK\n")) << Failures();
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(UndoSteps(), c.undoSteps);
        EXPECT_EQ(Text(), c.text);
        // And one step to do it again.
        EXPECT_EQ(RedoSteps(), c.undoSteps);
        EXPECT_EQ(Text(), c.result);
    }
    EXPECT_EQ(session.Messages().size(), 1u);  // reaching the end says nothing
}

TEST_F(FindReplaceTest, TypingAfterReplaceAllIsAStepOfItsOwn) {
    // A letter typed after a Replace All (over its selection, elsewhere, or
    // after it was undone and redone) is taken back alone: one Undo never
    // takes the replacements with it.
    struct Case {
        const char* name;
        std::function<void()> before;
        const char16_t* typed;
    };
    const Case cases[] = {
        {"over the selection", [] {}, u"Z"},
        {"at the end",
         [this] {
             CaretTo({7, 1});
         },
         u"Z"},
        {"after undo and redo",
         [this] {
             TextPos caret;
             ASSERT_TRUE(buffer.UndoStep(caret));
             ASSERT_TRUE(buffer.RedoStep(caret));
             CaretTo({0, 0});
         },
         u"Zq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText(u"ab x ab\nab y ab");
        session.ClearFailures();
        ASSERT_TRUE(Replace("set 8605 ab\nset 8609 cd\nanswer Replace All\nanswer OK\n"))
            << Failures();
        ASSERT_EQ(Text(), u"cd x cd\ncd y cd");
        c.before();
        ASSERT_TRUE(session.Type(c.typed));
        ASSERT_NE(Text(), u"cd x cd\ncd y cd");
        TextPos caret;
        ASSERT_TRUE(buffer.UndoStep(caret));
        EXPECT_EQ(Text(), u"cd x cd\ncd y cd");
        ASSERT_TRUE(buffer.UndoStep(caret));
        EXPECT_EQ(Text(), u"ab x ab\nab y ab");
        EXPECT_FALSE(buffer.HasUndo());
    }
}

// What Replace All leaves behind, to compare it with one replacement after
// another.
struct ReplaceOutcome {
    std::u16string text;
    TextPos selectionFrom, selectionTo, caret, anchor, savedFrom, savedTo;
    bool operator==(const ReplaceOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ReplaceOutcome& o) {
    return os << testing::PrintToString(o.text) << " selection " << o.selectionFrom << "-"
              << o.selectionTo << " caret " << o.caret << " anchor " << o.anchor << " saved "
              << o.savedFrom << "-" << o.savedTo;
}

TEST_F(FindReplaceTest, ReplaceAllLeavesWhatOneReplacementAfterAnotherLeaves) {
    struct Case {
        const char16_t* text;
        const char16_t* what;
        const char16_t* with;
        unsigned flags;
        TextPos start;
        bool selectionFirst;  // the first match found and selected beforehand
        TextPos savedFrom, savedTo;
    };
    const Case cases[] = {
        {u"aaa", u"a", u"aa", 0, {0, 0}, false, {0, 0}, {3, 0}},
        {u"abab", u"ab", u"", 0, {0, 0}, true, {1, 0}, {4, 0}},
        {u"foo foofoo foo\nfoo\n\nxfoo", u"foo", u"barbaz", 0, {5, 0}, false, {2, 0}, {7, 0}},
        {u"foo foofoo foo\nfoo\n\nxfoo", u"FOO", u"x", 0, {0, 0}, true, {4, 0}, {3, 3}},
        // The replacement holds the pattern: it is never searched again.
        {u"aXa xa\nXX", u"x", u"xX", 0, {0, 0}, false, {2, 0}, {1, 1}},
        {u"aXa xa\nXX", u"X", u"-", SEARCH_MATCHCASE, {1, 0}, false, {0, 1}, {2, 1}},
        // Whole words: right after a replacement its new text stands on the left.
        {u"-a-a x-a\n-a_ -a", u"-a", u"+", SEARCH_WHOLEWORD, {0, 0}, false, {3, 0}, {8, 0}},
        {u"x ab\nab ab_ ab", u"ab", u"c", SEARCH_WHOLEWORD, {0, 0}, true, {0, 1}, {5, 1}},
        // A line break in the replacement: the lines below move.
        {u"ab ab\nab", u"ab", u"x\ry", 0, {0, 0}, false, {1, 0}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)) + " " +
                     testing::PrintToString(std::u16string(c.what)));
        const auto length = static_cast<int>(std::u16string_view(c.what).size());
        auto begin = [&](TextPos& first) {
            SetText(c.text);
            view.SavedSelectionFrom = c.savedFrom;
            view.SavedSelectionTo = c.savedTo;
            view.SavedSelectionValid = true;
            EXPECT_TRUE(view.SearchText(c.what, c.start, c.flags, false, first));
            if (c.selectionFirst)
                view.SelectFound(first, length);
        };
        auto outcome = [&] {
            ReplaceOutcome o{Text()};
            view.SelectedRange(o.selectionFrom, o.selectionTo);
            o.caret = view.CaretPosition();
            o.anchor = view.AnchorPos;
            o.savedFrom = view.SavedSelectionFrom;
            o.savedTo = view.SavedSelectionTo;
            return o;
        };

        // One match found, selected and replaced after another.
        TextPos at;
        begin(at);
        view.SelectFound(at, length);
        TextPos lastEnd;
        do {
            ASSERT_TRUE(view.ReplaceSelection(c.with));
            TextPos from;
            view.SelectedRange(from, at);
            lastEnd = at;
        } while (view.SearchText(c.what, at, c.flags, false, at) && view.SelectFound(at, length));
        const ReplaceOutcome expected = outcome();
        ASSERT_NE(expected.text, c.text);

        TextPos from;
        begin(from);
        TextPos end;
        ASSERT_TRUE(view.ReplaceAll(c.what, c.with, c.flags, c.selectionFirst, from, end));
        EXPECT_EQ(outcome(), expected);
        EXPECT_EQ(end, lastEnd);

        // One step back to the text as it was, one step forward again.
        TextPos caret;
        ASSERT_TRUE(buffer.UndoStep(caret));
        EXPECT_EQ(Text(), c.text);
        EXPECT_FALSE(buffer.HasUndo());
        ASSERT_TRUE(buffer.RedoStep(caret));
        EXPECT_EQ(Text(), expected.text);
        EXPECT_FALSE(buffer.HasRedo());
    }
}

TEST_F(FindReplaceTest, FindNextFindsOverlapsAndWrapsOnlyAfterAMiss) {
    SetText(u"aaa");
    ASSERT_TRUE(
        Replace("set 8605 aa\nanswer Find Next\nexpect-caret 2 0\n"
                "answer Find Next\nexpect-caret 3 0\nanswer OK\n"))
        << Failures();
    ExpectSelection({1, 0}, {3, 0});

    // From the caret, not from the top; the top only after a miss.
    SetText(u"ab\n\n\nxxxxx ab");
    CaretTo({5, 3});
    ASSERT_TRUE(
        Replace("set 8605 ab\nanswer Find Next\nexpect-caret 8 3\n"
                "answer Find Next\nexpect-message Text not found.\nanswer OK\n"
                "answer Find Next\nexpect-caret 2 0\nanswer OK\n"))
        << Failures();
}

TEST_F(FindReplaceTest, ReplaceFindsFirstThenReplacesAndTheOldSelectionComesBack) {
    SetText(u"one two one\none");
    CaretTo({0, 0});
    ASSERT_TRUE(
        Replace("set 8605 one\nset 8609 ONE!\n"
                "answer Replace\nexpect-caret 3 0\n"  // only finds
                "answer Replace\nexpect-caret 12 0\n"
                "answer Replace\nexpect-caret 3 1\n"
                "answer Replace\nexpect-message Text not found.\nanswer OK\n"
                "answer OK\n"))
        << Failures();
    EXPECT_EQ(Text(), u"ONE! two ONE!\nONE!");
    EXPECT_EQ(UndoSteps(), 6);  // two for each replacement

    // The selection made before follows the edits made meanwhile.
    SetText(u"one one keep");
    Select({8, 0}, {12, 0});
    ASSERT_TRUE(
        Replace("set 8605 one\nset 8609 1\nanswer Replace All\n"
                "expect-message Text not found.\nanswer OK\n"  // nothing after keep
                "answer Replace All\nkey Escape\n"))
        << Failures();
    EXPECT_EQ(Text(), u"1 1 keep");
    ExpectSelection({4, 0}, {8, 0});
    EXPECT_FALSE(view.HasSavedSelection());
}

TEST_F(FindReplaceTest, AnEmptyFindWhatIsNeverSearchedFor) {
    SetText(u"abc");
    ASSERT_TRUE(Replace("set 8609 x\nanswer Replace All\nanswer Replace\nanswer OK\n"))
        << Failures();
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(session.Messages().empty());
}

TEST_F(FindReplaceTest, TheSettingsComeFromAndGoBackToTheProfile) {
    platform::CWinApp app;
    app.SetRegistryKey(u"Brannock Tessel");
    ASSERT_TRUE(app.WriteProfileNumber(u"Editor\\Replace", u"MatchCase", 1));
    ASSERT_TRUE(app.WriteProfileNumber(u"Editor\\Replace", u"WholeWord", 0));
    ASSERT_TRUE(app.WriteProfileString(u"Editor\\Replace", u"FindWhat", u"abc"));
    ASSERT_TRUE(app.WriteProfileString(u"Editor\\Replace", u"ReplaceWith", u""));

    SetText(u"ABC abc");
    // Match case from the settings skips ABC; the changes are kept when
    // the dialog is cancelled.
    ASSERT_TRUE(
        Replace("answer Find Next\nexpect-caret 7 0\n"
                "set 8609 X Y\nset 8604 0\nset 8603 1\nkey Escape\n"))
        << Failures();
    platform::SettingsStore reread(platform::ProfileFolder() + "/registry.reg");
    platform::Profile profile(&reread);
    profile.SetKey(u"Brannock Tessel", app.AppName());
    EXPECT_EQ(profile.ReadNumber(u"Editor\\Replace", u"MatchCase", 7), 0u);
    EXPECT_EQ(profile.ReadNumber(u"Editor\\Replace", u"WholeWord", 7), 1u);
    EXPECT_EQ(profile.ReadString(u"Editor\\Replace", u"FindWhat", u"?"), u"abc");
    EXPECT_EQ(profile.ReadString(u"Editor\\Replace", u"ReplaceWith", u"?"), u"X Y");
}

TEST_F(FindReplaceTest, CtrlHOpensTheDialogUnlessTheTextIsReadOnly) {
    SetText(u"abc");
    ASSERT_TRUE(RunWith([] {}, "key Ctrl+H\nexpect-caption Replace\nanswer OK\n")) << Failures();
    buffer.SetReadOnlyFlag(true);
    // No dialog: a dialog with no steps left to answer it would fail the run.
    ASSERT_TRUE(RunWith([this] { view.ReplaceCommand(); }, "")) << Failures();
    EXPECT_TRUE(session.Failures().empty());
}

TEST_F(FindReplaceTest, FindDialogStaysOpenOnAMissAndStartsAgainAtTheTop) {
    SetText(u"ab\nAB x\nab");
    CFindDialog dialog(&view);
    dialog.StartPos = {3, 1};
    bool enabledAtStart = true;
    int result = 0;
    ASSERT_TRUE(RunWith(
        [&] {
            session.App().PostCall(
                [&] { enabledAtStart = dialog.Item(IDC_FIND_NEXT)->IsEnabled(); });
            result = dialog.DoModal(&view);
        },
        "set 8605 zzz\nanswer Find Next\nexpect-message Text not found.\nanswer OK\n"
        "key Escape\n"))
        << Failures();
    EXPECT_FALSE(enabledAtStart);  // nothing to find yet
    EXPECT_EQ(result, platform::COMMAND_CANCEL);
    EXPECT_EQ(dialog.FindWhat, u"zzz");
    EXPECT_EQ(dialog.StartPos, (TextPos{0, 0}));

    // Upwards with match case from line 1: AB does not match, line 0 does.
    CFindDialog up(&view);
    up.FindWhat = u"ab";
    up.MatchCase = true;
    up.SearchDirection = 0;
    up.StartPos = {0, 1};
    ASSERT_TRUE(RunWith([&] { result = up.DoModal(&view); }, "answer Find Next\n")) << Failures();
    EXPECT_EQ(result, platform::COMMAND_OK);
    ExpectSelection({0, 0}, {2, 0});
    ExpectCaret({2, 0});

    // An empty text closes with OK without searching.
    CFindDialog empty(&view);
    ASSERT_TRUE(RunWith([&] { result = empty.DoModal(&view); }, "answer OK\n")) << Failures();
    EXPECT_EQ(result, platform::COMMAND_OK);
    ExpectSelection({0, 0}, {2, 0});
}

}  // namespace

namespace {

// A Replace box that notes where it stands after each Find Next.
class WatchedReplace : public CReplaceDialog {
  public:
    using CReplaceDialog::CReplaceDialog;
    std::vector<platform::Rect> boxes;
    bool OnCommand(int command, platform::Window* from) override {
        const bool handled = CReplaceDialog::OnCommand(command, from);
        if (command == IDC_REPLACE_FIND_NEXT)
            boxes.push_back(WindowRect());
        return handled;
    }
};

TEST_F(FindReplaceTest, OnALargeWindowReplaceMovesOffTheMatchAndCloseEndsIt) {
    std::u16string text;
    for (int i = 0; i < 60; ++i)
        text += i == 30 ? u"the needle here\n" : u"line\n";
    SetText(text);
    WatchedReplace box(&view);
    int result = 0;
    ASSERT_TRUE(RunWith([&] { result = box.DoModal(&view); },
                        "resize 1280 800\nset 8605 needle\nanswer Find Next\nexpect-caret 10 30\n"
                        "answer Close\n"))
        << Failures();
    EXPECT_EQ(result, platform::COMMAND_CANCEL);
    ASSERT_EQ(box.boxes.size(), 1u);
    const platform::Rect placed = box.boxes[0];
    const int top = view.ScreenRect().top + view.PosToPoint({10, 30}).y;
    const int bottom = top + view.LineHeight();
    // Centred, the box would cover the match; it stands beside its line instead.
    const int centred = (800 - placed.Height()) / 2;
    ASSERT_TRUE(top < centred + placed.Height() && bottom > centred) << top;
    EXPECT_TRUE(placed.bottom <= top || placed.top >= bottom)
        << placed.top << ".." << placed.bottom;
    EXPECT_GE(placed.top, 0);
    EXPECT_LE(placed.bottom, 800);
    EXPECT_EQ(placed.left, (1280 - placed.Width()) / 2);
}

}  // namespace
