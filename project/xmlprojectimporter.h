#pragma once
// Imports the XML project files of the desktop tools into a project:
//  - VS.NET 2002/2003 C# and Basic projects: elements with RelPath (a Link
//    attribute names the file itself), grouped by their folders;
//  - Visual C++ 2002-2008 (.vcproj): File elements with RelativePath, grouped
//    by their Filter elements, nested filters as nested groups;
//  - MSBuild projects (.csproj, .vbproj, .vcxproj, .shproj): every item of an
//    ItemGroup that names a file, whatever its type, with its wildcards
//    expanded against the folders, Exclude, Remove and Update applied in
//    order, a Link giving the shown name and DependentUpon the file it
//    stands under; C# and Basic items grouped by their folders, those of a
//    .vcxproj by the .vcxproj.filters file beside it; a shared project's
//    .projitems or .vcxitems read where it is imported, its files in a group
//    of its name;
//  - SDK-style projects (<Project Sdk="...">) also get their default items,
//    the language's files below the project folder less bin, obj and hidden
//    folders, unless EnableDefaultItems or EnableDefaultCompileItems is false.
// Conditions are not evaluated: every item is shown.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/folderscan.h"
#include "project/xmlprojectreader.h"

class ProjectManager;

class XmlProjectImporter {
  public:
    explicit XmlProjectImporter(ProjectManager& project);

    // Reads the file at the project's path (and a .vcxproj's filters file).
    // False when a file cannot be read or is not well-formed XML; entries
    // taken before the fault stay.
    [[nodiscard]] bool Import();

  private:
    static constexpr std::uint32_t kNoSource = 0xFFFFFFFF;
    // The file being read: the project itself or a shared project it imports.
    struct Source {
        std::u16string thisDir;    // its folder relative to the project's, "" or "..\\Shared\\"
        std::uint32_t group = 0;   // the group its files go in (0: none)
        int depth = 0;             // how many imports deep
        std::uint32_t number = 0;  // in sources_
    };
    struct Entry {
        std::u16string path;   // as the project names it
        std::u16string shown;  // the Link it is shown by, or empty for the path
        std::uint32_t group = 0;
        // Grouped by the folders of the path it is shown at, below those of
        // this source (a number in sources_), once it is known to stay.
        std::uint32_t folderSource = kNoSource;
        std::uint32_t type = 0;
        bool removed = false;
        bool byDefault = false;  // an SDK-style project's own default item
    };
    enum class Op { Include, Remove, Update };
    // An item element being read: its metadata children may still come.
    struct Pending {
        bool active = false;
        Op op = Op::Include;
        std::uint32_t type = 0;
        std::u16string value;  // Include, Remove or Update
        std::u16string exclude;
        std::u16string link;
        std::u16string dependentUpon;
        std::size_t depth = 0;
        std::u16string* capture = nullptr;  // the metadata whose text comes
    };
    // A Remove or Update, kept for the default items that come before all.
    struct Later {
        Op op;
        std::uint32_t type;
        std::u16string value;
        std::u16string link;
        std::u16string dependentUpon;
    };

    [[nodiscard]] bool ReadSource(const std::u16string& path, const Source& source);
    void Start(std::u16string_view name, const XmlProjectReader::Attributes& attributes,
               const Source& source);
    void End(const Source& source);
    void Apply(Pending& item, const Source& source);
    void Include(std::u16string_view value, const Pending& item, const Source& source);
    void ImportShared(std::u16string_view project, const Source& source);
    void TakeRelPath(const XmlProjectReader::Attributes& attributes, const Source& source);
    // Adds an entry of the given type; false when it names no file.
    // `folderSource`: grouped later by its folders below that source's.
    bool Take(std::u16string path, std::u16string shown, std::uint32_t type, std::uint32_t group,
              bool sourceRule, std::uint32_t folderSource = kNoSource);
    void RemoveMatching(std::uint32_t type, std::u16string_view value, bool defaultsOnly);
    void UpdateMatching(const Later& update, bool defaultsOnly);
    void SetMetadata(std::size_t entry, std::u16string_view link, std::u16string_view dependent);
    [[nodiscard]] bool ReadFilters(const std::u16string& path);
    void AddDefaultItems(std::u16string_view extension);
    void NestDependents();
    void Flush();

    // Entries by their path's key (lower case, backslashes, no ".\\").
    template <class F>
    void ForEachEntryAt(std::u16string_view path, F&& fn);
    void Index(std::size_t entry);

    // Groups by number; 0 is the top level. A group path is made one part
    // at a time, so a deep one costs no more than its length.
    std::uint32_t GroupUnder(std::uint32_t parent, std::u16string_view name);
    std::uint32_t GroupOfPath(std::uint32_t parent, std::u16string_view path);
    // The folder group of a C# or Basic file, by the path it is shown at
    // relative to its source's folder.
    std::uint32_t FolderGroupOf(std::u16string_view shown, const Source& source);
    std::uint32_t TypeOf(std::u16string_view name);

    ProjectManager& project_;
    std::u16string extension_;  // of the project file, lower case
    bool folders_ = false;      // items are grouped by their folders
    bool sdk_ = false;
    bool defaultItems_ = true;
    bool defaultCompileItems_ = true;
    std::vector<std::u16string> elements_;  // the open elements' names
    std::vector<std::uint32_t> filters_;    // a .vcproj's open Filter groups, innermost last
    std::vector<bool> filterOpened_;        // per open element: it opened a filter group
    std::size_t targetDepth_ = 0;           // inside a Target (run-time items): its depth
    int property_ = 0;                      // the property whose text comes (1, 2)
    std::size_t propertyDepth_ = 0;
    std::u16string propertyText_;
    Pending pending_;
    std::vector<Later> later_;
    std::deque<Entry> entries_;  // a deque: no spare room in a large project
    std::unordered_multimap<std::size_t, std::uint32_t> byPath_;
    // Entry number -> the DependentUpon it names, as written.
    std::vector<std::pair<std::uint32_t, std::u16string>> dependents_;
    std::vector<std::u16string> groupKeys_{std::u16string()};
    std::unordered_map<std::u16string, std::uint32_t> groupsByPlace_;  // parent + lower-case name
    std::unordered_map<std::u16string, std::uint32_t> types_;
    // Matching items against the paths and patterns of other items costs
    // their product; a hostile file of many of both gets this much work, far
    // beyond what a real project needs, and its further matches find nothing.
    static constexpr std::size_t kWork = 50000000;
    std::size_t work_ = kWork;
    bool Spend(std::size_t checks);
    std::vector<std::u16string> importing_;  // shared projects being read, against loops
    std::vector<Source> sources_;
    FolderScan scan_;  // one budget for all the import's patterns
};
