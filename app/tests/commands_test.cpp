// The file and project commands and the editor view's own commands, with
// the program's dialogs answered as a user would.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/app_resources.h"
#include "app/tests/app_fixture.h"
#include "dialogs/dialog_templates.h"
#include "edit/find_replace_templates.h"
#include "platform/system/codepage.h"
#include "syntax/colour_model.h"

namespace {

// Types a name into the file dialog that is up and confirms it.
std::string ChooseFile(const std::string& name) {
    return "set " + std::to_string(IDC_BROWSER_NAME) + " " + name + "\nanswer OK\n";
}

TEST(FileCommands, OpenShowsTheFileUnderItsOwnNameAndRemembersIt) {
    AppFixture f;
    const std::u16string path = f.MakeFile("main.cpp", "int main;\n");
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("key Ctrl+O\nexpect-caption Open\n" + ChooseFile("main.cpp")))
        << f.Failures();
    EXPECT_EQ(f.Doc().PathName(), path);
    EXPECT_EQ(f.Frame().Caption(), u"main.cpp");
    // The host window says which program it is, as on every other path.
    ASSERT_TRUE(f.Run("expect-title main.cpp - Tessel\n")) << f.Failures();
    EXPECT_EQ(f.app.RememberedFilter(), kSourceFilesFilter);  // the filter it started on
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), path);
    EXPECT_TRUE(f.EditorHasFocus());

    // The file already open, in other letters: nothing read, changes kept.
    ASSERT_TRUE(f.Run("key End\ntype x\nkey Ctrl+O\n" + ChooseFile("MAIN.CPP"))) << f.Failures();
    EXPECT_TRUE(f.Doc().IsModified());
    EXPECT_EQ(f.Doc().TextBuffer().LineCount(), 2);
    EXPECT_TRUE(f.messages.empty());
}

// The first Open lists the sources of a folder, and no file dialog offers a
// name the user did not choose.
TEST(FileCommands, FileDialogsStartOnTheSourcesWithNoNameChosenForTheUser) {
    AppFixture f;
    f.MakeFile("CMakeLists.txt", "project(x)\n");
    f.MakeFile("view.cpp", "int v;\n");
    f.MakeFile("form.bas", "Dim x\n");
    ASSERT_TRUE(f.Start());
    // OK with the name field as it came is a cancel: nothing was chosen.
    ASSERT_TRUE(
        f.Run("key Ctrl+O\nexpect-caption Open\nexpect-text Source Files (*.c, etc.)\n"
              "expect-text view.cpp\nexpect-text form.bas\nexpect-text CMakeLists.txt\n"
              "answer OK\nexpect-caption Tessel\n"))
        << f.Failures();
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    EXPECT_EQ(f.app.RememberedFilter(), kSourceFilesFilter);
    ASSERT_TRUE(f.Run("menu File>New Project\nexpect-caption New Project\nanswer OK\n"))
        << f.Failures();
    EXPECT_FALSE(f.app.Project().Exists() && !f.app.Project().Get()->GetProjectPath().empty());
    EXPECT_FALSE(std::filesystem::exists(f.Host("CMakeLists.csp")));
}

TEST(FileCommands, FilesWithLongFirstLinesOpenAndSaveBackWithTheEdit) {
    // A minified script (no line break at all) and a one-line dump with
    // LF-ended lines after it, both far beyond 2,048 bytes on the first line.
    std::string script;
    for (int i = 0; i < 8000; ++i)
        script += "var a" + std::to_string(i) + "=" + std::to_string(i) + ";";
    const std::string dump = "INSERT INTO t VALUES " + std::string(60000, '7') + ";\nSELECT 1;\n";
    const struct {
        std::string name;
        std::string bytes;
        int lines;
        std::string shown;  // the start of the first line, on the screen
    } cases[] = {{"min.js", script, 1, "var a0=0;var a1=1;"},
                 {"dump.sql", dump, 3, "INSERT INTO t VALUES 777"}};
    for (const auto& c : cases) {
        AppFixture f;
        const std::u16string path = f.MakeFile(c.name, c.bytes);
        ASSERT_TRUE(f.Start(path));
        // Opened from the file dialog too, over the first.
        ASSERT_TRUE(f.Run("key Ctrl+O\n" + ChooseFile(c.name))) << c.name << ": " << f.Failures();
        EXPECT_TRUE(f.messages.empty()) << c.name;
        EXPECT_EQ(f.Doc().PathName(), path) << c.name;
        EXPECT_EQ(f.Doc().TextBuffer().LineCount(), c.lines) << c.name;
        EXPECT_TRUE(f.Run("expect-text " + c.shown + "\n")) << c.name << ": " << f.Failures();
        ASSERT_TRUE(f.Run("key Ctrl+Home\ntype //\nkey Ctrl+S\n"))
            << c.name << ": " << f.Failures();
        EXPECT_EQ(f.ReadFile(c.name), "//" + c.bytes) << c.name;
    }
}

