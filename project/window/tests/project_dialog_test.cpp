// The project window over a small framework application on the headless
// screen: the tree it builds, opening, Add, Remove and the type-ahead.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/script.h"
#include "platform/backend/headless/session.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/settings.h"
#include "platform/ui/keys.h"
#include "project/currentproject.h"
#include "project/projectmanager.h"
#include "project/window/project_dialog.h"
#include "project/window/project_tree_ctrl.h"
#include "resources/resources.h"

using namespace platform;

namespace {

// Runs CProjectDialog as a user would: a test builds a Fixture, makes a project current and lets
// Show run the modal dialog under a script of keys, button answers and expected messages. Each F12
// in a script hands the live dialog to the next probe, which looks at controls that exist just
// while the window is up; what outlasts the window is checked after Show returns. The Fixture has
// to exist first, because the dialog reaches its main window and recent files through the running
// application. Path resolution and FindItem are tested without a Fixture, on a bare ProjectManager
// and a bare tree.
class TestDoc : public CDocument {
  public:
    // The title set here is what the main window's caption falls back to: after a cancelled dialog
    // a test expects "Untitled.cpp - Tessel" again.
    bool InitNewDocument() override {
        CDocument::InitNewDocument();
        SetTitle(u"Untitled.cpp");
        return true;
    }
    bool LoadDocument(std::u16string_view path) override {
        // A failed load returns before SetPathName, so the document takes a path just when its
        // file was read. The opening tests rely on this when they compare PathName() with the
        // dialog's OpenedPath().
        if (!CDocument::LoadDocument(path))
            return false;
        SetPathName(path);
        return true;
    }
};

class TestView : public CView {};

class TestApp : public CWinApp {
  public:
    bool StartUp() override {
        SetRegistryKey(u"Brannock Tessel");
        // Three entries is also the number the open test fills in, so a file wrongly added by the
        // dialog would push one of them out and be noticed.
        LoadRecentFileList(3);
        // The template has to be registered before FileNew below, which needs its three factories
        // to make the first document, frame and view.
        AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            100, u"Tessel\n\nPellum", [] { return std::make_unique<TestDoc>(); },
            [] { return std::make_unique<CFrameWnd>(); },
            [] { return std::make_unique<TestView>(); }));
        FileNew();
        // Start-up succeeds only with a main window, since Show passes it to DoModal as the owner
        // and tests read its caption.
        return MainWindow() != nullptr;
    }
    TestView* View() const { return static_cast<TestView*>(MainWindow()->ActiveView()); }
};

// The dialog with a probe: F12 runs the next check while the window is up.
class ProbedDialog : public CProjectDialog {
  public:
    // Probes run in order, one for each F12 step. Give a script as many F12 steps as there are
    // probes: one too many fails the test, while a probe without its step is simply not run.
    std::vector<std::function<void(ProbedDialog&)>> probes;
    std::size_t probed = 0;

    // Stands in for the base class's Tree(), which is private, by looking the control up by id.
    // The result is dereferenced at once, so call it only while the dialog's controls exist, which
    // in practice means from a probe.
    CProjectTreeCtrl& Tree() const { return *ItemAs<CProjectTreeCtrl>(IDC_PROJECT_TREE); }
    // A button that does not exist counts as disabled, so only a true result also proves that the
    // button is there.
    bool Enabled(int id) const { return Item(id) != nullptr && Item(id)->IsEnabled(); }
    std::u16string SelectedText() const { return Tree().GetItemText(Tree().GetSelected()); }

    // Sees the key before the dialog handles it, and returning true consumes it. F12 therefore
    // never reaches the tree or the type-ahead, and a probe can sit between two typed letters
    // without disturbing the search text.
    bool PreTranslateMessage(const Message& m) override {
        if (m.kind == MessageKind::KeyDown && m.key == VK_F12) {
            EXPECT_LT(probed, probes.size()) << "more probes asked for than given";
            if (probed < probes.size())
                probes[probed++](*this);
            return true;
        }
        return CProjectDialog::PreTranslateMessage(m);
    }
};

// The node texts depth first, children indented by two blanks; "+" marks an
// expanded node and the image follows in brackets.
std::string Outline(const CProjectTreeCtrl& tree) {
    std::string out;
    // The lambda calls itself for the children, which is why it is held in a std::function. It
    // goes into collapsed branches too, so the outline shows the whole tree: an open group with
    // one file gives "Source Files+[1]", then "  Alpha.cpp[2]" on the next line.
    std::function<void(TreeItem, int)> walk = [&](TreeItem n, int depth) {
        for (; n != nullptr; n = tree.GetNextSibling(n)) {
            out += std::string(static_cast<std::size_t>(depth * 2), ' ');
            // Each UTF-16 unit is cut down to one char, which is exact for ASCII names; keep the
            // node texts in these tests to ASCII.
            for (char16_t c : tree.GetItemText(n))
                out += static_cast<char>(c);
            out += tree.IsExpanded(n) ? "+" : "";
            out += "[" + std::to_string(n->image) + "]\n";
            walk(tree.GetChild(n), depth + 1);
        }
    };
    walk(tree.GetRoot(), 0);
    return out;
}

