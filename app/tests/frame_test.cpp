// Start-up, the main frame, its menu bar and keys, Find and Find Next, the
// About box and the font size setting, through the running application.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/app_resources.h"
#include "app/tests/app_fixture.h"
#include "dialogs/dialog_templates.h"
#include "edit/find_replace_templates.h"
#include "edit/search_history.h"
#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/dialog_template.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/keys.h"
#include "view/view_accelerators.h"

namespace {

// A dialog of one of the program's templates that notes where its controls
// stand each time it lays them out.
class LayoutWatch : public platform::Dialog {
  public:
    using Dialog::Dialog;
    struct Placed {
        platform::ControlKind kind;
        int id;
        std::u16string text;
        int textWidth;  // of the text as drawn, without access marks
        platform::Rect rect;
    };
    struct Layout {
        platform::Size screen;
        platform::Rect client, window;
        std::vector<Placed> controls;
    };
    std::vector<Layout> layouts;

  protected:
    // Noted after a screen change too: a box that keeps its size only moves.
    void OnScreenResized() override {
        Dialog::OnScreenResized();
        Note();
    }
    void LayoutControls() override {
        Dialog::LayoutControls();
        Note();
    }

  private:
    void Note() {
        Layout l{platform::Application::Current().ScreenSize(), ClientRect(), WindowRect(), {}};
        for (const auto& c : Controls()) {
            if (c->Kind() == platform::ControlKind::SipPref)
                continue;
            const std::u16string plain = platform::StripAccessMarks(c->Text());
            l.controls.push_back({c->Kind(), c->ControlId(), c->Text(),
                                  c->GetFont().TextExtent(plain).width, c->WindowRect()});
        }
        layouts.push_back(std::move(l));
    }
};

// On the device's 480x640 screen the dialogs fill it as there (Replace: a box
// as wide as the screen less a margin); on a larger window each takes the
// room its controls need, centred over it, a list a share of the window.
TEST(Dialogs, EveryDialogFitsItsContentAndFollowsAResize) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    RegisterFindReplaceTemplates();
    RegisterDialogTemplates();
    using platform::ControlKind;
    const int ids[] = {IDD_FIND, IDD_REPLACE, IDD_JUMP_TO_LINE, IDD_OPTIONS, IDD_OUTLINE};
    for (int id : ids) {
        SCOPED_TRACE(id);
        LayoutWatch d(id);
        ASSERT_TRUE(f.RunWith([&] { d.DoModal(); },
                              "resize 640 400\nresize 1920 1080\nkey Escape\nresize 480 640\n"))
            << f.Failures();
        ASSERT_FALSE(d.layouts.empty());
        // The last layout at each screen size.
        std::vector<const LayoutWatch::Layout*> at;
        for (const platform::Size screen :
             {platform::Size{480, 640}, platform::Size{640, 400}, platform::Size{1920, 1080}}) {
            const LayoutWatch::Layout* last = nullptr;
            for (const auto& l : d.layouts)
                if (l.screen == screen)
                    last = &l;
            ASSERT_NE(last, nullptr) << screen.width;
            at.push_back(last);
        }
        const platform::DialogTemplate t = *platform::LoadDialogTemplate(id);
        const int fitted = t.rect.Height() + platform::kTitleBarHeight + 2;  // title bar, border
        if (id == IDD_REPLACE) {
            EXPECT_EQ(at[0]->window,
                      (platform::Rect::FromSize({8, (640 - fitted) / 2}, {464, fitted})));
        } else {
            EXPECT_EQ(at[0]->window, (platform::Rect{0, 0, 480, 640}));
        }
        for (const LayoutWatch::Layout* l : {at[1], at[2]}) {
            const platform::Rect w = l->window;
            SCOPED_TRACE(l->screen.width);
            if (id == IDD_OUTLINE) {
                // A list takes half the width and two thirds of the height, or what fits.
                EXPECT_EQ(w.Width(), std::max(480, l->screen.width / 2));
                EXPECT_EQ(w.Height(), std::min(l->screen.height, l->screen.height * 2 / 3 > fitted
                                                                     ? l->screen.height * 2 / 3
                                                                     : fitted));
            } else {
                EXPECT_EQ(w.Width(), id == IDD_REPLACE ? 464 : 480);
                EXPECT_EQ(w.Height(), fitted);
            }
            EXPECT_EQ(w.left, (l->screen.width - w.Width()) / 2);
            EXPECT_EQ(w.top, (l->screen.height - w.Height()) / 2);
        }
        for (const LayoutWatch::Layout* l : at) {
            int reach = 0;
            for (const auto& c : l->controls) {
                SCOPED_TRACE(platform::ToUtf8(c.text));
                EXPECT_GE(c.rect.left, 0);
                EXPECT_LE(c.rect.right, l->client.right);
                EXPECT_LE(c.rect.bottom, l->client.bottom);
                if (c.kind == ControlKind::Static && c.id == -1) {
                    EXPECT_GE(c.rect.Width(), c.textWidth);  // no label is cut
                }
                if (c.kind != ControlKind::Edit && c.kind != ControlKind::ListBox)
                    continue;
                reach = std::max(reach, c.rect.right);
                for (const auto& other : l->controls) {
                    if (&other != &c) {
                        EXPECT_FALSE(other.rect.Intersects(c.rect)) << platform::ToUtf8(other.text);
                    }
                }
                if (c.kind == ControlKind::ListBox) {
                    EXPECT_EQ(c.rect.bottom, l->client.bottom - 4);  // the outline fills it
                }
            }
            // The fields reach across: to the right margin, or to a spin control or a
            // history list there.
            EXPECT_GE(reach, l->client.right - 4 - 15);
        }
    }
}

