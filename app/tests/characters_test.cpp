// Characters outside the BMP (a surrogate pair in UTF-16) through the running
// program: no caret, selection end, search result or edit ever splits one,
// and a save never turns text into '?' unasked.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/tests/app_fixture.h"
#include "platform/system/codepage.h"

namespace {

const std::string kFace = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

TEST(Characters, CursorKeysAndEditsStepOverAPairAsOneCharacter) {
    const struct {
        std::string steps;
        std::string saved;
    } cases[] = {
        {"key Right\nkey Right\nkey Delete\n", "a" + kFace},
        {"key Right\nkey Right\ntype x\n", "a" + kFace + "xb"},
        {"key End\nkey Left\nkey Left\nkey Backspace\n", kFace + "b"},
        {"key End\nkey Left\nkey Backspace\n", "ab"},
        {"key Right\nkey Delete\n", "ab"},
        {"key Shift+Right\nkey Shift+Right\nkey Ctrl+X\n", "b"},
        {"key End\nkey Shift+Left\nkey Shift+Left\nkey Ctrl+X\n", "a"},
        {"key Ctrl+Right\nkey Ctrl+Right\ntype x\n", "a" + kFace + "xb"},
        {"key End\nkey Ctrl+Left\nkey Ctrl+Left\ntype x\n", "ax" + kFace + "b"},
        {"key Right\nkey Right\nkey Insert\ntype x\n", "a" + kFace + "x"},  // overwrite
        {"key Right\nkey Insert\ntype x\n", "axb"},
    };
    for (const auto& c : cases) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.txt", "a" + kFace + "b")));
        ASSERT_TRUE(f.Run(c.steps + "key Ctrl+S\n")) << c.steps << f.Failures();
        EXPECT_EQ(f.ReadFile("a.txt"), c.saved) << c.steps;
        EXPECT_TRUE(f.messages.empty()) << c.steps;
    }
}

TEST(Characters, MouseHitsLineMovesSearchAndUndoNeverStandInsideAPair) {
    // Whichever side of the pair the caret lands on, the pair stays whole.
    const std::string before = "a" + kFace + "b\nxyz";
    const std::string left = "ax" + kFace + "b\nxyz", right = "a" + kFace + "xb\nxyz";
    const std::string steps[] = {
        "key Down\nkey Right\nkey Right\nkey Up\n",
        "key Down\nkey End\nkey Up\nkey Left\n",
    };
    for (const std::string& s : steps) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.txt", before)));
        ASSERT_TRUE(f.Run(s + "type x\nkey Ctrl+S\n")) << s << f.Failures();
        const std::string saved = f.ReadFile("a.txt");
        EXPECT_TRUE(saved == left || saved == right) << s << saved;
    }
    // A click on every cell of the first line.
    for (int cell = 0; cell < 5; ++cell) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.txt", before)));
        const platform::Point at = f.View().PosToPoint({0, 0});
        const int x = f.View().ClientToScreen(at).x + cell * f.View().CharWidth() + 1;
        const int y = f.View().ClientToScreen(at).y + f.View().LineHeight() / 2;
        const std::string click = "press " + std::to_string(x) + " " + std::to_string(y) +
                                  "\nrelease " + std::to_string(x) + " " + std::to_string(y) + "\n";
        ASSERT_TRUE(f.Run(click + "type x\nkey Ctrl+S\n")) << cell << f.Failures();
        EXPECT_NE(f.ReadFile("a.txt").find(kFace), std::string::npos)
            << cell << f.ReadFile("a.txt");
        EXPECT_TRUE(f.messages.empty()) << cell;
    }
    // After an undo brings the pair back, the caret stands beside it.
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.txt", before)));
    ASSERT_TRUE(f.Run("key Right\nkey Delete\nkey Ctrl+Z\ntype x\nkey Ctrl+S\n")) << f.Failures();
    const std::string saved = f.ReadFile("a.txt");
    EXPECT_TRUE(saved == left || saved == right) << saved;
}

// The same in a dialog's text field: the file name typed into Save As. A half
// left alone there became '?' in the name, so another file was written.
TEST(Characters, TheFieldsOfDialogsStepOverAPairAsOneCharacter) {
    const struct {
        std::string steps;
        std::string name;
    } cases[] = {
        {"key Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Backspace\n",
         kFace + "b.txt"},
        {"key Home\nkey Right\nkey Right\nkey Backspace\n", "ab.txt"},
        {"key Home\nkey Right\nkey Delete\n", "ab.txt"},
        {"key Home\nkey Right\nkey Shift+Right\nkey Shift+Delete\n", "ab.txt"},
        {"key Home\nkey Right\nkey Right\ntype x\n", "a" + kFace + "xb.txt"},
    };
    for (const auto& c : cases) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.txt", "text")));
        ASSERT_TRUE(f.Run("menu File>Save As...\nkey Home\nkey Shift+End\ntype a" + kFace +
                          "b.txt\n" + c.steps + "key Enter\n"))
            << c.steps << f.Failures();
        EXPECT_EQ(f.ReadFile(c.name), "text") << c.steps;
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(f.folder))
            names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"a.txt", "profile", c.name})) << c.steps;
        EXPECT_TRUE(f.messages.empty()) << c.steps;
        std::filesystem::remove(f.Host(c.name));
    }
}