// Members are built in the order declared and destroyed in reverse, so the headless session is
// there before the application starts and outlives both the application and the current project.
struct Fixture {
    std::filesystem::path folder;
    headless::Session session;
    TestApp app;
    CurrentProject current;

    Fixture() {
        std::string pattern = std::filesystem::temp_directory_path() / "tessel-pwin-XXXXXX";
        // mkdtemp overwrites the six X's in the buffer it is given, hence the writable string and
        // data(). The folder's name is unique, so tests running side by side do not share files.
        folder = ::mkdtemp(pattern.data());
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path profile = folder / (std::string("profile-") + info->name());
        std::filesystem::create_directories(profile);
        // The profile folder is put in the environment before the settings store is first asked
        // for in this constructor, so that the store can find it there.
        setenv("TESSEL_PROFILE", profile.c_str(), 1);
        SettingsStore& store = SettingsStore::Instance();
        // The store is reached through one shared instance, so an earlier test in the same process
        // may have left recent files behind. File1 to File3 are deleted before Start, because
        // StartUp loads a list of three.
        for (int i = 1; i <= 3; ++i) {
            store.DeleteValue(SettingsRoot::CurrentUser,
                              u"software\\Brannock Tessel\\test\\Recent File List",
                              u"File" + std::u16string(1, u'0' + i));
        }
        RegisterResources();
        // The name is the "test" part of the settings path cleared above, so it has to be set
        // before Start for the application to use that same path.
        app.SetAppName(u"test");
        EXPECT_TRUE(app.Start());
    }
    ~Fixture() {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do. The body runs before the members are destroyed, so `folder` is still valid
        // here.
        std::filesystem::remove_all(folder, ec);
    }

    std::u16string Write(const std::string& name, const std::string& text = "x\n") {
        const std::filesystem::path host = folder / name;
        std::filesystem::create_directories(host.parent_path());
        // Binary mode keeps the line ends exactly as given, which matters for project texts with
        // "\r\n". The stream is a temporary, closed at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(host, std::ios::binary) << text;
        return HostToDevice(host.string());
    }
    // Only builds the path and creates nothing, so it can also name a file in a folder that does
    // not exist, as the failing save needs.
    std::u16string Device(const std::string& name) const {
        return HostToDevice((folder / name).string());
    }
    ProjectManager& Import(const std::string& name, const std::string& text) {
        // The returned reference belongs to `current`; it must not be used once another project
        // has been opened or made there.
        EXPECT_EQ(current.OpenProject(Write(name, text)), ProjectOpenResult::Opened);
        return *current.Get();
    }
    ProjectManager& NewCsp(const std::string& name) {
        ProjectManager& p = current.MakeNew();
        // Type and path are set before Save, which needs to know where to write. The "CSP" type is
        // what makes the dialog offer Add and Remove.
        p.SetProjectType(u"CSP");
        p.SetProjectPath(Device(name));
        EXPECT_TRUE(p.Save());
        return p;
    }

    // Runs the dialog on the current project with the script's steps.
    int Show(ProbedDialog& dialog, std::string_view script) {
        // Uses the overload that takes the handle rather than a bare project pointer, so the
        // dialog can tell when the current project is replaced while it is up.
        dialog.SetProject(current);
        int result = -1;
        // DoModal does not return until the dialog ends, so calling it here would keep the script
        // from starting. Posted, it starts once Run handles messages, and the steps then reach the
        // open dialog. The initial -1 stays in `result` if the call never completes.
        session.App().PostCall([&] { result = dialog.DoModal(app.MainWindow()); });
        std::vector<headless::Step> steps;
        std::string error;
        EXPECT_TRUE(headless::ParseScript(script, steps, error)) << error;
        EXPECT_TRUE(session.Run(steps)) << Failures();
        // Lets the remaining work finish before `result` is read: the posted call writes to this
        // local variable, so it must be over when Show returns.
        session.Settle();
        return result;
    }
    std::string Failures() const { return session.FailureText(); }
};

// A Visual C++ project: two groups, files in them and one outside.
const char kDsp[] =
    "# Begin Group \"Source Files\"\n"
    "# Begin Source File\nSOURCE=.\\zeta.cpp\n# End Source File\n"
    "# Begin Source File\nSOURCE=..\\common\\Alpha.cpp\n# End Source File\n"
    "# End Group\n"
    "# Begin Group \"Header Files\"\n"
    "# Begin Source File\nSOURCE=.\\main.h\n# End Source File\n"
    "# End Group\n"
    "# Begin Source File\nSOURCE=.\\ReadMe.txt\n# End Source File\n";

}  // namespace