TEST(Editing, AnInputMethodsCompositionShowsAtTheCaretUntilItIsTyped) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    // The composition is given to the view without being typed, so the buffer goes on holding just
    // "x" while the screen shows more.
    ASSERT_TRUE(f.Run("type x\ncompose \u306B\u307B\n")) << f.Failures();
    f.session.Settle();
    // Shown after the caret, the caret at its end; the text holds none of it yet.
    EXPECT_EQ(f.View().CompositionText(), u"\u306B\u307B");
    EXPECT_EQ(std::u16string(f.Doc().TextBuffer().LineText(0), f.Doc().TextBuffer().LineLength(0)),
              u"x");
    EXPECT_TRUE(f.session.TextShown(u"\u306B\u307B"));
    const platform::Point caret = f.session.App().CaretPos();
    // A wide character takes two cells, so two of them move the caret four cells past column 1,
    // although the text position itself has not moved.
    EXPECT_EQ(caret.x,
              f.View().PosToPoint({1, 0}).x + 4 * f.View().CharWidth());  // two wide characters
    // Inside a line the text after the caret makes room, and comes back once
    // the composition ends.
    ASSERT_TRUE(f.Run("type yz\nkey Left\nkey Left\ncompose \u306B\u307B\n")) << f.Failures();
    f.session.Settle();
    EXPECT_TRUE(f.session.TextShown(u"x\u306B\u307Byz"));
    // An empty composition ends the current one without typing anything, so the line must look
    // exactly as it did before.
    ASSERT_TRUE(f.Run("compose\n")) << f.Failures();
    f.session.Settle();
    EXPECT_TRUE(f.session.TextShown(u"xyz"));
    // Removes y and z after the caret, so that the committed characters below follow a plain "x".
    ASSERT_TRUE(f.Run("key Delete\nkey Delete\n")) << f.Failures();
    // Committed: typed as characters, the composition gone, the caret after them.
    ASSERT_TRUE(f.Run("compose\ntype \u65E5\u672C\nexpect-caret 3 0\n")) << f.Failures();
    f.session.Settle();
    EXPECT_TRUE(f.View().CompositionText().empty());
    EXPECT_EQ(std::u16string(f.Doc().TextBuffer().LineText(0), f.Doc().TextBuffer().LineLength(0)),
              u"x\u65E5\u672C");
    EXPECT_FALSE(f.session.TextShown(u"\u306B\u307B"));
    // The caret stands at the plain place of column 3, with nothing added for a composition.
    // Columns count characters, so x and two wide ones make 3, although they fill five cells.
    EXPECT_EQ(f.session.App().CaretPos().x, f.View().PosToPoint({3, 0}).x);
}

TEST(StartUp, WritesTheFileTypesNamingTheRealProgram) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    // The quotes keep a program path with blanks in one piece. The file's own path follows without
    // quotes, which works because start-up takes the whole command line as one path.
    const std::u16string command = u"\"/opt/tessel/bin/tessel\" %1";
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u".c", u"tessel_file"},
        {u".cpp", u"tessel_file"},
        {u".rc", u"tessel_file"},
        {u".h", u"tessel_header_file"},
        {u".dsp", u"tessel_project_file"},
        {u".vcxproj", u"tessel_project_file"},
        {u".csp", u"tessel_project_file"},
        {u"tessel_file", u"Tessel File"},
        {u"tessel_header_file", u"Tessel Header File"},
        {u"tessel_project_file", u"Tessel Project File"},
        {u"tessel_file\\Shell\\Open\\Command", command},
        {u"tessel_header_file\\Shell\\Open\\Command", command},
        {u"tessel_project_file\\Shell\\Open\\Command", command},
        {u"tessel_file\\DefaultIcon", u"/opt/tessel/bin/tessel, -101"},
        {u"tessel_header_file\\DefaultIcon", u"/opt/tessel/bin/tessel, -102"},
        {u"tessel_project_file\\DefaultIcon", u"/opt/tessel/bin/tessel, -103"},
    };
    // Each extension leads to a type name, and the type name to its title, command and icon. A
    // wrong name in the first step would leave the others unused, so both ends are checked.
    for (const auto& [key, value] : expected)
        EXPECT_EQ(f.ClassesValue(key), value) << platform::ToUtf8(key);
    // The folder keeps its last slash, so a file name can be joined straight on to it:
    // /opt/tessel/bin/ and Tessel.htm.
    EXPECT_EQ(f.app.ProgramFolder(), "/opt/tessel/bin/");
    EXPECT_EQ(f.app.AppName(), u"tessel");
}

