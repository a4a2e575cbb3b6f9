// The framework's application, template, document, view and frame together,
// driven through the headless backend.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/save_prompt.h"
#include "platform/framework/single_instance.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/system/devicepath.h"
#include "platform/system/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/keys.h"

using namespace platform;

namespace {

// A host path as messages write it: "/tmp//x" as "/tmp/x".
std::string HostForm(const std::string& path) {
    // Only the text is folded and the disk is not consulted, so this also works for a file that
    // does not exist, such as gone.cpp.
    return std::filesystem::path(path).lexically_normal().string();
}

// Both numbers tie separate tables together: the menu item, the frame's accelerator and the
// handler must use the same one, or a key or menu choice no longer reaches its handler.
constexpr std::uint32_t kSave = 57603;
constexpr std::uint32_t kShowProject = 32778;

// A document that counts loads and records stores, so a test can tell which path the framework
// took without looking at the disk.
class TestDoc : public CDocument {
  public:
    int loads = 0;
    // The paths given to StoreDocument, in call order. It stays empty while no save has gone
    // through.
    std::vector<std::u16string> stored;
    const CommandTable& Commands() const override {
        // Built on the first call and shared by all TestDoc objects. It starts from the base
        // class's table, so the base commands stay reachable beside the save command.
        static const CommandTable table =
            CommandTable(&CDocument::ClassCommands()).On(kSave, &TestDoc::SaveCommand);
        return table;
    }
    void SaveCommand() { SaveCurrent(); }
    bool InitNewDocument() override {
        // The base runs first, so the title set below is the one that remains whatever the base
        // does with it.
        CDocument::InitNewDocument();
        SetTitle(u"Untitled.cpp");
        return true;
    }
    bool LoadDocument(std::u16string_view path) override {
        // A failed read returns before the count and the path change, so `loads` counts successful
        // loads only.
        if (!CDocument::LoadDocument(path))
            return false;
        ++loads;
        SetPathName(path);
        return true;
    }
    // Writes nothing to the disk. It records the path and then leaves the document as a successful
    // save would: unmodified and named after the new path.
    bool StoreDocument(std::u16string_view path) override {
        stored.emplace_back(path);
        SetModifiedFlag(false);
        SetPathName(path);
        return true;
    }
};

class TestView : public CView {
  public:
    // Goes up once for each new or opened document that reaches the view. StartUp already makes
    // one, so a test starts with 1, not 0.
    int initialUpdates = 0;
    int undos = 0;
    void InitialUpdate() override { ++initialUpdates; }
    // The view's own accelerator, translated before the frame sees the key.
    bool PreTranslateMessage(const Message& m) override {
        // The modifiers are compared for equality, so Alt+Shift+Backspace does not match.
        // Returning true consumes the key, and the frame does not get to handle it.
        if (m.kind == MessageKind::KeyDown && m.key == VK_BACKSPACE && m.modifiers == MOD_ALT) {
            ++undos;
            return true;
        }
        return false;
    }
};

class TestFrame : public CFrameWnd {
  public:
    // Read by UpdateShowProject each time the command's state is asked for, so a test can enable
    // the command by setting this field, with no further call.
    bool hasProject = false;
    int projectShown = 0;
    const CommandTable& Commands() const override {
        static const CommandTable table =
            CommandTable(&CFrameWnd::ClassCommands())
                .On(kShowProject, &TestFrame::ShowProject)
                .OnUpdate(kShowProject, &TestFrame::UpdateShowProject);
        return table;
    }
    void ShowProject() { ++projectShown; }
    void UpdateShowProject(CommandState& s) { s.Enable(hasProject); }
    bool OnCreateFrame() override {
        // These entries decide which keys work; the "\tCtrl+..." part of a menu text is only a
        // label. Save has no handler in the frame's own table; TestDoc's table has it.
        SetAccelerators(AcceleratorTable({{'1', MOD_CTRL, static_cast<int>(kShowProject)},
                                          {'N', MOD_CTRL, static_cast<int>(kCommandFileNew)},
                                          {'S', MOD_CTRL, static_cast<int>(kSave)}}));
        // The number must be the one RegisterTestMenu registers, and that must have happened
        // before the frame is made.
        return CreateMenuBar(9200, 0);
    }
};

void RegisterTestMenu() {
    MenuResource m;
    m.id = 9200;
    // Positions matter to the tests: the greyed recent-file placeholder is at index 4 of seven
    // items, counting separators.
    m.popups = {{u"File",
                 {{kCommandFileNew, u"New Source File\tCtrl+N", 0},
                  {kSave, u"&Save\tCtrl+S", 0},
                  {kShowProject, u"Show &Project...\tCtrl-1", 0},
                  {0, u"", MENU_SEPARATOR},
                  {kCommandRecentFirst, u"Recent File", MENU_GREYED},
                  {0, u"", MENU_SEPARATOR},
                  {kCommandAppExit, u"E&xit", 0}}}};
    RegisterMenuResource(m);
}

class TestApp : public CWinApp {
  public:
    // The registry key and the application name form the settings path of the recent files, so the
    // key is set before the list is loaded, and the fixture sets the name before Start.
    bool StartUp() override {
        SetRegistryKey(u"Brannock Tessel");
        LoadRecentFileList(3);
        // The template receives factories, not objects. The first FileNew makes document, frame
        // and view through them; later ones reuse the same three.
        AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            100, u"Tessel\n\nPellum", [] { return std::make_unique<TestDoc>(); },
            [] { return std::make_unique<TestFrame>(); },
            [] { return std::make_unique<TestView>(); }));
        FileNew();
        // The main window comes from FileNew above, so a missing one here means the first document
        // could not be set up and the start fails.
        return MainWindow() != nullptr;
    }
    // These casts are unchecked. They hold because the only template registered in StartUp creates
    // exactly these classes.
    TestDoc* Doc() const { return static_cast<TestDoc*>(DocTemplate()->Document()); }
    TestFrame* Frame() const { return static_cast<TestFrame*>(MainWindow()); }
    // Goes through the main window, so it must not be called once File>Exit has closed the frame
    // and MainWindow() is null.
    TestView* View() const { return static_cast<TestView*>(Frame()->ActiveView()); }
};