TEST(ProjectWindow, ResolvesEntryPathsAgainstTheProjectFolder) {
    struct Case {
        const char16_t* type;
        const char16_t* pathname;
        const char16_t* path;
    };
    // With the project folder \A\B\proj, "..\..\common\x.cpp" first drops proj, then B, and gives
    // \A\common\x.cpp. Five ".." from the same folder run out after three and stay at the root,
    // giving \c.cpp. The "CSP" entry keeps its ".." because it is not resolved at all.
    const Case cases[] = {
        {u"DSP", u"..\\..\\common\\x.cpp", u"\\A\\common\\x.cpp"},
        {u"DSP", u".\\StdAfx.cpp", u"\\A\\B\\proj\\StdAfx.cpp"},
        {u"VBP", u"Form1.frm", u"\\A\\B\\proj\\Form1.frm"},
        {u"CSPROJ", u"src/util.cs", u"\\A\\B\\proj\\src\\util.cs"},
        // ".." inside the path goes up from where it stands.
        {u"DSP", u"sub\\..\\a.cpp", u"\\A\\B\\proj\\a.cpp"},
        // Rooted paths stand for themselves; a drive letter is kept as written.
        {u"DSP", u"\\work\\Abs.cpp", u"\\work\\Abs.cpp"},
        {u"CSPROJ", u"/work/src/../Abs.cpp", u"\\work\\Abs.cpp"},
        {u"VCXPROJ", u"C:\\Work\\Abs.cpp", u"C:\\Work\\Abs.cpp"},
        {u"DSP", u".\\..\\lib\\b.cpp", u"\\A\\B\\lib\\b.cpp"},
        // Never above the root.
        {u"DSP", u"..\\..\\..\\..\\..\\c.cpp", u"\\c.cpp"},
        // The program's own projects keep full paths.
        {u"CSP", u"\\My Documents\\..\\x.cpp", u"\\My Documents\\..\\x.cpp"},
    };
    for (const Case& c : cases) {
        ProjectManager project;
        project.SetProjectType(c.type);
        // The project file is called proj.dsp in each case, even for "CSP", so it is the type set
        // above and not the extension that decides how the entry is resolved.
        project.SetProjectPath(u"\\A\\B\\proj\\proj.dsp");
        EXPECT_EQ(CProjectDialog::ResolveEntryPath(project, c.pathname), c.path)
            << testing::PrintToString(std::u16string(c.pathname));
    }
}

TEST(ProjectWindow, ShowsGroupsFilesAndTheirOpenStateAgain) {
    Fixture f;
    ProjectManager& project = f.Import("proj/Demo.dsp", kDsp);
    std::string first, again;
    {
        ProbedDialog dialog;
        dialog.probes = {[&](ProbedDialog& d) {
            // Taken before the Right key, so this outline shows both groups closed. Add and Remove
            // are disabled below because a DSP project is not the program's own type.
            first = Outline(d.Tree());
            EXPECT_EQ(d.SelectedText(), u"Source Files");
            EXPECT_EQ(d.Caption(), u"Demo.dsp");
            EXPECT_EQ(f.app.MainWindow()->Caption(), u"Demo.dsp");
            EXPECT_FALSE(d.Enabled(IDC_PROJECT_ADD));
            EXPECT_FALSE(d.Enabled(IDC_PROJECT_REMOVE));
        }};
        // Open "Source Files" with the tree's own key, then cancel.
        EXPECT_EQ(f.Show(dialog, "key F12\nkey Right\nkey Escape\n"), COMMAND_CANCEL);
    }
    // Groups in the table's order, their files sorted, the loose file last.
    EXPECT_EQ(first,
              "Source Files[0]\n  Alpha.cpp[2]\n  zeta.cpp[2]\n"
              "Header Files[0]\n  main.h[2]\n"
              "ReadMe.txt[2]\n");
    // The open state is written to the project as text, "1" for open. The second dialog has
    // nothing but this to go by, and it shows Source Files expanded with the open-folder image 1.
    std::u16string state;
    EXPECT_TRUE(project.GetGroupStates().Lookup(u"Source Files", state));
    EXPECT_EQ(state, u"1");
    EXPECT_EQ(f.app.MainWindow()->Caption(), u"Untitled.cpp - Tessel");
    // The project keeps no pointers into a tree that is gone.
    project.GetGroupItems().ForEach(
        [](const std::u16string&, void* node) { EXPECT_EQ(node, nullptr); });

    ProbedDialog reopened;
    reopened.probes = {[&](ProbedDialog& d) { again = Outline(d.Tree()); }};
    EXPECT_EQ(f.Show(reopened, "key F12\nkey Escape\n"), COMMAND_CANCEL);
    EXPECT_EQ(again,
              "Source Files+[1]\n  Alpha.cpp[2]\n  zeta.cpp[2]\n"
              "Header Files[0]\n  main.h[2]\n"
              "ReadMe.txt[2]\n");
}

