/*
 * Checks that desktop project files turn into the right entries and groups. Most tests write bytes
 * into a temporary folder or take a fixture, open it through CurrentProject, and compare the
 * resulting ProjectManager's entries and group tables with literal lists. Two tests call the
 * ProjectManager importers directly, to see a missing file fail and to read the debug trace, and
 * the last group drives ProjectLineReader on its own. Expected group lists follow the 17-bucket
 * order of CStringMap, not the order in the file, so a renamed group can move in them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "message_log.h"
#include "project_entries.h"
#include "platform/system/devicepath.h"
#include "project/currentproject.h"
#include "project/projectlinereader.h"
#include "project/projectmanager.h"
#include "test_folder.h"

namespace {

using namespace std::string_literals;
// Group names in the table's iteration order, each with its state.
std::vector<std::pair<std::u16string, std::u16string>> Groups(const ProjectManager& project) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    // Every key of the item table must be found in the state table, and the count check afterwards
    // rules out extra states, so together they prove both tables hold the same keys. The handles
    // must be null because an import fills the tables before a window has made tree nodes.
    project.GetGroupItems().ForEach([&](const std::u16string& name, void* handle) {
        std::u16string state;
        EXPECT_EQ(handle, nullptr);
        EXPECT_TRUE(project.GetGroupStates().Lookup(name, state));
        out.emplace_back(name, state);
    });
    EXPECT_EQ(out.size(), project.GetGroupStates().GetCount());
    return out;
}

// Imports a file the way the Open command does.
std::unique_ptr<CurrentProject> Import(const std::u16string& path) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    // The owner is returned, not the ProjectManager inside it, so callers must keep `current`
    // alive as long as they use a reference from Get().
    auto current = std::make_unique<CurrentProject>();
    EXPECT_EQ(current->OpenProject(path), ProjectOpenResult::Opened);
    EXPECT_TRUE(current->Get()->GetGroupStack().empty());
    return current;
}

TEST(DspImport, GroupsAndSourceBlocks) {
    // A SOURCE= line counts only inside a group or a source-file block. Here demo.cpp is taken
    // from the group and ReadMe.txt from the block, while outside.cpp and after.cpp stand in
    // neither and are dropped; demo.ico is in the group but is a picture.
    const std::vector<std::string> lines = {"# Begin Group \"Source Files\"",
                                            "SOURCE=.\\demo.cpp",
                                            "SOURCE=.\\res\\demo.ico",
                                            "# End Group",
                                            "SOURCE=.\\outside.cpp",
                                            "# Begin Source File",
                                            "SOURCE=.\\ReadMe.txt",
                                            "# End Source File",
                                            "SOURCE=.\\after.cpp"};
    TestFolder dir;
    // The same text must import alike whichever separator ends its lines. With LF CR the reader
    // has to join the two characters as it does CR LF, or blank lines would come between the real
    // ones.
    for (const char* separator : {"\n", "\r\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(separator)));
        std::string text;
        for (const std::string& line : lines)
            text += line + separator;
        auto current = Import(dir.Write("frag.dsp", text));
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u".\\demo.cpp", u"demo.cpp", u"Source Files"},
                                      {u".\\ReadMe.txt", u"ReadMe.txt", u""}}));
        // ReadMe.txt has the empty group key, which means top level and makes no table entry, so
        // Source Files is the sole group. Its state is the "0" that AddGroup sets for a collapsed
        // node.
        EXPECT_EQ(
            Groups(*current->Get()),
            (std::vector<std::pair<std::u16string, std::u16string>>{{u"Source Files", u"0"}}));
    }
}

TEST(DspImport, VisualCppProjectWithNestedGroups) {
    auto current = Import(Fixture("Demo.dsp"));
    const ProjectManager& project = *current->Get();
    EXPECT_EQ(project.GetProjectType(), u"DSP");
    EXPECT_EQ(Entries(project),
              (std::vector<Entry>{
                  {u".\\Demo.cpp", u"Demo.cpp", u"Source Files"},
                  {u".\\DemoDoc.cpp", u"DemoDoc.cpp", u"Source Files"},
                  {u".\\StdAfx.cpp", u"StdAfx.cpp", u"Source Files"},
                  {u"..\\common\\parser.cpp", u"parser.cpp", u"Parsers"},
                  {u"..\\shared code\\lexer.cpp", u"lexer.cpp", u"Parsers"},  // quotes dropped
                  {u".\\Demo.h", u"Demo.h", u"Header Files"},
                  {u".\\StdAfx.h", u"StdAfx.h", u"Header Files"},
                  {u".\\Demo.rc", u"Demo.rc", u"Resource Files"},
                  {u".\\res\\Demo.rc2", u"Demo.rc2", u"Resource Files"},
                  {u".\\ReadMe.txt", u"ReadMe.txt", u""},
              }));
    // This looks like file order but is bucket order: StringMapBucket puts Source Files in 6,
    // Parsers in 9 and Header Files in 12. A group with another name could land anywhere between
    // them.
    EXPECT_EQ(Groups(project),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"Source Files", u"0"},
                                                                      {u"Parsers", u"0"},
                                                                      {u"Header Files", u"0"},
                                                                      {u"Resource Files", u"0"}}));
    // Parsers is nested in Source Files, but the groups of this format have
    // always stood side by side.
    EXPECT_EQ(Places(project), (std::vector<Place>{{u"Source Files", u"Source Files", u""},
                                                   {u"Parsers", u"Parsers", u""},
                                                   {u"Header Files", u"Header Files", u""},
                                                   {u"Resource Files", u"Resource Files", u""}}));
}

TEST(DspImport, SameNamedGroupsInDifferentPlacesStayApart) {
    TestFolder dir;
    // The second Win32 finds its name taken under the parent Source Files, so OpenGroup builds the
    // key from the parent's name: "Header Files\Win32". The repeated Source Files has the same
    // name and parent as before and gets its old key back, so more.cpp joins the first group and
    // no fourth place in the file makes a fifth group.
    auto current = Import(dir.Write("apart.dsp",
                                    "# Begin Group \"Source Files\"\r\n"
                                    "# Begin Group \"Win32\"\r\n"
                                    "SOURCE=.\\win32\\Window.cpp\r\n"
                                    "# End Group\r\n"
                                    "# End Group\r\n"
                                    "# Begin Group \"Header Files\"\r\n"
                                    "# Begin Group \"Win32\"\r\n"
                                    "SOURCE=.\\win32\\Window.h\r\n"
                                    "# End Group\r\n"
                                    "# End Group\r\n"
                                    "# Begin Group \"Source Files\"\r\n"  // the same group again
                                    "SOURCE=.\\more.cpp\r\n"
                                    "# End Group\r\n"));
    // The place order checked after this is bucket order too: "Header Files\Win32" is in bucket 4,
    // Win32 and Source Files share 6, and Header Files is in 12. Within bucket 6 the later added
    // Win32 comes first. Opening Source Files again does not move it, as an existing key is not
    // set anew.
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u".\\win32\\Window.cpp", u"Window.cpp", u"Win32"},
                                  {u".\\win32\\Window.h", u"Window.h", u"Header Files\\Win32"},
                                  {u".\\more.cpp", u"more.cpp", u"Source Files"}}));
    // At top level, as every group of this format; the second Win32 shows
    // its longer key.
    EXPECT_EQ(Places(*current->Get()),
              (std::vector<Place>{{u"Header Files\\Win32", u"Header Files\\Win32", u""},
                                  {u"Win32", u"Win32", u""},
                                  {u"Source Files", u"Source Files", u""},
                                  {u"Header Files", u"Header Files", u""}}));
}

TEST(DspImport, EmbeddedVisualCppProject) {
    auto current = Import(Fixture("Tool.vcp"));
    EXPECT_EQ(current->Get()->GetProjectType(), u"DSP");
    // The group the file names decides where an entry goes, not the extension: Tool.rc stands in
    // Source Files here, whereas Demo.rc above has a resource group.
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u".\\StdAfx.cpp", u"StdAfx.cpp", u"Source Files"},
                                  {u".\\Tool.cpp", u"Tool.cpp", u"Source Files"},
                                  {u".\\Tool.rc", u"Tool.rc", u"Source Files"},
                                  {u".\\newres.h", u"newres.h", u"Header Files"},
                                  {u".\\Tool.h", u"Tool.h", u"Header Files"}}));
}

TEST(DspImport, OddGroupAndSourceLines) {
    TestFolder dir;
    auto current = Import(dir.Write("odd.dsp",
                                    "# Begin Group \"\n"  // no name to take: no group
                                    "SOURCE=.\\ignored.cpp\n"
                                    "# Begin Group \"Outer\"\n"
                                    "SOURCE=\"unterminated.cpp\n"
                                    "SOURCE=.\\.cvsignore\n"  // empty base name
                                    "SOURCE=\n"
                                    "# Begin Group \"Inner\"\n"
                                    "SOURCE=in.cpp\n"
                                    "# End Group\n"
                                    "SOURCE=a.c SOURCE=b.c\n"
                                    "# End Group\n"));
    // ignored.cpp is missing because the nameless group line opened nothing, which leaves it
    // outside any group. An opening quote is dropped even without its partner. After Inner ends,
    // Outer is current again, so the last entry belongs to it; its path is all the text after the
    // first "SOURCE=", a second "SOURCE=" included.
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u"unterminated.cpp", u"unterminated.cpp", u"Outer"},
                                  {u"in.cpp", u"in.cpp", u"Inner"},
                                  {u"a.c SOURCE=b.c", u"a.c SOURCE=b.c", u"Outer"}}));
}

TEST(XmlImport, ProjectFilesAsTheToolsWriteThem) {
    struct Case {
        const char* fixture;
        const char16_t* type;
        std::vector<Entry> entries;
        std::vector<Place> groups;
    };
    // Both Engine projects: a Win32 group in Source Files and one in Header
    // Files, in the table's order.
    const std::vector<Place> engineGroups = {{u"Header Files\\Win32", u"Win32", u"Header Files"},
                                             {u"Win32", u"Win32", u"Source Files"},
                                             {u"Source Files", u"Source Files", u""},
                                             {u"Header Files", u"Header Files", u""},
                                             {u"Resource Files", u"Resource Files", u""}};
    // C# , Visual Basic .NET and the older Visual C++ projects share the type "CSPROJ"; only
    // .vcxproj has a type of its own. Groups come from filters where the project has them and
    // otherwise from the folder in the path, so Util\TextHelpers.cs goes to Util while a path that
    // starts with ".." stays at top level.
    const std::vector<Case> cases = {
        {"Viewer.csproj",  // VS.NET 2003; RelPath with or without blanks round '='
         u"CSPROJ",
         {{u"AssemblyInfo.cs", u"AssemblyInfo.cs", u""},
          {u"MainForm.cs", u"MainForm.cs", u""},
          {u"MainForm.resx", u"MainForm.resx", u""},
          {u"Util\\TextHelpers.cs", u"TextHelpers.cs", u"Util"},  // its folder, as the IDE shows it
          {u"Unspaced.cs", u"Unspaced.cs", u""}},
         {{u"Util", u"Util", u""}}},
        {"Reports.vbproj",
         u"CSPROJ",
         {{u"AssemblyInfo.vb", u"AssemblyInfo.vb", u""},
          {u"Module1.vb", u"Module1.vb", u""},
          {u"..\\Shared\\ReportWriter.vb", u"ReportWriter.vb", u""}},
         {}},
        {"Portal.csproj",  // a one-line Folder, a linked file, a web reference folder
         u"CSPROJ",
         {{u"Global.asax", u"Global.asax", u""},
          {u"Global.asax.cs", u"Global.asax.cs", u""},
          {u"..\\Shared\\Common.cs", u"Common.cs", u""}},
         {}},
        {"Native.vcproj",  // Visual C++ .NET 2003
         u"CSPROJ",
         {{u".\\Native.cpp", u"Native.cpp", u"Source Files"},
          {u".\\stdafx.cpp", u"stdafx.cpp", u"Source Files"},
          {u".\\stdafx.h", u"stdafx.h", u"Header Files"}},
         {{u"Source Files", u"Source Files", u""}, {u"Header Files", u"Header Files", u""}}},
        {"Engine.vcproj",  // Visual C++ 2008: configurations, nested filters, Windows-1252
         u"CSPROJ",
         {{u".\\Engine.cpp", u"Engine.cpp", u"Source Files"},
          {u".\\R\u00e9sum\u00e9.cpp", u"R\u00e9sum\u00e9.cpp", u"Source Files"},
          {u".\\stdafx.cpp", u"stdafx.cpp", u"Source Files"},
          {u".\\win32\\Window.cpp", u"Window.cpp", u"Win32"},
          {u".\\Engine.h", u"Engine.h", u"Header Files"},
          {u"C:\\Work\\Abs.h", u"Abs.h", u"Header Files"},
          {u".\\win32\\Window.h", u"Window.h", u"Header Files\\Win32"},
          {u".\\Engine.rc", u"Engine.rc", u"Resource Files"},
          {u".\\ReadMe.txt", u"ReadMe.txt", u""}},
         engineGroups},
        {"Engine.vcxproj",  // Visual C++ 2017, groups from Engine.vcxproj.filters
         u"VCXPROJ",
         {{u"Engine.h", u"Engine.h", u"Header Files"},
          {u"stdafx.h", u"stdafx.h", u"Header Files"},
          {u"win32\\Window.h", u"Window.h", u"Header Files\\Win32"},
          {u"Engine.cpp", u"Engine.cpp", u"Source Files"},
          {u"stdafx.cpp", u"stdafx.cpp", u"Source Files"},
          {u"win32\\Window.cpp", u"Window.cpp", u"Win32"},
          {u"..\\Shared\\Log.cpp", u"Log.cpp", u"Source Files"},
          {u"Engine.rc", u"Engine.rc", u"Resource Files"},
          {u"Engine.ico", u"Engine.ico", u"Resource Files"},  // an Image item is a file too
          {u"ReadMe.txt", u"ReadMe.txt", u""}},
         engineGroups},
        {"Editor.csproj",  // MSBuild 3.5: item children, a Link, references; folder groups
         u"CSPROJ",
         {{u"MainForm.cs", u"MainForm.cs", u""},
          {u"MainForm.Designer.cs", u"MainForm.Designer.cs", u""},
          {u"Program.cs", u"Program.cs", u""},
          {u"Properties\\AssemblyInfo.cs", u"AssemblyInfo.cs", u"Properties"},
          {u"..\\Shared\\Common.cs", u"Common.cs", u""},
          {u"MainForm.resx", u"MainForm.resx", u""},
          {u"App.ico", u"App.ico", u""},
          {u"Help\\index.htm", u"index.htm", u"Help"},
          {u"app.config", u"app.config", u""}},
         {{u"Properties", u"Properties", u""}, {u"Help", u"Help", u""}}},
        {"Billing.vbproj",  // MSBuild 4.0 saved as UTF-16
         u"CSPROJ",
         {{u"Invoice.vb", u"Invoice.vb", u""},
          {u"My Project\\AssemblyInfo.vb", u"AssemblyInfo.vb", u"My Project"},
          {u"My Project\\Application.Designer.vb", u"Application.Designer.vb", u"My Project"},
          {u"My Project\\Application.myapp", u"Application.myapp", u"My Project"}},
         {{u"My Project", u"My Project", u""}}},
    };
    // Unlike the .dsp tests, the places keep their nesting: the key "Header Files\Win32" is shown
    // as plain Win32 under the parent Header Files. The trace adds the fixture's name to a
    // failure, which the shared expectations below could not tell apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto current = Import(Fixture(c.fixture));
        EXPECT_EQ(current->Get()->GetProjectType(), c.type);
        EXPECT_EQ(Entries(*current->Get()), c.entries);
        EXPECT_EQ(Places(*current->Get()), c.groups);
        Groups(*current->Get());  // every group is also in the state table, "0"
    }
}

TEST(XmlImport, SdkStyleProjectListsTheFilesOfItsFolder) {
    TestFolder dir;
    for (const char* folder : {"Services", "Sub", "Sub/bin", "bin", "bin/Debug", "obj", ".vs"}) {
        std::filesystem::create_directories(dir.Host(folder));
    }
    // Each file tests one rule of the folder listing: Notes.txt is no C# source, bin, obj and .vs
    // at the project's root are skipped, and Sub/bin/Keep.cs must stay because its bin is not the
    // project's own.
    for (const char* file : {"Program.cs", "Notes.txt", "Services/Clock.cs", "Sub/bin/Keep.cs",
                             "bin/Debug/Gen.cs", "obj/Gen.AssemblyInfo.cs", ".vs/Cache.cs"}) {
        dir.Write(file, "class X {}\n");
    }
    // Program.cs is both in the folder and named in the project. It must appear once, at the place
    // of its explicit item, which is why it comes last rather than between Services and Sub. The
    // group for Sub\bin gets the short key "bin", as no other group has that name, with Sub as its
    // parent. In the table bin falls in bucket 1, Services in 8 and Sub in 13.
    auto current =
        Import(dir.Write("Modern.csproj",
                         "<Project Sdk=\"Microsoft.NET.Sdk\">\r\n"
                         "  <PropertyGroup>\r\n"
                         "    <OutputType>Exe</OutputType>\r\n"
                         "    <TargetFramework>net8.0</TargetFramework>\r\n"
                         "  </PropertyGroup>\r\n"
                         "  <ItemGroup>\r\n"
                         "    <None Include=\"README.md\" />\r\n"
                         "    <Compile Include=\"..\\Shared\\Common.cs\" Link=\"Common.cs\" />\r\n"
                         "    <Compile Include=\"Program.cs\" />\r\n"
                         "  </ItemGroup>\r\n"
                         "</Project>\r\n"));
    // The folder's sources in name order (bin and obj of the project and
    // hidden folders left out), then the project's other items; each file in
    // the group of its folder, a folder without files of its own left out.
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u"Services\\Clock.cs", u"Clock.cs", u"Services"},
                                  {u"Sub\\bin\\Keep.cs", u"Keep.cs", u"bin"},
                                  {u"README.md", u"README.md", u""},
                                  {u"..\\Shared\\Common.cs", u"Common.cs", u""},
                                  {u"Program.cs", u"Program.cs", u""}}));
    // A folder inside another stands under it.
    EXPECT_EQ(Places(*current->Get()), (std::vector<Place>{{u"bin", u"bin", u"Sub"},
                                                           {u"Services", u"Services", u""},
                                                           {u"Sub", u"Sub", u""}}));
}

TEST(XmlImport, EncodingsOfTheMarkTheDeclarationOrNeither) {
    // The same VS.NET 2003 file list in the encodings project files come in.
    const std::string body =
        "<VisualStudioProject><CSHARP><Files><Include>\r\n"
        "<File RelPath = \"R\xE9sum\xE9.cs\" BuildAction = \"Compile\" />\r\n"
        "</Include></Files></CSHARP></VisualStudioProject>\r\n";
    std::string utf8 = body;
    // The 6 is the length in code page bytes, where each \xE9 is one byte; the UTF-8 form put in
    // its place has 8. In the code page text \xE9 is followed by "s" or ".", which cannot be valid
    // UTF-8, so the two undeclared cases do differ in their bytes.
    utf8.replace(utf8.find("R\xE9sum\xE9"), 6, "R\xC3\xA9sum\xC3\xA9");
    // Low byte first, to match the FF FE mark: U+00E9 becomes E9 00. Working on char16_t units
    // keeps this right for surrogate pairs as well, since each half is written by itself.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : platform::FromUtf8(utf8)) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    const std::pair<const char*, std::string> cases[] = {
        {"undeclared code page", body},
        {"declared code page", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n" + body},
        {"plain UTF-8", utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 with its mark", utf16},
    };
    TestFolder dir;
    // The expected entry is the same for each encoding, so a name decoded with the wrong one shows
    // up as a different string. The cases reuse one file name, and each is imported before the
    // next is written.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto current = Import(dir.Write("Enc.csproj", bytes));
        EXPECT_EQ(Entries(*current->Get()),
                  (std::vector<Entry>{{u"R\u00e9sum\u00e9.cs", u"R\u00e9sum\u00e9.cs", u""}}));
    }
}

// A file of a few hundred bytes whose nested entities would make one
// attribute a million characters long.
std::string EntityBomb() {
    std::string text = "<!DOCTYPE p [<!ENTITY a0 \"aaaaaaaaaaaaaaaa\">";
    // Each entity is 16 references to the one before it, so the expanded lengths grow from 16 to
    // 256, 4096, 65536 and, for a4, 1048576 characters, while every level adds only some 80 bytes
    // to the file.
    for (int i = 1; i < 5; ++i) {
        text += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 16; ++k)
            text += "&a" + std::to_string(i - 1) + ";";
        text += "\">";
    }
    // Only a4 is referenced, and from an attribute the importer would read as a path. With the
    // ".cs" after it the value would be 1048579 characters long if it were expanded in full.
    return text + "]><p><x RelPath=\"&a4;.cs\"/></p>";
}

TEST(XmlImport, DamagedFilesFailAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Entry> entries;
    };
    // An entry survives only if its element was complete before the damage: a.cpp is kept, while
    // b.c is cut off inside its attribute and x.cs has no closing tag before its ItemGroup ends.
    // The binary case needs the s suffix, as a plain literal turned into a std::string would end
    // at its zero byte.
    const std::vector<Case> cases = {
        {"cut.vcproj",
         "<VisualStudioProject><Files><Filter Name=\"Source Files\">"
         "<File RelativePath=\"a.cpp\"/><File RelativePath=\"b.c",
         {{u"a.cpp", u"a.cpp", u"Source Files"}}},
        {"binary.csproj", "\x01\x02\xff\xfe\x00garbage"s, {}},
        {"empty.csproj", "", {}},
        {"unbalanced.csproj", "<Project><ItemGroup><Compile Include=\"x.cs\"></ItemGroup>", {}},
        {"entities.csproj", EntityBomb(), {}},
    };
    TestFolder dir;
    MessageLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the comparison below proves one message per failed open,
        // neither none nor two. Import() cannot be used here because it expects the open to
        // succeed.
        log.texts.clear();
        CurrentProject current;
        EXPECT_EQ(current.OpenProject(dir.Write(c.name, c.bytes)), ProjectOpenResult::Failed);
        EXPECT_EQ(Entries(*current.Get()), c.entries);
        EXPECT_EQ(log.texts, std::vector<std::u16string>{u"Error loading project file."});
    }
}

TEST(VbImport, VisualBasicProject) {
    auto current = Import(Fixture("Tool.vbp"));
    const ProjectManager& project = *current->Get();
    EXPECT_EQ(project.GetProjectType(), u"VBP");
    // The group follows from the kind of line and not from the folder: modUtil.bas lies in
    // ..\Shared and is still a module. frmAbout.frm is in Forms for the same reason, not because
    // its folder has that name.
    EXPECT_EQ(Entries(project),
              (std::vector<Entry>{{u"frmMain.frm", u"frmMain.frm", u"Forms"},
                                  {u"Forms\\frmAbout.frm", u"frmAbout.frm", u"Forms"},
                                  {u"modMain.bas", u"modMain.bas", u"Modules"},
                                  {u"..\\Shared\\modUtil.bas", u"modUtil.bas", u"Modules"},
                                  {u"CWidget.cls", u"CWidget.cls", u"Class Modules"},
                                  {u"Splash.cls", u"Splash.cls", u"Class Modules"},
                                  {u"Tool.res", u"Tool.res", u"Related Documents"}}));
    EXPECT_EQ(Groups(project),
              (std::vector<std::pair<std::u16string, std::u16string>>{{u"Class Modules", u"0"},
                                                                      {u"Related Documents", u"0"},
                                                                      {u"Forms", u"0"},
                                                                      {u"Modules", u"0"}}));
}

TEST(VbImport, EmbeddedVisualBasicProject) {
    auto current = Import(Fixture("Pocket.ebp"));
    EXPECT_EQ(current->Get()->GetProjectType(), u"EBP");
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u"frmMain.ebf", u"frmMain.ebf", u"Forms"},
                                  {u"frmSettings.ebf", u"frmSettings.ebf", u"Forms"},
                                  {u"modGlobals.bas", u"modGlobals.bas", u"Modules"}}));
    // Forms is in bucket 11 and Modules in 13, hence this order. No class or document group is
    // listed, although the .vbp project above has both.
    EXPECT_EQ(Groups(*current->Get()), (std::vector<std::pair<std::u16string, std::u16string>>{
                                           {u"Forms", u"0"}, {u"Modules", u"0"}}));
}

TEST(VbImport, LineRules) {
    TestFolder dir;
    // The path begins two characters after the first semicolon, which normally skips the semicolon
    // and a blank: "CWidget; Widget.cls" gives Widget.cls. Without a blank a letter is lost, so
    // "frm;Module=m; m.bas" gives "odule=m; m.bas". That line is filed as a module although it
    // starts with "Form=".
    auto current = Import(dir.Write("rules.ebp",
                                    "StartupForm=x.frm\r\n"
                                    "Form=\r\n"  // taken even with an empty name
                                    "Form=pic.bmp\r\n"
                                    "Module=modA\r\n"  // no semicolon: the text after '='
                                    "Module=modB;\r\n"
                                    "Class=CWidget; Widget.cls\r\n"
                                    "Form=frm;Module=m; m.bas\r\n"  // the first semicolon counts
                                    "Object={GUID}#1.0#0; x.ocx\r\n"));
    // Five entries from eight lines: StartupForm= is not taken for a Form= line, pic.bmp is a
    // picture, and Object= is no file entry. "Module=modB;" has nothing after its semicolon and
    // gives an empty path, which is kept just like the empty form.
    EXPECT_EQ(Entries(*current->Get()),
              (std::vector<Entry>{{u"", u"", u"Forms"},
                                  {u"modA", u"modA", u"Modules"},
                                  {u"", u"", u"Modules"},
                                  {u"Widget.cls", u"Widget.cls", u"Class Modules"},
                                  {u"odule=m; m.bas", u"odule=m; m.bas", u"Modules"}}));
    // An .ebp has no class group: that entry is shown at top level.
    EXPECT_FALSE(current->Get()->GetGroupItems().Contains(u"Class Modules"));
}

// UTF-16 little-endian bytes with their byte-order mark, for ASCII text.
std::string Utf16Le(std::string_view text) {
    std::string out = "\xFF\xFE";
    // Each byte becomes the low half of a unit with a zero high half, so "a" is 61 00. This holds
    // for ASCII only; the bytes of a longer UTF-8 sequence would turn into separate characters.
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(Importers, LineEndsAndByteOrderMarks) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Entry> entries;
    };
    const std::string dsp =
        "# Begin Group \"Source Files\"\n"  // LF here, CR LF below
        "# Begin Source File\r\nSOURCE=.\\a.cpp\r\n# End Source File\r\n# End Group\r\n";
    // The literal of marked.vbp is split after its byte-order mark because a hex escape takes
    // every hex digit that follows, and the F of "Form" would be read as part of \xBF. If the mark
    // were not removed, it would stand before the first "Form=" and that line would no longer
    // begin with its keyword.
    const std::vector<Case> cases = {
        {"mixed.dsp", dsp, {{u".\\a.cpp", u"a.cpp", u"Source Files"}}},
        {"cr.dsp",
         "# Begin Group \"Source Files\"\rSOURCE=.\\a.cpp\r# End Group\r",
         {{u".\\a.cpp", u"a.cpp", u"Source Files"}}},
        {"wide.dsp", Utf16Le(dsp), {{u".\\a.cpp", u"a.cpp", u"Source Files"}}},
        {"marked.vbp",
         "\xEF\xBB\xBF"
         "Form=frmMain.frm\r\nModule=modA; modA.bas\r\n",
         {{u"frmMain.frm", u"frmMain.frm", u"Forms"}, {u"modA.bas", u"modA.bas", u"Modules"}}},
        {"wide.vbp", Utf16Le("Form=frmMain.frm\r\n"), {{u"frmMain.frm", u"frmMain.frm", u"Forms"}}},
    };
    TestFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto current = Import(dir.Write(c.name, c.bytes));
        EXPECT_EQ(Entries(*current->Get()), c.entries);
    }
}

TEST(Importers, MissingFileFails) {
    TestFolder dir;
    for (const char* name : {"gone.dsp", "gone.csproj", "gone.vbp"}) {
        ProjectManager project;
        // The path is set without writing the file. The importers take their input from the
        // project path, so it has to come before the calls; each of the three is tried on every
        // name, whatever its extension.
        project.SetProjectPath(dir.Device(name));
        project.SetProjectType(u"VBP");
        EXPECT_FALSE(project.ImportDspProject());
        EXPECT_FALSE(project.ImportXmlProject());
        EXPECT_FALSE(project.ImportVbProject());
    }
}

TEST(Importers, TraceToDebugChannel) {
    TestFolder dir;
    ::setenv("TESSEL_DEBUG", "1", 1);
    // Capturing starts after the variable is set and ends before it is unset, so the text holds
    // the output of both imports and later tests run without the trace.
    testing::internal::CaptureStderr();
    ProjectManager project;
    project.SetProjectPath(dir.Write("t.dsp",
                                     "# Begin Source File\nSOURCE=.\\a.cpp\nSOURCE=.\\b.ico\n"
                                     "SOURCE=.\\\n"));
    EXPECT_TRUE(project.ImportDspProject());
    project.SetProjectPath(dir.Write("t.vbp", "Form=f.frm\n"));
    EXPECT_TRUE(project.ImportVbProject());
    std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("TESSEL_DEBUG");
    // Each import writes a heading and then one block per path, led by CR LF and ended by LF
    // alone. The icon leaves no trace, so pictures are dropped before the path is reported,
    // whereas ".\" is reported although it has no file name.
    EXPECT_EQ(err,
              "Parsing Project File\r\n"
              "\r\n.\\a.cpp\n"
              "\r\n.\\\n"
              "Parsing VB Project File\r\n"
              "\r\nf.frm\n");
}

// ---- the shared line reader ----------------------------------------------

std::vector<std::string> ReadLines(const TestFolder& dir, const std::string& bytes) {
    std::vector<std::string> lines;
    // A fresh reader for each call, so no encoding, partial line or pending line end from an
    // earlier file can affect the result. Lines are turned into UTF-8 inside the handler, which
    // gives the vector strings of its own instead of views.
    ProjectLineReader reader;
    EXPECT_TRUE(reader.ReadFile(dir.Write("lines.txt", bytes), [&](std::u16string_view line) {
        lines.push_back(platform::ToUtf8(line));
    }));
    return lines;
}

TEST(ProjectLineReader, LineEnds) {
    TestFolder dir;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Two different end characters in a row make one line end, two equal ones make two: "a\r\r\nb"
    // ends "a" at the first CR, an empty line at the second, and the LF completes that pair. A
    // completed pair must be forgotten, or in "a\r\n\r\nb" the second CR would join the LF before
    // it and the blank line would vanish. The text after the last end is handed on even when
    // empty, so an empty file gives one empty line.
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b", ""}},
        {"LF CR", "a\n\rb\n\rc", {"a", "b", "c"}},
        {"LF", "a\nb\n", {"a", "b", ""}},
        {"LF first", "\nb", {"", "b"}},
        {"CR only", "a\rb\r", {"a", "b", ""}},
        {"empty file", "", {""}},
        {"first line LF, the rest CR LF", "a\nb\r\nc\r\n", {"a", "b", "c", ""}},
        {"stray LF in CR LF file", "a\r\nb\nc\r\n", {"a", "b", "c", ""}},
        {"blank lines", "a\r\n\r\nb\n\nc", {"a", "", "b", "", "c"}},
        {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"zero byte ends the text", "ab\0cd\r\nef"s, {"ab", "ef"}},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "Form=f\xC3\xA9.frm\r\n",
         {"Form=f\xC3\xA9.frm", ""}},
        {"UTF-16 LE mark",
         "\xFF\xFE"
         "a\0\r\0\n\0\xE9\0"s,
         {"a", "\xC3\xA9"}},
        {"UTF-16 BE mark", "\xFE\xFF\0a\0\n\0b"s, {"a", "b"}},
        {"UTF-16 odd last byte",
         "\xFF\xFE"
         "a\0b"s,
         {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadLines(dir, c.bytes), c.lines);
    }
}

TEST(ProjectLineReader, Utf16AcrossChunkBorder) {
    // The CR of a CR LF pair is the last unit of the first chunk of a UTF-16 file.
    TestFolder dir;
    const std::size_t chunk = ProjectLineReader::kChunkSize;
    std::string bytes = "\xFF\xFE";
    // Stops at 32766 bytes, the mark and 16382 units of "x", which leaves room for exactly one
    // more unit in the first chunk. The CR fills it and the LF opens the second chunk.
    while (bytes.size() < chunk - 2) {
        bytes += "x"s + '\0';
    }
    bytes += "\r"s + '\0' + "\n"s + '\0' + "y"s + '\0';
    const std::string xs((chunk - 4) / 2, 'x');
    ASSERT_EQ(bytes.size(), chunk + 4);
    // The CR that ended the line must be remembered across the two reads. If it were lost at the
    // border, the LF would end a line of its own and an empty string would stand between the two
    // expected ones.
    EXPECT_EQ(ReadLines(dir, bytes), (std::vector<std::string>{xs, "y"}));
}

TEST(ProjectLineReader, SeparatorAcrossChunkBorder) {
    TestFolder dir;
    const std::size_t chunk = ProjectLineReader::kChunkSize;
    // CR is the last byte of the first chunk, LF the first of the second.
    std::string first(chunk - 1, 'x');
    std::string bytes = first + "\r\n" + "tail\r\n";
    EXPECT_EQ(ReadLines(dir, bytes), (std::vector<std::string>{first, "tail", ""}));

    // A line that runs across the border, and a file of exactly one chunk.
    std::string a(100, 'a');
    // As long as a whole chunk and starting at offset 101, this line must run into the second
    // chunk, so its two parts have to be joined before it is handed on.
    std::string b(chunk, 'b');
    EXPECT_EQ(ReadLines(dir, a + "\n" + b + "\n" + "c"), (std::vector<std::string>{a, b, "c"}));
    // 32766 characters plus CR LF fill the chunk to its last byte. Nothing follows, yet the empty
    // text after the line end must still arrive as the last line.
    std::string exact(chunk - 2, 'e');
    EXPECT_EQ(ReadLines(dir, exact + "\r\n"), (std::vector<std::string>{exact, ""}));
}

TEST(ProjectLineReader, LargeProjectAcrossChunks) {
    // A .dsp of several chunks whose group line and a SOURCE= line straddle borders.
    TestFolder dir;
    std::string text = "# Begin Group \"Source Files\"\r\n";
    int files = 0;
    // Each pass adds 38 to 41 bytes depending on the digits of the number, so the loop ends after
    // 2424 files at 98304 bytes, and the closing group line reaches into a fourth chunk. That is
    // also past kProgressFromBytes. The "# PROP" lines are there to be skipped.
    while (text.size() < 3 * ProjectLineReader::kChunkSize) {
        text += "SOURCE=.\\file" + std::to_string(files++) + ".cpp\r\n# PROP Exclude 0\r\n";
    }
    text += "# End Group\r\n";
    auto current = Import(dir.Write("big.dsp", text));
    // ASSERT, because the loop below indexes up to `files` and must not run on a shorter list.
    // Checking each name in turn then shows that no line was split, lost or doubled at a border.
    ASSERT_EQ(current->Get()->ItemCount(), std::size_t(files));
    for (int i = 0; i < files; ++i) {
        EXPECT_EQ(current->Get()->ItemAt(i).Filename(),
                  platform::FromUtf8("file" + std::to_string(i) + ".cpp"));
    }
}

}  // namespace
