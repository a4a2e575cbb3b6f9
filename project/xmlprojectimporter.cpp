/*
 * Turns an XML project file into the entries and groups of a project. Import streams the file
 * through XmlProjectReader; Start and End keep a stack of open elements, and the files they find
 * reach Take, which queues them in entries_ and notes their index under a normalised path in
 * entriesByPath_. A second step may then regroup the queue from a filters file, or put files found
 * on disk in front of it, looking paths up in that index. Flush comes last and hands the queue
 * over in order, so until then order and groups can still change.
 */
#include "project/xmlprojectimporter.h"

#include <algorithm>

#include "platform/system/charclass.h"
#include "platform/system/debug.h"
#include "platform/system/files.h"
#include "platform/system/splitpath.h"
#include "project/projectmanager.h"

namespace {

// The MSBuild items that name files of the project (references, folders,
// imports and the like do not).
bool IsFileItem(std::u16string_view name) {
    static constexpr std::u16string_view kItems[] = {
        u"Compile",   u"Content",
        u"None",      u"EmbeddedResource",
        u"Page",      u"ApplicationDefinition",
        u"Resource",  u"ClCompile",
        u"ClInclude", u"ResourceCompile",
        u"Midl",      u"CustomBuild",
        u"Text",      u"Image",
        u"Manifest",
    };
    return std::find(std::begin(kItems), std::end(kItems), name) != std::end(kItems);
}

// The key a path is known by: lower case, backslashes, no leading ".\".
std::u16string PathKey(std::u16string_view path) {
    // Different spellings of one path must give one key, or filters and duplicates would not be
    // matched: "./Src/Main.cpp" becomes ".\src\main.cpp" and then "src\main.cpp". A leading "..\"
    // does not match the loop below and stays.
    std::u16string key(path);
    for (char16_t& c : key) {
        c = c == u'/' ? u'\\' : platform::ToLower(c);
    }
    while (key.starts_with(u".\\")) {
        key.erase(0, 2);
    }
    return key;
}

// The result is a view into the caller's text, so that text must outlive it.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && platform::IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && platform::IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

void XmlProjectImporter::Take(std::u16string_view path, std::u16string_view shown,
                              std::u16string_view group) {
    // Empty paths arise from stray semicolons, as in "a.cs;;b.cs", and are dropped here rather
    // than by the callers.
    if (path.empty() || IsPictureResource(path) || IsPictureResource(shown)) {
        return;
    }
    std::u16string trace = u"\r\n";
    trace += path;
    platform::DebugOutput(trace);
    std::u16string base;
    platform::SplitPath(shown, nullptr, &base, nullptr);
    if (base.empty()) {
        return;  // a folder, or a name that is all extension
    }
    // The size is read before the push, so it is the index the new entry is about to get. A path
    // listed twice keeps both numbers.
    entriesByPath_[PathKey(path)].push_back(entries_.size());
    entries_.push_back({std::u16string(path), DisplayNameOf(shown), std::u16string(group)});
}

void XmlProjectImporter::TakeItem(std::u16string_view include, std::u16string_view link) {
    // One Include may list several files, separated by semicolons.
    for (std::size_t from = 0; from <= include.size();) {
        // "a.cs;b.cs" is 9 long: its pieces start at 0 and 5, then from becomes 10 and the loop
        // ends. The last piece has no semicolon, so stepping one past the text's length is what
        // stops the loop.
        std::size_t end = include.find(u';', from);
        if (end == std::u16string_view::npos) {
            end = include.size();
        }
        const std::u16string_view path = Trim(include.substr(from, end - from));
        const std::u16string_view shown = link.empty() ? path : link;
        Take(path, shown,
             folders_ ? FolderGroupOf(shown)
                      : (groups_.empty() ? std::u16string() : groups_.back()));
        from = end + 1;
    }
}

// Runs before the new element is pushed, so elements_.size() is that element's own depth (0 for
// the root) and elements_.back() is its parent.
void XmlProjectImporter::Start(std::u16string_view name,
                               const XmlProjectReader::Attributes& attributes) {
    using Reader = XmlProjectReader;
    Element element{std::u16string(name), false};
    const std::u16string_view parent =
        elements_.empty() ? std::u16string_view() : std::u16string_view(elements_.back().name);
    if (elements_.empty() && name == u"Project" && Reader::Find(attributes, u"Sdk") != nullptr) {
        sdk_ = true;
    }
    if (pending_.active) {
        // For an item at depth 2, a Link directly inside it starts while the stack holds 3
        // elements. A Link nested deeper does not count, and any other element starting inside the
        // item switches the collecting of text off.
        pending_.inLink = name == u"Link" && elements_.size() == pending_.depth + 1;
    } else if (parent == u"ItemGroup" && IsFileItem(name)) {
        if (const std::u16string* include = Reader::Find(attributes, u"Include")) {
            const std::u16string* link = Reader::Find(attributes, u"Link");
            // The item is not taken yet, as a Link child may still give its shown name; End takes
            // it when the element closes.
            pending_ = {*include, link != nullptr ? *link : std::u16string(), elements_.size(),
                        true, false};
        }
    } else if (name == u"Filter") {
        // A Filter without a Name opens no group and leaves element.group false. End pops a group
        // by that flag, so the enclosing group is not closed by mistake.
        if (const std::u16string* filter = Reader::Find(attributes, u"Name")) {
            groups_.push_back(project_.OpenGroup(
                *filter, groups_.empty() ? std::u16string_view() : groups_.back()));
            element.group = true;
        }
    } else if (name == u"File") {
        if (const std::u16string* path = Reader::Find(attributes, u"RelativePath")) {
            Take(*path, *path, groups_.empty() ? std::u16string_view() : groups_.back());
        }
    }
    // The VS.NET 2003 form: the project's path of the file, and for a linked
    // file the file itself in Link.
    if (name != u"Folder") {
        if (const std::u16string* relPath = Reader::Find(attributes, u"RelPath")) {
            // With RelPath "Util.cs" and Link "..\Shared\Util.cs", the entry's path is the Link
            // and its shown name comes from RelPath.
            const std::u16string* link = Reader::Find(attributes, u"Link");
            Take(link != nullptr ? *link : *relPath, *relPath, std::u16string_view());
        }
    }
    elements_.push_back(std::move(element));
}

void XmlProjectImporter::End(std::u16string_view) {
    if (elements_.empty()) {
        return;
    }
    if (elements_.back().group && !groups_.empty()) {
        groups_.pop_back();
    }
    elements_.pop_back();
    if (!pending_.active) {
        return;
    }
    // The closing element is already popped, so the size equals the recorded depth just when the
    // item itself closes. The end of a child leaves it larger and merely stops the Link text.
    if (elements_.size() == pending_.depth) {
        pending_.active = false;
        TakeItem(pending_.include, Trim(pending_.link));
    } else {
        pending_.inLink = false;
    }
}

// Returns the key OpenGroup gave, remembered in pathGroups_ so that later files and filters with
// the same path share the group.
std::u16string XmlProjectImporter::GroupOfPath(std::u16string_view path) {
    // "Source Files\\Win32" is the group Win32 under "Source Files", which
    // comes first; one group per path, so a long path costs no more than its
    // length. A path whose parent is no group stands at top level whole.
    std::u16string clean(path);
    std::replace(clean.begin(), clean.end(), u'/', u'\\');
    while (clean.ends_with(u'\\')) {
        clean.pop_back();
    }
    const std::u16string key = PathKey(clean);
    if (key.empty()) {
        return {};
    }
    if (auto known = pathGroups_.find(key); known != pathGroups_.end()) {
        return known->second;
    }
    // In "Source Files\Win32" the cut is 12: "source files" is looked up, and if known, "Win32" is
    // opened under its group. A missing parent is not created, so nesting depends on the parent
    // having been met first.
    const std::size_t cut = clean.rfind(u'\\');
    auto above = cut == std::u16string::npos ? pathGroups_.end()
                                             : pathGroups_.find(PathKey(clean.substr(0, cut)));
    std::u16string group =
        above == pathGroups_.end()
            ? project_.OpenGroup(clean, u"")
            : project_.OpenGroup(std::u16string_view(clean).substr(cut + 1), above->second);
    pathGroups_.emplace(key, group);
    return group;
}

std::u16string XmlProjectImporter::FolderGroupOf(std::u16string_view shown) {
    // The folders of the project's own tree; a file from outside it (a
    // rooted path, one up with "..") stands at top level.
    if (shown.empty() || shown.front() == u'\\' || shown.front() == u'/' || HasDriveLetter(shown) ||
        shown.starts_with(u"..")) {
        return {};
    }
    while (shown.starts_with(u".\\") || shown.starts_with(u"./")) {
        shown.remove_prefix(2);
    }
    // "Forms\Main.cs" is cut at 5 and goes to the group of "Forms"; "Main.cs" has no separator and
    // gets the empty group, the top level.
    const std::size_t cut = shown.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? std::u16string() : GroupOfPath(shown.substr(0, cut));
}

// Needs the project file's entries still queued: it changes their groups and adds no entries, so
// it runs after that file is read and before Flush.
bool XmlProjectImporter::ReadFilters(const std::u16string& path) {
    platform::FileAttributes attributes;
    if (!platform::GetFileAttributes(path, attributes)) {
        return true;  // no filters file: the files stand at top level
    }
    // In Project/ItemGroup/ClCompile/Filter the item starts at depth 2 and its Filter at 3. The
    // end handler lowers depth first, so an element ends at the number it started with, and
    // reaching 2 again means the item has closed.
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
            inFilter = name == u"Filter" && depth == itemDepth + 1;
        } else if (!open.empty() && open.back() == u"ItemGroup" && value != nullptr) {
            if (name == u"Filter") {
                GroupOfPath(*value);  // declared, perhaps without files
            } else {
                inItem = true;
                itemDepth = depth;
                include = *value;
                // The text handler appends, so the previous item's filter must be gone before this
                // one's arrives.
                filter.clear();
            }
        }
        open.emplace_back(name);
        ++depth;
    };
    handlers.end = [&](std::u16string_view) {
        --depth;
        open.pop_back();
        inFilter = false;
        if (inItem && depth == itemDepth) {
            inItem = false;
            const std::u16string_view name = Trim(filter);
            auto found = entriesByPath_.find(PathKey(Trim(include)));
            // An item with no filter text, or one the project file did not list, changes nothing.
            if (!name.empty() && found != entriesByPath_.end()) {
                const std::u16string group = GroupOfPath(name);
                for (std::size_t at : found->second) {
                    entries_[at].group = group;
                }
            }
        }
    };
    handlers.text = [&](std::u16string_view text) {
        if (inFilter) {
            filter += text;
        }
    };
    XmlProjectReader reader;
    return reader.ReadFile(path, handlers) == XmlProjectReader::Result::Read;
}

