/*
 * Checks the parser that turns the lines of a test script into steps. One helper parses a line
 * that has to succeed, and the tests then look at the fields each step fills, at the reason given
 * for a malformed line, and at the line numbers kept across comments and blank lines. It all works
 * on text alone and needs no session or window.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/script.h"

namespace platform::headless {
namespace {

// A failed check here is reported with the line but does not stop the test: the step comes back as
// far as it was filled.
Step ParseOne(const std::string& line) {
    Step step;
    bool isStep = false;
    std::string error;
    EXPECT_TRUE(ParseStepLine(line, 1, step, isStep, error)) << line << ": " << error;
    EXPECT_TRUE(isStep) << line;
    return step;
}

TEST(Script, ParsesEveryStep) {
    Step s = ParseOne("key Ctrl+Shift+Left");
    EXPECT_EQ(s.kind, StepKind::Key);
    EXPECT_EQ(s.key, (KeyCombo{VK_LEFT, MOD_CTRL | MOD_SHIFT}));

    // The doubled backslashes are for C++; the script itself holds \t, \n and \\. Both blanks
    // after the step's name are skipped, and é becomes one code unit.
    s = ParseOne("type  a\\tb\\nc\\\\d é");
    EXPECT_EQ(s.kind, StepKind::Type);
    EXPECT_EQ(s.text, u"a\tb\nc\\d \u00e9");

    s = ParseOne("press Ctrl+Shift 40 100");
    EXPECT_EQ(s.kind, StepKind::Press);
    EXPECT_EQ(s.modifiers, MOD_CTRL | MOD_SHIFT);
    EXPECT_EQ(s.x, 40);
    EXPECT_EQ(s.y, 100);

    // Modifiers may be left out and then count as none. Coordinates may be negative, so a script
    // can point outside the window.
    s = ParseOne("dblclick 5 -3");
    EXPECT_EQ(s.kind, StepKind::DoubleClick);
    EXPECT_EQ(s.modifiers, 0u);
    EXPECT_EQ(s.y, -3);

    s = ParseOne("wait 250");
    EXPECT_EQ(s.ms, 250);

    s = ParseOne("menu File>New Project");
    // The popup's name goes to `text` and the item's name to `item`, with the blank inside it
    // kept.
    EXPECT_EQ(s.text, u"File");
    EXPECT_EQ(s.item, u"New Project");

    s = ParseOne("set 1001 two words");
    EXPECT_EQ(s.id, 1001);
    EXPECT_EQ(s.text, u"two words");
    // An empty text is allowed here, since a field may be set to nothing, while "type" without a
    // text is refused.
    EXPECT_EQ(ParseOne("set 1001").text, u"");
    // Typed and field texts keep their trailing blanks; a CR LF file's CR goes.
    EXPECT_EQ(ParseOne("type int  \r").text, u"int  ");
    EXPECT_EQ(ParseOne("set 1001 a b \r").text, u"a b ");
    // Unlike "type" and "set", this step drops the blank before the CR too.
    EXPECT_EQ(ParseOne("expect-text int \r").text, u"int");

    EXPECT_EQ(ParseOne("snapshot out dir/a.png").path, "out dir/a.png");
    EXPECT_EQ(ParseOne("expect-message Line one\\nLine two").text, u"Line one\nLine two");
    EXPECT_EQ(ParseOne("expect-caption Untitled.cpp - Tessel").text, u"Untitled.cpp - Tessel");
    s = ParseOne("expect-caret 3 0");
    EXPECT_EQ(s.kind, StepKind::ExpectCaret);
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(ParseOne("answer OK").text, u"OK");
    EXPECT_EQ(ParseOne("expect-text int main").text, u"int main");
}

TEST(Script, RejectsBadLinesWithAReason) {
    struct Case {
        const char* line;
        const char* reason;
    } cases[] = {
        {"jump 3", "unknown step 'jump'"},
        {"key Ctrl+Q+W", "unknown key"},
        {"key", "unknown key"},
        {"type", "type needs a text"},
        {"type a\\qb", "unknown escape"},
        {"type abc\\", "lone"},
        {"press 10", "press needs X Y"},
        {"press Hyper 1 2", "unknown modifiers"},
        {"move 1 2 3 4", "unknown modifiers"},
        {"move Ctrl 1 2 3", "move needs X Y"},
        {"wait soon", "wait needs"},
        {"wait -5", "wait needs"},
        {"menu File", "POPUP>ITEM"},
        {"set abc x", "set needs"},
        {"snapshot", "needs a file"},
        {"expect-caret 1", "expect-caret needs"},
        {"expect-text", "needs a text"},
    };
    for (const Case& c : cases) {
        Step step;
        bool isStep = false;
        std::string error;
        EXPECT_FALSE(ParseStepLine(c.line, 1, step, isStep, error)) << c.line;
        // `reason` is only a piece of the message, so the wording around it can change without
        // breaking the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " -> " << error;
    }
    std::u16string out;
    std::string error;
    // The byte 0xff never occurs in UTF-8, and 0xc3 below starts a sequence of two bytes whose
    // second byte is not there.
    EXPECT_FALSE(UnescapeText("\xff", out, error));
    EXPECT_FALSE(UnescapeText("\xc3", out, error));
    EXPECT_FALSE(UnescapeText("\xed\xa0\x80", out, error));  // a surrogate in UTF-8
}

TEST(Script, CommentsBlankLinesAndLineNumbers) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(ParseScript("# start\n\nkey A\r\n   # indented comment\ntype x\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].line, 5);
    EXPECT_FALSE(ParseScript("key A\nkey A\nbogus\n", steps, error));
    // The two good lines before it do not save the script: one bad line makes the whole parse
    // fail, and the error names that line.
    EXPECT_EQ(error, "script:3: unknown step 'bogus'");
}

}  // namespace
}  // namespace platform::headless
