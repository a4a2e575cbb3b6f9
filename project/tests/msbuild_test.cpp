// The build tools' project files as a user sees them: every item that names
// a file, wildcards expanded against the folders, the SDK's default items,
// shared projects, files under the files they depend on, and damaged
// companions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "message_log.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "project/currentproject.h"
#include "project/folderscan.h"
#include "project/projectmanager.h"
#include "project_entries.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
// Lists the item paths by index, in the project's own order, so a comparison with a literal vector
// checks the order and any duplicates as well as the names.
std::vector<std::u16string> Paths(const ProjectManager& project) {
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < project.ItemCount(); ++i) {
        out.push_back(project.ItemAt(i).Pathname());
    }
    return out;
}

// Each file shown under another one: its name and that one's.
std::vector<std::pair<std::u16string, std::u16string>> Nested(const ProjectManager& project) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (std::size_t i = 0; i < project.ItemCount(); ++i) {
        // The parent comes back as an index into the same item list, or as nothing. An item
        // without a parent adds no pair, so an empty result means that every file stands on its
        // own.
        if (auto parent = project.ParentItemOf(i)) {
            out.emplace_back(project.ItemAt(i).Filename(), project.ItemAt(*parent).Filename());
        }
    }
    return out;
}

// A small tree of files on disk, made empty.
void MakeTree(const TestFolder& dir, std::initializer_list<const char*> files) {
    for (const char* file : files) {
        const fs::path path = dir.Host(file);
        // The folders must be there before the file is written. Folders that already exist are no
        // error, so several files of one tree may share a folder.
        fs::create_directories(path.parent_path());
        dir.Write(file, "");
    }
}

// Wraps `items` in a project's root element. An empty `sdk` gives the older root with a tools
// version and namespace, any other value the SDK-style root with that name. `items` goes in as it
// is, without escaping, so callers pass well-formed XML with its own line ends.
std::string CsProject(const std::string& items, const std::string& sdk = "") {
    return (sdk.empty() ? "<Project ToolsVersion=\"15.0\" "
                          "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
                        : "<Project Sdk=\"" + sdk + "\">\r\n") +
           items + "</Project>\r\n";
}

// Opens a project that is expected to load and hands its owner to the test; the project reached
// through Get() is used only while that owner is alive. The check is EXPECT_EQ because the ASSERT
// forms need a function that returns void, so a failure here is recorded but does not end the
// test.
std::unique_ptr<CurrentProject> Open(const std::u16string& path) {
    auto current = std::make_unique<CurrentProject>();
    EXPECT_EQ(current->OpenProject(path), ProjectOpenResult::Opened);
    return current;
}

TEST(MsBuildItems, EveryItemThatNamesAFile) {
    // A game's test project: files copied beside the program, an assembler
    // file, pictures, shaders; references and configurations are no files.
    auto current = Open(Fixture("Games.vcxproj"));
    // The paths are expected as relative paths with backslashes, including the `..\` parts that
    // lead out of the project's folder, and in exactly this order.
    EXPECT_EQ(
        Paths(*current->Get()),
        (std::vector<std::u16string>{
            u"..\\..\\src\\testpad.c", u"..\\..\\src\\testutils.c", u"..\\..\\data\\sample.bmp",
            u"..\\..\\data\\sample.wav", u"fastcopy.asm", u"logos\\Logo100x100.png",
            u"logos\\SplashScreen.png", u"readme-gdk.txt", u"MicrosoftGame.config",
            u"testpad.natvis", u"shaders\\blit.hlsl", u"testpad.manifest", u"packages.config"}));
}