TEST(FileCommands, FailedOpensAndFoldersNeverEnterTheRecentFiles) {
    AppFixture f;
    const std::u16string kept = f.MakeFile("kept.cpp", "k\n");
    f.MakeUnreadableFile("bad.cpp");  // exists, but the open fails
    ASSERT_TRUE(f.Start(kept));
    ASSERT_EQ(f.app.RecentFiles()->Size(), 1u);
    for (const char* name : {"gone.cpp", "bad.cpp"}) {
        ASSERT_TRUE(f.Run("key Ctrl+O\n" + ChooseFile(name) + "answer OK\n")) << f.Failures();
        EXPECT_EQ(f.app.RecentFiles()->Size(), 1u) << name;
        EXPECT_EQ(f.app.RecentFiles()->Entry(0), kept) << name;
    }
    EXPECT_EQ(f.messages.size(), 2u);
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    // Whoever asks, a folder or a name that is not there is left out.
    ::mkdir(f.Host("sub").c_str(), 0777);
    f.app.AddToRecentFileList(f.Device("sub"));
    f.app.AddToRecentFileList(f.Device("absent.cpp"));
    EXPECT_EQ(f.app.RecentFiles()->Size(), 1u);
}

TEST(FileCommands, RecentEntryOpensWithTheFrameworksCaptionAndLeavesWhenItsFileIsGone) {
    AppFixture f;
    const std::u16string a = f.MakeFile("main.cpp", "a\n");
    const std::u16string b = f.MakeFile("b.cpp", "b\n");
    ASSERT_TRUE(f.Start(b));
    f.app.AddToRecentFileList(a);
    f.app.AddToRecentFileList(b);
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenRecentCommand(platform::kCommandRecentFirst + 1); }, ""))
        << f.Failures();
    EXPECT_EQ(f.Doc().PathName(), a);
    EXPECT_EQ(f.Frame().Caption(), u"main.cpp - Tessel");
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), a);

    ::unlink(f.Host("b.cpp").c_str());
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenRecentCommand(platform::kCommandRecentFirst + 1); },
                          "answer OK\n"))
        << f.Failures();
    EXPECT_EQ(f.messages.size(), 1u);
    ASSERT_EQ(f.app.RecentFiles()->Size(), 1u);  // not put back: it would fail again
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), a);
    EXPECT_EQ(f.Doc().PathName(), a);
}

TEST(FileCommands, ProjectFilesOpenAsProjectsByTheirExtensionInAnyCase) {
    AppFixture f;
    f.MakeFile("App.VBP", "Type=Exe\r\nModule=Module1; Module1.bas\r\n");
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(
        f.Run("key Ctrl+O\n" + ChooseFile("App.VBP") + "expect-caption App.VBP\nanswer Cancel\n"))
        << f.Failures();
    ASSERT_TRUE(f.app.Project().Exists());
    EXPECT_EQ(f.app.Project().Get()->GetProjectType(), u"VBP");
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), f.Device("App.VBP"));
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");  // the editor is left alone
    EXPECT_TRUE(f.Frame().UpdateCommand(ID_SHOW_PROJECT).Enabled());
    // A project is current: the next Open starts in its folder.
    EXPECT_EQ(f.app.InitialFolder(), f.app.Project().Get()->GetProjectFolder());
}

TEST(FileCommands, NewProjectForcesTheExtensionAndCreatesTheFileAtOnce) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("menu File>New Project\nexpect-caption New Project\n" +
                      ChooseFile("demo.txt") + "answer Cancel\n"))
        << f.Failures();
    struct stat st {};
    EXPECT_EQ(::stat(f.Host("demo.csp").c_str(), &st), 0);
    ASSERT_TRUE(f.app.Project().Exists());
    EXPECT_EQ(f.app.Project().Get()->GetProjectType(), u"CSP");
    EXPECT_EQ(f.app.Project().Get()->GetProjectPath(), f.Device("demo.csp"));
    EXPECT_EQ(f.app.RecentFiles()->Entry(0), f.Device("demo.csp"));
}

TEST(FileCommands, NewProjectInAFolderWithADotInItsNameIsMadeInThatFolder) {
    AppFixture f;
    ::mkdir(f.Host("v1.0").c_str(), 0777);
    // The dialog starts in the open file's folder.
    ASSERT_TRUE(f.Start(f.MakeFile("v1.0/a.cpp", "a\n")));
    ASSERT_TRUE(f.Run("menu File>New Project\n" + ChooseFile("demo") + "answer Cancel\n"))
        << f.Failures();
    struct stat st {};
    EXPECT_EQ(::stat(f.Host("v1.0/demo.csp").c_str(), &st), 0);
    EXPECT_NE(::stat(f.Host("v1.csp").c_str(), &st), 0);
    EXPECT_EQ(f.app.Project().Get()->GetProjectPath(), f.Device("v1.0/demo.csp"));
}