TEST(StartUp, CommandLineIsOnePathWithBlanksQuotedOrNot) {
    for (const bool quoted : {false, true}) {
        AppFixture f;
        ::mkdir(f.Host("My Project").c_str(), 0777);
        const std::u16string path = f.MakeFile("My Project/main.cpp", "int main;\n");
        // Without quotes the blank in "My Project" must not split the path; with them, the quotes
        // must not become part of the name.
        ASSERT_TRUE(f.Start(quoted ? u"\"" + path + u"\"" : path));
        EXPECT_EQ(f.Doc().PathName(), path);
        EXPECT_EQ(f.Frame().Caption(), u"Tessel");
        EXPECT_TRUE(f.EditorHasFocus());
    }
}

TEST(MainFrame, MenuBarHoldsTheMenusAndTheFourButtons) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    const auto menu = platform::LoadMenuResource(IDR_MAINFRAME);
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->popups.size(), 2u);
    // The Part's fourteen File items and New Window after New Project.
    ASSERT_EQ(menu->popups[0].items.size(), 15u);
    EXPECT_EQ(menu->popups[0].items[2].command, ID_FILE_NEW_WINDOW);
    EXPECT_EQ(menu->popups[1].items.size(), 14u);
    // Every shortcut shown is written Ctrl+Key and gives its item's command,
    // from the editor's keys, the frame's or the desktop's.
    const platform::AcceleratorTable frameKeys = MainFrameAccelerators();
    const platform::AcceleratorTable desktopKeys = DesktopAccelerators();
    std::vector<std::uint32_t> commands;
    int shortcuts = 0;
    for (const auto& popup : menu->popups) {
        for (const auto& item : popup.items) {
            commands.push_back(item.command);
            const std::size_t tab = item.text.find(u'\t');
            if (tab == std::u16string::npos)
                continue;
            const std::string keys = platform::ToUtf8(item.text.substr(tab + 1));
            SCOPED_TRACE(keys);
            EXPECT_EQ(keys.find('-'), std::string::npos);
            const auto combo = platform::ParseKeyCombo(keys);
            ASSERT_TRUE(combo.has_value());
            int command = ViewAcceleratorTable().Lookup(combo->key, combo->modifiers);
            if (command == 0)
                command = frameKeys.Lookup(combo->key, combo->modifiers);
            if (command == 0)
                command = desktopKeys.Lookup(combo->key, combo->modifiers);
            // Ctrl+N is the framework's New, which New Source File is.
            EXPECT_EQ(static_cast<std::uint32_t>(command),
                      item.command == ID_FILE_NEW_SOURCE ? 57600u : item.command);
            ++shortcuts;
        }
    }
    EXPECT_EQ(shortcuts, 18);  // New Window's Ctrl+Shift+N among them
    for (const std::uint32_t listed :
         {ID_EDIT_REDO, ID_EDIT_SELECT_ALL, ID_EDIT_REPEAT, ID_EDIT_FIND_PREVIOUS}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), listed), commands.end()) << listed;
    }
    const auto toolbar = platform::LoadToolbarResource(IDR_MAINFRAME);
    ASSERT_TRUE(toolbar.has_value());
    std::vector<std::uint32_t> buttons;
    for (const auto& b : toolbar->buttons)
        buttons.push_back(b.command);
    EXPECT_EQ(buttons, (std::vector<std::uint32_t>{32778, 32771, 0, 57636, 32779}));
    f.session.Settle();
    EXPECT_TRUE(f.session.TextShown(u"File"));
    EXPECT_TRUE(f.session.TextShown(u"Edit"));
    ASSERT_NE(f.Frame().GetMenuBar(), nullptr);
}

TEST(MainFrame, ShowProjectWithoutAProjectAndThePaneKeysDoNothing) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "abc\n");
    ASSERT_TRUE(f.Start(path));
    EXPECT_FALSE(f.Frame().UpdateCommand(ID_SHOW_PROJECT).Enabled());
    // The keys have to pass without a message, an edit, a caret move or a loss of focus; the
    // checks below cover these one by one.
    ASSERT_TRUE(f.Run("key Ctrl+1\nkey F6\nkey Shift+F6\n")) << f.Failures();
    EXPECT_TRUE(f.messages.empty());
    EXPECT_FALSE(f.Doc().IsModified());
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 0}));
    EXPECT_TRUE(f.EditorHasFocus());
}

// "abc" at column 2 of lines 19, 87 and 99 of 102 lines.
std::string ThreeMatchFile() {
    std::string text;
    for (int y = 0; y < 102; ++y)
        text += (y == 19 || y == 87 || y == 99) ? "x abc\n" : "line\n";
    return text;
}

std::string FindScript(const std::string& what, const std::string& options = "") {
    return "key Ctrl+F\nset " + std::to_string(IDC_FIND_WHAT) + " " + what + "\n" + options +
           "answer Find Next\n";
}

std::string JumpTo(int line) {
    return "key Ctrl+G\nset " + std::to_string(IDC_NUMBER) + " " + std::to_string(line) +
           "\nanswer OK\n";
}

