/*
 * Reads an XML project file into a flat list of entries, then hands them to the ProjectManager as
 * items in groups. ReadSource turns reader events into Start and End calls: Start opens a pending
 * item, text fills it, and End passes it to Apply, which adds, flags or changes entries. Imported
 * shared files take the same path while the importing file's parse state is set aside. Depending
 * on the extension, ReadFilters then regroups the entries or AddDefaultItems adds source files
 * from the folder tree. Flush has to come last, because it numbers the items and empties the list.
 * The path index, the dependents and the filter table refer to entries by position, so an entry is
 * flagged as removed and stays in place until Flush.
 */
#include "project/xmlprojectimporter.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/system/charclass.h"
#include "platform/system/debug.h"
#include "platform/system/files.h"
#include "platform/system/notify.h"
#include "platform/system/splitpath.h"
#include "project/projectmanager.h"

namespace {

// Stands for "no number" in the tables that map an entry to its item or filter, where 0 is a valid
// value.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The MSBuild items that name no file of the project: references,
// configurations, folders and the like. Every other item names one.
bool IsNonFileItem(std::u16string_view name) {
    static constexpr std::u16string_view kItems[] = {
        u"ProjectReference",
        u"Reference",
        u"ProjectConfiguration",
        u"PackageReference",
        u"PackageVersion",
        u"FrameworkReference",
        u"Folder",
        u"BootstrapperPackage",
        u"Service",
        u"WCFMetadata",
        u"WCFMetadataStorage",
        u"COMReference",
        u"COMFileReference",
        u"WebReferences",
        u"WebReferenceUrl",
        u"NativeReference",
        u"SDKReference",
        u"Analyzer",
        u"DotNetCliToolReference",
        u"InternalsVisibleTo",
        u"Using",
        u"AssemblyAttribute",
        u"ProjectCapability",
        u"SupportedPlatform",
        u"ProjectTools",
        u"Filter",
        u"BuildMacro",
        u"AvailableItemName",
        u"PropertyPageSchema",
        u"Import",  // a Basic project's imported namespaces
    };
    // The comparison is exact, so an item name in another case counts as one that names a file.
    return std::find(std::begin(kItems), std::end(kItems), name) != std::end(kItems);
}

// The key a path is known by: lower case, backslashes, no leading ".\".
std::u16string PathKey(std::u16string_view path) {
    std::u16string key(path);
    for (char16_t& c : key) {
        c = c == u'/' ? u'\\' : platform::ToLower(c);
    }
    // Slashes are already turned here, so "././Src/A.cs" and "src\a.cs" both end as "src\a.cs".
    // Parts with ".." are kept as written: "a\..\b.cs" and "b.cs" have different keys.
    while (key.starts_with(u".\\")) {
        key.erase(0, 2);
    }
    return key;
}

// Maps one code unit to one code unit, so the result has the length of the input. ReplaceNoCase
// relies on that when it uses positions found in the lowered text to cut the original.
std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = platform::ToLower(c);
    }
    return out;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && platform::IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && platform::IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A path with a drive letter such as "C:\a.cs" is not rooted by this test, so callers that care
// ask HasDriveLetter as well.
bool IsRooted(std::u16string_view path) {
    return !path.empty() && (path.front() == u'\\' || path.front() == u'/');
}

// Replaces every `name` (any case) in `text` by `by`.
void ReplaceNoCase(std::u16string& text, std::u16string_view name, std::u16string_view by) {
    // The search runs on lowered copies while the pieces are cut from the original, which keeps
    // the case of everything that is not replaced. Inserted text is not searched again, so a
    // replacement that contains the name cannot loop.
    const std::u16string lower = Lower(text);
    const std::u16string wanted = Lower(name);
    std::u16string out;
    std::size_t from = 0;
    for (std::size_t at; (at = lower.find(wanted, from)) != std::u16string::npos;
         from = at + wanted.size()) {
        out.append(text, from, at - from);
        out += by;
    }
    // With a name that is not empty, any match moves the position past 0, so 0 here means nothing
    // was found and the text stays as it is.
    if (from == 0) {
        return;
    }
    out.append(text, from);
    text = std::move(out);
}

// The properties a project's paths are written with that name its folders;
// `thisDir` is the folder of the file being read, relative to the project's.
std::u16string ExpandProperties(std::u16string_view text, std::u16string_view thisDir) {
    std::u16string out(text);
    if (out.find(u"$(") != std::u16string::npos) {
        // The folder comes with its separator, or empty for the project file itself: with
        // "..\Shared\" the text "$(MSBuildThisFileDirectory)a.cs" becomes "..\Shared\a.cs", and
        // with an empty folder just "a.cs". Other properties stay in the text unexpanded.
        ReplaceNoCase(out, u"$(MSBuildThisFileDirectory)", thisDir);
        // Gives ".\a.cs" for "$(MSBuildProjectDirectory)\a.cs"; PathKey drops the leading ".\", so
        // the file still matches a plain "a.cs".
        ReplaceNoCase(out, u"$(MSBuildProjectDirectory)", u".");
    }
    return out;
}