TEST(VbImport, ControlsPropertyPagesDesignersAndRelatedDocuments) {
    auto current = Open(Fixture("Gauges.vbp"));
    // Each entry holds the path, the name shown and the group. The first two differ only where the
    // path has a folder: `Controls\ctlGauge.ctl` is shown as `ctlGauge.ctl`, yet it is grouped by
    // its kind, User Controls, and not by that folder.
    EXPECT_EQ(
        Entries(*current->Get()),
        (std::vector<Entry>{{u"ctlDial.ctl", u"ctlDial.ctl", u"User Controls"},
                            {u"Controls\\ctlGauge.ctl", u"ctlGauge.ctl", u"User Controls"},
                            {u"ppgGeneral.pag", u"ppgGeneral.pag", u"Property Pages"},
                            {u"dsrReport.Dsr", u"dsrReport.Dsr", u"Designers"},
                            {u"docHelp.dob", u"docHelp.dob", u"User Documents"},
                            {u"CRange.cls", u"CRange.cls", u"Class Modules"},
                            {u"modDraw.bas", u"modDraw.bas", u"Modules"},
                            {u"..\\Docs\\Controls.txt", u"Controls.txt", u"Related Documents"},
                            {u"Controls.res", u"Controls.res", u"Related Documents"}}));
    // The first three folders always; the others because they hold a file.
    std::vector<std::u16string> groups;
    current->Get()->GetGroupItems().ForEach(
        [&](const std::u16string& key, void*) { groups.push_back(key); });
    // Sorted so that the check does not depend on the order in which ForEach visits the groups.
    // Forms must be among them although none of the entries above belongs to it.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::u16string>{
                          u"Class Modules", u"Designers", u"Forms", u"Modules", u"Property Pages",
                          u"Related Documents", u"User Controls", u"User Documents"}));
}