struct Fixture {
    std::string folder;
    // Members are built in this order and destroyed in reverse, so the headless session is there
    // before the application and outlives it.
    headless::Session session;
    TestApp app;

    Fixture() {
        // The process number keeps test processes that run at the same time in separate folders.
        folder = testing::TempDir() + "/fw-app-" + std::to_string(getpid());
        // The result is ignored because the folder may already exist: one process can build
        // several fixtures, as SavePromptAnswers does.
        mkdir(folder.c_str(), 0755);
        // A profile of its own (tests run side by side and look for each
        // other's copies), emptied of what an earlier test left.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string profile = folder + "/profile-" + info->name();
        mkdir(profile.c_str(), 0700);
        // Set before the fixture touches the settings store or starts the application. A forked
        // child inherits it and so looks in the same profile.
        setenv("TESSEL_PROFILE", profile.c_str(), 1);
        SettingsStore& store = SettingsStore::Instance();
        // Deletes File1 to File3, the three entries LoadRecentFileList(3) can hold. The digit
        // arithmetic would only work up to 9.
        for (int i = 1; i <= 3; ++i) {
            store.DeleteValue(SettingsRoot::CurrentUser,
                              u"software\\Brannock Tessel\\test\\Recent File List",
                              u"File" + std::u16string(1, u'0' + i));
        }
        // Must come before Start, because the frame asks for this menu while it is being created.
        RegisterTestMenu();
        app.SetAppName(u"test");
        // The hook is not part of the fixture and outlives it. Tests install lambdas that capture
        // their locals by reference, so an old one must not be called by a later test.
        SetSaveNameDialog(nullptr);
        // EXPECT and not ASSERT, since the fatal form returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(app.Start());
    }
    // A file on the host, by its device path.
    std::u16string MakeFile(const std::string& name, const std::string& text = "x") {
        const std::string host = folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on the disk
        // before the path is returned. An existing file is overwritten.
        std::ofstream(host) << text;
        return HostToDevice(host);
    }
    bool Run(std::string_view script) { return session.RunScript(script); }
    // For an action that waits inside a message box: the script runs alongside it and gives the
    // answer that lets the call return.
    bool RunWith(std::function<void()> action, std::string_view script) {
        return session.RunWhile(std::move(action), script);
    }
    std::string Failures() const { return session.FailureText(); }
};

}  // namespace