// Calls fn for each part of a semicolon-separated list, trimmed, not empty.
template <class F>
void ForEachListed(std::u16string_view list, F&& fn) {
    // A start equal to the size is still allowed and yields an empty last part, which is skipped.
    // For "a;b" the parts start at 0 and 2, and the next start, 4, is past the size of 3 and ends
    // the loop.
    for (std::size_t from = 0; from <= list.size();) {
        std::size_t end = list.find(u';', from);
        if (end == std::u16string_view::npos) {
            end = list.size();
        }
        const std::u16string_view part = Trim(list.substr(from, end - from));
        if (!part.empty()) {
            fn(part);
        }
        from = end + 1;
    }
}

// A file's own folder part, with its separator: "a\\b\\" of "a\\b\\c.cs".
std::u16string_view FolderPart(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1);
}

// The name of a file without its extension, and the extension with its dot.
std::pair<std::u16string_view, std::u16string_view> NameParts(std::u16string_view name) {
    // The last dot counts: "Main.Designer.cs" gives "Main.Designer" and ".cs", while ".config"
    // gives an empty name and ".config".
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

// A Link written for every file of a wildcard: "Shared\\%(RecursiveDir)%(Filename)%(Extension)".
std::u16string LinkFor(std::u16string_view link, const FolderScan::Found& found) {
    std::u16string out(link);
    // A link without any "%(" is returned unchanged, so every file found by the wildcard is then
    // shown by that same text.
    if (out.find(u"%(") != std::u16string::npos) {
        const auto [base, extension] = NameParts(found.name);
        ReplaceNoCase(out, u"%(RecursiveDir)", found.recursiveDir);
        ReplaceNoCase(out, u"%(Filename)", base);
        ReplaceNoCase(out, u"%(Extension)", extension);
    }
    return out;
}

// Whether the name a path is shown by is that of a file: not a folder
// ("Web References\\"), not a name that is all extension.
bool NamesAFile(std::u16string_view shown) {
    std::u16string base;
    platform::SplitPath(shown, nullptr, &base, nullptr);
    return !base.empty();
}

}  // namespace

XmlProjectImporter::XmlProjectImporter(ProjectManager& project) : project_(project) {}

// Numbers item types in the order they are first met, so entries can store and compare a number in
// place of the name. A name already known keeps its number, as emplace does not overwrite.
std::uint32_t XmlProjectImporter::TypeOf(std::u16string_view name) {
    const auto [it, made] =
        types_.emplace(std::u16string(name), static_cast<std::uint32_t>(types_.size()));
    return it->second;
}

// Draws on one allowance of path checks shared by all the matching in an import, so that many
// patterns over many entries cannot run without bound. A request larger than what is left sets the
// rest to 0: with 5 left, asking for 3 leaves 2, and asking for 3 again fails, as does every later
// request for 1 or more. Callers then stop matching and go on with what they have.
bool XmlProjectImporter::Spend(std::size_t checks) {
    if (checks > work_) {
        work_ = 0;
        return false;
    }
    work_ -= checks;
    return true;
}

// Must be called for each new entry, once its path is in place. The index stores the hash of the
// key and not the key itself, which saves a second copy of each path but means a lookup has to
// compare the paths again.
void XmlProjectImporter::Index(std::size_t entry) {
    const std::u16string key = PathKey(entries_[entry].path);
    byPath_.emplace(std::hash<std::u16string>{}(key), static_cast<std::uint32_t>(entry));
}

// Calls fn with the number of each entry at this path, including those flagged as removed, so fn
// has to check the flag where it matters. Several entries can share one path.
template <class F>
void XmlProjectImporter::ForEachEntryAt(std::u16string_view path, F&& fn) {
    const std::u16string key = PathKey(path);
    auto [from, to] = byPath_.equal_range(std::hash<std::u16string>{}(key));
    std::vector<std::uint32_t> found;
    for (auto it = from; it != to && Spend(1); ++it) {
        // Different paths can have the same hash, so the full keys decide.
        if (PathKey(entries_[it->second].path) == key) {
            found.push_back(it->second);
        }
    }
    std::sort(found.begin(), found.end());  // in the project's order
    for (std::uint32_t at : found) {
        fn(at);
    }
}