TEST(MainFrame, FindSelectsTheFirstMatchFromTheCaretInTheChosenDirection) {
    struct Case {
        const char* name;
        std::string keys;     // where the caret goes first
        std::string options;  // the dialog's buttons pressed before Find Next
        int line;             // the match selected
    };
    const Case cases[] = {
        {"down from line 95", JumpTo(96), "", 99},
        {"up from line 95", JumpTo(96), "answer Up\n", 87},
        {"down from the top", "", "", 19},
        {"down after the last, wrapping", "key Ctrl+End\n", "", 19},
        {"up from the top, wrapping", "", "answer Up\n", 99},
        // Text selected at a match: Find takes it again, as it is the first
        // match from the selection's start.
        {"down from a selected match", JumpTo(88) + "key End\nkey Shift+Home\n", "", 87},
        {"up from a selected match", JumpTo(88) + "key End\nkey Shift+Ctrl+Left\n", "answer Up\n",
         19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", ThreeMatchFile())));
        ASSERT_TRUE(f.Run(c.keys)) << f.Failures();
        ASSERT_TRUE(f.Run(FindScript("abc", c.options))) << f.Failures();
        TextPos from, to;
        f.View().SelectedRange(from, to);
        EXPECT_EQ(from, (TextPos{2, c.line}));
        EXPECT_EQ(to, (TextPos{5, c.line}));
        EXPECT_EQ(f.View().CaretPosition(), to);
        EXPECT_EQ(f.Frame().LastSearchText(), u"abc");
        EXPECT_TRUE(f.messages.empty());
    }
}

TEST(MainFrame, FindOpensWithTheLastSearchOrTheSelectedText) {
    {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", "one Two three\nTWO two\n")));
        // Nothing typed: the field holds what was searched for last, with its options.
        ASSERT_TRUE(f.Run(FindScript("two", "answer Match case\nanswer Up\n") +
                          "key Ctrl+End\nkey Ctrl+F\nanswer Find Next\n"))
            << f.Failures();
        EXPECT_EQ(f.View().CaretPosition(), (TextPos{7, 1}));  // case-sensitive, upwards
        // A selection on one line is what the field starts with.
        ASSERT_TRUE(
            f.Run("key Ctrl+Home\nkey Shift+Right\nkey Shift+Right\nkey Shift+Right\n"
                  "key Ctrl+F\nanswer Down\nanswer Find Next\n"))
            << f.Failures();
        EXPECT_EQ(f.Frame().LastSearchText(), u"one");
        EXPECT_EQ(f.View().CaretPosition(), (TextPos{3, 0}));
    }
    // The next start of the program offers the stored text and options.
    AppFixture next(true);
    ASSERT_TRUE(next.Start(next.MakeFile("b.cpp", "xone one ONE\n")));
    ASSERT_TRUE(next.Run("key Ctrl+F\nanswer Match whole word only\nanswer Find Next\n"))
        << next.Failures();
    EXPECT_EQ(next.Frame().LastSearchText(), u"one");
    EXPECT_EQ(next.View().CaretPosition(), (TextPos{8, 0}));  // match case from the store
}

TEST(MainFrame, FindNextStepsThroughTheTextAndSaysWhenNothingIsThere) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "Abc\nabc\n");
    ASSERT_TRUE(f.Start(path));
    // Before any Find it does nothing.
    ASSERT_TRUE(f.Run("key Ctrl+3\n")) << f.Failures();
    EXPECT_FALSE(f.View().HasSelection());
    EXPECT_TRUE(f.messages.empty());

    ASSERT_TRUE(f.Run("key Ctrl+F\nset " + std::to_string(IDC_FIND_WHAT) + " abc\nanswer OK\n"))
        << f.Failures();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{3, 0}));
    ASSERT_TRUE(f.Run("key Ctrl+3\n")) << f.Failures();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{3, 1}));
    ASSERT_TRUE(f.Run("key Ctrl+3\n")) << f.Failures();  // wraps to the top
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{3, 0}));
    EXPECT_TRUE(f.EditorHasFocus());

    ASSERT_TRUE(
        f.Run("key Ctrl+F\nset " + std::to_string(IDC_FIND_WHAT) +
              " zzz\nanswer OK\nexpect-message Text not found.\nanswer OK\nanswer Cancel\n"))
        << f.Failures();
    EXPECT_EQ(f.Frame().LastSearchText(), u"abc");  // a cancelled Find keeps the old text
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{3, 0}));
}