TEST(ProjectWindow, AGroupsFilesAreSortedWithEqualNamesInTheProjectsOrder) {
    Fixture f;
    f.Import("p/Same.dsp",
             "# Begin Group \"G\"\nSOURCE=b\\x.cpp\nSOURCE=a\\X.cpp\nSOURCE=w.cpp\n"
             "SOURCE=c\\x.cpp\nSOURCE=A.cpp\n# End Group\n");
    // The Pathnames are compared rather than the node texts, since the texts would hardly tell the
    // equal names apart. Ignoring case, b\x.cpp, a\X.cpp and c\x.cpp all sort as "x.cpp", so they
    // must keep the order b, a, c after A.cpp and w.cpp; this needs a stable sort.
    std::vector<std::string> shown;
    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) {
        const CProjectTreeCtrl& tree = d.Tree();
        // G is the first node of the tree, so the children of the root item are the group's five
        // files.
        for (TreeItem n = tree.GetChild(tree.GetRoot()); n != nullptr; n = tree.GetNextSibling(n)) {
            const std::any* data = tree.GetItemData(n);
            // The item data is a std::any holding the entry's Pathname as a std::u16string.
            // ASSERT_TRUE leaves just this lambda on failure, which is enough to keep the
            // dereference and the any_cast below from running on missing data.
            ASSERT_TRUE(data != nullptr && data->has_value());
            shown.push_back(platform::ToUtf8(std::any_cast<std::u16string>(*data)));
        }
    }};
    EXPECT_EQ(f.Show(dialog, "key F12\nkey Escape\n"), COMMAND_CANCEL);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"A.cpp", "w.cpp", "b\\x.cpp", "a\\X.cpp", "c\\x.cpp"}));
}

TEST(ProjectWindow, AnEntryOfNoKnownGroupStandsAtTopLevel) {
    Fixture f;
    // The Form and Module entries get the groups Forms and Modules, but the Class entry has none
    // in this project type. Widget.cls must still be shown, after the groups; in a .vbp project
    // the same kind of entry goes under Class Modules.
    f.Import("Pocket.ebp", "Form=frmMain.ebf\r\nClass=CWidget; Widget.cls\r\nModule=m; m.bas\r\n");
    std::string outline;
    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) { outline = Outline(d.Tree()); }};
    EXPECT_EQ(f.Show(dialog, "key F12\nkey Escape\n"), COMMAND_CANCEL);
    EXPECT_EQ(outline, "Forms[0]\n  frmMain.ebf[2]\nModules[0]\n  m.bas[2]\nWidget.cls[2]\n");
}

TEST(ProjectWindow, OpensTheSelectedFileAndKeepsTheRecentFiles) {
    Fixture f;
    f.Import("work/proj/Demo.dsp", kDsp);
    // The entry reads ..\common\Alpha.cpp and the project lies in work/proj, so the file has to be
    // written to work/common for the dialog to find it.
    const std::u16string alpha = f.Write("work/common/Alpha.cpp");
    const std::u16string recent[] = {f.Write("r1.txt"), f.Write("r2.txt"), f.Write("r3.txt")};
    // Added from last to first because the newest entry goes to the front: r1.txt, added last,
    // becomes Entry(0), and the list then has the order of the array.
    for (int i = 2; i >= 0; --i)
        f.app.AddToRecentFileList(recent[i]);

    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) { EXPECT_EQ(d.SelectedText(), u"Alpha.cpp"); }};
    // Into Source Files, onto Alpha.cpp; a group is not opened; Enter opens the file.
    EXPECT_EQ(f.Show(dialog, "key Enter\nkey Right\nkey Down\nkey F12\nkey Enter\n"), COMMAND_OK);
    EXPECT_EQ(dialog.OpenedPath(), alpha);
    ASSERT_NE(dialog.OpenedDocument(), nullptr);
    EXPECT_EQ(dialog.OpenedDocument()->PathName(), alpha);
    EXPECT_EQ(f.app.MainWindow()->Caption(), u"Alpha.cpp");
    ASSERT_EQ(f.app.RecentFiles()->Size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.app.RecentFiles()->Entry(i), recent[i]);
    EXPECT_TRUE(f.session.Messages().empty());
}

TEST(ProjectWindow, ADoubleTapOpensAFileAndAMissingFileStillEndsWithOk) {
    Fixture f;
    ProjectManager& project = f.Import("proj/Demo.dsp", kDsp);
    // ReadMe.txt is deliberately not written; its path is worked out the way the dialog does it,
    // so that the message and OpenedPath() can be compared with it.
    const std::u16string readme = CProjectDialog::ResolveEntryPath(project, u".\\ReadMe.txt");
    const std::u16string kept = f.Write("kept.txt");
    f.app.AddToRecentFileList(kept);

    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) {
        // ReadMe.txt is the third row of the collapsed tree.
        const Rect r = d.Tree().ScreenRect();
        // Both groups are closed, so the rows are Source Files, Header Files and ReadMe.txt. Two
        // rows and a half down is the middle of the third: with a row height of 16 that is 40,
        // inside 32 to 48.
        const int row = d.Tree().RowHeight();
        std::vector<headless::Step> steps;
        std::string error;
        EXPECT_TRUE(headless::ParseScript("dblclick " + std::to_string(r.left + 60) + " " +
                                              std::to_string(r.top + row * 2 + row / 2) +
                                              "\nexpect-message " + platform::DeviceToHost(readme) +
                                              " was not found.\nanswer OK\n",
                                          steps, error))
            << error;
        // The click position is known only once the tree is on the screen, so these steps are
        // added from the probe while Show's own script, a single F12, is running.
        f.session.Queue(steps);
    }};
    const int result = f.Show(dialog, "key F12\n");
    EXPECT_EQ(result, COMMAND_OK);
    EXPECT_EQ(dialog.OpenedPath(), readme);
    EXPECT_EQ(dialog.OpenedDocument(), nullptr);
    // The failed file is not kept in the list; what was there is.
    ASSERT_EQ(f.app.RecentFiles()->Size(), 1u);
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), kept);
}