void XmlProjectImporter::ScanProjectFolder(std::u16string_view extension) {
    // Depth first, each folder's files in name order before its subfolders.
    // Links may loop, so the walk goes no deeper than any real project does.
    constexpr std::size_t kMaxDepth = 32;
    struct Folder {
        std::u16string relative;  // "" or "Sub\\"
        std::size_t depth;
    };
    std::vector<Folder> todo{{u"", 0}};
    const std::u16string root = project_.GetProjectFolder();
    std::vector<Entry> found;
    while (!todo.empty()) {
        const Folder folder = std::move(todo.back());
        todo.pop_back();
        std::vector<platform::FolderEntry> listed;
        // A folder that cannot be listed is passed over; the import does not fail for it.
        if (!platform::ListFolder(root + folder.relative + u"*.*", listed)) {
            continue;
        }
        std::sort(listed.begin(), listed.end(),
                  [](const auto& a, const auto& b) { return PathKey(a.name) < PathKey(b.name); });
        std::vector<Folder> below;
        for (const platform::FolderEntry& entry : listed) {
            if (entry.directory) {
                const std::u16string key = PathKey(entry.name);
                // Just the bin and obj directly below the project folder are left out; deeper
                // folders of those names are walked.
                const bool output = folder.depth == 0 && (key == u"bin" || key == u"obj");
                if (!output && !entry.hidden && folder.depth + 1 < kMaxDepth) {
                    below.push_back({folder.relative + entry.name + u"\\", folder.depth + 1});
                }
                continue;
            }
            std::u16string ext(platform::ExtensionOf(entry.name));
            for (char16_t& c : ext) {
                c = platform::ToLower(c);
            }
            const std::u16string path = folder.relative + entry.name;
            // The project's own items (linked files, other kinds) are kept
            // once, where they were listed.
            if (ext == extension && entriesByPath_.find(PathKey(path)) == entriesByPath_.end()) {
                found.push_back({path, entry.name, u""});
            }
        }
        // The list is used as a stack, so subfolders go on in reverse. With A and B, B is pushed
        // first and A is popped first, and A's own subfolders are walked before B.
        todo.insert(todo.end(), below.rbegin(), below.rend());
    }
    // The folder's files first, as the tools show them, then the listed extras.
    std::vector<Entry> listedItems = std::move(entries_);
    // A moved-from vector has no promised content; clearing it makes the numbers Take records
    // start at 0 again. The index may go now because the duplicate check in the walk is over.
    entries_.clear();
    entriesByPath_.clear();
    for (const Entry& entry : found) {
        Take(entry.path, entry.path, FolderGroupOf(entry.path));
    }
    for (const Entry& entry : listedItems) {
        // Copied as it is, since Take would derive the name from the path and lose the one a Link
        // gave. The entry stays out of entriesByPath_, which is not consulted again before Flush
        // clears it.
        entries_.push_back(entry);
    }
}