// Repeated Find Next visits every occurrence once per round, in text order
// downwards and in reverse order upwards, from wherever the first one is.
TEST(MainFrame, RepeatedFindNextVisitsEveryOccurrenceOncePerRoundBothWays) {
    struct Case {
        const char* name;
        std::string text;
        std::string what;
        std::string options;
        std::vector<TextPos> starts;  // every acceptable occurrence, in text order
    };
    const Case cases[] = {
        {"one line", "abc abc abc", "abc", "", {{0, 0}, {4, 0}, {8, 0}}},
        {"two lines", "abc x abc\nabc\n", "abc", "", {{0, 0}, {6, 0}, {0, 1}}},
        {"one only", "x\n  abc\n", "ABC", "", {{2, 1}}},
        {"overlapping", "aaaa\n", "aa", "", {{0, 0}, {1, 0}, {2, 0}}},
        {"touching", "ababab\nab", "ab", "", {{0, 0}, {2, 0}, {4, 0}, {0, 1}}},
        {"match case", "Ab ab AB\nab", "ab", "answer Match case\n", {{3, 0}, {0, 1}}},
        {"whole words",
         "xab ab ab_ (ab)\nab\n",
         "ab",
         "answer Match whole word only\n",
         {{4, 0}, {12, 0}, {0, 1}}},
        {"blank lines between", "\n\nabc\n\n\nabc abc\n\n", "abc", "", {{0, 2}, {0, 5}, {4, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto length = static_cast<int>(c.what.size());
        const auto n = static_cast<int>(c.starts.size());
        for (const bool up : {false, true}) {
            SCOPED_TRACE(up ? "up" : "down");
            AppFixture f;
            ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", c.text)));
            // Down from the top, up from the end of the text.
            ASSERT_TRUE(f.Run((up ? "key Ctrl+End\n" : "") +
                              FindScript(c.what, c.options + (up ? "answer Up\n" : ""))))
                << f.Failures();
            // Two rounds and one more: each in turn, then the first again.
            for (int i = 0; i <= 2 * n; ++i) {
                if (i > 0) {
                    ASSERT_TRUE(f.Run("key Ctrl+3\n")) << f.Failures();
                }
                const TextPos expected = c.starts[up ? n - 1 - i % n : i % n];
                TextPos from, to;
                f.View().SelectedRange(from, to);
                EXPECT_EQ(from, expected) << "visit " << i;
                EXPECT_EQ(to, (TextPos{expected.x + length, expected.y})) << "visit " << i;
            }
            EXPECT_TRUE(f.messages.empty());
        }
    }
}

TEST(MainFrame, F3FindsTheNextAndShiftF3ThePreviousWhicheverWayFindWent) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", "ab x ab\nab\n")));
    // Before any Find both do nothing, and the menu shows them greyed.
    ASSERT_TRUE(f.Run("key F3\nkey Shift+F3\n")) << f.Failures();
    EXPECT_FALSE(f.View().HasSelection());
    EXPECT_FALSE(f.Frame().UpdateCommand(ID_EDIT_REPEAT).Enabled());
    EXPECT_TRUE(f.messages.empty());
    // Find upwards from the end: the last one.
    ASSERT_TRUE(f.Run("key Ctrl+End\n" + FindScript("ab", "answer Up\n"))) << f.Failures();
    auto selected = [&] {
        TextPos from, to;
        f.View().SelectedRange(from, to);
        return from;
    };
    EXPECT_EQ(selected(), (TextPos{0, 1}));
    const std::pair<const char*, TextPos> steps[] = {
        {"key F3\n", {0, 0}},  // down, wrapping
        {"key F3\n", {5, 0}},
        {"key Shift+F3\n", {0, 0}},
        {"key Shift+F3\n", {0, 1}},  // up, wrapping
        {"menu Edit>Find Previous\n", {5, 0}},
        {"menu Edit>Find Next\n", {0, 1}},
        {"key Ctrl+3\n", {5, 0}},  // the dialog's own direction
    };
    for (const auto& [keys, at] : steps) {
        ASSERT_TRUE(f.Run(keys)) << keys << f.Failures();
        EXPECT_EQ(selected(), at) << keys;
    }
    EXPECT_TRUE(f.messages.empty());
}

// "Regular expression" in Find: PCRE2 patterns on one line at a time, the
// plain search unchanged without it, a bad pattern named with its position,
// and a pattern that would run for ever stopped at its limit.
TEST(MainFrame, FindWithARegularExpression) {
    struct Case {
        const char* name;
        std::string text;
        std::string what;
        std::string options;
        std::string message;  // shown instead of a match
        TextPos from, to;     // the match, then the next one (F3)
        TextPos nextFrom, nextTo;
    };
    const Case cases[] = {
        // Backslashes are doubled in a script: the pattern is \d{2,}.
        {"digits",
         "a1 b22 c333\n",
         "\\\\d{2,}",
         "answer Regular expression\n",
         "",
         {4, 0},
         {6, 0},
         {8, 0},
         {11, 0}},
        {"plain dot", "abc a.c\n", "a.c", "", "", {4, 0}, {7, 0}, {4, 0}, {7, 0}},
        {"regex dot",
         "abc a.c\n",
         "a.c",
         "answer Regular expression\n",
         "",
         {0, 0},
         {3, 0},
         {4, 0},
         {7, 0}},
        {"case and whole words",
         "Key xkey KEY key\n",
         "k[a-z]y",
         "answer Regular expression\nanswer Match whole word only\n",
         "",
         {0, 0},
         {3, 0},
         {9, 0},
         {12, 0}},
        {"lines only",
         "ab\ncd\n",
         "b\\\\s*c",
         "answer Regular expression\n",
         "Text not found.",
         {},
         {},
         {},
         {}},
        {"bad pattern",
         "ab\n",
         "ab(",
         "answer Regular expression\n",
         "The regular expression is not valid: missing closing parenthesis at position 4.",
         {},
         {},
         {},
         {}},
        {"runs away",
         std::string(40, 'a') + "b\n",
         "(a+)+$",
         "answer Regular expression\n",
         "The regular expression took too long on line 1.",
         {},
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", c.text)));
        if (!c.message.empty()) {
            // The dialog stays open for another try.
            ASSERT_TRUE(f.Run(FindScript(c.what, c.options) + "expect-message " + c.message +
                              "\nanswer OK\nexpect-caption Find\nanswer Cancel\n"))
                << f.Failures();
            EXPECT_FALSE(f.View().HasSelection());
            continue;
        }
        ASSERT_TRUE(f.Run(FindScript(c.what, c.options))) << f.Failures();
        TextPos from, to;
        f.View().SelectedRange(from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        ASSERT_TRUE(f.Run("key F3\n")) << f.Failures();
        f.View().SelectedRange(from, to);
        EXPECT_EQ(from, c.nextFrom);
        EXPECT_EQ(to, c.nextTo);
        EXPECT_TRUE(f.messages.empty());
    }
}

// The fields' drop-down lists hold the last ten texts, newest first, kept
// between runs; choosing one puts it in the field.
TEST(MainFrame, FindAndReplaceKeepTheLastTenTextsInTheirLists) {
    std::string text;
    for (int i = 0; i <= 10; ++i)
        text += "s" + std::to_string(i) + " ";
    {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", text + "\nr1 r2\n")));
        for (int i = 0; i <= 10; ++i)
            ASSERT_TRUE(f.Run(FindScript("s" + std::to_string(i)))) << f.Failures();
        ASSERT_TRUE(f.Run(FindScript("s4"))) << f.Failures();  // again: to the top, once
        std::vector<std::u16string> expected = {u"s4"};
        for (int i = 10; i >= 1; --i)
            if (i != 4)
                expected.push_back(platform::FromUtf8("s" + std::to_string(i)));
        EXPECT_EQ(SearchHistory::Load(HistoryKind::Find), expected);

        // A text chosen from the list is what Find Next looks for.
        ASSERT_TRUE(f.Run("key Ctrl+F\nset " + std::to_string(IDC_FIND_HISTORY) +
                          " s7\nanswer Find Next\n"))
            << f.Failures();
        EXPECT_EQ(f.Frame().LastSearchText(), u"s7");
        // The Replace dialog shares the search texts and keeps its replacements.
        ASSERT_TRUE(f.Run(
            "key Ctrl+H\nset " + std::to_string(IDC_FIND_HISTORY) + " s9\nset " +
            std::to_string(IDC_REPLACE_WITH) +
            " x9\nanswer Replace All\n"
            "set " +
            std::to_string(IDC_FIND_WHAT) + " r1\nset " + std::to_string(IDC_REPLACE_WITH) +
            " y1\nanswer Replace All\n"
            "set " +
            std::to_string(IDC_FIND_WHAT) + " r2\nset " + std::to_string(IDC_REPLACE_HISTORY) +
            " x9\nanswer Replace All\n"
            "answer OK\nkey Ctrl+S\n"))
            << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp").substr(text.size()), "\ny1 x9\n");
        EXPECT_EQ(SearchHistory::Load(HistoryKind::Replace),
                  (std::vector<std::u16string>{u"x9", u"y1"}));
        EXPECT_EQ(SearchHistory::Load(HistoryKind::Find).front(), u"r2");
    }
    // The next start offers them again.
    AppFixture next(true);
    ASSERT_TRUE(next.Start(next.MakeFile("b.cpp", "s4\n")));
    ASSERT_TRUE(
        next.Run("key Ctrl+F\nset " + std::to_string(IDC_FIND_HISTORY) + " s4\nanswer Find Next\n"))
        << next.Failures();
    EXPECT_EQ(next.View().CaretPosition(), (TextPos{2, 0}));
}

TEST(MainFrame, FindNextNotFoundShowsTheViewsOwnBox) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "abc\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("key Ctrl+F\nset " + std::to_string(IDC_FIND_WHAT) + " abc\nanswer OK\n"))
        << f.Failures();
    // The x replaces the selected match, then Ctrl+A and q replace everything, so the remembered
    // "abc" no longer occurs anywhere.
    ASSERT_TRUE(f.Run("type x\nkey Ctrl+A\ntype q\n")) << f.Failures();  // text gone
    ASSERT_TRUE(f.Run("key Ctrl+3\nexpect-message Cannot find the string 'abc'\nanswer OK\n"))
        << f.Failures();
    // A search without a result leaves the caret where it was, just after the q.
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{1, 0}));
}

TEST(MainFrame, AboutBoxStartsTheOpenerWithoutAShellAndStaysOpen) {
    AppFixture f;
    std::vector<std::pair<std::string, std::string>> started;
    CMainFrame::SetProgramStarter([&](std::string_view program, std::string_view arg) {
        started.emplace_back(program, arg);
        return false;  // a missing opener is not the user's business
    });
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(
        f.Run("menu File>About Tessel\nexpect-caption About Tessel\n"
              "expect-text Tessel - Version 3.0\nanswer Show Help File\n"
              "answer Go to Website\nexpect-caption About Tessel\nanswer OK\n"
              // F1, this desktop's help key, opens the help file itself.
              "key F1\nexpect-caption Tessel\n"))
        << f.Failures();
    CMainFrame::SetProgramStarter(nullptr);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2], started[0]);
    EXPECT_EQ(started[0].first, "xdg-open");
    EXPECT_EQ(started[0].second, "/opt/tessel/bin/Tessel.htm");
    EXPECT_EQ(started[1].first, "xdg-open");
    EXPECT_EQ(started[1].second, CMainFrame::WebSiteAddress());
    EXPECT_TRUE(f.messages.empty());
}