// A name may end in a dot: Save As starts in the file's own folder "v1.", not
// in "v1" beside it (where a confirmed name wrote a copy unasked).
TEST(FileCommands, SaveAsOfAFileInAFolderEndingInADotStartsInThatFolder) {
    AppFixture f;
    ::mkdir(f.Host("v1.").c_str(), 0777);
    ::mkdir(f.Host("v1").c_str(), 0777);
    ASSERT_TRUE(f.Start(f.MakeFile("v1./a.cpp", "a\n")));
    ASSERT_TRUE(f.Run("type x\nmenu File>Save As...\nanswer OK\nanswer Yes\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("v1./a.cpp"), "xa\n");
    struct stat st {};
    EXPECT_NE(::stat(f.Host("v1/a.cpp").c_str(), &st), 0);
}

TEST(FileCommands, NewProjectOverAnExistingProjectFileAsksBeforeReplacingIt) {
    AppFixture f;
    f.MakeFile("demo.csp", "kept project");
    ASSERT_TRUE(f.Start());
    std::string path;
    for (char c : f.Host("demo.csp"))
        path += c == '\\' ? std::string("\\\\") : std::string(1, c);  // script escapes
    const std::string ask =
        "expect-message " + path + " already exists.\\nDo you want to replace it?\n";
    // The name typed is forced to demo.csp, which is there already.
    ASSERT_TRUE(f.Run("menu File>New Project\n" + ChooseFile("demo.txt") + ask + "answer No\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("demo.csp"), "kept project");
    EXPECT_TRUE(f.app.Project().Get()->GetProjectPath().empty());
    ASSERT_TRUE(f.Run("menu File>New Project\n" + ChooseFile("demo.txt") + ask +
                      "answer Yes\nanswer Cancel\n"))
        << f.Failures();
    EXPECT_NE(f.ReadFile("demo.csp"), "kept project");
    EXPECT_EQ(f.app.Project().Get()->GetProjectPath(), f.Device("demo.csp"));
}

TEST(FileCommands, CancelledNewProjectStillReplacesTheProjectWithAnEmptyOne) {
    AppFixture f;
    f.MakeFile("App.vbp", "Module=Module1; Module1.bas\r\n");
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("key Ctrl+O\n" + ChooseFile("App.vbp") + "answer Cancel\n")) << f.Failures();
    ASSERT_TRUE(f.Run("menu File>New Project\nanswer Cancel\n")) << f.Failures();
    ASSERT_TRUE(f.app.Project().Exists());
    EXPECT_EQ(f.app.Project().Get()->GetProjectType(), u"CSP");
    EXPECT_TRUE(f.app.Project().Get()->GetProjectPath().empty());
    EXPECT_TRUE(f.Frame().UpdateCommand(ID_SHOW_PROJECT).Enabled());
}

TEST(FileCommands, ForceExtension) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"demo", u"demo.csp"},
        {u"demo.", u"demo.csp"},
        {u"demo.txt", u"demo.csp"},
        {u"\\My.Dir\\demo", u"\\My.Dir\\demo.csp"},  // a folder's dot is not the file's
        {u"\\v1.0\\demo.txt", u"\\v1.0\\demo.csp"},
        {u"/v1.0/demo", u"/v1.0/demo.csp"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ForceExtension(in, u"csp"), out) << platform::ToUtf8(in);
}

TEST(FileCommands, SaveOfANewDocumentAsksForANameAndCancelForgetsTheFilter) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(f.Run("type Dim a\nkey Ctrl+S\nexpect-caption Save As\nanswer Cancel\n"))
        << f.Failures();
    EXPECT_TRUE(f.app.RememberedFilter().empty());
    EXPECT_TRUE(f.Doc().IsModified());
    ASSERT_TRUE(f.Run("key Ctrl+S\n" + ChooseFile("x.vb"))) << f.Failures();
    EXPECT_EQ(f.ReadFile("x.vb"), "Dim a");
    EXPECT_EQ(SourceLanguage, Basic);
    EXPECT_EQ(f.Doc().PathName(), f.Device("x.vb"));
    EXPECT_EQ(f.app.RememberedFilter(), u"*.*");
    // A file really named Untitled.cpp is still saved through Save As.
    f.MakeFile("Untitled.cpp", "u\n");
    ASSERT_TRUE(f.RunWith([&] { f.app.OpenDocumentFile(f.Device("Untitled.cpp")); },
                          "type v\nkey Ctrl+S\nexpect-caption Save As\nanswer Cancel\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("Untitled.cpp"), "u\n");
}

TEST(FileCommands, SaveAsOntoAnExistingFileAsksBeforeReplacingIt) {
    AppFixture f;
    // Confirming the name of a file that exists must not silently write over it.
    f.MakeFile("a.cpp", "old\n");
    ASSERT_TRUE(f.Start());
    std::string path;
    for (char c : f.Host("a.cpp"))
        path += c == '\\' ? std::string("\\\\") : std::string(1, c);  // script escapes
    const std::string ask =
        "expect-message " + path + " already exists.\\nDo you want to replace it?\n";
    ASSERT_TRUE(f.Run("type new\nkey Ctrl+S\nexpect-caption Save As\n" + ChooseFile("a.cpp") + ask +
                      "answer No\nexpect-caption Save As\nanswer Cancel\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "old\n");
    EXPECT_TRUE(f.Doc().IsModified());
    // The save prompt's name dialog asks too; Yes replaces the file.
    ASSERT_TRUE(
        f.Run("key Ctrl+N\nanswer Save As...\n" + ChooseFile("a.cpp") + ask + "answer Yes\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "new");
}

TEST(FileCommands, SaveNameDialogsStartOnTheDocumentsOwnNameNeverANeighbours) {
    // "a.cpp" is the folder's first file; every dialog is confirmed as it
    // opens, so the file written is the name the field started with.
    struct Case {
        const char* what;
        bool open;     // b.cpp is open (otherwise a new document)
        bool deleted;  // b.cpp is deleted on disk before the save
        const char* steps;
        const char* written;  // the file that holds "x" afterwards
    };
    const Case cases[] = {
        {"Save As of a new document", false, false, "key Ctrl+S\nanswer OK\n", "Untitled.cpp"},
        {"Save As of an open file", true, false, "menu File>Save As...\nanswer OK\nanswer Yes\n",
         "b.cpp"},
        {"Save As after its file was deleted", true, true, "menu File>Save As...\nanswer OK\n",
         "b.cpp"},
        {"Save after its file was deleted", true, true, "key Ctrl+S\nanswer OK\n", "b.cpp"},
        {"the save prompt's Yes after its file was deleted", true, true,
         "key Ctrl+N\nanswer Yes\nanswer OK\n", "b.cpp"},
        {"the save prompt's Save As... of a new document", false, false,
         "key Ctrl+N\nanswer Save As...\nanswer OK\n", "Untitled.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        f.MakeFile("a.cpp", "neighbour\n");
        const std::u16string b = f.MakeFile("b.cpp", "");
        ASSERT_TRUE(f.Start(c.open ? b : u""));
        if (c.deleted)
            ::unlink(f.Host("b.cpp").c_str());
        ASSERT_TRUE(f.Run(std::string("type x\n") + c.steps)) << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp"), "neighbour\n");
        EXPECT_EQ(f.ReadFile(c.written), "x");
        ::unlink(f.Host("Untitled.cpp").c_str());
    }
}

TEST(FileCommands, SavePromptSaveAsSavesBeforeTheNewDocument) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(
        f.Run("type kept\nkey Ctrl+N\nexpect-message Save changes to Untitled.cpp?\n"
              "answer Save As...\n" +
              ChooseFile("kept.cpp")))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("kept.cpp"), "kept");
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    EXPECT_FALSE(f.Doc().IsModified());
}

// The save prompt's buttons answer to their letters, with or without Alt, and
// Escape is its Cancel.
TEST(FileCommands, TheSavePromptAnswersToItsButtonsLetters) {
    struct Case {
        const char* keys;
        bool discarded;  // No: a new document; otherwise the text stays
    };
    const Case cases[] = {
        {"key N\n", true},      {"key Alt+N\n", true},   {"key C\n", false},
        {"key Alt+C\n", false}, {"key Escape\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AppFixture f;
        ASSERT_TRUE(f.Start());
        ASSERT_TRUE(f.Run(std::string("type kept\nkey Ctrl+N\nexpect-message Save changes to "
                                      "Untitled.cpp?\n") +
                          c.keys))
            << f.Failures();
        EXPECT_EQ(f.Doc().IsModified(), !c.discarded);
        EXPECT_EQ(f.Doc().TextBuffer().LineLength(0), c.discarded ? 0 : 4);
    }
}

TEST(FileCommands, CtrlQExitsThroughTheSavePromptAndCtrlShiftZRedoes) {
    AppFixture f;
    ASSERT_TRUE(f.Start());
    ASSERT_TRUE(
        f.Run("type abc\nkey Ctrl+Z\nexpect-caret 0 0\nkey Ctrl+Shift+Z\nexpect-caret 3 0\n"
              "expect-text abc\n"))
        << f.Failures();
    ASSERT_EQ(f.Doc().TextBuffer().LineLength(0), 3);
    // Cancel at the prompt keeps the program; Yes saves through Save As, then it ends.
    ASSERT_TRUE(f.Run("key Ctrl+Q\nexpect-message Save changes to Untitled.cpp?\nanswer Cancel\n"))
        << f.Failures();
    ASSERT_NE(f.app.MainWindow(), nullptr);
    ASSERT_TRUE(f.Run("key Ctrl+Q\nexpect-message Save changes to Untitled.cpp?\nanswer Yes\n" +
                      ChooseFile("quit.cpp")))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("quit.cpp"), "abc");
    EXPECT_EQ(f.app.MainWindow(), nullptr);
}

TEST(FileCommands, SaveOfAReadOnlyFileGoesToSaveAs) {
    const pid_t pid = ::geteuid() == 0 ? ::fork() : 0;
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        {
            AppFixture f;
            const std::u16string ro = f.MakeFile("ro.cpp", "r\n");
            ::chmod(f.Host("ro.cpp").c_str(), 0444);
            EXPECT_TRUE(f.Start(ro));
            EXPECT_TRUE(f.Run("type x\nkey Ctrl+S\nexpect-caption Save As\nanswer Cancel\n"))
                << f.Failures();
            EXPECT_EQ(f.ReadFile("ro.cpp"), "r\n");
            EXPECT_TRUE(f.messages.empty());
        }
        if (::getuid() == 65534)
            ::_exit(testing::Test::HasFailure() ? 1 : 0);
        return;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's expectations failed (see above)";
}

TEST(FileCommands, ARowWhoseHostNameHoldsABackslashNeverStandsForAnotherFile) {
    // On the host "a\b.txt" is one file; as a device path it would be b.txt
    // in the folder a, which exists here too.
    AppFixture f;
    f.MakeFile("a\\b.txt", "listed\n");
    mkdir(f.Host("a").c_str(), 0777);
    f.MakeFile("a/b.txt", "other\n");
    ASSERT_TRUE(f.Start());
    const std::string row = "set " + std::to_string(IDC_BROWSER_TYPE) + " All Files (*.*)\nset " +
                            std::to_string(IDC_BROWSER_NAME) + " a\\\\b.txt\nanswer OK\n";
    // Open: refused with a message, the dialog stays; nothing is opened.
    ASSERT_TRUE(f.Run("key Ctrl+O\n" + row + "answer OK\nexpect-caption Open\nanswer Cancel\n"))
        << f.Failures();
    ASSERT_FALSE(f.messages.empty());
    EXPECT_NE(f.messages.back().find(u"backslash"), std::u16string::npos);
    EXPECT_EQ(f.Doc().PathName().find(u"b.txt"), std::u16string::npos);
    // Save As onto the row: refused the same way; neither file is written.
    const std::size_t before = f.messages.size();
    ASSERT_TRUE(f.Run("type new\nkey Ctrl+S\nexpect-caption Save As\n" + row +
                      "answer OK\nexpect-caption Save As\nanswer Cancel\n"))
        << f.Failures();
    ASSERT_EQ(f.messages.size(), before + 1);
    EXPECT_NE(f.messages.back().find(u"backslash"), std::u16string::npos);
    EXPECT_EQ(f.ReadFile("a\\b.txt"), "listed\n");
    EXPECT_EQ(f.ReadFile("a/b.txt"), "other\n");
    EXPECT_TRUE(f.Doc().IsModified());
}

TEST(FileCommands, ATypedNameHoldingABackslashIsRefusedWhenTheHostHasThatNameUnlisted) {
    // The start filter lists no .txt row, but the host folder holds "a\b.txt":
    // the typed name is that file, not b.txt in the folder a.
    AppFixture f;
    f.MakeFile("a\\b.txt", "own\n");
    mkdir(f.Host("a").c_str(), 0777);
    f.MakeFile("a/b.txt", "other\n");
    ASSERT_TRUE(f.Start(f.MakeFile("s.cpp", "")));
    const std::string typed =
        "set " + std::to_string(IDC_BROWSER_NAME) + " a\\\\b.txt\nanswer OK\n";
    const std::string commands[] = {"key Ctrl+O\n", "type new\nmenu File>Save As...\n"};
    for (const std::string& command : commands) {
        const std::size_t before = f.messages.size();
        ASSERT_TRUE(f.Run(command + typed + "answer OK\nanswer Cancel\n"))
            << command << f.Failures();
        ASSERT_EQ(f.messages.size(), before + 1) << command;
        EXPECT_NE(f.messages.back().find(u"backslash"), std::u16string::npos) << command;
        EXPECT_EQ(f.Doc().PathName(), f.Device("s.cpp")) << command;
    }
    EXPECT_EQ(f.ReadFile("a\\b.txt"), "own\n");
    EXPECT_EQ(f.ReadFile("a/b.txt"), "other\n");
    EXPECT_EQ(f.ReadFile("s.cpp"), "");
    // Without that host file the typed name is a path into the folder a, as before.
    std::remove(f.Host("a\\b.txt").c_str());
    ASSERT_TRUE(f.Run("key Ctrl+O\n" + typed + "answer No\n")) << f.Failures();
    EXPECT_EQ(f.Doc().PathName(), f.Device("a/b.txt"));
}

TEST(StartUp, ProjectOnTheCommandLineOpensTheProjectWindowOverAnEmptyDocument) {
    AppFixture f;
    const std::u16string vcp =
        f.MakeFile("dev.vcp", "# Microsoft eMbedded Visual Tools Project File\r\n");
    ASSERT_TRUE(f.Start(vcp, "expect-caption dev.vcp\nanswer Cancel\n")) << f.Failures();
    ASSERT_TRUE(f.app.Project().Exists());
    EXPECT_EQ(f.app.Project().Get()->GetProjectType(), u"DSP");
    EXPECT_EQ(f.Doc().Title(), u"Untitled.cpp");
    EXPECT_EQ(f.Frame().Caption(), u"Tessel");
}

TEST(StartUp, QuotedProjectPathIsOpenedAsASourceFile) {
    AppFixture f;
    const std::u16string csp = f.MakeFile("p.csp", "text\n");
    ASSERT_TRUE(f.Start(u"\"" + csp + u"\""));
    EXPECT_FALSE(f.app.Project().Exists());
    EXPECT_EQ(f.Doc().PathName(), csp);
}

std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(ViewCommands, JumpToLineGoesToTheLineWithTwoBelowItInView) {
    const struct {
        std::string typed;
        TextPos caret;
    } cases[] = {
        {"40", {0, 39}},    {"0", {0, 0}}, {"-5", {0, 0}},
        {"100", {0, 99}},    // the last lines: the requested line, the end in view
        {"5000", {0, 100}},  // past the text: its last line (the empty one after the last end)
    };
    for (const auto& c : cases) {
        AppFixture f;
        const std::u16string path = f.MakeFile("a.cpp", Lines(100));
        ASSERT_TRUE(f.Start(path));
        ASSERT_TRUE(f.Run("key Ctrl+G\nset " + std::to_string(IDC_NUMBER) + " " + c.typed +
                          "\nanswer OK\n"))
            << c.typed << ": " << f.Failures();
        EXPECT_EQ(f.View().CaretPosition(), c.caret) << c.typed;
        const int first = f.View().FirstVisibleLineIndex();
        const int last = first + f.View().VisibleLineCount() - 1;
        const int below = std::min(c.caret.y + 2, f.View().LineCount() - 1);
        EXPECT_LE(first, c.caret.y) << c.typed;
        EXPECT_GE(last, below) << c.typed;
    }
}

// Notes whether the wait cursor was up while the text changed.
struct WaitCursorWatch : CTextBufferView {
    int changes = 0;
    int changesWithoutWaitCursor = 0;
    void OnTextChanged(CTextBufferView*, const ChangeContext*, unsigned, int) override {
        ++changes;
        if (!platform::Application::Current().WaitCursorShown())
            ++changesWithoutWaitCursor;
    }
};

TEST(ViewCommands, ReplaceAllIsOneUndoAndOneRedoAndSavesWhatItShows) {
    AppFixture f;
    const std::string before = "foo x foo\r\nfoofoo\r\n\r\nfo o foo";
    const std::string after = "barbaz x barbaz\r\nbarbazbarbaz\r\n\r\nfo o barbaz";
    const std::u16string path = f.MakeFile("a.cpp", before);
    ASSERT_TRUE(f.Start(path));
    CTextBuffer& buffer = f.Doc().TextBuffer();
    WaitCursorWatch watch;
    buffer.AttachView(&watch);
    ASSERT_TRUE(f.Run("key Ctrl+H\nset 8605 foo\nset 8609 barbaz\nanswer Replace All\nanswer OK\n"))
        << f.Failures();
    buffer.DetachView(&watch);
    EXPECT_GT(watch.changes, 0);
    EXPECT_EQ(watch.changesWithoutWaitCursor, 0);
    EXPECT_FALSE(f.session.App().WaitCursorShown());
    EXPECT_EQ(buffer.LineView(1), u"barbazbarbaz");

    // One Undo takes it all back, one Redo does it all again.
    ASSERT_TRUE(f.Run("key Ctrl+Z\n")) << f.Failures();
    EXPECT_EQ(buffer.LineView(0), u"foo x foo");
    EXPECT_EQ(buffer.LineView(3), u"fo o foo");
    EXPECT_FALSE(buffer.HasUndo());
    ASSERT_TRUE(f.Run("key Ctrl+Y\n")) << f.Failures();
    EXPECT_FALSE(buffer.HasRedo());
    ASSERT_TRUE(f.Run("key Ctrl+S\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), after);
    // Redo leaves the caret after the last new text.
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{11, 3}));
}

TEST(ViewCommands, TheCaretIsDrawnOnItsOwnLineAfterEveryScrollThatLeavesItWhereItIs) {
    enum class Way { Key, Wheel, Bar };
    const struct {
        Way way;
        int lines;  // the rows each scroll moves the text
    } cases[] = {{Way::Key, 1}, {Way::Wheel, 3}, {Way::Bar, 1}};
    for (const auto& c : cases) {
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("many.cpp", Lines(100))));
        ASSERT_TRUE(f.Run("key Down\nkey Down\nkey Down\nkey Down\nkey Down\n")) << f.Failures();
        f.session.Settle();
        const platform::Rect before = f.session.App().CaretScreenRect();
        ASSERT_GT(before.Height(), 0);
        const platform::Rect view = f.View().ScreenRect();
        auto scroll = [&] {
            if (c.way == Way::Key)
                return f.Run("key Ctrl+Down\n");
            if (c.way == Way::Wheel) {
                platform::InputEvent wheel;
                wheel.kind = platform::InputKind::Wheel;
                wheel.wheel = -1;
                wheel.point = {(view.left + view.right) / 2, (view.top + view.bottom) / 2};
                f.session.Backend().Queue(wheel);
                return f.Run("wait 10\n");
            }
            // As the bar delivers it: through the window.
            platform::Window& window = f.View();
            return f.RunWith([&] { window.OnVScroll(platform::SCROLL_LINEDOWN, 0); }, "");
        };
        ASSERT_TRUE(scroll()) << f.Failures();
        f.session.Settle();
        EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 5}));
        const platform::Rect after = f.session.App().CaretScreenRect();
        EXPECT_EQ(after.top, before.top - c.lines * f.View().LineHeight()) << int(c.way);
        // Scrolled past its line, the caret is not drawn over other text.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(scroll()) << f.Failures();
        f.session.Settle();
        EXPECT_EQ(f.session.App().CaretScreenRect().Height(), 0) << int(c.way);
    }
}