// A fixture project file copied into the test's folder.
std::u16string CopyFixture(Fixture& f, const std::string& name, const std::string& to) {
    // Read in binary so the copy keeps the fixture's line ends. The project is opened from the
    // copy because its relative entries then lead into the temporary folder, where a test can
    // write the files it wants opened.
    std::ifstream in(std::string(TESSEL_PROJECT_FIXTURES) + "/" + name, std::ios::binary);
    return f.Write(to, std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ProjectWindow, NestedFiltersStandUnderTheirParentsAndOpenTheirFiles) {
    Fixture f;
    // The nesting of filters is kept in this companion file, not in the .vcxproj itself, so it has
    // to lie beside the project under the matching name before OpenProject runs.
    CopyFixture(f, "Engine.vcxproj.filters", "work/Engine/Engine.vcxproj.filters");
    const std::u16string project = CopyFixture(f, "Engine.vcxproj", "work/Engine/Engine.vcxproj");
    const std::u16string header = f.Write("work/Engine/win32/Window.h", "#pragma once\n");
    ASSERT_EQ(f.current.OpenProject(project), ProjectOpenResult::Opened);
    {
        // Opening the inner Win32 of Header Files is kept under its own key.
        ProbedDialog expand;
        EXPECT_EQ(
            f.Show(expand, "key Right\nkey Down\nkey Down\nkey Down\nkey Right\nkey Escape\n"),
            COMMAND_CANCEL);
        // The two Win32 groups need separate keys: the one under Header Files is stored as "Header
        // Files\Win32" and the one under Source Files as plain "Win32". Opening the first must
        // leave the second at "0".
        const ProjectManager::GroupStateTable& states = f.current.Get()->GetGroupStates();
        for (const auto& [key, state] :
             {std::pair<std::u16string, std::u16string>{u"Header Files", u"1"},
              {u"Header Files\\Win32", u"1"},
              {u"Win32", u"0"},
              {u"Source Files", u"0"}}) {
            std::u16string got;
            EXPECT_TRUE(states.Lookup(key, got));
            EXPECT_EQ(got, state) << testing::PrintToString(key);
        }
    }
    std::string outline;
    // Typing starts on Header Files. "w" moves to the inner Win32, which still matches "wi" and
    // "win"; "wind" no longer fits it, so the walk goes on into its child Window.h, which stays
    // selected up to "window".
    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) { outline = Outline(d.Tree()); }};
    // Type-ahead finds the header inside the inner group; Enter opens it.
    EXPECT_EQ(f.Show(dialog, "key F12\nkey W\nkey I\nkey N\nkey D\nkey O\nkey W\nkey Enter\n"),
              COMMAND_OK);
    // Two Win32 groups, each under its own parent, sorted in with the files.
    EXPECT_EQ(outline,
              "Header Files+[1]\n  Engine.h[2]\n  stdafx.h[2]\n  Win32+[1]\n    Window.h[2]\n"
              "Source Files[0]\n  Engine.cpp[2]\n  Log.cpp[2]\n  stdafx.cpp[2]\n"
              "  Win32[0]\n    Window.cpp[2]\n"
              "Resource Files[0]\n  Engine.ico[2]\n  Engine.rc[2]\n"
              "ReadMe.txt[2]\n");
    EXPECT_EQ(dialog.OpenedPath(), header);
    ASSERT_NE(dialog.OpenedDocument(), nullptr);
    EXPECT_EQ(dialog.OpenedDocument()->PathName(), header);
}

