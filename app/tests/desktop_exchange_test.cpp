// What the program exchanges with the desktop beside the clipboard: the
// selected text offered to other programs and pasted by the middle button,
// and files dropped on the window.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/tests/app_fixture.h"

namespace {

struct Exchange : AppFixture {
    platform::headless::MemoryClipboard& Primary() {
        return session.Backend().MemoryPrimarySelection();
    }
    platform::headless::MemoryClipboard& Clipboard() {
        return session.Backend().MemoryClipboardStore();
    }
    // The screen point in the middle of a character cell of the editor.
    platform::Point Cell(TextPos pos) {
        CSampleView& view = View();
        const platform::Point p = view.PosToPoint(pos);
        return view.ClientToScreen({p.x + view.CharWidth() / 2, p.y + view.LineHeight() / 2});
    }
    // Pressed just right of the left edge of a position's cell.
    void MiddleClick(TextPos pos) {
        CSampleView& view = View();
        const platform::Point p = view.PosToPoint(pos);
        platform::InputEvent e{platform::InputKind::MiddleClick};
        e.point = view.ClientToScreen({p.x + 1, p.y + view.LineHeight() / 2});
        session.Backend().Queue(e);
    }
    void Drop(const std::vector<std::string>& hostPaths) {
        for (std::size_t i = 0; i < hostPaths.size(); ++i) {
            platform::InputEvent e{platform::InputKind::FileDrop};
            e.text = platform::FromUtf8(hostPaths[i]);
            e.cursor = static_cast<int>(i);
            session.Backend().Queue(e);
        }
    }
    std::u16string Line(int line) { return std::u16string(Doc().TextBuffer().LineView(line)); }
};

TEST(DesktopSelection, SelectingOffersTheTextOnceItStandsAndLeavesTheClipboardAlone) {
    Exchange f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.txt", "alpha beta\ngamma\n")));
    // A burst of Shift+arrows: offered once it stands, as it stands then.
    ASSERT_TRUE(f.Run("key Shift+Down\nkey Shift+Right\nkey Shift+Right\n")) << f.Failures();
    EXPECT_FALSE(f.Primary().UnicodeText().has_value()) << "offered before the selection stood";
    ASSERT_TRUE(f.Run("wait 300\n")) << f.Failures();
    EXPECT_EQ(f.Primary().UnicodeText().value_or(u"(none)"), u"alpha beta\r\nga");
    // Selecting with the mouse (a double click takes a word) offers it too.
    ASSERT_TRUE(f.Run("key Down\n")) << f.Failures();
    const platform::Point word = f.Cell({1, 0});
    ASSERT_TRUE(
        f.Run("dblclick " + std::to_string(word.x) + " " + std::to_string(word.y) + "\nwait 300\n"))
        << f.Failures();
    EXPECT_EQ(f.Primary().UnicodeText().value_or(u"(none)"), u"alpha");
    // Taking the selection away leaves what was offered; the clipboard never saw any of it.
    ASSERT_TRUE(f.Run("key Right\nwait 300\n")) << f.Failures();
    EXPECT_EQ(f.Primary().UnicodeText().value_or(u"(none)"), u"alpha");
    EXPECT_FALSE(f.Clipboard().UnicodeText().has_value());
}

TEST(DesktopSelection, TheMiddleButtonPastesTheDesktopSelectionWhereItIsPressed) {
    Exchange f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.txt", "alpha beta\ngamma\n")));
    f.Clipboard().SetUnicodeText(u"from the clipboard");
    struct Case {
        std::u16string offered;  // by another program
        TextPos at;
        std::u16string line0, line1;
        TextPos caret;
    };
    const Case cases[] = {
        {u"XY", {2, 1}, u"alpha beta", u"gaXYmma", {4, 1}},
        {u"one\r\ntwo ", {6, 0}, u"alpha one", u"two beta", {4, 1}},
        // Just past the line's end: at its end.
        {u"!", {10, 0}, u"alpha beta!", u"gamma", {11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.offered));
        // A selection elsewhere stays in the text: the paste goes where the button was.
        ASSERT_TRUE(f.Run("key Ctrl+Home\nkey Shift+Right\n")) << f.Failures();
        f.Primary().SetUnicodeText(c.offered);
        f.MiddleClick(c.at);
        ASSERT_TRUE(f.Run("wait 300\n")) << f.Failures();
        EXPECT_EQ(f.Line(0), c.line0);
        EXPECT_EQ(f.Line(1), c.line1);
        EXPECT_EQ(f.View().CaretPosition(), c.caret);
        EXPECT_FALSE(f.View().HasSelection());
        // Nothing was offered or copied by the paste.
        EXPECT_EQ(f.Primary().UnicodeText().value_or(u"(none)"), c.offered);
        EXPECT_EQ(f.Clipboard().UnicodeText().value_or(u"(none)"), u"from the clipboard");
        // One undo step takes it back whole.
        ASSERT_TRUE(f.Run("key Ctrl+Z\n")) << f.Failures();
        EXPECT_EQ(f.Line(0), u"alpha beta");
        EXPECT_EQ(f.Line(1), u"gamma");
    }
    // Nothing offered: nothing pasted, and the clipboard's paste is not taken instead.
    f.Primary().Empty();
    f.MiddleClick({2, 1});
    ASSERT_TRUE(f.Run("wait 10\n")) << f.Failures();
    EXPECT_EQ(f.Line(1), u"gamma");
    EXPECT_FALSE(f.Doc().IsModified());
}

TEST(FileDrops, TheFirstFileOpensHereAfterTheSavePromptTheOthersInWindowsOfTheirOwn) {
    Exchange f;
    std::vector<std::pair<std::string, std::string>> started;
    CMainFrame::SetProgramStarter([&](std::string_view program, std::string_view arg) {
        started.emplace_back(program, arg);
        return true;
    });
    const std::u16string a = f.MakeFile("a.cpp", "aaa\n");
    f.MakeFile("b.cpp", "bbb\n");
    f.MakeFile("c d.cpp", "ccc\n");
    f.MakeFile("e.cpp", "eee\n");
    ASSERT_TRUE(f.Start(a));
    ASSERT_TRUE(f.Run("type x\n")) << f.Failures();

    // Cancel at the prompt: the window keeps its file and its change.
    f.Drop({f.Host("b.cpp")});
    ASSERT_TRUE(f.Run("expect-message Save changes to a.cpp?\nanswer Cancel\n")) << f.Failures();
    EXPECT_EQ(f.Doc().PathName(), a);
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_TRUE(started.empty());

    f.Drop({f.Host("b.cpp"), f.Host("c d.cpp"), f.Host("e.cpp")});
    ASSERT_TRUE(f.Run("expect-message Save changes to a.cpp?\nanswer No\n"))
        << f.Failures();
    CMainFrame::SetProgramStarter(nullptr);
    EXPECT_EQ(f.Doc().PathName(), f.Device("b.cpp"));
    EXPECT_EQ(f.Line(0), u"bbb");
    EXPECT_EQ(f.ReadFile("a.cpp"), "aaa\n");  // No: the change went
    const std::vector<std::pair<std::string, std::string>> others = {
        {"/opt/tessel/bin/tessel", f.Host("c d.cpp")}, {"/opt/tessel/bin/tessel", f.Host("e.cpp")}};
    EXPECT_EQ(started, others);
    // A dropped file is a recent file, as one opened with Open.
    ASSERT_NE(f.app.RecentFiles(), nullptr);
    ASSERT_FALSE(f.app.RecentFiles()->Empty());
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), f.Device("b.cpp"));
}

}  // namespace