// Returns the number of the child group with this name and opens it in the project on first use
// only. The lookup key is the parent number in two code units followed by the lowered name: parent
// 1 with "Src" gives the units 1 and 0 and then "src". The fixed-length prefix keeps equal names
// under different parents apart. Names that differ only in case share one group, shown in the
// spelling that came first.
std::uint32_t XmlProjectImporter::GroupUnder(std::uint32_t parent, std::u16string_view name) {
    std::u16string place;
    place += static_cast<char16_t>(parent & 0xFFFF);
    place += static_cast<char16_t>(parent >> 16);
    place += Lower(name);
    if (auto known = groupsByPlace_.find(place); known != groupsByPlace_.end()) {
        return known->second;
    }
    groupKeys_.push_back(project_.OpenGroup(name, groupKeys_[parent]));
    const auto group = static_cast<std::uint32_t>(groupKeys_.size() - 1);
    groupsByPlace_.emplace(std::move(place), group);
    return group;
}

std::uint32_t XmlProjectImporter::GroupOfPath(std::uint32_t parent, std::u16string_view path) {
    // "Source Files\\Win32" is the group Win32 under "Source Files", whether
    // or not the project declares that one itself.
    std::uint32_t group = parent;
    std::size_t from = 0;
    // Runs one step past the last character so that the final part is closed like the others.
    // Doubled or trailing separators give empty parts, which are skipped, so an empty path returns
    // the parent itself.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            const std::u16string_view part = Trim(path.substr(from, i - from));
            if (!part.empty() && part != u".") {
                group = GroupUnder(group, part);
            }
            from = i + 1;
        }
    }
    return group;
}

std::uint32_t XmlProjectImporter::FolderGroupOf(std::u16string_view shown, const Source& source) {
    // The folders of the project's own tree (of the shared project's, for
    // its files); a file from outside it (rooted, one up with "..") stands
    // with the source's other files.
    if (!source.thisDir.empty() && shown.size() >= source.thisDir.size() &&
        PathKey(shown.substr(0, source.thisDir.size())) == PathKey(source.thisDir)) {
        // For a shared project in "..\Shared\", "..\Shared\Sub\a.cs" becomes "Sub\a.cs" and lands
        // in the group Sub. Without this step the leading ".." would make it count as a file from
        // outside.
        shown.remove_prefix(source.thisDir.size());
    }
    while (shown.starts_with(u".\\") || shown.starts_with(u"./")) {
        shown.remove_prefix(2);
    }
    if (shown.empty() || IsRooted(shown) || HasDriveLetter(shown) || shown.starts_with(u"..")) {
        return source.group;
    }
    // Only the folder part makes groups; a file directly in the source's folder has none and stays
    // in the source's own group.
    return GroupOfPath(source.group, FolderPart(shown));
}

bool XmlProjectImporter::Take(std::u16string path, std::u16string shown, std::uint32_t type,
                              std::uint32_t group, bool sourceRule, std::uint32_t folderSource) {
    // A view into one of the two strings, so it must be used before the path and the shown name
    // are cleared or moved below.
    const std::u16string_view seen = shown.empty() ? std::u16string_view(path) : shown;
    if (path.empty() || (sourceRule && (IsPictureResource(path) || IsPictureResource(seen)))) {
        return false;
    }
    std::u16string trace = u"\r\n";
    trace += path;
    platform::DebugOutput(trace);
    if (!NamesAFile(seen)) {
        return false;
    }
    // An empty shown name means "same as the path", which avoids storing the text twice; Flush
    // falls back to the path.
    if (shown == path) {
        shown.clear();
    }
    entries_.push_back(
        {std::move(path), std::move(shown), group, folderSource, type, false, false});
    Index(entries_.size() - 1);
    return true;
}

// An empty argument means "not given" and leaves what the entry has, so an Update that sets only
// DependentUpon keeps an earlier link.
void XmlProjectImporter::SetMetadata(std::size_t entry, std::u16string_view link,
                                     std::u16string_view dependent) {
    if (!link.empty()) {
        entries_[entry].shown = link;
    }
    if (!dependent.empty()) {
        dependents_.emplace_back(static_cast<std::uint32_t>(entry), std::u16string(dependent));
    }
}

