// The status line in the menu bar: where the caret is, the selection, the
// modes and the modified mark, after a table of moves through the program.

#include <gtest/gtest.h>

#include <string>

#include "app/tests/app_fixture.h"
#include "platform/system/codepage.h"

namespace {

std::string Status(AppFixture& f) {
    std::u16string text;
    EXPECT_TRUE(f.session.App().GetAutomation().statusText(text));
    return platform::ToUtf8(text);
}

TEST(StatusLine, FollowsEveryMoveEditAndMode) {
    AppFixture f;
    // Tabs count as the cells they cover; a wide character as two.
    const std::u16string path = f.MakeFile("t.cpp",
                                           "a\tb\r\n\tx\r\n\xE4\xB8\xAD"
                                           "c\r\n");
    ASSERT_TRUE(f.Start(path));
    const struct {
        const char* steps;
        const char* status;
    } moves[] = {
        {"", "Ln 1, Col 1  CR LF  UTF-8"},
        {"key End\n", "Ln 1, Col 6  CR LF  UTF-8"},
        {"key Left\n", "Ln 1, Col 5  CR LF  UTF-8"},
        {"key Left\n", "Ln 1, Col 2  CR LF  UTF-8"},
        {"key Down\nkey End\n", "Ln 2, Col 6  CR LF  UTF-8"},
        {"key Down\nkey End\n", "Ln 3, Col 4  CR LF  UTF-8"},
        // Line breaks count one character each.
        {"key Shift+Ctrl+Home\n", "Ln 1, Col 1  Sel 9  CR LF  UTF-8"},
        {"key Shift+Down\n", "Ln 2, Col 1  Sel 5  CR LF  UTF-8"},
        {"key Shift+Right\n", "Ln 2, Col 5  Sel 4  CR LF  UTF-8"},
        {"key Ctrl+A\n", "Ln 4, Col 1  Sel 10  CR LF  UTF-8"},
        {"key Ctrl+Home\nkey Insert\n", "Ln 1, Col 1  OVR  CR LF  UTF-8"},
        {"type z\n", "Ln 1, Col 2  OVR  CR LF  UTF-8  Modified"},
        {"key Insert\nkey Ctrl+Z\nkey Home\n", "Ln 1, Col 1  CR LF  UTF-8"},
        {"key Ctrl+End\ntype \\n\\n\n", "Ln 6, Col 1  CR LF  UTF-8  Modified"},
        {"key Shift+Up\nkey Shift+Up\nkey Shift+Up\n",
         "Ln 3, Col 1  Sel 5  CR LF  UTF-8  Modified"},
        {"key Delete\n", "Ln 3, Col 1  CR LF  UTF-8  Modified"},
    };
    for (const auto& move : moves) {
        ASSERT_TRUE(f.Run(std::string(move.steps) + "expect-status " + move.status + "\n"))
            << move.steps << f.Failures();
    }
    // The status line is what the bar shows.
    ASSERT_TRUE(f.Run("expect-text Ln 3, Col 1\n")) << f.Failures();
}

TEST(StatusLine, NamesTheLineEndsAndTheCodePage) {
    const struct {
        const char* bytes;
        const char* words;
    } files[] = {
        {"x\r\ny\r\n", "CR LF"},
        {"x\ny\n", "LF"},
        {"x\n\ry\n\r", "LF CR"},
    };
    for (const auto& file : files) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("e.txt", file.bytes)));
        EXPECT_EQ(Status(f), std::string("Ln 1, Col 1  ") + file.words + "  UTF-8");
    }
    AppFixture f;
    ASSERT_TRUE(f.Start());
    platform::SetActiveCodePage(platform::CodePage::Windows1252);
    const std::string shown = Status(f);
    platform::SetActiveCodePage(platform::CodePage::Utf8);
    EXPECT_EQ(shown, "Ln 1, Col 1  CR LF  Windows-1252");
}

}  // namespace