TEST(Framework, FirstFileNewMakesFrameDocumentAndViewLaterOnesReuseThem) {
    Fixture f;
    TestDoc* doc = f.app.Doc();
    TestView* view = f.app.View();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(f.app.Frame()->Caption(), u"Untitled.cpp - Tessel");
    EXPECT_TRUE(f.app.Frame()->IsVisible());
    ASSERT_TRUE(f.Run("key Ctrl+N\nmenu File>New Source File\n")) << f.Failures();
    EXPECT_EQ(f.app.Doc(), doc);
    EXPECT_EQ(f.app.View(), view);
    // One update from the start, one from Ctrl+N and one from the menu: 1 + 1 + 1 = 3.
    EXPECT_EQ(view->initialUpdates, 3);

    const std::u16string path = f.MakeFile("notes.txt");
    ASSERT_EQ(f.app.OpenDocumentFile(path), doc);
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_EQ(doc->Title(), u"notes.txt");
    EXPECT_EQ(f.app.Frame()->Caption(), u"notes.txt - Tessel");
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), path);
    // The same file again, in quotes and another case: nothing is read.
    std::u16string upper = path;
    // Changes ASCII letters only: 'a' (97) becomes 'A' (65). Digits, slashes and other characters
    // stay as they are.
    for (char16_t& c : upper)
        c = (c >= u'a' && c <= u'z') ? c - 32 : c;
    // With the flag set, a real reopening would show itself: by a save prompt, by a second load or
    // by a cleared flag. The checks below rule out all three.
    doc->SetModifiedFlag(true);
    EXPECT_EQ(f.app.OpenDocumentFile(u"\"" + upper + u"\""), doc);
    EXPECT_EQ(doc->loads, 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(f.session.Messages().empty());
}

TEST(Framework, OpeningAMissingFileShowsTheFileErrorAndKeepsTheDocument) {
    Fixture f;
    const std::u16string missing = HostToDevice(f.folder + "/gone.cpp");
    // A non-null marker that is never dereferenced. It makes the null check below prove that the
    // action ran and that the call itself returned null.
    CDocument* result = reinterpret_cast<CDocument*>(1);
    ASSERT_TRUE(f.RunWith(
        [&] { result = f.app.OpenDocumentFile(missing); },
        "expect-message " + HostForm(f.folder + "/gone.cpp") + " was not found.\nanswer OK\n"))
        << f.Failures();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(f.app.Doc()->Title(), u"Untitled.cpp");
    EXPECT_EQ(f.app.View()->initialUpdates, 1);
}

TEST(Framework, SavePromptAnswers) {
    struct Case {
        const char* answer;
        bool goesOn;    // File New went ahead
        bool stores;    // StoreDocument ran
        bool asksName;  // the name dialog was asked
    };
    const Case cases[] = {
        {"Yes", true, true, false},
        {"No", true, false, false},
        {"Cancel", false, false, false},
        {"Save As...", true, true, true},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so the view's counter and the list of stored paths start
        // afresh.
        Fixture f;
        const std::u16string path = f.MakeFile("a-rather-long-name.txt");
        const std::u16string other = HostToDevice(f.folder + "/other.txt");
        ASSERT_NE(f.app.OpenDocumentFile(path), nullptr);
        TestDoc* doc = f.app.Doc();
        doc->SetModifiedFlag(true);
        std::u16string proposed;
        // `name` goes both ways: it arrives as the proposal, here the document's full path, and
        // leaves as the path to save to.
        SetSaveNameDialog([&](std::u16string& name) {
            proposed = name;
            name = other;
            return true;
        });
        ASSERT_TRUE(
            f.Run(std::string("key Ctrl+N\nexpect-message Save changes to a-rather-long-name.txt?\n"
                              "answer ") +
                  c.answer + "\n"))
            << c.answer << "\n"
            << f.Failures();
        // The start gives 1 and opening the file 2. File New adds the third only when the answer
        // lets it go ahead; Cancel leaves 2.
        EXPECT_EQ(f.app.View()->initialUpdates, c.goesOn ? 3 : 2) << c.answer;
        EXPECT_EQ(doc->Title(), c.goesOn ? u"Untitled.cpp" : u"a-rather-long-name.txt") << c.answer;
        EXPECT_EQ(doc->IsModified(), !c.goesOn) << c.answer;
        // Fatal on a mismatch, because stored[0] is read below.
        ASSERT_EQ(doc->stored.size(), c.stores ? 1u : 0u) << c.answer;
        if (c.stores) {
            EXPECT_EQ(doc->stored[0], c.asksName ? other : path) << c.answer;
        }
        EXPECT_EQ(proposed, c.asksName ? path : u"") << c.answer;
    }
}