TEST(MainFrame, TheHelpFileNamesEveryKey) {
    std::ifstream in(TESSEL_HELP_SOURCE);
    ASSERT_TRUE(in) << TESSEL_HELP_SOURCE;
    const std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<platform::Accelerator> keys;
    for (const platform::AcceleratorTable& table :
         {MainFrameAccelerators(), DesktopAccelerators(), ViewAcceleratorTable()})
        keys.insert(keys.end(), table.Entries().begin(), table.Entries().end());
    ASSERT_GT(keys.size(), 40u);  // the tables were read
    for (const platform::Accelerator& key : keys) {
        platform::KeyCombo combo{key.key, key.modifiers};
        // One row stands for its family: "Alt+0 to Alt+9", the keypad's Plus,
        // and the Shift+= that types a plus on many layouts.
        if (combo.key > '0' && combo.key <= '9')
            combo.key = '0';
        if (combo.key == platform::VK_ADD)
            combo.key = platform::VK_OEM_PLUS;
        if (combo.key == platform::VK_SUBTRACT)
            combo.key = platform::VK_OEM_MINUS;
        if (combo.key == platform::VK_OEM_PLUS)
            combo.modifiers &= ~platform::MOD_SHIFT;
        // Reserved keys too: the help says that they do nothing.
        const std::string name = platform::FormatKeyCombo(combo);
        EXPECT_NE(help.find(name), std::string::npos) << name << " is not in the help file";
    }
    EXPECT_NE(help.find("<td>F1</td>"), std::string::npos);
}

