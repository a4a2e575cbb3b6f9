/*
 * Runs script steps against small windows and checks what comes back: the text they received, the
 * rows and text log of the screen, and the failures. The fixture gives focus to a window that
 * shows what is typed, parses script text itself and hands the steps to the session, so a script
 * that does not parse is told apart from a step that fails. The text log is checked over both ways
 * text reaches the screen, drawn directly and composed in memory, the latter by a second window
 * that takes the focus.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/headless/session.h"
#include "platform/ui/gfx/font.h"
#include "recording_window.h"

namespace platform::headless {
namespace {

// Shows what was typed as one text row.
struct Echo : RecordingWindow {
    std::u16string text;
    bool OnChar(char16_t ch) override {
        text.push_back(ch);
        // The row is painted when the program goes idle, and Type returns no sooner, so a test can
        // look at the screen right after it.
        Invalidate();
        return true;
    }
    void OnPaint(Surface& s, const Rect& invalid) override {
        RecordingWindow::OnPaint(s, invalid);
        s.DrawText({4, 4}, text, ClientRect());
    }
};

// Composes each row in memory, as the editor's view does, and copies it to
// the screen: the row with what was typed, and a counter row below.
struct Composer : Echo {
    void OnPaint(Surface& s, const Rect& invalid) override {
        // Not Echo's painting: this window composes its rows itself.
        RecordingWindow::OnPaint(s, invalid);  // NOLINT(bugprone-parent-virtual-call)
        Surface memory = Surface::CreateCompatible(s);
        auto row = Surface::CreateCompatibleBitmap(s, 240, 20);
        memory.SelectBitmap(row.get());
        const std::u16string rows[] = {text, std::u16string(text.size() % 7, u'#')};
        for (int i = 0; i < 2; ++i) {
            // One bitmap serves both rows, so the first row's text has to be filled over before
            // the second is drawn.
            memory.FillRect({0, 0, 240, 20}, 0x00FFFFFF);
            memory.DrawText({4, 2}, rows[i], {0, 0, 240, 20});
            s.Copy({0, 40 + 20 * i, 240, 60 + 20 * i}, memory, {0, 0});
        }
        // `row` is declared after `memory` and so is destroyed first; deselected, the bitmap is
        // not left in use when it goes.
        memory.SelectBitmap(nullptr);
    }
};

class SessionTest : public ::testing::Test {
protected:
    Session session{{240, 120}};
    Echo echo;
    void SetUp() override {
        ASSERT_TRUE(echo.Create(nullptr, {0, 0, 240, 120}, WINDOW_VISIBLE, u"Echo"));
        echo.SetFocus();
    }
    // The result is that of the steps alone. A parse error is reported with the parser's message,
    // and the test goes on with whatever steps it has.
    bool RunScript(const std::string& text) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_TRUE(ParseScript(text, steps, error)) << error;
        return session.Run(steps);
    }
};

TEST_F(SessionTest, ScriptStepsDriveTheProgramAndCheckTheScreen) {
    // Shift+1 arrives as the character !, so a key step can add to the text as a type step does.
    // An expected text may be part of a row.
    EXPECT_TRUE(RunScript("type hello world\n"
                          "expect-text hello world\n"
                          "expect-caption Echo\n"
                          "key Shift+1\n"
                          "expect-text world!\n"));
    EXPECT_TRUE(session.Failures().empty());
    EXPECT_EQ(echo.text, u"hello world!");
}

TEST_F(SessionTest, AFailingStepStopsTheScriptWithItsLine) {
    EXPECT_FALSE(RunScript("type abc\n"
                           "# a comment\n"
                           "expect-text abd\n"
                           "type never\n"));
    ASSERT_EQ(session.Failures().size(), 1u);
    // The comment makes no step but counts as a line, so the third line is named.
    EXPECT_EQ(session.Failures()[0], "script:3: expect-text: \"abd\" is not on the screen");
    EXPECT_EQ(echo.text, u"abc");
    // A new run starts afresh: the earlier failure does not hold it back, and lines count from 1
    // again.
    EXPECT_FALSE(RunScript("expect-caption Other\n"));
    EXPECT_EQ(session.LastError(), "script:1: expect-caption: the caption is \"Echo\", not \"Other\"");
}

TEST_F(SessionTest, StepsForPartsThatAreNotThereFailClearly) {
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"menu File>New Project", "menu: this program has no menu bar"},
        {"answer Yes", "answer: no dialog or message box"},
        {"answer OK", "answer: no dialog or message box"},
        {"set 1001 abc", "set: no dialog is up"},
        {"expect-caret 0 0", "expect-caret: this program shows no editor caret"},
        {"expect-message Saved", "expect-message: no message box is up"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RunScript(c.line)) << c.line;
        EXPECT_NE(session.LastError().find(c.reason), std::string::npos)
            << c.line << " -> " << session.LastError();
    }
}

TEST_F(SessionTest, HooksInstalledByLaterLayersAnswerTheSteps) {
    Automation& a = session.App().GetAutomation();
    std::u16string chosen;
    a.chooseMenuItem = [&](std::u16string_view popup, std::u16string_view item, std::string&) {
        chosen = std::u16string(popup) + u">" + std::u16string(item);
        return true;
    };
    a.caretPosition = [](int& x, int& y) {
        x = 3;
        y = 1;
        return true;
    };
    a.messageBoxText = [](std::u16string& text) {
        // CR LF here matches the single \n escape in the script's expected message.
        text = u"Line one\r\nLine two";
        return true;
    };
    EXPECT_TRUE(RunScript("menu File>New Project\nexpect-caret 3 1\n"
                          "expect-message Line one\\nLine two\n"));
    EXPECT_EQ(chosen, u"File>New Project");
    EXPECT_FALSE(RunScript("expect-caret 0 1"));
    EXPECT_EQ(session.LastError(), "script:1: expect-caret: the caret is at 3 1, not 0 1");
    a.MessageBoxShown(u"Saved.");
    EXPECT_EQ(session.Messages(), (std::vector<std::u16string>{u"Saved."}));
}

TEST_F(SessionTest, DrawnTextsAreTheRowsOnTheScreenNow) {
    session.Type(u"abc");
    auto rows = session.DrawnTexts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, u"abc");
    EXPECT_EQ(rows[0].cells.left, 4);
    echo.text.clear();
    echo.Invalidate();
    session.Settle();
    EXPECT_FALSE(session.TextShown(u"abc"));  // painted over
}

TEST_F(SessionTest, TextLogKeepsEveryOutputWithItsColours) {
    // The paint that showed the window has to run before the log is cleared, or its output could
    // land in the log under test.
    session.Settle();
    session.ClearTextLog();
    session.Type(u"x");
    ASSERT_FALSE(session.TextLog().empty());
    const auto& last = session.TextLog().back();
    EXPECT_EQ(last.text, u"x");
    EXPECT_TRUE(last.onScreen);
    EXPECT_EQ(last.origin, (Point{4, 4}));
    ASSERT_EQ(session.TextRuns().size(), 1u);
    EXPECT_EQ(session.TextRuns()[0].textColour, last.textColour);
}

TEST_F(SessionTest, TextLogHoldsOnlyWhatIsOnTheScreenNow) {
    // Many repaints, drawn straight to the screen or composed in memory and
    // copied there: the log keeps the outputs still shown, not every one.
    auto typeAndCheck = [&](bool direct) {
        session.Settle();
        session.ClearTextLog();
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(session.Type(u"ab"));
        const auto& log = session.TextLog();
        ASSERT_FALSE(log.empty());
        std::vector<std::uint64_t> shown;
        // A copied run keeps the serial of the output made in memory, which ties it to its log
        // entry.
        for (const TextRun& run : session.TextRuns())
            shown.push_back(run.serial);
        EXPECT_LE(log.size(), shown.size());
        for (const auto& entry : log)
            EXPECT_NE(std::find(shown.begin(), shown.end(), entry.serial), shown.end());
        // Drawn directly, the last output is the whole text, 300 times two characters; the
        // composer draws its counter last, 600 % 7 = 5 marks.
        EXPECT_EQ(log.back().text.size(), direct ? 600u : 600u % 7);
        EXPECT_EQ(log.back().onScreen, direct);
    };
    typeAndCheck(true);
    Composer composer;
    ASSERT_TRUE(composer.Create(nullptr, {0, 0, 240, 120}, WINDOW_VISIBLE, u"Composer"));
    // Typing now goes to the composer, whose own text starts empty, so the count is 600 again.
    composer.SetFocus();
    typeAndCheck(false);
}

TEST_F(SessionTest, EscapeForScriptMatchesTheScriptEscapes) {
    // CR LF and a lone LF both become \n, and the é stays as its two UTF-8 bytes.
    EXPECT_EQ(EscapeForScript(u"a\r\nb\nc\td\\e\u00e9"), "a\\nb\\nc\\td\\\\e\xc3\xa9");
}

}  // namespace
}  // namespace platform::headless