// One tree serves all the cases, and each case writes its own Wild.csproj into the top of it. That
// is why `*.*` is expected to find the project file as well.
TEST(Wildcards, PatternsAgainstATreeOnDisk) {
    TestFolder dir;
    MakeTree(dir, {"Program.cs", "README.md", "Notes.TXT", "src/a.cs", "src/B.CS", "src/deep/c.cs",
                   "src/deep/d.frag", "Languages/language-en.xml", "Languages/language-de.xml",
                   "Languages/other.xml", "shaders/x.frag", "shaders/sub/y.frag", "obj/gen.cs"});
    struct Case {
        // Both patterns go into the XML as written, so they may hold several patterns parted by
        // semicolons and either kind of slash.
        const char* include;
        const char* exclude;
        std::vector<std::u16string> paths;
    };
    // The expected order is files before subfolders and names without regard to case, so
    // `src\a.cs` precedes `src\B.CS`. `**` also stands for no folder at all, which is how
    // `src\**\*.cs` finds `src\a.cs`. Folders written out in the pattern keep the project's
    // spelling (`SRC\a.cs`), while the matched part has the disk's. Several patterns are taken one
    // after the other, so README.md follows all the `.cs` files.
    const std::vector<Case> cases = {
        {"*.cs", "", {u"Program.cs"}},
        {"*.*", "", {u"Notes.TXT", u"Program.cs", u"README.md", u"Wild.csproj"}},
        // Case as the file system spells it, matched in any case.
        {"src\\*.cs", "", {u"src\\a.cs", u"src\\B.CS"}},
        {"SRC\\*.Cs", "", {u"SRC\\a.cs", u"SRC\\B.CS"}},
        {"src\\**\\*.cs", "", {u"src\\a.cs", u"src\\B.CS", u"src\\deep\\c.cs"}},
        {"**\\*.frag", "", {u"shaders\\x.frag", u"shaders\\sub\\y.frag", u"src\\deep\\d.frag"}},
        {"Languages\\language*.xml",
         "",
         {u"Languages\\language-de.xml", u"Languages\\language-en.xml"}},
        {"src/deep/?.cs", "", {u"src\\deep\\c.cs"}},
        {"src\\**", "", {u"src\\a.cs", u"src\\B.CS", u"src\\deep\\c.cs", u"src\\deep\\d.frag"}},
        {"**\\*.cs", "obj\\**;src\\deep\\*", {u"Program.cs", u"src\\a.cs", u"src\\B.CS"}},
        {"**/*.cs;README.md",
         "**\\b.cs",
         {u"Program.cs", u"obj\\gen.cs", u"src\\a.cs", u"src\\deep\\c.cs", u"README.md"}},
        {"nowhere\\*.cs", "", {}},  // a pattern that finds nothing shows nothing
        {"src\\*.none", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // An empty `exclude` leaves the attribute out altogether, so those cases test a plain
        // Include and not an Exclude with an empty value.
        const std::string exclude =
            *c.exclude != '\0' ? std::string(" Exclude=\"") + c.exclude + "\"" : "";
        auto current =
            Open(dir.Write("Wild.csproj", CsProject("  <ItemGroup>\r\n    <Compile Include=\"" +
                                                    std::string(c.include) + "\"" + exclude +
                                                    " />\r\n  </ItemGroup>\r\n")));
        EXPECT_EQ(Paths(*current->Get()), c.paths);
    }
}

TEST(Wildcards, RemoveLinkAndFolderGroupsOfTheFilesFound) {
    TestFolder dir;
    MakeTree(dir, {"src/a.cs", "src/deep/c.cs", "src/old/x.cs", "gen/y.cs"});
    // The first pattern finds three files, and the Remove then takes `src\old\x.cs` away again. In
    // the Link, RecursiveDir is the part matched by `**`: empty for `src\a.cs`, which gives
    // `Linked\a.cs`, and `deep\` for `src\deep\c.cs`, which gives `Linked\deep\c.cs`. `gen\y.cs`
    // has no Link and is grouped by its real folder.
    auto current = Open(
        dir.Write("Linked.csproj",
                  CsProject("  <ItemGroup>\r\n"
                            "    <Compile Include=\"src\\**\\*.cs\" "
                            "Link=\"Linked\\%(RecursiveDir)%(Filename)%(Extension)\" />\r\n"
                            "    <Compile Include=\"gen\\*.cs\" />\r\n"
                            "    <Compile Remove=\"src\\old\\**\" />\r\n"
                            "    <None Remove=\"gen\\y.cs\" />\r\n"  // another type's items only
                            "  </ItemGroup>\r\n")));
    // A Link changes only the group; the path still names the file on disk. The entry carries just
    // the innermost group, `deep`, so the check of the places below is what shows that it lies
    // under `Linked`.
    EXPECT_EQ(Entries(*current->Get()), (std::vector<Entry>{{u"src\\a.cs", u"a.cs", u"Linked"},
                                                            {u"src\\deep\\c.cs", u"c.cs", u"deep"},
                                                            {u"gen\\y.cs", u"y.cs", u"gen"}}));
    // No group for a folder whose files were all removed.
    EXPECT_EQ(Places(*current->Get()), (std::vector<Place>{{u"Linked", u"Linked", u""},
                                                           {u"gen", u"gen", u""},
                                                           {u"deep", u"deep", u"Linked"}}));
}

TEST(SdkProjects, DefaultItemsTheirSwitchesRemoveAndUpdate) {
    TestFolder dir;
    // The files in `bin`, `obj` and `.vs` are there to be passed over: they match `*.cs` but
    // appear in none of the expected lists.
    MakeTree(dir, {"Program.cs", "Form1.cs", "Form1.Designer.cs", "Old/Legacy.cs", "Views/Main.cs",
                   "bin/Debug/Gen.cs", "obj/Gen.cs", ".vs/Cache.cs", "Notes.txt"});
    // Remove and Update act on files that the default items bring in, and only the None item adds
    // a file by itself. With the defaults switched off, the Update has nothing to act on and must
    // not add Form1.Designer.cs, which leaves Notes.txt alone.
    const std::string body =
        "  <ItemGroup>\r\n"
        "    <Compile Remove=\"Old\\**\" />\r\n"
        "    <Compile Update=\"Form1.Designer.cs\">\r\n"
        "      <DependentUpon>Form1.cs</DependentUpon>\r\n"
        "    </Compile>\r\n"
        "    <None Include=\"Notes.txt\" />\r\n"
        "  </ItemGroup>\r\n";
    // Builds a property group that sets the named switch to false. It is a separate piece so that
    // a case can put it before or after the items.
    auto property = [](const char* name) {
        return std::string("  <PropertyGroup>\r\n    <") + name + ">false</" + name +
               ">\r\n  </PropertyGroup>\r\n";
    };
    struct Case {
        const char* what;
        std::string project;
        std::vector<std::u16string> paths;
    };
    // What remains with the defaults on: `Old\Legacy.cs` is removed by the body, and the files
    // found by default stand before Notes.txt, which the project names itself.
    const std::vector<std::u16string> all = {u"Form1.cs", u"Form1.Designer.cs", u"Program.cs",
                                             u"Views\\Main.cs", u"Notes.txt"};
    // The SDK may be named by an attribute of the root or by an Sdk element, and both must give
    // the same files. The same body under the older root gets no default items at all.
    const std::vector<Case> cases = {
        {"defaults", CsProject(body, "Microsoft.NET.Sdk"), all},
        // The switch may come after the items: properties count first.
        {"EnableDefaultItems",
         CsProject(body + property("EnableDefaultItems"), "Microsoft.NET.Sdk.WindowsDesktop"),
         {u"Notes.txt"}},
        {"EnableDefaultCompileItems",
         CsProject(property("EnableDefaultCompileItems") + body, "Microsoft.NET.Sdk"),
         {u"Notes.txt"}},
        {"Sdk element",
         "<Project>\r\n  <Sdk Name=\"Microsoft.NET.Sdk\" />\r\n" + body + "</Project>\r\n", all},
        {"not SDK-style", CsProject(body), {u"Notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto current = Open(dir.Write("App.csproj", c.project));
        EXPECT_EQ(Paths(*current->Get()), c.paths);
        // A list of one path is Notes.txt alone, so there is no Form1 pair to check. In the other
        // cases the dependency set through Update must have reached the file that the default
        // items found.
        if (c.paths.size() > 1) {
            EXPECT_EQ(Nested(*current->Get()),
                      (std::vector<std::pair<std::u16string, std::u16string>>{
                          {u"Form1.Designer.cs", u"Form1.cs"}}));
        }
    }
}

TEST(SdkProjects, TheFolderScanEntersEachFolderOnceAndStaysInside) {
    TestFolder dir;
    MakeTree(dir, {"App/Program.cs", "App/src/Util.cs", "Outside/Secret.cs"});
    // The links are made by a system call, which needs the host's own path and not the device path
    // that projects are opened with.
    const std::string app = dir.Host("App");
    // Relative targets count from the folder that holds the link. `loop1`, `loop2` and `src/up`
    // all lead back to App, `inner` is a second way into `App/src`, and `sibling` and `root` lead
    // out of the project's folder.
    for (const auto& [target, link] :
         std::vector<std::pair<const char*, std::string>>{{".", app + "/loop1"},
                                                          {".", app + "/loop2"},
                                                          {"..", app + "/src/up"},
                                                          {"src", app + "/inner"},
                                                          {"../Outside", app + "/sibling"},
                                                          {"/", app + "/root"}}) {
        // Stops the test at once, because the expected paths make sense only with every link in
        // place: without `inner`, for one, the file would be listed under `src`.
        ASSERT_EQ(::symlink(target, link.c_str()), 0) << link;
    }
    // The project names no items, so everything listed comes from the folder scan. `inner` sorts
    // before `src` and both are the same folder, so Util.cs is expected under `inner` and not a
    // second time under `src`. Without a record of the folders already entered, `loop1` would lead
    // into itself again and again.
    auto current = Open(dir.Write("App/App.csproj", CsProject("", "Microsoft.NET.Sdk")));
    // Each file once, under whichever name reached its folder first; nothing
    // from outside the project's folder.
    EXPECT_EQ(Paths(*current->Get()),
              (std::vector<std::u16string>{u"Program.cs", u"inner\\Util.cs"}));
}

TEST(SharedProjects, ImportedItemsStandInAGroupOfTheSharedProject) {
    TestFolder dir;
    MakeTree(dir, {"Shared/Views/MainView.cs", "Shared/Views/ListView.cs", "App/Program.cs",
                   "Native/main.cpp", "Common/log.cpp"});
    // MSBuildThisFileDirectory stands for the folder of this file, not that of the project
    // importing it, so the same items work from both projects below. `App.cs` and `Models\Item.cs`
    // are never written to disk: an item named outright is listed anyway, while `Views\*.cs`
    // depends on the two files made above.
    dir.Write("Shared/Shared.projitems",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
              "  <PropertyGroup>\r\n"
              "    <MSBuildAllProjects>$(MSBuildAllProjects);$(MSBuildThisFileFullPath)"
              "</MSBuildAllProjects>\r\n"
              "    <HasSharedItems>true</HasSharedItems>\r\n"
              "  </PropertyGroup>\r\n"
              "  <ItemGroup>\r\n"
              "    <Compile Include=\"$(MSBuildThisFileDirectory)App.cs\" />\r\n"
              "    <Compile Include=\"$(MSBuildThisFileDirectory)Models\\Item.cs\" />\r\n"
              "    <Compile Include=\"$(MSBuildThisFileDirectory)Views\\*.cs\" />\r\n"
              "  </ItemGroup>\r\n"
              "</Project>\r\n");
    // The first import goes through properties that neither of these files sets. The project must
    // still open and take its files from the second import.
    const std::u16string shproj = dir.Write(
        "Shared/Shared.shproj",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<Project ToolsVersion=\"14.0\" DefaultTargets=\"Build\" "
        "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
        "  <PropertyGroup Label=\"Globals\">\r\n"
        "    <ProjectGuid>{4B1E6A2C-3D5F-4E70-8192-A3B4C5D6E7F8}</ProjectGuid>\r\n"
        "  </PropertyGroup>\r\n"
        "  <Import Project=\"$(MSBuildExtensionsPath32)\\Microsoft\\VisualStudio\\"
        "v$(VisualStudioVersion)\\CodeSharing\\Microsoft.CodeSharing.Common.props\" />\r\n"
        "  <Import Project=\"Shared.projitems\" Label=\"Shared\" />\r\n"
        "</Project>\r\n");
    // This project lies in a folder beside Shared, so the imported items have to be rewritten from
    // App's point of view, as `..\Shared\...`.
    const std::u16string app = dir.Write(
        "App/App.csproj",
        CsProject("  <ItemGroup>\r\n    <Compile Include=\"Program.cs\" />\r\n  </ItemGroup>\r\n"
                  "  <Import Project=\"..\\Shared\\Shared.projitems\" Label=\"Shared\" />\r\n"));
    {
        auto current = Open(app);
        EXPECT_EQ(
            Entries(*current->Get()),
            (std::vector<Entry>{{u"Program.cs", u"Program.cs", u""},
                                {u"..\\Shared\\App.cs", u"App.cs", u"Shared"},
                                {u"..\\Shared\\Models\\Item.cs", u"Item.cs", u"Models"},
                                {u"..\\Shared\\Views\\ListView.cs", u"ListView.cs", u"Views"},
                                {u"..\\Shared\\Views\\MainView.cs", u"MainView.cs", u"Views"}}));
        // Models and Views hang under the Shared group, which keeps them apart from folders of the
        // same name that the importing project may have.
        EXPECT_EQ(Places(*current->Get()), (std::vector<Place>{{u"Shared", u"Shared", u""},
                                                               {u"Models", u"Models", u"Shared"},
                                                               {u"Views", u"Views", u"Shared"}}));
        // Resolving takes out the `..\` step: from App, `..\Shared\Models\Item.cs` becomes the
        // full path below Shared. The file does not exist, so this is settled by the path alone.
        EXPECT_EQ(current->Get()->ResolvePath(u"..\\Shared\\Models\\Item.cs"),
                  dir.Device("Shared") + u"\\Models\\Item.cs");
    }
    {
        // The shared project itself: its own files at top level.
        auto current = Open(shproj);
        EXPECT_EQ(current->Get()->GetProjectType(), u"SHPROJ");
        // Opened from its own folder, the same import gives paths without the `..\Shared\` prefix,
        // and App.cs has no group where it stood in Shared before.
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u"App.cs", u"App.cs", u""},
                                      {u"Models\\Item.cs", u"Item.cs", u"Models"},
                                      {u"Views\\ListView.cs", u"ListView.cs", u"Views"},
                                      {u"Views\\MainView.cs", u"MainView.cs", u"Views"}}));
    }
    {
        // Shared C++ items, which a .vcxproj groups by the shared project.
        dir.Write("Common/Common.vcxitems",
                  "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
                  "  <ItemGroup>\r\n"
                  "    <ClCompile Include=\"$(MSBuildThisFileDirectory)log.cpp\" />\r\n"
                  "    <ClInclude Include=\"$(MSBuildThisFileDirectory)log.h\" />\r\n"
                  "  </ItemGroup>\r\n"
                  "</Project>\r\n");
        // The import stands before the item group, so the shared files come ahead of main.cpp.
        // `log.h` is not on disk and is listed all the same.
        auto current = Open(dir.Write(
            "Native/Native.vcxproj",
            CsProject("  <ImportGroup Label=\"Shared\">\r\n"
                      "    <Import Project=\"..\\Common\\Common.vcxitems\" Label=\"Shared\" />\r\n"
                      "  </ImportGroup>\r\n"
                      "  <ItemGroup>\r\n    <ClCompile Include=\"main.cpp\" />\r\n"
                      "  </ItemGroup>\r\n")));
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u"..\\Common\\log.cpp", u"log.cpp", u"Common"},
                                      {u"..\\Common\\log.h", u"log.h", u"Common"},
                                      {u"main.cpp", u"main.cpp", u""}}));
    }
}