TEST(Framework, SaveOfANewDocumentAsksForANameAndACancelSavesNothing) {
    Fixture f;
    TestDoc* doc = f.app.Doc();
    std::u16string proposed;
    SetSaveNameDialog([&](std::u16string& name) {
        proposed = name;
        return false;  // the user cancels
    });
    // The frame's accelerator turns the key into the save command, which TestDoc handles through
    // SaveCurrent. With no path yet, that has to ask for a name and proposes the title.
    ASSERT_TRUE(f.Run("key Ctrl+S\n")) << f.Failures();
    EXPECT_EQ(proposed, u"Untitled.cpp");
    EXPECT_TRUE(doc->stored.empty());
    EXPECT_EQ(SavePromptName(u"", u"Untitled.cpp"), u"Untitled.cpp");
    // The whole name, however long, never the folder.
    EXPECT_EQ(SavePromptName(u"\\x\\fourteen-chars", u"t"), u"fourteen-chars");
    EXPECT_EQ(SavePromptName(u"\\x\\find_dialog.cpp", u"t"), u"find_dialog.cpp");
    const std::u16string longName(200, u'n');
    EXPECT_EQ(SavePromptName(u"\\x\\" + longName, u"t"), longName);
}

TEST(Framework, UpdateHandlersDisableTheMenuItemAndTheAccelerator) {
    Fixture f;
    TestFrame* frame = f.app.Frame();
    // The script fails here on purpose, since it cannot choose a greyed item. The recorded failure
    // is then cleared so that it does not turn up in later output.
    EXPECT_FALSE(f.Run("menu File>Show Project...\n"));
    EXPECT_NE(f.Failures().find("greyed"), std::string::npos) << f.Failures();
    f.session.ClearFailures();
    // Unlike the menu choice, pressing the key of a disabled command is no script failure; the
    // command simply does not run.
    ASSERT_TRUE(f.Run("key Ctrl+1\n")) << f.Failures();
    EXPECT_EQ(frame->projectShown, 0);
    frame->hasProject = true;
    ASSERT_TRUE(f.Run("key Ctrl+1\nmenu File>Show Project...\n")) << f.Failures();
    // One from the key and one from the menu; the press made while the command was disabled left
    // no trace.
    EXPECT_EQ(frame->projectShown, 2);
}

TEST(Framework, RecentFilesReplaceThePlaceholderAndAFailedOpenRemovesItsEntry) {
    Fixture f;
    MenuBar* bar = f.app.Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->OpenPopup(0, false));
    EXPECT_NE(bar->OpenItems()->items[4].flags & MENU_GREYED, 0u);  // no entries yet
    bar->ClosePopup();

    const std::u16string a = f.MakeFile("a.txt"), b = f.MakeFile("b.txt");
    ASSERT_NE(f.app.OpenDocumentFile(a), nullptr);
    ASSERT_NE(f.app.OpenDocumentFile(b), nullptr);
    ASSERT_TRUE(bar->OpenPopup(0, false));
    const auto& items = bar->OpenItems()->items;
    // Seven registered items, less the placeholder, plus two entries: 7 - 1 + 2 = 8. The newest
    // file, b, comes first at index 4 and a follows at 5.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[4].command, kCommandRecentFirst);
    EXPECT_EQ(items[4].text, u"&1 " + RecentFileList::DisplayName(b));
    EXPECT_EQ(items[5].command, kCommandRecentFirst + 1);
    bar->ClosePopup();

    // Entry 2 (a.txt) disappears from the disk; choosing it reports that and drops it.
    std::remove((f.folder + "/a.txt").c_str());
    ASSERT_TRUE(f.Run("menu File>" + headless::EscapeForScript(StripAccessMarks(items[5].text)) +
                      "\nexpect-message " + HostForm(f.folder + "/a.txt") +
                      " was not found.\nanswer OK\n"))
        << f.Failures();
    ASSERT_EQ(f.app.RecentFiles()->Size(), 1u);
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), b);
}

TEST(Framework, ExitAsksThenClosesTheFrameAndWritesTheRecentFiles) {
    Fixture f;
    const std::u16string a = f.MakeFile("kept.txt");
    ASSERT_NE(f.app.OpenDocumentFile(a), nullptr);
    f.app.Doc()->SetModifiedFlag(true);
    ASSERT_TRUE(f.Run("menu File>Exit\nanswer Cancel\n")) << f.Failures();
    EXPECT_FALSE(f.session.ProgramEnded());
    ASSERT_NE(f.app.MainWindow(), nullptr);
    // The cancelled exit left the document modified, so the question comes again and needs its own
    // answer.
    ASSERT_TRUE(f.Run("menu File>Exit\nanswer No\n")) << f.Failures();
    EXPECT_TRUE(f.session.ProgramEnded());
    EXPECT_EQ(f.app.MainWindow(), nullptr);
    EXPECT_EQ(f.app.DocTemplate()->Frame(), nullptr);
    std::u16string value;
    // Read back from the settings store and not from the application's list, so it proves that the
    // exit wrote the entries.
    EXPECT_TRUE(SettingsStore::Instance().ReadString(
        SettingsRoot::CurrentUser, u"software\\Brannock Tessel\\test\\Recent File List", u"File1",
        value));
    EXPECT_EQ(value, a);
}