TEST(ProjectWindow, TheGroupsOfADspStandSideBySide) {
    struct Case {
        const char* what;
        std::string text;  // empty: the Demo.dsp fixture
        const char* outline;
    };
    // In a .dsp project a group inside another is shown beside it, not under it. In the second
    // case both inner groups are called Win32, so one carries its parent in its name, "Header
    // Files\Win32"; the two stay apart and Window.h and Window.cpp do not end up in one group.
    const Case cases[] = {
        {"Demo.dsp, Parsers nested in Source Files", "",
         "Source Files[0]\n  Demo.cpp[2]\n  DemoDoc.cpp[2]\n  StdAfx.cpp[2]\n"
         "Parsers[0]\n  lexer.cpp[2]\n  parser.cpp[2]\n"
         "Header Files[0]\n  Demo.h[2]\n  StdAfx.h[2]\n"
         "Resource Files[0]\n  Demo.rc[2]\n  Demo.rc2[2]\n"
         "ReadMe.txt[2]\n"},
        {"two Win32 groups of different parents",
         "# Begin Group \"Source Files\"\r\n# Begin Group \"Win32\"\r\n"
         "SOURCE=.\\win32\\Window.cpp\r\n# End Group\r\n# End Group\r\n"
         "# Begin Group \"Header Files\"\r\n# Begin Group \"Win32\"\r\n"
         "SOURCE=.\\win32\\Window.h\r\n# End Group\r\n# End Group\r\n",
         "Header Files\\Win32[0]\n  Window.h[2]\nWin32[0]\n  Window.cpp[2]\n"
         "Source Files[0]\nHeader Files[0]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Fixture for each case gives it its own folder and application, so nothing carries
        // over from the case before.
        Fixture f;
        const std::u16string path = c.text.empty() ? CopyFixture(f, "Demo.dsp", "work/Demo.dsp")
                                                   : f.Write("work/Demo.dsp", c.text);
        ASSERT_EQ(f.current.OpenProject(path), ProjectOpenResult::Opened);
        std::string outline;
        ProbedDialog dialog;
        dialog.probes = {[&](ProbedDialog& d) { outline = Outline(d.Tree()); }};
        EXPECT_EQ(f.Show(dialog, "key F12\nkey Escape\n"), COMMAND_CANCEL);
        EXPECT_EQ(outline, c.outline);
    }
}

TEST(ProjectWindow, ALinkedItemOpensTheFileItLinksTo) {
    Fixture f;
    const std::u16string common = f.Write("work/Shared/Common.cs", "class Common {}\n");
    ASSERT_EQ(f.current.OpenProject(CopyFixture(f, "Editor.csproj", "work/Editor/Editor.csproj")),
              ProjectOpenResult::Opened);
    std::string outline;
    // "c" first stops at AssemblyInfo.cs, because of its extension. "co" moves on past MainForm.cs
    // and Program.cs to Common.cs, which comes before App.ico and app.config, and "com" and "comm"
    // stay there. The file opened lies in work/Shared, outside the project's own folder.
    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) { outline = Outline(d.Tree()); }};
    EXPECT_EQ(f.Show(dialog, "key F12\nkey C\nkey O\nkey M\nkey M\nkey Enter\n"), COMMAND_OK);
    EXPECT_EQ(outline,
              "Properties[0]\n  AssemblyInfo.cs[2]\nHelp[0]\n  index.htm[2]\n"
              // The designer file and the resources under the form they depend on.
              "MainForm.cs[2]\n  MainForm.Designer.cs[2]\n  MainForm.resx[2]\n"
              "Program.cs[2]\nCommon.cs[2]\nApp.ico[2]\napp.config[2]\n");
    EXPECT_EQ(dialog.OpenedPath(), common);
    ASSERT_NE(dialog.OpenedDocument(), nullptr);
    EXPECT_EQ(dialog.OpenedDocument()->PathName(), common);
}

TEST(ProjectWindow, AFileWithDependentFilesOpensAsAFileAndStaysOne) {
    Fixture f;
    const std::u16string form = f.Write("work/Editor/MainForm.cs", "class MainForm {}\n");
    ASSERT_EQ(f.current.OpenProject(CopyFixture(f, "Editor.csproj", "work/Editor/Editor.csproj")),
              ProjectOpenResult::Opened);
    std::string outline;
    // "m" stops at AssemblyInfo.cs, and "ma" moves on to MainForm.cs, which keeps matching up to
    // "main". Having children does not make the node a group, so Enter opens the file where on a
    // group it would do nothing.
    ProbedDialog dialog;
    dialog.probes = {[&](ProbedDialog& d) { outline = Outline(d.Tree()); }};
    // Type-ahead to the form, open its branch, then open the form itself.
    EXPECT_EQ(f.Show(dialog, "key M\nkey A\nkey I\nkey N\nkey Right\nkey F12\nkey Enter\n"),
              COMMAND_OK);
    // The "+" shows the branch is open while the image stays 2, the document; an open group would
    // show 1.
    EXPECT_NE(outline.find("MainForm.cs+[2]\n  MainForm.Designer.cs[2]\n  MainForm.resx[2]\n"),
              std::string::npos)
        << outline;
    EXPECT_EQ(dialog.OpenedPath(), form);
    // Only groups keep an open state.
    EXPECT_FALSE(f.current.Get()->GetGroupStates().Contains(u"MainForm.cs"));
}

TEST(ProjectWindow, ADriveLetterPathIsSaidNotToBeFound) {
    Fixture f;
    ASSERT_EQ(f.current.OpenProject(CopyFixture(f, "Engine.vcproj", "work/Engine.vcproj")),
              ProjectOpenResult::Opened);
    ProbedDialog dialog;
    // This message is not the "was not found" one an ordinary missing file gets. The outcome is
    // the same, though: the dialog ends with OK, OpenedPath() holds the path as the project wrote
    // it, and there is no document.
    EXPECT_EQ(f.Show(dialog,
                     "key A\nkey B\nkey S\nkey Enter\n"
                     "expect-message C:\\\\Work\\\\Abs.h cannot be found: a path with a "
                     "drive letter names a disk of the computer the project was made on.\n"
                     "answer OK\n"),
              COMMAND_OK);
    EXPECT_EQ(dialog.OpenedPath(), u"C:\\Work\\Abs.h");
    EXPECT_EQ(dialog.OpenedDocument(), nullptr);
}

