#pragma once
// Imports the XML project files of the desktop tools into a project:
//  - VS.NET 2002/2003 C# and Basic projects: elements with RelPath (a Link
//    attribute names the file itself); folders are not files;
//  - Visual C++ 2002-2008 (.vcproj): File elements with RelativePath, grouped
//    by their Filter elements, nested filters as nested groups;
//  - MSBuild projects (.csproj, .vbproj, .vcxproj): the Include of the file
//    items of an ItemGroup, a Link child or attribute giving the shown name,
//    grouped by their folders; the groups of a .vcxproj come from the
//    .vcxproj.filters file beside it;
//  - SDK-style projects (<Project Sdk="...">), which list no sources: the
//    files below the project folder with the language's extension, less the
//    bin and obj folders.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/xmlprojectreader.h"

class ProjectManager;

class XmlProjectImporter {
  public:
    explicit XmlProjectImporter(ProjectManager& project) : project_(project) {}

    // Reads the file at the project's path (and a .vcxproj's filters file).
    // False when a file cannot be read or is not well-formed XML; entries
    // taken before the fault stay.
    bool Import();

  private:
    struct Element {
        std::u16string name;
        bool group = false;  // a Filter that opened a group
    };
    struct Pending {  // a file item whose Link child may still come
        std::u16string include;
        std::u16string link;
        std::size_t depth = 0;
        bool active = false;
        bool inLink = false;
    };

    struct Entry {
        std::u16string path;
        std::u16string name;
        std::u16string group;
    };

    void Start(std::u16string_view name, const XmlProjectReader::Attributes& attributes);
    void End(std::u16string_view name);
    void TakeItem(std::u16string_view include, std::u16string_view link);
    void Take(std::u16string_view path, std::u16string_view shown, std::u16string_view group);
    bool ReadFilters(const std::u16string& path);
    // The group of a filter or folder path, made when new.
    std::u16string GroupOfPath(std::u16string_view path);
    // The folder group of a C# or Basic project's file, by the path it is shown at.
    std::u16string FolderGroupOf(std::u16string_view shown);
    void ScanProjectFolder(std::u16string_view extension);
    void Flush();

    ProjectManager& project_;
    std::vector<Element> elements_;
    std::vector<std::u16string> groups_;  // keys of the open Filter groups, innermost last
    Pending pending_;
    bool sdk_ = false;
    // Entries wait here until the filters file has given them their groups.
    std::vector<Entry> entries_;
    // Entry paths (lower case, '\\' separated) -> their entry numbers, for the
    // filters file and for an SDK-style project's own items.
    std::unordered_map<std::u16string, std::vector<std::size_t>> entriesByPath_;
    // Filter and folder paths (lower case) -> their group keys.
    std::unordered_map<std::u16string, std::u16string> pathGroups_;
    bool folders_ = false;  // MSBuild items are grouped by their folders
};