// A long name is shortened in the save prompt beside a pair, never inside it.
TEST(Characters, TheSavePromptShowsANameWithAPairWhole) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("abcdefghijkl" + kFace + ".txt", "text")));
    ASSERT_TRUE(f.Run("type x\nkey Ctrl+N\nanswer No\n")) << f.Failures();
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_EQ(f.messages[0], u"Save changes to abcdefghijkl\U0001F600.txt?");
}

// A message too wide for one row is wrapped beside a pair, never inside it:
// each row is drawn whole characters only.
TEST(Characters, AMessageIsWrappedBesideAPair) {
    AppFixture f;
    std::string faces;
    for (int i = 0; i < 30; ++i)
        faces += kFace;
    // The rows are read while the message is up, then it is closed.
    int rows = 0;
    bool looked = false;
    f.session.SetStepSource([&](std::vector<platform::headless::Step>& steps) {
        if (looked)
            return false;
        looked = true;
        for (const auto& drawn : f.session.TextLog()) {
            const std::u16string& t = drawn.text;
            if (t.find(u"\U0001F600") == std::u16string::npos)
                continue;
            // A message's rows come as one text, broken with '\n'.
            for (std::size_t start = 0, end; start <= t.size(); start = end + 1) {
                end = std::min(t.find(u'\n', start), t.size());
                const std::u16string_view row = std::u16string_view(t).substr(start, end - start);
                ++rows;
                EXPECT_EQ(
                    platform::FirstUnstorable(platform::CodePage::Utf8, row.data(), row.size()),
                    row.size())
                    << platform::ToUtf8(row);
            }
        }
        steps = AppFixture::Steps("answer OK\n");
        return true;
    });
    // A file in a folder that is not there: the message names the whole path.
    EXPECT_FALSE(f.Start(f.Device("missing/" + faces + ".txt")));
    ASSERT_EQ(f.messages.size(), 1u) << f.Failures();
    EXPECT_GE(rows, 2);  // the message did need more than one row
}

TEST(Characters, ASearchForHalfAPairFindsNothing) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.txt", "a" + kFace + "b")));
    // Either half of the pair alone, as a search text.
    for (const char16_t half : {u'\xD83D', u'\xDE00'}) {
        TextPos found{-1, -1};
        EXPECT_FALSE(f.View().SearchText(std::u16string(1, half), {0, 0}, 0, true, found));
    }
    TextPos found;
    EXPECT_TRUE(f.View().SearchText(u"b", {0, 0}, 0, true, found));
    EXPECT_EQ(found, (TextPos{3, 0}));
}

TEST(Characters, ASaveThatWouldTurnTextIntoQuestionMarksIsRefusedAndSaysWhere) {
    {
        AppFixture f;
        const std::u16string path = f.MakeFile("a.txt", "one\ntwo\n");
        ASSERT_TRUE(f.Start(path));
        // A first half typed alone goes in alone, so nothing typed is lost...
        ASSERT_TRUE(f.Run("key Down\nkey End\n")) << f.Failures();
        f.session.Backend().Queue({platform::InputKind::Char, 0, 0, u'\xD83D'});
        f.session.Backend().Queue({platform::InputKind::Char, 0, 0, u'!'});
        // ...and the UTF-8 code page cannot store it: nothing is written.
        ASSERT_TRUE(
            f.Run("wait 10\nkey Ctrl+S\nexpect-message The file was not saved.\\n\\nLine 2 "
                  "holds a character that the code page cannot store.\nanswer OK\n"))
            << f.Failures();
        EXPECT_EQ(f.ReadFile("a.txt"), "one\ntwo\n");
        EXPECT_TRUE(f.Doc().IsModified());
        EXPECT_EQ(f.messages.size(), 1u);
    }
    // The 1252 code page lacks most characters: the same refusal, no '?'.
    platform::SetActiveCodePage(platform::CodePage::Windows1252);
    AppFixture g;
    ASSERT_TRUE(g.Start(g.MakeFile("b.txt", "x\n")));
    ASSERT_TRUE(
        g.Run("type \xC4\x81\nkey Ctrl+S\nexpect-message The file was not saved.\\n\\nLine 1 "
              "holds a character that the code page cannot store.\nanswer OK\n"))
        << g.Failures();
    EXPECT_EQ(g.ReadFile("b.txt"), "x\n");
    ASSERT_TRUE(g.Run("key Backspace\ntype \xC3\xA9\nkey Ctrl+S\n")) << g.Failures();
    EXPECT_EQ(g.ReadFile("b.txt"), "\xE9x\n");
    platform::SetActiveCodePage(platform::CodePage::Utf8);
}

}  // namespace
