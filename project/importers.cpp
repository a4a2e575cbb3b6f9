// The desktop project importers: the text formats are scanned line by line
// for a few markers; the XML formats are read by XmlProjectImporter.

#include <string>

#include "platform/system/debug.h"
#include "platform/system/splitpath.h"
#include "project/projectlinereader.h"
#include "project/projectmanager.h"
#include "project/xmlprojectimporter.h"

namespace {

bool Contains(std::u16string_view line, std::u16string_view what) {
    return line.find(what) != std::u16string_view::npos;
}

void TraceEntry(std::u16string_view path) {
    std::u16string text = u"\r\n";
    text += path;
    platform::DebugOutput(text);
}

// The path of a Module= or Class= line: it starts two characters after the
// first semicolon ("Name; file.bas"); without a semicolon, after the marker.
std::u16string_view BasicEntryPath(std::u16string_view line, std::u16string_view marker) {
    std::size_t semicolon = line.find(u';');
    if (semicolon == std::u16string_view::npos) {
        return line.substr(line.find(marker) + marker.size());
    }
    std::size_t start = semicolon + 2;
    return start < line.size() ? line.substr(start) : std::u16string_view();
}

// The other files a Basic project names, each kind in the folder the
// desktop tool shows it in: "UserControl=ctlDial.ctl", "ResFile32="App.res"".
bool TakeOtherVbFile(std::u16string_view line, std::u16string_view& path,
                     std::u16string_view& group) {
    struct Kind {
        std::u16string_view marker;
        std::u16string_view group;
    };
    static constexpr Kind kKinds[] = {
        {u"UserControl=", u"User Controls"},    {u"PropertyPage=", u"Property Pages"},
        {u"UserDocument=", u"User Documents"},  {u"Designer=", u"Designers"},
        {u"RelatedDoc=", u"Related Documents"}, {u"ResFile32=", u"Related Documents"},
    };
    for (const Kind& kind : kKinds) {
        if (line.starts_with(kind.marker)) {
            path = line.substr(kind.marker.size());
            if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') {
                path = path.substr(1, path.size() - 2);
            }
            group = kind.group;
            return !path.empty();
        }
    }
    return false;
}

}  // namespace

void ProjectManager::ShowGroupsAtTopLevel() {
    // Nesting is known only while reading, to keep same-named groups of
    // different parents apart; a group that had to take its parent's name
    // shows that longer key, so the two nodes can be told apart.
    std::vector<std::u16string> keys;
    groupPlaces_.ForEach(
        [&keys](const std::u16string& key, const GroupPlace&) { keys.push_back(key); });
    for (const std::u16string& key : keys) {
        groupPlaces_.SetAt(key, {key, u""});
    }
}

void ProjectManager::TakeSourceEntry(std::u16string_view line) {
    constexpr std::u16string_view kMarker = u"SOURCE=";
    std::size_t at = line.find(kMarker);
    if (at == std::u16string_view::npos || IsPictureResource(line)) {
        return;
    }
    std::u16string_view path = line.substr(at + kMarker.size());
    // Paths with blanks are written in double quotes; without them the file
    // can be opened later.
    if (!path.empty() && path.front() == u'"') {
        path.remove_prefix(1);
        path = path.substr(0, path.find(u'"'));
    }
    TraceEntry(path);
    std::u16string name;
    platform::SplitPath(path, nullptr, &name, nullptr);
    if (name.empty()) {
        return;
    }
    AddItem(path, groupStack_.empty() ? std::u16string_view() : groupStack_.back());
}

void ProjectManager::OpenDspGroup(std::u16string_view line) {
    std::size_t quote = line.find(u'"');
    if (quote == std::u16string_view::npos || quote + 1 == line.size()) {
        return;  // no name to take
    }
    std::u16string name(line.substr(quote + 1));
    name.pop_back();  // the closing quote
    groupStack_.push_back(OpenGroup(name, groupStack_.empty() ? u"" : groupStack_.back()));
}

void ProjectManager::HandleDspLine(std::u16string_view line) {
    if (!groupStack_.empty()) {
        // Inside a group every line is a candidate.
        TakeSourceEntry(line);
        if (Contains(line, u"# Begin Group")) {
            OpenDspGroup(line);
        }
        if (Contains(line, u"# End Group")) {
            groupStack_.pop_back();
        }
    } else if (Contains(line, u"# Begin Group")) {
        OpenDspGroup(line);
    } else if (inFile_) {
        TakeSourceEntry(line);
        if (Contains(line, u"# End Source File")) {
            inFile_ = false;
        }
    } else if (Contains(line, u"# Begin Source File")) {
        inFile_ = true;
    }
}

void ProjectManager::HandleVbLine(std::u16string_view line) {
    std::u16string_view path;
    std::u16string_view group;
    if (Contains(line, u"Module=")) {
        path = BasicEntryPath(line, u"Module=");
        group = u"Modules";
    } else if (line.starts_with(u"Form=")) {
        path = line.substr(5);
        group = u"Forms";
    } else if (Contains(line, u"Class=")) {
        path = BasicEntryPath(line, u"Class=");
        group = u"Class Modules";
    } else if (TakeOtherVbFile(line, path, group)) {
        if (!IsPictureResource(line) && !groupItems_.Contains(group)) {
            OpenGroup(group, u"");  // these kinds' folders show when they hold a file
        }
    } else {
        return;
    }
    if (IsPictureResource(line)) {
        return;
    }
    TraceEntry(path);
    AddItem(path, group);
}

bool ProjectManager::ImportDspProject() {
    platform::DebugOutput(std::u16string_view(u"Parsing Project File\r\n"));
    groupStack_.clear();
    inFile_ = false;
    ProjectLineReader reader;
    bool ok = reader.ReadFile(path_, [this](std::u16string_view line) { HandleDspLine(line); });
    groupStack_.clear();
    ShowGroupsAtTopLevel();
    return ok;
}

bool ProjectManager::ImportXmlProject() {
    platform::DebugOutput(std::u16string_view(u"Parsing Project File\r\n"));
    groupStack_.clear();
    XmlProjectImporter importer(*this);
    return importer.Import();
}

bool ProjectManager::ImportVbProject() {
    platform::DebugOutput(std::u16string_view(u"Parsing VB Project File\r\n"));
    groupStack_.clear();
    OpenGroup(u"Forms", u"");
    OpenGroup(u"Modules", u"");
    if (type_ == u"VBP") {
        OpenGroup(u"Class Modules", u"");
    }
    ProjectLineReader reader;
    bool ok = reader.ReadFile(path_, [this](std::u16string_view line) { HandleVbLine(line); });
    groupStack_.clear();
    return ok;
}