TEST(ViewCommands, TypingAfterADialogOpenedByAKeyReachesTheText) {
    // The key that opened the dialog swallows only its own character.
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", "abc\n");
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("key Ctrl+G\nanswer Cancel\ntype Q\n")) << f.Failures();
    EXPECT_EQ(f.Doc().TextBuffer().LineView(0), u"Qabc");
}

TEST(ViewCommands, OutlineEntryFarDownScrollsTenLinesBeyondIt) {
    AppFixture f;
    const std::u16string path =
        f.MakeFile("a.cpp", Lines(200) + "int Far(int x)\n{\n}\n" + Lines(30));
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("key Ctrl+2\nanswer OK\n")) << f.Failures();
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 200}));
    const int last = f.View().FirstVisibleLineIndex() + f.View().VisibleLineCount() - 1;
    EXPECT_EQ(last, 210);
}

TEST(ViewCommands, OptionsChangesTheEditorFontAndKeepsItForTheRun) {
    AppFixture f;
    const std::u16string path = f.MakeFile("a.cpp", Lines(50));
    ASSERT_TRUE(f.Start(path));
    ASSERT_TRUE(f.Run("key Ctrl+End\nmenu File>Options...\nset " + std::to_string(IDC_NUMBER) +
                      " 12\nanswer OK\n"))
        << f.Failures();
    EXPECT_EQ(f.View().GetBaseFont().height, -16);
    EXPECT_EQ(f.View().GetBaseFont().FaceName(), u"Courier New");
    EXPECT_EQ(f.Frame().EditorFontSize(), 12);
    // The caret stays where it was, and in view at the new size.
    EXPECT_EQ(f.View().CaretPosition(), (TextPos{0, 50}));
    EXPECT_LE(f.View().FirstVisibleLineIndex(), 50);
    EXPECT_GT(f.View().FirstVisibleLineIndex() + f.View().VisibleLineCount(), 50);
    EXPECT_GT(f.View().FirstVisibleLineIndex(), 0);
    // From the middle of a selection the font grows with the selection kept.
    ASSERT_TRUE(f.Run("key Ctrl+Home\nkey Down\nkey Shift+Down\nmenu File>Options...\nset " +
                      std::to_string(IDC_NUMBER) + " 16\nanswer OK\nkey Shift+Down\n"))
        << f.Failures();
    TextPos from, to;
    f.View().SelectedRange(from, to);
    EXPECT_EQ(from, (TextPos{0, 1}));
    EXPECT_EQ(to, (TextPos{0, 3}));
    EXPECT_EQ(f.View().FirstVisibleLineIndex(), 0);
    ASSERT_TRUE(f.Run("key Ctrl+N\n")) << f.Failures();
    EXPECT_EQ(f.View().GetBaseFont().height, -21);
    ASSERT_TRUE(f.Run("menu File>Exit\n")) << f.Failures();
    EXPECT_EQ(f.app.ReadProfileNumber(u"Options", u"FontSize", 0), 16u);
}