TEST(DependentFiles, StandUnderTheFileTheyDependOn) {
    // VS.NET 2003 writes it as an attribute, MSBuild as a child; both name
    // a file in the dependent's own folder.
    auto viewer = Open(Fixture("Viewer.csproj"));
    EXPECT_EQ(Nested(*viewer->Get()), (std::vector<std::pair<std::u16string, std::u16string>>{
                                          {u"MainForm.resx", u"MainForm.cs"}}));
    auto portal = Open(Fixture("Portal.csproj"));
    EXPECT_EQ(Nested(*portal->Get()), (std::vector<std::pair<std::u16string, std::u16string>>{
                                          {u"Global.asax.cs", u"Global.asax"}}));
    TestFolder dir;
    // A parent's name is looked up in the dependent's folder, so `Main.cs` here means
    // `UI\Main.cs`. A.cs is read first and goes under B.cs; putting B.cs under A.cs would then
    // close the circle, so B.cs stays at the top. Lost.cs adds no pair, since no item is called
    // Gone.cs. Main.resx shows that the attribute form works in this kind of project too.
    auto current = Open(dir.Write(
        "Forms.csproj",
        CsProject("  <ItemGroup>\r\n"
                  "    <Compile Include=\"UI\\Main.cs\" />\r\n"
                  "    <Compile Include=\"UI\\Main.Designer.cs\">\r\n"
                  "      <DependentUpon>Main.cs</DependentUpon>\r\n"
                  "    </Compile>\r\n"
                  "    <EmbeddedResource Include=\"UI\\Main.resx\" DependentUpon=\"Main.cs\" />\r\n"
                  "    <Compile Include=\"A.cs\"><DependentUpon>B.cs</DependentUpon></Compile>\r\n"
                  "    <Compile Include=\"B.cs\"><DependentUpon>A.cs</DependentUpon></Compile>\r\n"
                  "    <Compile Include=\"Lost.cs\"><DependentUpon>Gone.cs</DependentUpon>"
                  "</Compile>\r\n"
                  "  </ItemGroup>\r\n")));
    // A circle is broken where it would close; a missing parent leaves the
    // file where it is.
    EXPECT_EQ(
        Nested(*current->Get()),
        (std::vector<std::pair<std::u16string, std::u16string>>{
            {u"Main.Designer.cs", u"Main.cs"}, {u"Main.resx", u"Main.cs"}, {u"A.cs", u"B.cs"}}));
}