TEST(ProjectWindow, TypeAheadKeepsANodeThatStillMatches) {
    Fixture f;
    f.Import("proj/Demo.vbp",
             "Form=log.frm\r\nForm=My Dialog.frm\r\nModule=a; Format.bas\r\n"
             "Class=C; Maximum.cls\r\n");
    std::vector<std::u16string> seen;
    // One recorder serves as all five probes, so the entries of `seen` are the selection after L,
    // O, G, F2 and X in turn. The last shows that a text without a match leaves the selection
    // alone.
    auto record = [&](ProbedDialog& d) { seen.push_back(d.SelectedText()); };
    ProbedDialog dialog;
    dialog.probes = {record, record, record, record, record};
    // "l", "lo", "log"; a function key adds nothing; "logx" matches nothing.
    EXPECT_EQ(f.Show(dialog,
                     "key L\nkey F12\nkey O\nkey F12\nkey G\nkey F12\nkey F2\nkey F12\n"
                     "key X\nkey F12\nkey Escape\n"),
              COMMAND_CANCEL);
    // The tree: Class Modules [Maximum.cls], Forms [log.frm, My Dialog.frm],
    // Modules [Format.bas]; the first node is selected at the start and still
    // contains "l". Groups start collapsed but the search walks into them; on
    // log.frm the G keeps it rather than moving on to My Dialog.frm.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Class Modules", u"log.frm", u"log.frm",
                                                 u"log.frm", u"log.frm"}));
}

TEST(ProjectWindow, FindItemTestsTheCurrentNodeFirstThenWalksRoundTheTree) {
    headless::Session session;
    Window host;
    // The tree is a child control and needs a parent window; a plain one will do, since FindItem
    // depends on neither the dialog nor a project.
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 240, 300}, WINDOW_VISIBLE));
    CProjectTreeCtrl tree;
    ASSERT_TRUE(tree.CreateControl(&host, {0, 0, 240, 300}, 1016, u"Tree1", 0));
    EXPECT_EQ(tree.FindItem(u"a"), nullptr);  // empty tree
    TreeItem one = tree.InsertItem(u"one", 0, 0);
    TreeItem child = tree.InsertItem(u"Inner", 2, 2, one);
    TreeItem two = tree.InsertItem(u"two", 0, 0);
    struct Case {
        TreeItem selected;
        const char16_t* text;
        TreeItem found;
    };
    // From "two" the search for "ONE" finds no child, sibling or parent to go to and so returns to
    // the first node. "zzz" from Inner passes two and one, and ends with null when it is back at
    // Inner.
    const Case cases[] = {
        {nullptr, u"O", one},   // nothing selected: from the first node, which counts
        {one, u"o", one},       // the current node still matches
        {one, u"w", two},       // else the walk goes on downward
        {one, u"inn", child},   // into a collapsed branch
        {two, u"ONE", one},     // round from the end
        {child, u"", nullptr},  // an empty text finds nothing
        {child, u"zzz", nullptr},
    };
    for (const Case& c : cases) {
        tree.Select(c.selected);
        EXPECT_EQ(tree.FindItem(c.text), c.found) << testing::PrintToString(std::u16string(c.text));
    }
    // The child control is destroyed before its parent, and both while the session still exists.
    tree.Destroy();
    host.Destroy();
}