void XmlProjectImporter::Include(std::u16string_view value, const Pending& item,
                                 const Source& source) {
    std::vector<PathPattern> excluded;
    ForEachListed(ExpandProperties(item.exclude, source.thisDir),
                  [&](std::u16string_view part) { excluded.emplace_back(part); });
    auto isExcluded = [&](std::u16string_view path) {
        return std::any_of(excluded.begin(), excluded.end(),
                           [&](const PathPattern& p) { return p.Matches(path); });
    };
    // Link and DependentUpon may come from element text with line breaks and indents around it, so
    // both are trimmed.
    const std::u16string link(Trim(item.link));
    const std::u16string_view dependent = Trim(item.dependentUpon);
    auto add = [&](std::u16string path, std::u16string shown) {
        // The link is already passed as the shown name, so only the dependency is left to set. The
        // last entry is the new one only if Take accepted the file, hence the test.
        if (Take(std::move(path), std::move(shown), item.type, source.group, false,
                 folders_ ? source.number : kNoSource)) {
            SetMetadata(entries_.size() - 1, {}, dependent);
        }
    };
    if (!PathPattern::HasWildcards(value)) {
        if (!isExcluded(value)) {
            add(std::u16string(value), link);
        }
        return;
    }
    // This applies to wildcards only; a plain path with a drive letter has been added above
    // without looking at the disk.
    if (HasDriveLetter(value)) {
        return;  // another system's disk: nothing here to list
    }
    // A pattern never stands for itself: only the files it finds are shown.
    const PathPattern pattern(value);
    std::vector<FolderScan::Found> found;
    // A rooted pattern is searched from an empty base, any other from the project's folder. That
    // holds for shared files too, because their paths were rewritten relative to the project's
    // folder when the properties were expanded.
    scan_.Expand(IsRooted(value) ? std::u16string() : project_.GetProjectFolder(), pattern, nullptr,
                 found);
    for (FolderScan::Found& file : found) {
        if (!isExcluded(file.path)) {
            std::u16string shown = link.empty() ? std::u16string() : LinkFor(link, file);
            add(std::move(file.path), std::move(shown));
        }
    }
}

void XmlProjectImporter::RemoveMatching(std::uint32_t type, std::u16string_view value,
                                        bool defaultsOnly) {
    auto remove = [&](std::size_t at) {
        Entry& entry = entries_[at];
        if (entry.type == type && (!defaultsOnly || entry.byDefault)) {
            // Only a flag is set. Erasing the entry would shift the numbers held by the path index
            // and the dependents.
            entry.removed = true;
        }
    };
    if (!PathPattern::HasWildcards(value)) {
        ForEachEntryAt(value, remove);
        return;
    }
    const PathPattern pattern(value);
    // Each entry looked at costs one check, and when the allowance runs out the remaining entries
    // stay as they are.
    for (std::size_t at = 0; at < entries_.size() && Spend(1); ++at) {
        if (!entries_[at].removed && pattern.Matches(entries_[at].path)) {
            remove(at);
        }
    }
}

// Changes the entries of the update's type that are not removed. With defaultsOnly set, just those
// added by AddDefaultItems are touched, since the listed ones were already changed when the Update
// element was read.
void XmlProjectImporter::UpdateMatching(const Later& update, bool defaultsOnly) {
    auto change = [&](std::size_t at) {
        const Entry& entry = entries_[at];
        if (entry.type == update.type && !entry.removed && (!defaultsOnly || entry.byDefault)) {
            SetMetadata(at, update.link, update.dependentUpon);
        }
    };
    if (!PathPattern::HasWildcards(update.value)) {
        ForEachEntryAt(update.value, change);
        return;
    }
    const PathPattern pattern(update.value);
    for (std::size_t at = 0; at < entries_.size() && Spend(1); ++at) {
        if (pattern.Matches(entries_[at].path)) {
            change(at);
        }
    }
}

void XmlProjectImporter::Apply(Pending& item, const Source& source) {
    const std::u16string value = ExpandProperties(item.value, source.thisDir);
    // Operations take effect in file order on the entries that exist so far: in "Include a.cs,
    // Remove a.cs, Include a.cs" the first entry ends up removed and the last one stays.
    ForEachListed(value, [&](std::u16string_view part) {
        // Item references and transforms are worked out by a build, not here.
        if (part.find(u"@(") != std::u16string_view::npos ||
            part.find(u"%(") != std::u16string_view::npos) {
            return;
        }
        if (item.op == Op::Include) {
            Include(part, item, source);
            return;
        }
        Later later{item.op, item.type, std::u16string(part), std::u16string(Trim(item.link)),
                    std::u16string(Trim(item.dependentUpon))};
        if (item.op == Op::Remove) {
            RemoveMatching(later.type, later.value, false);
        } else {
            UpdateMatching(later, false);
        }
        // Default items do not exist yet at this point, so Remove and Update are also kept for
        // AddDefaultItems to run again on them.
        later_.push_back(std::move(later));
    });
}

void XmlProjectImporter::TakeRelPath(const XmlProjectReader::Attributes& attributes,
                                     const Source& source) {
    // The VS.NET 2003 form: the project's path of the file, and for a linked
    // file the file itself in Link.
    using Reader = XmlProjectReader;
    const std::u16string* relPath = Reader::Find(attributes, u"RelPath");
    if (relPath == nullptr) {
        return;
    }
    const std::u16string* link = Reader::Find(attributes, u"Link");
    // With RelPath "a.cs" and Link "..\x\a.cs" the entry's path is "..\x\a.cs" and it is shown as
    // "a.cs". Without a Link both arguments are equal, and Take stores the text once.
    if (Take(link != nullptr ? *link : *relPath, *relPath, 0, source.group, true,
             folders_ ? source.number : kNoSource)) {
        if (const std::u16string* dependent = Reader::Find(attributes, u"DependentUpon")) {
            SetMetadata(entries_.size() - 1, {}, Trim(*dependent));
        }
    }
}

