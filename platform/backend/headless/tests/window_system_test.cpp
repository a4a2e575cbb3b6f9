/*
 * Drives windows through a headless session and checks what their handlers saw. The fixture opens
 * a focused main window; a test then feeds keys, text or time to the session, and RecordingWindow
 * notes handler calls as lines of text in its log, which are compared with an expected list.
 * Painting and posted work wait until the session runs, so tests call Settle, Key, Type, Wait or
 * Run before they look for them. Local subclasses override a handler where a test must act from
 * inside message handling.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/session.h"
#include "recording_window.h"

namespace platform::headless {
namespace {

class WindowSystem : public ::testing::Test {
  protected:
    // Declared before the window, so the session is built first and destroyed last.
    Session session{{200, 100}};
    RecordingWindow main;

    void SetUp() override {
        ASSERT_TRUE(main.Create(nullptr, {0, 0, 200, 100}, WINDOW_VISIBLE, u"Main"));
        main.SetFocus();
        // Creation, focus and the first paint must be over before the log is cleared, or their
        // lines would turn up in the lists the tests compare.
        session.Settle();
        main.log.clear();
        main.paints.clear();
    }
};

TEST_F(WindowSystem, CreationRunsHandlersInOrder) {
    RecordingWindow child;
    ASSERT_TRUE(child.Create(&main, {10, 10, 50, 40}, WINDOW_VISIBLE));
    // The rectangle holds edges, not a size: 50 - 10 by 40 - 10 gives 40x30. No paint is listed
    // yet, as that waits for Settle.
    EXPECT_EQ(child.log, (std::vector<std::string>{"create", "size 40x30"}));
    session.Settle();
    EXPECT_EQ(child.log.back(), "paint");
    // The parent takes the child window down with it. The child object itself lives on in this
    // test, so its log can still be read.
    main.Destroy();
    EXPECT_FALSE(child.Exists());
    EXPECT_EQ(child.log.back(), "destroy");
    EXPECT_EQ(main.log.back(), "destroy");
}

TEST_F(WindowSystem, RefusedCreationLeavesNoWindow) {
    struct Refusing : RecordingWindow {
        bool OnCreate() override { return false; }
    } refusing;
    EXPECT_FALSE(refusing.Create(&main, {0, 0, 10, 10}, WINDOW_VISIBLE));
    EXPECT_FALSE(refusing.Exists());
    EXPECT_TRUE(main.Children().empty());
}

TEST_F(WindowSystem, PaintComesAfterInputAndPostedMessages) {
    struct Poster : RecordingWindow {
        bool OnKeyDown(int key, unsigned mods) override {
            // The rectangle is invalidated first and still the paint must come last, while the
            // posted command overtakes the character of the very key that posted it.
            InvalidateRect({0, 0, 10, 10});
            PostCommand(7);
            return RecordingWindow::OnKeyDown(key, mods);
        }
    } poster;
    ASSERT_TRUE(poster.Create(&main, {0, 0, 50, 50}, WINDOW_VISIBLE));
    poster.SetFocus();
    session.Settle();
    poster.log.clear();
    session.Key("A");
    EXPECT_EQ(poster.log, (std::vector<std::string>{"keydown 65 0", "command 7", "char 97",
                                                    "keyup 65", "paint"}));
}

TEST_F(WindowSystem, ModifierKeysArriveAndAreHeldDuringTheKey) {
    struct Probe : RecordingWindow {
        bool shiftSeen = false, ctrlSeen = false;
        bool OnKeyDown(int key, unsigned mods) override {
            if (key == VK_LEFT) {
                // Asked inside the handler, because the held keys are up again once Key returns.
                shiftSeen = Application::Current().IsKeyDown(VK_SHIFT);
                ctrlSeen = Application::Current().IsKeyDown(VK_CTRL);
            }
            return RecordingWindow::OnKeyDown(key, mods);
        }
    } probe;
    ASSERT_TRUE(probe.Create(&main, {0, 0, 10, 10}, WINDOW_VISIBLE));
    probe.SetFocus();
    session.Key("Ctrl+Shift+Left");
    EXPECT_TRUE(probe.shiftSeen);
    EXPECT_TRUE(probe.ctrlSeen);
    // The second number is the modifier mask, which already counts the key going down: 2 for Ctrl,
    // then 3 with Shift added. The releases come in reverse order.
    EXPECT_EQ(probe.Entries("key"),
              (std::vector<std::string>{"keydown 17 2", "keydown 16 3", "keydown 37 3", "keyup 37",
                                        "keyup 16", "keyup 17"}));
    EXPECT_FALSE(session.App().IsKeyDown(VK_SHIFT));
    EXPECT_TRUE(probe.Entries("char").empty());  // Ctrl combinations type nothing
}

TEST_F(WindowSystem, TypedTextIsOneCharacterMessagePerCodeUnit) {
    session.Type(u8"a\u00e9\U0001F600\n\t");
    // The accented letter is two bytes of UTF-8 but one unit, 233. U+1F600 takes a surrogate pair,
    // 55357 and 56832, and the line feed arrives as 13.
    EXPECT_EQ(main.Entries("char"), (std::vector<std::string>{"char 97", "char 233", "char 55357",
                                                              "char 56832", "char 13", "char 9"}));
    EXPECT_TRUE(main.Entries("key").empty());
}

TEST_F(WindowSystem, TimersRunOnTheVirtualClock) {
    main.SetTimer(1001, 100);
    main.SetTimer(5, 250);
    session.Wait(550);
    // Both timers are due at 500, and 1001 is expected first. The wait ends at 550, before the
    // next round at 600.
    EXPECT_EQ(main.Entries("timer"),
              (std::vector<std::string>{"timer 1001 at 100", "timer 1001 at 200", "timer 5 at 250",
                                        "timer 1001 at 300", "timer 1001 at 400",
                                        "timer 1001 at 500", "timer 5 at 500"}));
    main.log.clear();
    EXPECT_TRUE(main.KillTimer(1001));
    EXPECT_FALSE(main.KillTimer(1001));
    // The clock goes from 550 to 850, so timer 5 keeps its own rhythm and fires once, at 750.
    session.Wait(300);
    EXPECT_EQ(main.Entries("timer"), (std::vector<std::string>{"timer 5 at 750"}));
    main.Destroy();
    session.Wait(1000);  // a destroyed window's timers are gone
    // 550 + 300 + 1000: the clock moves on even with no timer left to run.
    EXPECT_EQ(session.App().NowMs(), 1850);
}

TEST_F(WindowSystem, FocusMovesWithHandlersAndKeysGoToTheFocus) {
    RecordingWindow a, b;
    ASSERT_TRUE(a.Create(&main, {0, 0, 10, 10}, WINDOW_VISIBLE));
    ASSERT_TRUE(b.Create(&main, {20, 0, 30, 10}, WINDOW_VISIBLE));
    a.SetFocus();
    b.SetFocus();
    // These counts need Entries to match from the start of a line, or "unfocus" would count as
    // "focus" too.
    EXPECT_EQ(a.Entries("focus").size(), 1u);
    EXPECT_EQ(a.Entries("unfocus").size(), 1u);
    EXPECT_TRUE(b.HasFocus());
    session.Key("X");
    EXPECT_EQ(b.Entries("keydown"), (std::vector<std::string>{"keydown 88 0"}));
    EXPECT_TRUE(a.Entries("keydown").empty());
    // Unhandled keys go on to the parent.
    b.handleKeys = false;
    session.Key("Y");
    // The list holds 89 alone, which also shows that the earlier X, handled by b, did not reach
    // the parent.
    EXPECT_EQ(main.Entries("keydown"), (std::vector<std::string>{"keydown 89 0"}));
    b.Destroy();
    EXPECT_EQ(session.App().Focus(), nullptr);
    b.Enable(false);
    // Taking the focus from everything tells the window that had it.
    a.SetFocus();
    session.App().SetFocus(nullptr);
    // One came when b took the focus, the second from clearing it.
    EXPECT_EQ(a.Entries("unfocus").size(), 2u);
    EXPECT_FALSE(a.HasFocus());
}

TEST_F(WindowSystem, AcceleratorsOfTheFocusedViewComeBeforeTheFrames) {
    RecordingWindow view, other;
    ASSERT_TRUE(view.Create(&main, {0, 0, 100, 50}, WINDOW_VISIBLE));
    ASSERT_TRUE(other.Create(&main, {100, 0, 200, 50}, WINDOW_VISIBLE));
    // Ctrl+C stands in both tables with different commands, so the command that arrives tells
    // which table was asked first.
    view.accelerators = AcceleratorTable({{'C', MOD_CTRL, 57634}, {VK_LEFT, 0, 37100}});
    main.accelerators = AcceleratorTable(
        {{'C', MOD_CTRL, 1}, {'N', MOD_CTRL, 57600}, {VK_INSERT, MOD_SHIFT, 57637}});
    view.SetFocus();
    session.Key("Ctrl+C");
    session.Key("Ctrl+N");
    session.Key("Left");
    EXPECT_EQ(view.Entries("command"),
              (std::vector<std::string>{"command 57634", "command 37100"}));
    EXPECT_EQ(main.Entries("command"), (std::vector<std::string>{"command 57600"}));
    // A translated key is not also delivered as a key.
    EXPECT_TRUE(view.Entries("keydown 67").empty());
    EXPECT_TRUE(view.Entries("keydown 37").empty());

    other.SetFocus();
    session.Key("Ctrl+C");
    // The focused window has no table of its own here, so the frame's entry for Ctrl+C applies and
    // the view's count stays at one.
    EXPECT_EQ(main.Entries("command").back(), "command 1");
    EXPECT_TRUE(view.Entries("command 57634").size() == 1);
}

TEST_F(WindowSystem, AnAcceleratorSwallowsTheCharacterOfItsKey) {
    main.accelerators = AcceleratorTable({{VK_ENTER, 0, 42}});
    session.Key("Enter");
    session.Key("Space");
    EXPECT_EQ(main.Entries("command"), (std::vector<std::string>{"command 42"}));
    EXPECT_EQ(main.Entries("char"), (std::vector<std::string>{"char 32"}));
    // A translated key that makes no character leaves the next typing alone.
    main.accelerators = AcceleratorTable({{'C', MOD_CTRL, 43}});
    // Ctrl+C types nothing, so there is no character to swallow; if the swallowing stayed pending,
    // the x below would be lost.
    session.Key("Ctrl+C");
    session.Type(u"x");
    EXPECT_EQ(main.Entries("char").back(), "char 120");
}

TEST_F(WindowSystem, ModalLoopRunsTheNextStepsAndFailsWithTheCaptionWhenNoneIsLeft) {
    struct Dialog : RecordingWindow {
        bool done = false;
        bool OnChar(char16_t ch) override {
            if (ch == 13) {
                done = true;
            }
            return true;
        }
    };
    // Answered by the next step.
    Dialog answered;
    main.accelerators = AcceleratorTable({{VK_F2, 0, 9}});
    struct Opener : RecordingWindow {
        Dialog* dialog = nullptr;
        // Starts as a value neither half of the test expects, so a modal loop that never ran would
        // be noticed.
        LoopResult result = LoopResult::Quit;
        bool OnCommand(int, Window*) override {
            EXPECT_TRUE(dialog->Create(nullptr, {0, 0, 200, 100}, WINDOW_VISIBLE | WINDOW_TITLEBAR,
                                       u"Find"));
            dialog->SetFocus();
            // The loop runs inside the command handler until the dialog is done. The dialog must
            // have the focus by now, or the next key would go elsewhere.
            result = Application::Current().RunModal([this] { return dialog->done; }, u"Find");
            dialog->Destroy();
            return true;
        }
    } opener;
    ASSERT_TRUE(opener.Create(&main, {0, 0, 10, 10}, WINDOW_VISIBLE));
    opener.dialog = &answered;
    opener.accelerators = AcceleratorTable({{VK_F2, 0, 9}});
    opener.SetFocus();
    std::vector<Step> steps(2);
    steps[0].kind = StepKind::Key;
    steps[0].key = {VK_F2, 0};
    steps[1].kind = StepKind::Key;
    steps[1].key = {VK_ENTER, 0};
    // Both steps go in one run because the first does not finish until the second, taken by the
    // modal loop, has sent Enter to the dialog.
    EXPECT_TRUE(session.Run(steps));
    EXPECT_EQ(opener.result, LoopResult::Done);
    EXPECT_TRUE(answered.done);

    // Nothing left to answer it: the session fails with the caption, no hang.
    Dialog stuck;
    opener.dialog = &stuck;
    // The first dialog took the focus and is destroyed, so the opener needs it back for F2 to find
    // its table.
    opener.SetFocus();
    EXPECT_FALSE(session.Key("F2"));
    EXPECT_EQ(opener.result, LoopResult::Exhausted);
    EXPECT_NE(session.LastError().find("dialog \"Find\" is waiting for input"), std::string::npos)
        << session.LastError();
}

TEST_F(WindowSystem, PostedCallsRunInOrderAndQuitEndsTheRun) {
    std::vector<int> order;
    session.App().PostCall([&] { order.push_back(1); });
    session.App().PostCall([&] {
        order.push_back(2);
        Application::Current().Quit(3);
    });
    session.App().PostCall([&] { order.push_back(4); });
    session.Settle();
    // Quit lets the call that made it finish, but the one queued after it is not run.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(session.ProgramEnded());
    EXPECT_EQ(session.App().ExitCode(), 3);
    EXPECT_FALSE(session.Key("A"));
    EXPECT_NE(session.LastError().find("the program has ended"), std::string::npos);
}

TEST_F(WindowSystem, WaitCursorNests) {
    EXPECT_EQ(session.Backend().Cursor(), CursorShape::Arrow);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_EQ(session.Backend().Cursor(), CursorShape::Wait);
        }
        // The end of the inner one must not bring the arrow back while the outer one lives.
        EXPECT_EQ(session.Backend().Cursor(), CursorShape::Wait);
    }
    EXPECT_EQ(session.Backend().Cursor(), CursorShape::Arrow);
}

TEST_F(WindowSystem, ClipboardFormats) {
    Application& app = session.App();
    // Closed: nothing can be written or read.
    EXPECT_FALSE(app.SetClipboardUnicodeText(u"x"));
    EXPECT_FALSE(app.CloseClipboard());

    session.Clipboard().SetText8Only("plain");
    EXPECT_TRUE(app.ClipboardHasText8());
    EXPECT_FALSE(app.ClipboardHasUnicodeText());
    ASSERT_TRUE(app.OpenClipboard(&main));
    EXPECT_FALSE(app.OpenClipboard(&main));  // already open
    std::u16string text;
    // Open, but holding 8-bit text alone: the Unicode read fails rather than converting.
    EXPECT_FALSE(app.GetClipboardUnicodeText(text));
    EXPECT_TRUE(app.EmptyClipboard());
    EXPECT_FALSE(app.ClipboardHasText8());
    EXPECT_TRUE(app.SetClipboardUnicodeText(u"ab\r\ncd\u20ac"));
    EXPECT_TRUE(app.CloseClipboard());

    EXPECT_TRUE(app.ClipboardHasUnicodeText());
    // Writing Unicode text offers the 8-bit form as well.
    EXPECT_TRUE(app.ClipboardHasText8());
    ASSERT_TRUE(app.OpenClipboard(nullptr));
    EXPECT_TRUE(app.GetClipboardUnicodeText(text));
    EXPECT_TRUE(app.CloseClipboard());
    // The line ends and the euro sign must come back unchanged.
    EXPECT_EQ(text, u"ab\r\ncd\u20ac");
}

}  // namespace
}  // namespace platform::headless