// Replace All with a regular expression fills in the groups; every Replace
// All says how many it replaced in the status line, and one that started
// below the first occurrence offers the ones above.
TEST(ViewCommands, ReplaceAllCountsAndOffersTheOccurrencesAboveWhereItStarted) {
    auto replace = [](const std::string& what, const std::string& with, bool regex) {
        return "key Ctrl+H\nset " + std::to_string(IDC_FIND_WHAT) + " " + what + "\nset " +
               std::to_string(IDC_REPLACE_WITH) + " " + with + "\n" +
               (regex ? "answer Regular expression\n" : "") + "answer Replace All\n";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string keys;  // where the caret goes first
        std::string dialog;
        std::string after;
        const char16_t* note;
    };
    const Case cases[] = {
        {"groups", "key=1; k2=22;\n", "", replace("(\\\\w+)=(\\\\d+)", "\\\\2=\\\\1", true),
         "1=key; 22=k2;\n", u"2 occurrences replaced."},
        {"a group that matched nothing, a doubled backslash", "ab a\n", "",
         replace("a(b)?", "[\\\\1\\\\\\\\]", true), "[b\\] [\\]\n", u"2 occurrences replaced."},
        {"plain text keeps its backslashes", "a.b a.b\n", "", replace("a.b", "\\\\1", false),
         "\\1 \\1\n", u"2 occurrences replaced."},
        {"from the top, nothing to offer", "foo\nfoo\n", "", replace("foo", "bar", false),
         "bar\nbar\n", u"2 occurrences replaced."},
        {"below the first, Yes", "foo\nfoo\nfoo\n", "key Down\n",
         replace("foo", "bar", false) + "answer Yes\n", "bar\nbar\nbar\n",
         u"3 occurrences replaced."},
        {"below the first, No", "foo\nfoo\nfoo\n", "key Down\n",
         replace("foo", "bar", false) + "answer No\n", "foo\nbar\nbar\n",
         u"2 occurrences replaced."},
        {"below the first, a regex growing the text", "aa x aa\naa\n", "key Down\n",
         replace("(a)a", "\\\\1\\\\1\\\\1", true) + "answer Yes\n", "aaa x aaa\naaa\n",
         u"3 occurrences replaced."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", c.text)));
        // While the dialog is still up, the status line says how many.
        std::u16string status;
        f.session.SetStepSource([&](std::vector<platform::headless::Step>& steps) {
            if (!status.empty())
                return false;
            f.Frame().UpdateStatus();
            status = f.Frame().GetMenuBar()->StatusText();
            steps = AppFixture::Steps("answer OK\nkey Ctrl+S\n");
            return true;
        });
        ASSERT_TRUE(f.Run(c.keys + c.dialog)) << f.Failures();
        f.session.SetStepSource(nullptr);
        EXPECT_EQ(status.find(c.note), 0u) << platform::ToUtf8(status);
        // The offer says how many went so far.
        if (!c.keys.empty()) {
            ASSERT_EQ(f.messages.size(), 1u);
            EXPECT_TRUE(f.messages[0].ends_with(
                u" replaced.\r\nReplace the occurrences above it too, from the top?"))
                << platform::ToUtf8(f.messages[0]);
        }
        EXPECT_EQ(f.ReadFile("a.cpp"), c.after);
        // The next key takes the word away.
        ASSERT_TRUE(f.Run("key Right\n")) << f.Failures();
        f.Frame().UpdateStatus();
        EXPECT_EQ(f.Frame().GetMenuBar()->StatusText().find(c.note), std::u16string::npos);
    }
}

TEST(ViewCommands, ReplaceWithARegularExpressionReplacesEachMatchWithItsGroups) {
    AppFixture f;
    ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", "f(1) f(22) f(3)\n")));
    // Find Next, Replace, Replace: the first two matches, each with its own digits.
    ASSERT_TRUE(f.Run("key Ctrl+H\nset " + std::to_string(IDC_FIND_WHAT) +
                      " f\\\\((\\\\d+)\\\\)\nset " + std::to_string(IDC_REPLACE_WITH) +
                      " g[\\\\1]\nanswer Regular expression\nanswer Find Next\nanswer Replace\n"
                      "answer Replace\nanswer OK\nkey Ctrl+S\n"))
        << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "g[1] g[22] f(3)\n");
    // Undo takes back one replacement at a time.
    ASSERT_TRUE(f.Run("key Ctrl+Z\nkey Ctrl+Z\nkey Ctrl+S\n")) << f.Failures();
    EXPECT_EQ(f.ReadFile("a.cpp"), "g[1] f(22) f(3)\n");
}