TEST(MainFrame, OnlyAWebAddressFromTheSettingsGoesToTheOpener) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    // Read before anything is stored, so this is the built-in address, which every refused setting
    // has to give back.
    const std::string fallback = CMainFrame::WebSiteAddress();
    EXPECT_EQ(fallback.rfind("https://", 0), 0u);
    const struct {
        const char16_t* stored;
        std::string used;
    } cases[] = {
        {u"https://example.org/tessel", "https://example.org/tessel"},
        {u"HTTP://example.org", "HTTP://example.org"},
        {u"--help", fallback},
        {u"-x https://example.org", fallback},
        {u"file:///etc/passwd", fallback},
        {u"javascript:alert(1)", fallback},
        {u"https://", fallback},
        {u"https:///etc/passwd", fallback},
        {u"https://a.org/\nsecond", fallback},
        {u"https://a.org/ --x", fallback},
        {u"", fallback},
    };
    for (const auto& c : cases) {
        std::u16string stored(c.stored);
        if (const std::size_t at = stored.find(u"\\n"); at != std::u16string::npos)
            stored.replace(at, 2, u"\n");
        // The setting is read anew at each call, so a changed value counts at once and the cases
        // need no restart between them.
        ASSERT_TRUE(f.app.WriteProfileString(u"Options", u"WebSite", stored));
        EXPECT_EQ(CMainFrame::WebSiteAddress(), c.used) << platform::ToUtf8(stored);
    }
}

TEST(MainFrame, HelpFileIsFoundInstalledOrBesideTheProgram) {
    struct Case {
        std::string program;   // the running program file, under the test folder
        std::string helpFile;  // where the help file lies, under the test folder
    } cases[] = {
        {"usr/bin/tessel", "usr/share/tessel/Tessel.htm"},  // installed
        {"build/app/tessel", "build/app/Tessel.htm"},       // the build tree
    };
    for (const Case& c : cases) {
        AppFixture f;
        std::filesystem::create_directories(
            std::filesystem::path(f.Host(c.helpFile)).parent_path());
        std::filesystem::create_directories(std::filesystem::path(f.Host(c.program)).parent_path());
        f.MakeFile(c.helpFile, "<h1 id=\"Main_Contents\">Tessel</h1>");
        // The search for the help file needs just the program's own path, so the application is
        // never started here.
        f.app.SetProgramPath(f.Host(c.program));
        // Both sides are brought to normal form, because the same file can be reached by a path
        // with ".." in it, such as one from usr/bin over to usr/share.
        EXPECT_EQ(std::filesystem::path(CMainFrame::HelpFilePath()).lexically_normal(),
                  std::filesystem::path(f.Host(c.helpFile)).lexically_normal())
            << c.program;
    }
}

TEST(MainFrame, HostWindowTitleFollowsTheCaptionShownAndNamesTheDocument) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("doc.cpp", "int x;\r\n")));
    // The title starts with the caption on show and adds the document where that caption does not
    // name it: "Find" becomes "Find - *doc.cpp - Tessel", while "doc.cpp - Tessel" is not
    // repeated. The star follows the modified flag, so typing sets it and Ctrl+S clears it.
    ASSERT_TRUE(f.Run(
        // After a command-line start the caption names no document; the title does.
        "expect-caption Tessel\nexpect-title doc.cpp - Tessel\n"
        "type y\nexpect-title *doc.cpp - Tessel\n"
        "key Ctrl+F\nexpect-caption Find\nexpect-title Find - *doc.cpp - Tessel\n"
        // Closed, the dialog's caption goes with it.
        "key Escape\nexpect-caption Tessel\nexpect-title *doc.cpp - Tessel\n"
        "key Ctrl+2\nexpect-caption File Outline\n"
        "expect-title File Outline - *doc.cpp - Tessel\n"
        "key Escape\nexpect-title *doc.cpp - Tessel\n"
        "key Ctrl+S\nexpect-caption doc.cpp - Tessel\nexpect-title doc.cpp - Tessel\n"
        // Where the caption names the document the mark goes in front of the name.
        "type z\nexpect-caption doc.cpp - Tessel\nexpect-title *doc.cpp - Tessel\n"
        "key Ctrl+S\nexpect-title doc.cpp - Tessel\n"))
        << f.Failures();
    // Asks the window backend directly, so the title is known to have reached the host window too.
    EXPECT_EQ(f.session.Backend().Title(), u"doc.cpp - Tessel");
}

