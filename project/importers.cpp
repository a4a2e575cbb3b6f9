// The desktop project importers: each scans its file line by line for a few
// markers and appends the files it finds to the project.

#include "platform/system/charclass.h"
#include "platform/system/debug.h"
#include "platform/system/splitpath.h"
#include "project/projectlinereader.h"
#include "project/projectmanager.h"

namespace {

bool Contains(std::u16string_view line, std::u16string_view what) {
    return line.find(what) != std::u16string_view::npos;
}

// Pictures, icons and cursors are resources, not sources to edit.
bool IsExcluded(std::u16string_view line) {
    return Contains(line, u".bmp") || Contains(line, u".ico") || Contains(line, u".cur");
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

}  // namespace

void ProjectManager::AddGroup(std::u16string_view name) {
    groupItems_.SetAt(name, nullptr);
    groupStates_.SetAt(name, u"0");
}

void ProjectManager::TakeSourceEntry(std::u16string_view line, bool stripQuotes) {
    constexpr std::u16string_view kMarker = u"SOURCE=";
    std::size_t at = line.find(kMarker);
    if (at == std::u16string_view::npos || IsExcluded(line)) {
        return;
    }
    std::u16string_view path = line.substr(at + kMarker.size());
    // Paths with blanks are written in double quotes; without them the file
    // can be opened later.
    if (stripQuotes && !path.empty() && path.front() == u'"') {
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
    AddGroup(name);
    groupStack_.push_back(std::move(name));
}

void ProjectManager::HandleDspLine(std::u16string_view line) {
    if (!groupStack_.empty()) {
        // Inside a group every line is a candidate.
        TakeSourceEntry(line, true);
        if (Contains(line, u"# Begin Group")) {
            OpenDspGroup(line);
        }
        if (Contains(line, u"# End Group")) {
            groupStack_.pop_back();
        }
    } else if (Contains(line, u"# Begin Group")) {
        OpenDspGroup(line);
    } else if (inFile_) {
        TakeSourceEntry(line, true);
        if (Contains(line, u"# End Source File")) {
            inFile_ = false;
        }
    } else if (Contains(line, u"# Begin Source File")) {
        inFile_ = true;
    }
}

void ProjectManager::HandleXmlLine(std::u16string_view line) {
    constexpr std::u16string_view kRelPath = u"RelPath = ";
    if (!Contains(line, kRelPath)) {
        return;
    }
    std::u16string text;
    text.reserve(line.size());
    for (std::size_t pos = 0;;) {
        std::size_t hit = line.find(kRelPath, pos);
        if (hit == std::u16string_view::npos) {
            text.append(line.substr(pos));
            break;
        }
        text.append(line.substr(pos, hit - pos));
        text.append(u"SOURCE=");
        pos = hit + kRelPath.size();
    }
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t c : text) {
        if (c != u'"' && (!clean.empty() || !platform::IsSpace(c))) {
            clean.push_back(c);
        }
    }
    TakeSourceEntry(clean, false);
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
    } else {
        return;
    }
    if (IsExcluded(line)) {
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
    return ok;
}

bool ProjectManager::ImportXmlProject() {
    platform::DebugOutput(std::u16string_view(u"Parsing Project File\r\n"));
    groupStack_.clear();
    ProjectLineReader reader;
    bool ok = reader.ReadFile(path_, [this](std::u16string_view line) { HandleXmlLine(line); });
    groupStack_.clear();
    return ok;
}

bool ProjectManager::ImportVbProject() {
    platform::DebugOutput(std::u16string_view(u"Parsing VB Project File\r\n"));
    groupStack_.clear();
    AddGroup(u"Forms");
    AddGroup(u"Modules");
    if (type_ == u"VBP") {
        AddGroup(u"Class Modules");
    }
    ProjectLineReader reader;
    bool ok = reader.ReadFile(path_, [this](std::u16string_view line) { HandleVbLine(line); });
    groupStack_.clear();
    return ok;
}