void XmlProjectImporter::Flush() {
    for (const Entry& entry : entries_) {
        project_.AddEntry(entry.path, entry.name, entry.group);
    }
    entries_.clear();
    entriesByPath_.clear();
}

bool XmlProjectImporter::Import() {
    const std::u16string& path = project_.GetProjectPath();
    XmlProjectReader::Handlers handlers;
    handlers.start = [this](std::u16string_view name, const XmlProjectReader::Attributes& list) {
        Start(name, list);
    };
    handlers.end = [this](std::u16string_view name) { End(name); };
    handlers.text = [this](std::u16string_view text) {
        if (pending_.active && pending_.inLink) {
            pending_.link += text;
        }
    };
    // Worked out before the read, because folders_ depends on it and TakeItem consults folders_
    // while elements are still arriving.
    std::u16string extension(platform::ExtensionOf(path));
    for (char16_t& c : extension) {
        c = platform::ToLower(c);
    }
    // C# and Basic projects show the folders their files lie in.
    folders_ = extension == u"csproj" || extension == u"vbproj";
    XmlProjectReader reader;
    const bool read = reader.ReadFile(path, handlers) == XmlProjectReader::Result::Read;
    // A fault can stop the parse with elements and groups still open, so both stacks are emptied
    // whatever the result.
    groups_.clear();
    elements_.clear();
    if (!read) {
        Flush();
        return false;
    }
    bool ok = true;
    if (extension == u"vcxproj") {
        // For "App.vcxproj" this is "App.vcxproj.filters". If it fails, the entries still reach
        // Flush, with the groups assigned before the fault.
        ok = ReadFilters(path + u".filters");
    } else if (sdk_ && (extension == u"csproj" || extension == u"vbproj")) {
        // The first two letters are the source extension to look for: "cs" from "csproj", "vb"
        // from "vbproj".
        ScanProjectFolder(extension.substr(0, 2));
    }
    Flush();
    return ok;
}