void XmlProjectImporter::ImportShared(std::u16string_view project, const Source& source) {
    const std::u16string path = ExpandProperties(Trim(project), source.thisDir);
    const std::u16string extension = Lower(platform::ExtensionOf(path));
    if ((extension != u"projitems" && extension != u"vcxitems") ||
        path.find(u"$(") != std::u16string::npos || HasDriveLetter(path) || source.depth >= 8) {
        return;
    }
    const std::u16string full = IsRooted(path) ? path : project_.GetProjectFolder() + path;
    const std::u16string key = PathKey(full);
    // The list holds only the files being read right now, starting with the project itself, so one
    // file may still be imported twice in a row. The test compares path text, so a cycle whose
    // spelling grows with each round passes it and is stopped by the depth limit of 8 above.
    if (std::find(importing_.begin(), importing_.end(), key) != importing_.end()) {
        return;  // it imports itself
    }
    Source shared;
    // Keeps its trailing separator, because file names are appended to it directly when the
    // properties are expanded.
    shared.thisDir = FolderPart(path);
    shared.depth = source.depth + 1;
    // The position the source gets in sources_ when it is pushed below; entries keep this number
    // so that Flush can find their source.
    shared.number = static_cast<std::uint32_t>(sources_.size());
    // A shared project opened itself shows its files at top level.
    if (extension_ == u"shproj" && source.depth == 0) {
        shared.group = source.group;
    } else {
        std::u16string name;
        platform::SplitPath(path, nullptr, &name, nullptr);
        shared.group = GroupUnder(source.group, name.empty() ? path : name);
    }
    sources_.push_back(shared);
    // The shared file is read while the importing one waits at its Import.
    std::vector<std::u16string> elements = std::move(elements_);
    std::vector<std::uint32_t> filters = std::move(filters_);
    std::vector<bool> opened = std::move(filterOpened_);
    const std::size_t targetDepth = targetDepth_;
    // The shared file has its own root element, so its depth counting starts at 0 again and no
    // filter or Target of the importing file applies to it.
    elements_.clear();
    filters_.clear();
    filterOpened_.clear();
    targetDepth_ = 0;
    importing_.push_back(key);
    (void)ReadSource(full, shared);  // a missing or damaged one adds what it could
    importing_.pop_back();
    // A file that breaks off in the middle can leave an item or a property open, and its state
    // must not leak into the importing file. No item of the importer is lost, since Start gets to
    // an Import only while none is pending.
    pending_ = Pending();
    property_ = 0;
    elements_ = std::move(elements);
    filters_ = std::move(filters);
    filterOpened_ = std::move(opened);
    targetDepth_ = targetDepth;
}