TEST(Framework, AnotherCopyFindsTheMainWindowByItsExactCaption) {
    Fixture f;
    f.app.Frame()->SetCaption(u"Tessel");
    f.session.Backend();  // nothing raised yet
    EXPECT_FALSE(f.session.Backend().Raised());
    // The other copy: a child process asks, this one answers from its loop.
    const pid_t child = fork();
    if (child == 0) {
        // Both requests are answered by the parent's loop below. The second caption only begins
        // like the real one, so it shows that a partial match is not enough.
        const bool found = InstanceChannel::ActivateRunning(u"Tessel", 3000);
        const bool notFound = !InstanceChannel::ActivateRunning(u"Tessel - x", 3000);
        // _exit skips destructors and exit handlers, so the child does not tear down the session,
        // application and test state it inherited as copies from the parent.
        _exit(found && notFound ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // waitpid gives 0 while the child still runs. A blocking wait would hang both sides' exchange,
    // as the child needs answers from this process. 1000 rounds of 10 ms allow about 10 s, more
    // than the child's two 3 s limits.
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i) {
        f.app.AnswerOtherCopies();
        usleep(10000);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(f.session.Backend().Raised());
}

TEST(Framework, F10OpensTheFirstMenuFromTheKeyboard) {
    Fixture f;
    ASSERT_TRUE(f.Run("key F10\nkey Enter\n")) << f.Failures();  // New Source File
    EXPECT_EQ(f.app.View()->initialUpdates, 2);
    ASSERT_TRUE(f.Run("key F10\nkey Escape\n")) << f.Failures();
    EXPECT_FALSE(f.app.Frame()->GetMenuBar()->PopupOpen());
    EXPECT_EQ(f.app.View()->initialUpdates, 2);
    // Alt alone opens the menu; Alt with a key the view translates does not.
    ASSERT_TRUE(f.Run("key Alt+Backspace\n")) << f.Failures();
    EXPECT_EQ(f.app.View()->undos, 1);
    EXPECT_FALSE(f.app.Frame()->GetMenuBar()->PopupOpen());
    // Built by hand to see each return value: pressing Alt is not consumed, and only its release,
    // with no other key between, opens the menu.
    Message alt;
    alt.kind = MessageKind::KeyDown;
    alt.key = VK_ALT;
    alt.modifiers = MOD_ALT;
    EXPECT_FALSE(f.app.Frame()->PreTranslateMessage(alt));
    alt.kind = MessageKind::KeyUp;
    alt.modifiers = 0;
    EXPECT_TRUE(f.app.Frame()->PreTranslateMessage(alt));
    EXPECT_TRUE(f.app.Frame()->GetMenuBar()->PopupOpen());
    // While a menu is open its keys stay with it: the frame's accelerators
    // wait, and Alt closes it again for good.
    ASSERT_TRUE(f.Run("key Ctrl+N\n")) << f.Failures();
    EXPECT_TRUE(f.app.Frame()->GetMenuBar()->PopupOpen());
    EXPECT_EQ(f.app.View()->initialUpdates, 2);
    // Press and release are both queued, since the release is what opened the menu before and must
    // not open it again here. The short wait lets the message loop take them.
    f.session.Backend().Queue({InputKind::KeyDown, VK_ALT, MOD_ALT});
    f.session.Backend().Queue({InputKind::KeyUp, VK_ALT, 0});
    ASSERT_TRUE(f.Run("wait 10\n")) << f.Failures();
    EXPECT_FALSE(f.app.Frame()->GetMenuBar()->PopupOpen());
}

// A document class that does not say how to store itself never empties the
// user's file in its name: the base refuses, says so, and leaves it.
TEST(Framework, TheBaseDocumentRefusesToStoreAndLeavesTheFile) {
    Fixture f;
    // Adds nothing, so the call below reaches the base class's StoreDocument.
    class PlainDoc : public CDocument {};
    PlainDoc plain;
    const std::u16string path = f.MakeFile("keep.txt", "the user's text");
    // Starts as true, so the false expected below can only come from the call.
    bool stored = true;
    ASSERT_TRUE(f.RunWith([&] { stored = plain.StoreDocument(path); },
                          "expect-message " + HostForm(f.folder + "/keep.txt") +
                              " cannot be saved: this kind of document cannot be written.\n"
                              "answer OK\n"))
        << f.Failures();
    EXPECT_FALSE(stored);
    std::ifstream in(f.folder + "/keep.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's text");
}