TEST(VcxFilters, UndeclaredParentsNestAndADamagedFiltersFileIsSaidOnce) {
    TestFolder dir;
    const std::string project = CsProject(
        "  <ItemGroup>\r\n"
        "    <ClCompile Include=\"main.cpp\" />\r\n"
        "    <ClCompile Include=\"diag\\rules.cpp\" />\r\n"
        "  </ItemGroup>\r\n");
    // Declares only Source Files. The filter `Diagnostics\CodeAnalysis` is used further down
    // without a declaration, neither for itself nor for its parent.
    const std::string filters =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<Project ToolsVersion=\"4.0\" "
        "xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\r\n"
        "  <ItemGroup>\r\n"
        "    <Filter Include=\"Source Files\">\r\n"
        "      <UniqueIdentifier>{4FC737F1-C7A5-4376-A066-2A32D752A2FF}</UniqueIdentifier>\r\n"
        "    </Filter>\r\n"
        "  </ItemGroup>\r\n"
        "  <ItemGroup>\r\n"
        "    <ClCompile Include=\"main.cpp\">\r\n"
        "      <Filter>Source Files</Filter>\r\n"
        "    </ClCompile>\r\n"
        "    <ClCompile Include=\"diag\\rules.cpp\">\r\n"
        "      <Filter>Diagnostics\\CodeAnalysis</Filter>\r\n"
        "    </ClCompile>\r\n"
        "  </ItemGroup>\r\n"
        "</Project>\r\n";
    // The filters file is found by its name, the project's with `.filters` added, so it has to be
    // on disk before the project is opened.
    dir.Write("Checks.vcxproj.filters", filters);
    // Receives the messages for as long as it lives, so it is set up before the first project is
    // opened.
    MessageLog log;
    {
        auto current = Open(dir.Write("Checks.vcxproj", project));
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u"main.cpp", u"main.cpp", u"Source Files"},
                                      {u"diag\\rules.cpp", u"rules.cpp", u"CodeAnalysis"}}));
        // The undeclared filter becomes two groups: `Diagnostics` at the top and `CodeAnalysis`
        // under it. The entry above names only the inner one.
        EXPECT_EQ(Places(*current->Get()),
                  (std::vector<Place>{{u"CodeAnalysis", u"CodeAnalysis", u"Diagnostics"},
                                      {u"Source Files", u"Source Files", u""},
                                      {u"Diagnostics", u"Diagnostics", u""}}));
        // A filters file that reads well must cause no message, even when it uses a filter it does
        // not declare.
        EXPECT_TRUE(log.texts.empty());
    }
    // Cut short after its filters and an assignment: nothing of it is used.
    const std::u16string filtersPath =
        dir.Write("Checks.vcxproj.filters", filters.substr(0, filters.find("diag")));
    // The damaged case has to run first: it uses the file just written, and the second pass then
    // deletes it.
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "damaged");
        log.texts.clear();
        if (missing) {
            fs::remove(dir.Host("Checks.vcxproj.filters"));
        }
        auto current = Open(dir.Device("Checks.vcxproj"));
        // main.cpp has no group here although its assignment came before the cut. A filters file
        // that breaks off is dropped as a whole, not used up to the break.
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u"main.cpp", u"main.cpp", u""},
                                      {u"diag\\rules.cpp", u"rules.cpp", u""}}));
        EXPECT_TRUE(Places(*current->Get()).empty());
        // A project without a filters file is common: that is said of a damaged one only.
        EXPECT_EQ(log.texts, missing ? std::vector<std::u16string>{}
                                     : std::vector<std::u16string>{
                                           u"The filters file " + filtersPath +
                                           u" could not be read; the files are shown without it."});
    }
}