void XmlProjectImporter::Start(std::u16string_view name,
                               const XmlProjectReader::Attributes& attributes,
                               const Source& source) {
    using Reader = XmlProjectReader;
    const std::size_t depth = elements_.size();
    elements_.emplace_back(name);
    // Kept in step with elements_, one flag for each open element, so End knows whether the
    // closing element is one that added a filter.
    filterOpened_.push_back(false);
    const std::u16string_view parent =
        depth == 0 ? std::u16string_view() : std::u16string_view(elements_[depth - 1]);
    if (source.depth == 0 && ((depth == 0 && name == u"Project") ||
                              (parent == u"Project" && (name == u"Sdk" || name == u"Import")))) {
        // The SDK can be named in three places: an Sdk attribute on Project, an Sdk element with a
        // Name, or an Import with an Sdk attribute. One of them is enough, and once set the flag
        // stays set. Shared files do not count, as only depth 0 gets here.
        sdk_ = sdk_ || Reader::Find(attributes, name == u"Sdk" ? u"Name" : u"Sdk") != nullptr;
    }
    if (name == u"Target" && targetDepth_ == 0) {
        // Stored one higher than the element's depth so that 0 can mean "not inside a Target". A
        // Target at depth 1 stores 2; a child ending at depth 2 leaves it alone, and the Target
        // ending at depth 1 clears it.
        targetDepth_ = depth + 1;  // its items are made while building
    }
    if (pending_.active) {
        // Only direct children are metadata of the item. Deeper elements are ignored, and
        // everything inside an item returns here before it could be taken for a File, Filter or
        // Import.
        if (depth == pending_.depth + 1) {
            pending_.capture = name == u"Link"            ? &pending_.link
                               : name == u"DependentUpon" ? &pending_.dependentUpon
                                                          : nullptr;
            if (pending_.capture != nullptr) {
                // A child element replaces the value given as an attribute, and of several equal
                // children the last one counts.
                pending_.capture->clear();
            }
        }
        return;
    }
    if (parent == u"PropertyGroup" &&
        (name == u"EnableDefaultItems" || name == u"EnableDefaultCompileItems")) {
        // 1 stands for EnableDefaultItems and 2 for EnableDefaultCompileItems; 0 means that no
        // property is being read.
        property_ = name == u"EnableDefaultItems" ? 1 : 2;
        propertyDepth_ = depth;
        propertyText_.clear();
        return;
    }
    if (parent == u"ItemGroup" && targetDepth_ == 0 && !IsNonFileItem(name)) {
        static constexpr std::pair<std::u16string_view, Op> kOps[] = {
            {u"Include", Op::Include}, {u"Remove", Op::Remove}, {u"Update", Op::Update}};
        // The first attribute found in this order decides, so an element with both Include and
        // Remove is handled as an Include.
        for (const auto& [attribute, op] : kOps) {
            if (const std::u16string* value = Reader::Find(attributes, attribute)) {
                auto text = [&](std::u16string_view what) {
                    const std::u16string* found = Reader::Find(attributes, what);
                    return found != nullptr ? *found : std::u16string();
                };
                pending_ = {true,
                            op,
                            TypeOf(name),
                            *value,
                            text(u"Exclude"),
                            text(u"Link"),
                            text(u"DependentUpon"),
                            depth,
                            nullptr};
                return;
            }
        }
        return;
    }
    if (name == u"Filter") {
        if (const std::u16string* filter = Reader::Find(attributes, u"Name")) {
            // Nested Filter elements form a stack: inside "Source" a filter "Win32" becomes its
            // child group. A Filter without a Name pushes nothing, and its files go to the filter
            // around it.
            filters_.push_back(
                GroupUnder(filters_.empty() ? source.group : filters_.back(), *filter));
            filterOpened_.back() = true;
        }
    } else if (name == u"File") {
        if (const std::u16string* path = Reader::Find(attributes, u"RelativePath")) {
            Take(*path, *path, 0, filters_.empty() ? source.group : filters_.back(), true);
        }
    } else if (name == u"Import") {
        if (const std::u16string* project = Reader::Find(attributes, u"Project")) {
            ImportShared(*project, source);
            return;
        }
    }
    // Folder elements can carry a RelPath as well, but it names a folder and would make a false
    // file entry.
    if (name != u"Folder") {
        TakeRelPath(attributes, source);
    }
}

void XmlProjectImporter::End(const Source& source) {
    if (elements_.empty()) {
        return;
    }
    // The flag belongs to the element that is closing, so it has to be read before the two stacks
    // are popped.
    if (filterOpened_.back() && !filters_.empty()) {
        filters_.pop_back();
    }
    elements_.pop_back();
    filterOpened_.pop_back();
    const std::size_t depth = elements_.size();  // of the element that ended
    if (targetDepth_ != 0 && depth < targetDepth_) {
        targetDepth_ = 0;
    }
    if (property_ != 0 && depth == propertyDepth_) {
        // The last one written counts; conditions are not evaluated.
        const bool on = Lower(Trim(propertyText_)) != u"false";
        (property_ == 1 ? defaultItems_ : defaultCompileItems_) = on;
        property_ = 0;
    }
    if (!pending_.active) {
        return;
    }
    // Start stored the depth before pushing and this depth is taken after popping, so the two
    // agree for the same element. For an item at depth 2, a Link child ends at depth 3 and only
    // stops the capture; the end at depth 2 applies the item.
    if (depth == pending_.depth) {
        Pending item = std::move(pending_);
        // The capture pointer refers to fields of pending_ itself, so the whole state is reset
        // before the item is applied.
        pending_ = Pending();
        Apply(item, source);
    } else {
        pending_.capture = nullptr;
    }
}

// Returns whether the file was read whole. Entries taken before an error remain, and the caller
// decides what to do with them. The handlers hold a reference to the source, which must therefore
// outlive the read.
bool XmlProjectImporter::ReadSource(const std::u16string& path, const Source& source) {
    XmlProjectReader::Handlers handlers;
    handlers.start = [this, &source](std::u16string_view name,
                                     const XmlProjectReader::Attributes& list) {
        Start(name, list, source);
    };
    handlers.end = [this, &source](std::u16string_view) { End(source); };
    handlers.text = [this](std::u16string_view text) {
        // Text is appended, so a value that arrives in several pieces is still complete. It goes
        // to the captured metadata first, then to an open property, and is otherwise dropped.
        if (pending_.active && pending_.capture != nullptr) {
            *pending_.capture += text;
        } else if (property_ != 0) {
            propertyText_ += text;
        }
    };
    XmlProjectReader reader;
    return reader.ReadFile(path, handlers) == XmlProjectReader::Result::Read;
}

