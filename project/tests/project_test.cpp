/*
 * Checks the project model in memory first, then its file on disk, then the choice of a loader by
 * file extension. The model tests feed paths to a ProjectManager and compare the folder, entries
 * and resolved paths it gives back. The file tests save through one ProjectManager and load
 * through a CurrentProject inside a test folder, comparing the bytes and entry counts left on
 * disk. Messages meant for the user are read from a MessageLog, so a failure that should be silent
 * and one that should be reported can be told apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "message_log.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "project/currentproject.h"
#include "project/projectfile.h"
#include "project/projectmanager.h"
#include "test_folder.h"

namespace {

// Keeps the project's own order and any duplicates, so comparing two results checks order and
// count as well as content.
std::vector<std::u16string> Pathnames(const ProjectManager& project) {
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < project.ItemCount(); ++i)
        out.push_back(project.ItemAt(i).Pathname());
    return out;
}

// The folder runs up to and including the last backslash, with "." and ".." steps worked out. A
// bare name has no backslash and so gives an empty folder.
TEST(ProjectModel, FolderFromPath) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\\Storage Card\\work\\x.csp", u"\\Storage Card\\work\\"},
        {u"\\My Documents\\demo.csp", u"\\My Documents\\"},
        {u"\\demo.csp", u"\\"},
        {u"\\a\\..\\b\\.\\c.csp", u"\\a\\b\\"},
        // A name may end in dots: its folder is that one, not "\\Docs\\v1".
        {u"\\Docs\\v1.\\demo.csp", u"\\Docs\\v1.\\"},
        {u"\\Docs\\v1..\\demo.csp", u"\\Docs\\v1..\\"},
        {u"demo.csp", u""},
        {u"", u""},
    };
    for (const auto& [path, folder] : cases) {
        ProjectManager project;
        project.SetProjectPath(path);
        // The path is kept exactly as given; only the folder taken from it is tidied.
        EXPECT_EQ(project.GetProjectPath(), path);
        EXPECT_EQ(project.GetProjectFolder(), folder) << platform::ToUtf8(path);
    }
}

TEST(ProjectModel, AddAndRemoveFiles) {
    ProjectManager project;
    // With ".cpp" the name is 74 characters long and must come back uncut.
    const std::u16string longName(70, u'n');
    project.AddFile(u"\\My Documents\\README");
    project.AddFile(u"\\src\\" + longName + u".cpp");
    project.AddFile(u"\\x\\a.c");
    // Adding the same path twice makes two entries, which the removal below relies on.
    project.AddFile(u"\\x\\a.c");
    EXPECT_EQ(project.ItemAt(0).Filename(), u"README");
    EXPECT_EQ(project.ItemAt(1).Filename(), longName + u".cpp");
    // Starting from "?" shows that the call really overwrites the value. An entry without a group
    // still returns true, with an empty name.
    std::u16string group = u"?";
    EXPECT_TRUE(project.ItemAt(2).GetGroupname(group));
    EXPECT_EQ(group, u"");

    EXPECT_FALSE(project.RemoveFile(u"\\X\\A.C"));  // case-sensitive
    EXPECT_FALSE(project.RemoveFile(u"\\nowhere.c"));
    // Neither failed removal may take anything: README, the long name and both copies of a.c
    // remain.
    ASSERT_EQ(project.ItemCount(), 4u);
    // One call removes one entry, so the second a.c is still listed afterwards.
    EXPECT_TRUE(project.RemoveFile(u"\\x\\a.c"));
    EXPECT_EQ(Pathnames(project),
              (std::vector<std::u16string>{u"\\My Documents\\README",
                                           u"\\src\\" + longName + u".cpp", u"\\x\\a.c"}));

    // An item that was never given a path returns false, yet still empties the caller's string
    // instead of leaving the old value in it.
    CProjectItem empty;
    std::u16string value = u"?";
    EXPECT_FALSE(empty.GetPathname(value));
    EXPECT_EQ(value, u"");
}

TEST(ProjectModel, ResolvePath) {
    ProjectManager project;
    // With this type, entries are resolved against the project's folder, here \A\B\proj\. Two ".."
    // steps from there lead to \A, so ..\..\common\x.cpp becomes \A\common\x.cpp.
    project.SetProjectType(u"DSP");
    project.SetProjectPath(u"\\A\\B\\proj\\x.dsp");
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"..\\..\\common\\x.cpp", u"\\A\\common\\x.cpp"},
        {u".\\StdAfx.cpp", u"\\A\\B\\proj\\StdAfx.cpp"},
        {u"Form1.frm", u"\\A\\B\\proj\\Form1.frm"},
        {u"..\\..\\..\\..\\..\\deep.c", u"\\deep.c"},  // no higher than the root
        {u"sub\\..\\a.cpp", u"\\A\\B\\proj\\a.cpp"},   // ".." where it stands
        {u"src/util.c", u"\\A\\B\\proj\\src\\util.c"},
    };
    for (const auto& [pathname, full] : cases) {
        EXPECT_EQ(project.ResolvePath(pathname), full) << platform::ToUtf8(pathname);
    }
    // In a folder whose name ends in a dot, entries are that folder's files.
    project.SetProjectPath(u"\\A\\app.\\x.dsp");
    EXPECT_EQ(project.ResolvePath(u".\\main.cpp"), u"\\A\\app.\\main.cpp");
    // The same project with type CSP returns an entry untouched, even one that starts with ".\".
    project.SetProjectType(u"CSP");
    EXPECT_EQ(project.ResolvePath(u".\\as is.c"), u".\\as is.c");
}

TEST(ProjectModel, ClearEmptiesItemsAndGroups) {
    ProjectManager project;
    project.AddFile(u"\\a.c");
    // A null node still counts as an entry in the table, so Clear has to drop the key itself.
    project.GetGroupItems().SetAt(u"G", nullptr);
    project.GetGroupStates().SetAt(u"G", u"1");
    project.Clear();
    EXPECT_EQ(project.ItemCount(), 0u);
    EXPECT_TRUE(project.GetGroupItems().IsEmpty());
    EXPECT_TRUE(project.GetGroupStates().IsEmpty());
}

TEST(ProjectFile, SaveAndLoad) {
    TestFolder dir;
    MessageLog log;
    ProjectManager project;
    project.SetProjectPath(dir.Device("demo.csp"));
    project.AddFile(u"\\My Documents\\src\\main.cpp");
    project.AddFile(dir.Device("util.h"));
    ASSERT_TRUE(project.Save());

    CurrentProject current;
    ASSERT_TRUE(current.LoadProjectFile(dir.Device("demo.csp")));
    ASSERT_TRUE(current.Exists());
    EXPECT_EQ(current.Get()->GetProjectPath(), dir.Device("demo.csp"));
    EXPECT_EQ(current.Get()->GetProjectFolder(), project.GetProjectFolder());
    // Entries must come back in the order they were added.
    EXPECT_EQ(Pathnames(*current.Get()), Pathnames(project));
    EXPECT_EQ(current.Get()->GetProjectType(), u"");  // the caller sets "CSP"
    EXPECT_TRUE(log.texts.empty());
    // Nothing but the project file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Host("")), {}), 1);
}

TEST(ProjectFile, ACopyIsSavedIntoTheFileItWasLoadedFromNeverTheStoredPath) {
    TestFolder dir;
    std::filesystem::create_directory(dir.Host("copy"));
    ProjectManager project;
    // This path is stored inside old.csp and therefore also in the byte-for-byte copy made below.
    project.SetProjectPath(dir.Device("old.csp"));
    for (const char16_t* file : {u"\\a.c", u"\\b.c", u"\\c.c"})
        project.AddFile(file);
    ASSERT_TRUE(project.Save());
    std::filesystem::copy_file(dir.Host("old.csp"), dir.Host("copy/old.csp"));
    // A project whose stored path names a text file beside it.
    dir.Write("notes.txt", "my notes\n");
    project.SetProjectPath(dir.Device("notes.txt"));
    // Builds the bytes in memory, so notes.txt is not overwritten in the making. EXPECT is used
    // because ASSERT's bare return does not compile in a lambda that returns a string.
    const std::string pointsAtNotes = [&] {
        std::string bytes;
        EXPECT_TRUE(StoreProjectBytes(project, bytes));
        return bytes;
    }();
    dir.Write("odd.csp", pointsAtNotes);

    CurrentProject current;
    ASSERT_TRUE(current.LoadProjectFile(dir.Device("copy/old.csp")));
    // The path comes from where the file was loaded, replacing the old.csp path stored in its
    // bytes.
    EXPECT_EQ(current.Get()->GetProjectPath(), dir.Device("copy/old.csp"));
    EXPECT_EQ(current.Get()->GetProjectFolder(), dir.Device("copy") + u"\\");
    ASSERT_TRUE(current.Get()->RemoveFile(u"\\a.c"));
    ASSERT_TRUE(current.Get()->Save());
    EXPECT_EQ(LoadProjectBytes(dir.Read("copy/old.csp"))->ItemCount(), 2u);
    EXPECT_EQ(LoadProjectBytes(dir.Read("old.csp"))->ItemCount(), 3u);  // the original is untouched

    ASSERT_TRUE(current.LoadProjectFile(dir.Device("odd.csp")));
    current.Get()->AddFile(u"\\d.c");
    ASSERT_TRUE(current.Get()->Save());
    EXPECT_EQ(dir.Read("notes.txt"), "my notes\n");
    // The three stored entries plus d.c; the save went to odd.csp and left the notes alone.
    EXPECT_EQ(LoadProjectBytes(dir.Read("odd.csp"))->ItemCount(), 4u);
}

TEST(ProjectFile, LoadFailures) {
    TestFolder dir;
    MessageLog log;
    CurrentProject current;
    // Gives the load something to replace, so an empty result proves the earlier project is gone.
    current.MakeNew().AddFile(u"\\previous.c");

    // A file that cannot be opened: silently an empty project, and success;
    // its first save makes the file that was named.
    EXPECT_TRUE(current.LoadProjectFile(dir.Device("missing.csp")));
    ASSERT_TRUE(current.Exists());
    EXPECT_EQ(current.Get()->ItemCount(), 0u);
    EXPECT_EQ(current.Get()->GetProjectPath(), dir.Device("missing.csp"));
    EXPECT_TRUE(log.texts.empty());

    // Damaged files: "Load failed.", an empty project, and failure.
    const std::string damaged[] = {"", "\xFF\xFF\x02\x00", std::string(100, '\x7F'),
                                   "text file\r\n"};
    for (const std::string& bytes : damaged) {
        // Each round starts with a filled project and an empty log, so one case cannot pass on
        // what the last one left.
        current.MakeNew().AddFile(u"\\previous.c");
        log.texts.clear();
        EXPECT_FALSE(current.LoadProjectFile(dir.Write("bad.csp", bytes)));
        ASSERT_TRUE(current.Exists());
        EXPECT_EQ(current.Get()->ItemCount(), 0u);
        EXPECT_EQ(log.texts, std::vector<std::u16string>{u"Load failed."});
    }
}

TEST(ProjectFile, SaveFailuresKeepTheOldFile) {
    TestFolder dir;
    MessageLog log;
    ProjectManager project;
    project.SetProjectPath(dir.Device("p.csp"));
    project.AddFile(u"\\a.c");
    ASSERT_TRUE(project.Save());
    const std::string saved = dir.Read("p.csp");

    // A write error is reported with the file's path; the old file stays whole.
    project.AddFile(u"\\b.c");
    platform::SetWriteFaultAfter(10, platform::ErrDiskFull);
    EXPECT_FALSE(project.Save());
    // The fault is set outside any object, so it is switched off before anything else is written.
    platform::SetWriteFaultAfter(-1, 0);
    EXPECT_EQ(log.texts,
              std::vector<std::u16string>{u"Disk full while accessing " +
                                          platform::ShownPath(dir.Device("p.csp")) + u"."});
    EXPECT_EQ(dir.Read("p.csp"), saved);
    // The one entry is p.csp itself: a save that fails half-way must leave no partial file beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Host("")), {}), 1);

    // A file that cannot be created fails silently.
    log.texts.clear();
    EXPECT_FALSE(ProjectManager().Save());  // no path yet
    project.SetProjectPath(dir.Device("no-such-folder\\p.csp"));
    EXPECT_FALSE(project.Save());
    // Only the read permission remains, and the folder stays writable, so the save has to respect
    // the file's own permission.
    std::filesystem::permissions(dir.Host("p.csp"), std::filesystem::perms::owner_read);
    project.SetProjectPath(dir.Device("p.csp"));
    if (::access(dir.Host("p.csp").c_str(), W_OK) != 0) {  // root may write anything
        EXPECT_FALSE(project.Save());
        EXPECT_EQ(dir.Read("p.csp"), saved);
    }
    // Covers all the failures since the log was cleared: no path, a missing folder and a read-only
    // file.
    EXPECT_TRUE(log.texts.empty());
}

TEST(ProjectOpen, ByExtension) {
    TestFolder dir;
    MessageLog log;
    CurrentProject current;
    // Neither file was created; the name alone decides, and no project object is made for it.
    EXPECT_EQ(current.OpenProject(dir.Device("main.cpp")), ProjectOpenResult::NotAProject);
    EXPECT_EQ(current.OpenProject(dir.Device("README")), ProjectOpenResult::NotAProject);
    EXPECT_FALSE(current.Exists());

    // Case does not matter, and several extensions share a type: .vcp is read as DSP, while
    // .vbproj and .vcproj are read as CSPROJ.
    const std::pair<const char*, const char16_t*> kinds[] = {
        {"A.VBP", u"VBP"},       {"a.ebp", u"EBP"},         {"a.dsp", u"DSP"},
        {"a.vcp", u"DSP"},       {"a.csproj", u"CSPROJ"},   {"a.vbproj", u"CSPROJ"},
        {"a.VcProj", u"CSPROJ"}, {"a.vcxproj", u"VCXPROJ"},
    };
    for (const auto& [name, type] : kinds) {
        SCOPED_TRACE(name);
        log.texts.clear();
        // Types ending in PROJ get a minimal XML root, the others an empty file; both are valid
        // projects that list nothing.
        const bool xml = std::u16string_view(type).ends_with(u"PROJ");
        std::u16string path = dir.Write(name, xml ? "<Project />\r\n" : "");
        ASSERT_EQ(current.OpenProject(path), ProjectOpenResult::Opened);
        EXPECT_EQ(current.Get()->GetProjectType(), type);
        EXPECT_EQ(current.Get()->GetProjectPath(), path);
        // Nothing to show is said, not left to a silent empty tree.
        EXPECT_EQ(log.texts,
                  std::vector<std::u16string>{u"No source files were found in " +
                                              platform::FromUtf8(dir.Host(name)) + u"."});
    }
    log.texts.clear();

    // The importer reuses the current project object and clears it.
    ProjectManager* before = current.Get();
    before->AddFile(u"\\stale.c");
    // Unlike a missing .csp, which loads as an empty project, a missing file to import is an error
    // and is reported.
    EXPECT_EQ(current.OpenProject(dir.Device("gone.dsp")), ProjectOpenResult::Failed);
    EXPECT_EQ(current.Get(), before);
    EXPECT_EQ(current.Get()->ItemCount(), 0u);
    EXPECT_EQ(log.texts, std::vector<std::u16string>{u"Error loading project file."});

    ProjectManager saved;
    saved.SetProjectPath(dir.Device("p.csp"));
    ASSERT_TRUE(saved.Save());
    EXPECT_EQ(current.OpenProject(dir.Device("p.csp")), ProjectOpenResult::Opened);
    // OpenProject sets the type here; LoadProjectFile by itself leaves it empty.
    EXPECT_EQ(current.Get()->GetProjectType(), u"CSP");
    log.texts.clear();
    dir.Write("bad.csp", "junk");
    EXPECT_EQ(current.OpenProject(dir.Device("bad.csp")), ProjectOpenResult::Failed);
    // The loader's message is the only one; opening adds no second report of the same failure.
    EXPECT_EQ(log.texts, std::vector<std::u16string>{u"Load failed."});
}

}  // namespace