TEST(MainFrame, FontSizeComesFromTheSettingsAndIsWrittenAtExit) {
    {
        AppFixture f;
        ASSERT_TRUE(f.Start());
        EXPECT_EQ(f.Frame().EditorFontSize(), 8);
        ASSERT_TRUE(f.app.WriteProfileNumber(u"Options", u"FontSize", 12));
        f.Frame().SetEditorFontSize(14);
        ASSERT_TRUE(f.Run("menu File>Exit\n")) << f.Failures();
        EXPECT_EQ(f.app.MainWindow(), nullptr);
        EXPECT_EQ(f.app.ReadProfileNumber(u"Options", u"FontSize", 0), 14u);
    }
    {
        AppFixture f(true);  // the next start
        ASSERT_TRUE(f.Start());
        EXPECT_EQ(f.Frame().EditorFontSize(), 14);
        EXPECT_EQ(f.View().GetBaseFont().height, -(96 * 14 * 10 / 720));
    }
}

TEST(MainFrame, DesktopFontKeysStepTheSizeWithinTheOptionsRangeAndKeepIt) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("type one\\ntwo\n")) << f.Failures();
    // Two lines are typed so that the caret stands at {3, 1}; at {0, 0} a reset by the font change
    // would go unnoticed.
    const TextPos caret = f.View().CaretPosition();
    // Steps stop at 2 and 20, so Ctrl+Plus at 20 and Ctrl+Minus at 2 change nothing. Ctrl+0 goes
    // back to 8 from either side, as from 9 and 15.
    const struct {
        int before;
        const char* key;
        int after;
    } cases[] = {
        {8, "Ctrl+Plus", 9},    {9, "Ctrl+Shift+Plus", 10}, {10, "Ctrl+NumPlus", 11},
        {11, "Ctrl+Minus", 10}, {10, "Ctrl+NumMinus", 9},   {9, "Ctrl+0", 8},
        {20, "Ctrl+Plus", 20},  {2, "Ctrl+Minus", 2},       {19, "Ctrl+Plus", 20},
        {3, "Ctrl+Minus", 2},   {15, "Ctrl+0", 8},
    };
    for (const auto& c : cases) {
        // Each case sets its own starting size, so a wrong step in one does not carry over into
        // the next.
        f.Frame().SetEditorFontSize(c.before);
        ASSERT_TRUE(f.Run(std::string("key ") + c.key + "\n")) << c.key << f.Failures();
        EXPECT_EQ(f.Frame().EditorFontSize(), c.after) << c.before << " " << c.key;
        // At the two ends of the range just the size is checked. Elsewhere the font in the view
        // has to follow: size 9 gives 96 * 9 * 10 / 720 = 12, so -12.
        if (c.after != c.before) {
            EXPECT_EQ(f.View().GetBaseFont().height, -(96 * c.after * 10 / 720)) << c.key;
        }
    }
    EXPECT_EQ(f.View().CaretPosition(), caret);  // unlike Options, the caret stays
    // The last case left the size at 8, so two steps make it 10, the number expected in the
    // settings below.
    ASSERT_TRUE(f.Run("key Ctrl+Plus\nkey Ctrl+Plus\n")) << f.Failures();
    // The typed text brings up the question at the end. No throws the text away, but the font size
    // is still written.
    ASSERT_TRUE(f.Run("key Ctrl+Q\nexpect-message Save changes to Untitled.cpp?\nanswer No\n"))
        << f.Failures();
    EXPECT_EQ(f.app.MainWindow(), nullptr);
    EXPECT_EQ(f.app.ReadProfileNumber(u"Options", u"FontSize", 0), 10u);
}

TEST(MainFrame, AStoredFontSizeTheOptionsCannotChooseGivesTheDefault) {
    // Both ends of the range, 2 and 20, are accepted and their neighbours 1 and 21 are not.
    // 0xFFFFFFFF would be -1 as a signed number, and it too has to end at 8. A value out of range
    // gives the default and not the nearest end.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 8}, {1, 8}, {2, 2}, {20, 20}, {21, 8}, {1000, 8}, {0xFFFFFFFF, 8},
    };
    for (const auto& [stored, used] : cases) {
        AppFixture f;
        // As a hand-edited settings file holds it.
        platform::SettingsStore& store = platform::SettingsStore::Instance();
        const std::u16string key = u"software\\Brannock Tessel\\tessel\\Options";
        ASSERT_TRUE(store.CreateKey(platform::SettingsRoot::CurrentUser, key));
        ASSERT_TRUE(
            store.WriteNumber(platform::SettingsRoot::CurrentUser, key, u"FontSize", stored));
        // The size is taken from the settings at start-up, so the value has to be in the store
        // before this call.
        ASSERT_TRUE(f.Start());
        EXPECT_EQ(f.Frame().EditorFontSize(), used) << stored;
        EXPECT_EQ(f.View().GetBaseFont().height, -(96 * used * 10 / 720)) << stored;
    }
}

}  // namespace