bool XmlProjectImporter::ReadFilters(const std::u16string& path) {
    // Read whole before anything is changed, so a damaged file leaves the
    // project as it was: filter names by number, in the order they come
    // (the order their groups are made in), and the filter of each entry.
    std::unordered_map<std::u16string, std::uint32_t> filterIds;
    std::vector<std::u16string> filters;
    std::vector<std::uint32_t> filterOf(entries_.size(), kNone);
    // Gives each filter name a number on first sight. Names are compared exactly here, so "Src"
    // and "src" get two numbers, but GroupUnder ignores case and both lead to the same group.
    auto idOf = [&](std::u16string_view name) {
        auto [it, made] =
            filterIds.emplace(std::u16string(name), static_cast<std::uint32_t>(filters.size()));
        if (made) {
            filters.emplace_back(name);
        }
        return it->second;
    };
    std::size_t depth = 0;
    std::size_t itemDepth = 0;
    std::u16string include;
    std::u16string filter;
    bool inItem = false;
    bool inFilter = false;
    std::vector<std::u16string> open;  // the names of the open elements
    XmlProjectReader::Handlers handlers;
    handlers.start = [&](std::u16string_view name, const XmlProjectReader::Attributes& list) {
        const std::u16string* value = XmlProjectReader::Find(list, u"Include");
        if (inItem) {
            // Only a Filter element directly inside the item names its filter; the next start or
            // end of any element stops the collecting of text.
            inFilter = name == u"Filter" && depth == itemDepth + 1;
        } else if (!open.empty() && open.back() == u"ItemGroup" && value != nullptr) {
            if (name == u"Filter") {
                idOf(Trim(*value));  // declared, perhaps without files
            } else {
                inItem = true;
                itemDepth = depth;
                include = *value;
                filter.clear();
            }
        }
        open.emplace_back(name);
        ++depth;
    };
    handlers.end = [&](std::u16string_view) {
        // Lowered first, so that the depth is again the one the closing element had when it
        // started.
        --depth;
        open.pop_back();
        inFilter = false;
        if (!inItem || depth != itemDepth) {
            return;
        }
        inItem = false;
        const std::u16string_view name = Trim(filter);
        // An item without a filter leaves its entries unmarked, and they keep the group they
        // already have.
        if (name.empty()) {
            return;
        }
        const std::uint32_t id = idOf(name);
        ForEachListed(include, [&](std::u16string_view part) {
            if (!PathPattern::HasWildcards(part)) {
                // If a file is listed more than once, the last filter wins. All entries with that
                // path get it, not just the first.
                ForEachEntryAt(part, [&](std::size_t at) { filterOf[at] = id; });
                return;
            }
            const PathPattern pattern(part);
            for (std::size_t at = 0; at < filterOf.size() && Spend(1); ++at) {
                if (pattern.Matches(entries_[at].path)) {
                    filterOf[at] = id;
                }
            }
        });
    };
    handlers.text = [&](std::u16string_view text) {
        if (inFilter) {
            filter += text;
        }
    };
    XmlProjectReader reader;
    if (reader.ReadFile(path, handlers) != XmlProjectReader::Result::Read) {
        return false;
    }
    // From here on the file is known to be sound. Opening groups changes the project, so it has to
    // wait until the read has succeeded.
    std::vector<std::uint32_t> groups;
    groups.reserve(filters.size());
    for (const std::u16string& name : filters) {
        groups.push_back(GroupOfPath(0, name));
    }
    for (std::size_t at = 0; at < filterOf.size(); ++at) {
        if (filterOf[at] != kNone) {
            entries_[at].group = groups[filterOf[at]];
        }
    }
    return true;
}

void XmlProjectImporter::AddDefaultItems(std::u16string_view extension) {
    // What the SDK includes before the project's own items: the language's
    // files of the whole tree, less the build's output folders and hidden ones.
    const PathPattern pattern(u"**\\*." + std::u16string(extension));
    std::vector<FolderScan::Found> found;
    scan_.Expand(
        project_.GetProjectFolder(), pattern,
        [](std::u16string_view relative, bool hidden) {
            const std::u16string key = PathKey(relative);
            // The whole relative text must equal "bin" or "obj", in any case, so a folder such as
            // "tools\bin" is not left out by this test.
            return hidden || key == u"bin" || key == u"obj";
        },
        found);
    const std::uint32_t compile = TypeOf(u"Compile");
    for (FolderScan::Found& file : found) {
        // The project's own items (linked files, other kinds) are kept
        // once, where they are listed.
        bool listed = false;
        // Entries of every type count, and so do removed ones: a file the project lists and then
        // removes does not come back as a default item.
        ForEachEntryAt(file.path, [&](std::size_t) { listed = true; });
        if (listed) {
            continue;
        }
        // Group 0 and source 0 belong to the main project, so Flush sorts these files into its
        // folder groups.
        if (Take(std::move(file.path), {}, compile, 0, false, 0)) {
            entries_.back().byDefault = true;
        }
    }
    // The operations run in the order they were written, and only on default entries. The type
    // still has to match: a Remove written for None leaves a default Compile file in place.
    for (const Later& later : later_) {
        if (later.op == Op::Remove) {
            RemoveMatching(later.type, later.value, true);
        } else {
            UpdateMatching(later, true);
        }
    }
}