// After each command the caret and the anchor stand at the ends of what is
// selected (or at the caret), so the next Shift+key or edit acts on what the
// user sees.
TEST(ViewCommands, TheNextKeyActsOnWhatACommandLeftSelected) {
    const std::string replace = "key Ctrl+H\nset " + std::to_string(IDC_FIND_WHAT) + " one\nset " +
                                std::to_string(IDC_REPLACE_WITH) +
                                " 1\nanswer Replace All\nanswer OK\n";
    struct Case {
        const char* name;
        std::string text;
        std::string keys;
        std::string after;  // the file's text once the keys are done
        TextPos caret;
    };
    const Case cases[] = {
        // Blocks selected from the middle of a line.
        {"block Tab, then Shift+Up and Delete",
         "ab\ncd\nef\ngh\n",
         "key Down\nkey Right\nkey Shift+Down\nkey Shift+Down\nkey Tab\nkey Shift+Up\n"
         "key Delete\n",
         "ab\n\tgh\n",
         {0, 1}},
        {"block Shift+Tab, then Shift+Up and Delete",
         "ab\n\tcd\n\tef\ngh\n",
         "key Down\nkey Right\nkey Right\nkey Shift+Down\nkey Shift+Down\nkey Shift+Tab\n"
         "key Shift+Up\nkey Delete\n",
         "ab\ngh\n",
         {0, 1}},
        {"block Tab on the last line, then Shift+Left and Delete",
         "ab\ncd",
         "key Right\nkey Shift+Down\nkey Shift+End\nkey Tab\nkey Shift+Left\nkey Delete\n",
         "d",
         {0, 0}},
        {"Replace dialog closed, then Shift+Right and Delete",
         "two one three",
         "key Shift+Right\nkey Shift+Right\nkey Shift+Right\n" + replace +
             "key Shift+Right\nkey Delete\n",
         "1 three",
         {0, 0}},
        {"Delete undone, then typing",
         "abc\n",
         "key Right\nkey Delete\nkey Ctrl+Z\ntype X\n",
         "aXbc\n",
         {2, 0}},
        {"Find, then Shift+Right and Delete",
         "abc abc\n",
         "key Ctrl+F\nset " + std::to_string(IDC_FIND_WHAT) +
             " abc\nanswer Find Next\nkey Shift+Right\nkey Delete\n",
         "abc\n",
         {0, 0}},
        {"Jump to Line, then Shift+Down and Delete",
         "a\nb\nc\nd\n",
         "key Shift+Down\nkey Ctrl+G\nset " + std::to_string(IDC_NUMBER) +
             " 3\nanswer OK\nkey Shift+Down\nkey Delete\n",
         "a\nb\nd\n",
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        ASSERT_TRUE(f.Start(f.MakeFile("a.cpp", c.text)));
        ASSERT_TRUE(f.Run(c.keys + "key Ctrl+S\n")) << f.Failures();
        EXPECT_EQ(f.ReadFile("a.cpp"), c.after);
        EXPECT_EQ(f.View().CaretPosition(), c.caret);
    }
}

}  // namespace