TEST(ProjectWindow, AddAndRemoveChangeAndSaveTheOwnProject) {
    Fixture f;
    ProjectManager& project = f.NewCsp("demo.csp");
    const std::u16string b = f.Write("src/b.cpp");
    const std::u16string a = f.Write("src/a.cpp");
    std::u16string filter = u"*.cpp;*.h";
    // The order differs from the sorted one on purpose: the tree shows a.cpp before b.cpp, while
    // the saved project must keep b before a, as they were added.
    std::vector<std::u16string> answers = {b, a};
    std::u16string startedIn, startedWith, title;
    auto chooser = [&](std::u16string& path, std::u16string& pattern, std::u16string_view caption) {
        // What Add passed in is noted before anything is overwritten. The third call finds no
        // answers left and returns false without touching path or filter, as a cancelled file
        // dialog must.
        startedIn = path;
        startedWith = pattern;
        title = caption;
        if (answers.empty())
            return false;  // cancelled
        path = answers.front();
        answers.erase(answers.begin());
        pattern = u"*.*";
        return true;
    };
    // Reads the project file back through a separate CurrentProject, so it proves that a change
    // was saved at once, while the dialog is still open, and not just made in memory.
    auto reloaded = [&] {
        CurrentProject other;
        EXPECT_TRUE(other.LoadProjectFile(project.GetProjectPath()));
        std::vector<std::u16string> paths;
        for (std::size_t i = 0; i < other.Get()->ItemCount(); ++i)
            paths.push_back(other.Get()->ItemAt(i).Pathname());
        return paths;
    };

    ProbedDialog dialog;
    // The dialog keeps the address of `filter`, and the chooser refers to local variables, so
    // these are declared before the dialog and outlive it.
    dialog.SetFileChooser(chooser, &filter);
    std::vector<std::u16string> afterAdds;
    dialog.probes = {
        [&](ProbedDialog& d) {  // an empty project
            EXPECT_TRUE(d.Enabled(IDC_PROJECT_ADD));
            EXPECT_FALSE(d.Enabled(IDC_PROJECT_REMOVE));
        },
        [&](ProbedDialog& d) {  // after two adds and a cancelled one
            EXPECT_EQ(Outline(d.Tree()), "a.cpp[2]\nb.cpp[2]\n");
            EXPECT_EQ(d.SelectedText(), u"a.cpp");
            EXPECT_TRUE(d.Enabled(IDC_PROJECT_REMOVE));
            afterAdds = reloaded();
        },
        [&](ProbedDialog& d) {  // a.cpp removed: its next sibling is selected
            EXPECT_EQ(Outline(d.Tree()), "b.cpp[2]\n");
            EXPECT_EQ(d.SelectedText(), u"b.cpp");
            EXPECT_EQ(reloaded(), std::vector<std::u16string>{b});
        },
        [&](ProbedDialog& d) {  // the last removed
            EXPECT_EQ(d.Tree().Count(), 0u);
            EXPECT_FALSE(d.Enabled(IDC_PROJECT_REMOVE));
            EXPECT_TRUE(reloaded().empty());
            EXPECT_TRUE(d.ProjectChanged());
        },
    };
    EXPECT_EQ(f.Show(dialog,
                     "key F12\n"
                     "answer Add\nanswer Add\nanswer Add\nkey F12\n"
                     "answer Remove\nkey F12\n"
                     "answer Remove\nkey F12\n"
                     "answer Cancel\n"),
              COMMAND_CANCEL);
    EXPECT_EQ(afterAdds, (std::vector<std::u16string>{b, a}));
    // The value is from the third Add. It is still the project folder although both files were
    // picked in src, so Add does not start from the folder chosen last.
    EXPECT_EQ(startedIn, project.GetProjectFolder());
    EXPECT_EQ(title, u"Add File");
    // The first Add started on the remembered filter; the later ones on what it handed back.
    EXPECT_EQ(startedWith, u"*.*");
    EXPECT_EQ(filter, u"*.*");
    EXPECT_TRUE(f.session.Messages().empty());
}

TEST(ProjectWindow, AProjectReplacedWhileAddChoosesIsLetGoAndTheWindowCloses) {
    Fixture f;
    f.NewCsp("demo.csp");
    const std::u16string a = f.Write("a.cpp");
    std::u16string filter;
    ProbedDialog dialog;
    dialog.SetFileChooser(
        [&](std::u16string& path, std::u16string&, std::u16string_view) {
            // A command run while the file dialog was up made another project current.
            f.current.MakeNew();
            path = a;
            return true;
        },
        &filter);
    // The script has no Cancel step: the dialog must end by itself with COMMAND_CANCEL once it
    // notices the change.
    EXPECT_EQ(f.Show(dialog, "answer Add\n"), COMMAND_CANCEL);
    ASSERT_TRUE(f.current.Exists());
    EXPECT_EQ(f.current.Get()->ItemCount(), 0u) << "the Add went to the project that replaced it";
    EXPECT_EQ(dialog.GetProject(), nullptr);
    EXPECT_FALSE(dialog.ProjectChanged());
}

TEST(ProjectWindow, AnAddThatCannotBeSavedIsReported) {
    Fixture f;
    ProjectManager& project = f.NewCsp("demo.csp");
    // The project file's folder has gone since the project was opened.
    project.SetProjectPath(f.Device("gone/demo.csp"));
    // The folder "gone" is never created, so the save after Add fails although the chosen file
    // itself exists.
    const std::u16string a = f.Write("a.cpp");
    std::u16string filter;
    ProbedDialog dialog;
    dialog.SetFileChooser(
        [&](std::u16string& path, std::u16string&, std::u16string_view) {
            path = a;
            return true;
        },
        &filter);
    // Runs after the message has been answered: the failed save does not take the file out of the
    // tree, and the checks below find it in the project in memory as well.
    dialog.probes = {[&](ProbedDialog& d) { EXPECT_EQ(Outline(d.Tree()), "a.cpp[2]\n"); }};
    EXPECT_EQ(f.Show(dialog, "answer Add\nexpect-message The project file " +
                                 platform::DeviceToHost(project.GetProjectPath()) +
                                 " could not be saved.\nanswer OK\nkey F12\nkey Escape\n"),
              COMMAND_CANCEL);
    ASSERT_EQ(project.ItemCount(), 1u);
    EXPECT_EQ(project.ItemAt(0).Pathname(), a);
}