void XmlProjectImporter::Flush() {
    // The default items first, as the tools show them, then the listed ones.
    std::vector<std::uint32_t> itemOf(entries_.size(), kNone);
    std::vector<std::uint32_t> order;
    // Item numbers are worked out before the items exist, on the assumption that each AddEntry
    // below appends one item. With no items yet and the entries A (listed), B (default) and C
    // (removed), B gets 0, A gets 1 and C gets none.
    std::size_t next = project_.ItemCount();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t at = 0; at < entries_.size(); ++at) {
            const Entry& entry = entries_[at];
            if (!entry.removed && entry.byDefault == (pass == 0)) {
                itemOf[at] = static_cast<std::uint32_t>(next++);
                order.push_back(static_cast<std::uint32_t>(at));
            }
        }
    }
    // A file stands under the file it depends on, found in its own folder.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parents;
    for (const auto& pair : dependents_) {
        // A plain name, not a structured binding: the lambda below captures it.
        const auto at = pair.first;
        const auto& dependent = pair.second;
        if (itemOf[at] == kNone) {
            continue;
        }
        // The dependency is written relative to the file that names it: "Forms\Main.Designer.cs"
        // depending on "Main.cs" looks for "Forms\Main.cs". The lookup uses the real paths, not
        // the shown names.
        std::u16string target(FolderPart(entries_[at].path));
        target += dependent;
        std::uint32_t parent = kNone;
        ForEachEntryAt(target, [&](std::size_t found) {
            // The first remaining entry in project order is taken. An entry cannot be its own
            // parent, and a removed one has no item to stand under.
            if (parent == kNone && found != at && itemOf[found] != kNone) {
                parent = itemOf[found];
            }
        });
        if (parent != kNone) {
            parents.emplace_back(itemOf[at], parent);
        }
    }
    // The index goes before the items come, and each entry's texts move into
    // its item, so a large project is not held twice.
    byPath_ = {};
    dependents_ = {};
    // No longer needed, as the parent pairs already hold item numbers.
    itemOf = {};
    for (const std::uint32_t at : order) {
        Entry& entry = entries_[at];
        const std::u16string_view shown = entry.shown.empty() ? entry.path : entry.shown;
        // Folder groups only now, so a folder whose files all went makes none.
        if (entry.folderSource != kNoSource && NamesAFile(shown)) {
            entry.group = FolderGroupOf(shown, sources_[entry.folderSource]);
        }
        // The name must be made before the next two statements, because the shown text is a view
        // into strings that one of them clears and the other moves away.
        std::u16string name = DisplayNameOf(shown);
        entry.shown = {};
        project_.AddEntry(std::move(entry.path), std::move(name), groupKeys_[entry.group]);
    }
    // Done after all items are added, because a parent may come later in the list than its child.
    for (const auto& [item, parent] : parents) {
        project_.SetParentItem(item, parent);
    }
    entries_ = {};
}

bool XmlProjectImporter::Import() {
    const std::u16string& path = project_.GetProjectPath();
    extension_ = Lower(platform::ExtensionOf(path));
    // C# and Basic projects show the folders their files lie in.
    folders_ = extension_ == u"csproj" || extension_ == u"vbproj" || extension_ == u"shproj";
    importing_ = {PathKey(path)};
    // Source 0 is the project itself; shared files are numbered from 1 as they are imported.
    sources_ = {Source()};
    const Source main;  // sources_ grows while it is read
    const bool read = ReadSource(path, main);
    // A damaged file can end with elements still open, so the stacks are emptied whatever the
    // result.
    elements_.clear();
    filters_.clear();
    filterOpened_.clear();
    if (!read) {
        // What was read before the error is still shown, but without filters or default items, and
        // the caller is told by the result.
        Flush();
        return false;
    }
    if (extension_ == u"vcxproj") {
        const std::u16string filters = path + u".filters";
        platform::FileAttributes attributes;
        // A missing filters file is normal and gives no message; only one that exists and cannot
        // be read is reported.
        if (platform::GetFileAttributes(filters, attributes) && !ReadFilters(filters)) {
            // The project itself is sound: its files are shown without groups.
            platform::ShowUserMessage(u"The filters file " + filters +
                                      u" could not be read; the files are shown without it.");
        }
    } else if (sdk_ && defaultItems_ && defaultCompileItems_ &&
               (extension_ == u"csproj" || extension_ == u"vbproj")) {
        // The first two letters of the project's extension are the language's file extension:
        // "csproj" gives "cs" and "vbproj" gives "vb".
        AddDefaultItems(extension_.substr(0, 2));
    }
    Flush();
    return true;
}