// UTF-16 little-endian with its mark, one code unit per entry of `units`.
std::string Utf16Le(const std::u16string& units) {
    std::string out = "\xFF\xFE";
    // Works on single code units and never looks at pairs, so a lone surrogate reaches the file
    // unchanged. The low byte goes first: 0xD83D is written as 3D D8.
    for (char16_t c : units) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

TEST(XmlEncodings, UnpairedSurrogatesRefuseTheFile) {
    struct Case {
        const char* what;
        std::u16string name;
        bool sound;
    };
    const std::vector<Case> cases = {
        {"pair", u"\xD83D\xDE00.cs", true},
        {"lone low", u"a\xDE00.cs", false},
        {"lone high before a letter", u"a\xD83Dx.cs", false},
        {"lone high before a quote", u"a\xD83D", false},
        {"two highs", u"\xD83D\xD83D\xDE00.cs", false},
    };
    TestFolder dir;
    MessageLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log outlives the loop, so it is emptied for each case; otherwise the message of one
        // refused file would count against the next.
        log.texts.clear();
        const std::u16string text =
            u"<VisualStudioProject><CSHARP><Files><Include>\r\n<File RelPath = \"" + c.name +
            u"\" BuildAction = \"Compile\" "
            u"/>\r\n</Include></Files></CSHARP></VisualStudioProject>\r\n";
        // Opened directly and not through Open(), which expects success, because most of these
        // cases have to fail.
        CurrentProject current;
        const ProjectOpenResult result =
            current.OpenProject(dir.Write("Wide.csproj", Utf16Le(text)));
        if (c.sound) {
            EXPECT_EQ(result, ProjectOpenResult::Opened);
            // The pair must come through as the same two code units, neither replaced nor joined
            // into something else.
            EXPECT_EQ(Paths(*current.Get()), std::vector<std::u16string>{c.name});
        } else {
            EXPECT_EQ(result, ProjectOpenResult::Failed);
            // Comparing the whole list also checks that the failure is reported just once.
            EXPECT_EQ(log.texts, std::vector<std::u16string>{u"Error loading project file."});
        }
    }
}

}  // namespace

namespace {

TEST(Wildcards, AScanListsNoMoreThanItsBudgetAndNeverTheWholeDisk) {
    TestFolder dir;
    MakeTree(dir, {"a/1.cs", "a/2.cs", "b/3.cs", "b/4.cs", "c/5.cs", "c/6.cs"});
    std::u16string folder = dir.Device("x");
    folder.pop_back();  // the folder with its backslash
    std::vector<FolderScan::Found> found;
    FolderScan(100).Expand(folder, PathPattern(u"**\\*.cs"), nullptr, found);
    // The tree holds six files in three folders, and a budget of 100 is ample for it, so all of
    // them are found.
    EXPECT_EQ(found.size(), 6u);
    // Each Expand below runs on a new FolderScan, so each starts with its full budget; only the
    // vector is shared and has to be emptied.
    found.clear();
    // The top folder and a's: then the budget is spent.
    FolderScan(6).Expand(folder, PathPattern(u"**\\*.cs"), nullptr, found);
    // The two files are those of `a`. Running out of budget ends the search but keeps what was
    // found before.
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    // One level up is fine; a pattern from the root of everything lists nothing.
    FolderScan().Expand(folder + u"a\\", PathPattern(u"..\\b\\*.cs"), nullptr, found);
    // The scan starts in `a`, and the pattern steps up and over into `b`, which gives `3.cs` and
    // `4.cs`.
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    FolderScan().Expand(folder, PathPattern(u"\\*"), nullptr, found);
    EXPECT_TRUE(found.empty());
}

TEST(XmlEncodings, ACharacterAcrossTheReadersPiecesKeepsTheFileUtf8) {
    // Read a megabyte at a time: an "é" split by that border is still UTF-8,
    // so the file is not taken for a code page.
    std::string text = "<VisualStudioProject><CSHARP><Files><Include>\r\n<File RelPath = \"";
    // 1 << 20 is 1,048,576 bytes, the size of one piece. The test depends on this matching the
    // reader: with another size the character would no longer be split.
    const std::size_t border = 1 << 20;
    // Fills the text up to one byte short of the border. The next byte, C3, is then the last of
    // the first piece at index 1,048,575, and A9 is the first of the second.
    text += std::string(border - 1 - text.size(), 'x');
    text += "\xC3\xA9.cs\" />\r\n</Include></Files></CSHARP></VisualStudioProject>\r\n";
    TestFolder dir;
    auto current = Open(dir.Write("Big.csproj", text));
    // Ends the test if the item is missing, since the next line takes the item at index 0.
    ASSERT_EQ(current->Get()->ItemCount(), 1u);
    const std::u16string name = current->Get()->ItemAt(0).Filename();
    // Only the end of the name is compared, because the padding makes it about a million
    // characters long; for the same reason a failure prints just the last eight. Read through a
    // single-byte code page, C3 A9 would give two characters and not the one `é`, and the check
    // would fail.
    EXPECT_TRUE(name.ends_with(u"x\u00e9.cs")) << platform::ToUtf8(name.substr(name.size() - 8));
}

}  // namespace
