#include "platform/framework/recent_file_list.h"

#include <algorithm>
#include <string>

#include "platform/framework/profile.h"
#include "platform/system/charclass.h"
#include "platform/system/devicepath.h"

namespace platform {

namespace {

std::u16string Ascii(const std::string& s) {
    // Widens each char to one unit, which is right for ASCII only; the callers pass digits.
    return std::u16string(s.begin(), s.end());
}

}  // namespace

RecentFileList::RecentFileList(std::u16string section, std::u16string entryFormat,
                               std::size_t capacity, std::uint32_t firstCommand)
    : section_(std::move(section)),
      entryFormat_(std::move(entryFormat)),
      capacity_(capacity),
      firstCommand_(firstCommand) {}

const std::u16string& RecentFileList::Entry(std::size_t index) const {
    // A static string, so the returned reference stays valid for an index past the end.
    static const std::u16string empty;
    return index < entries_.size() ? entries_[index] : empty;
}

void RecentFileList::Add(std::u16string_view path) {
    if (path.empty() || capacity_ == 0) {
        return;
    }
    auto same = [path](const std::u16string& e) { return EqualNoCase(e, path); };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), same), entries_.end());
    entries_.insert(entries_.begin(), std::u16string(path));
    changes_.emplace_back(true, std::u16string(path));
    if (entries_.size() > capacity_) {
        entries_.resize(capacity_);
    }
}

void RecentFileList::Remove(std::size_t index) {
    if (index < entries_.size()) {
        changes_.emplace_back(false, entries_[index]);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::u16string RecentFileList::EntryName(std::size_t index) const {
    // The format holds one "%d" for the 1-based slot number.
    std::u16string name = entryFormat_;
    const std::size_t at = name.find(u"%d");
    const std::u16string number = Ascii(std::to_string(index + 1));
    // Index 0 turns "File%d" into "File1"; a format without "%d" gets the number at its end.
    if (at == std::u16string::npos) {
        return name + number;
    }
    return name.replace(at, 2, number);
}

void RecentFileList::Load(Profile& profile) {
    entries_.clear();
    changes_.clear();
    for (std::size_t i = 0; i < capacity_; ++i) {
        std::u16string path = profile.ReadString(section_, EntryName(i), u"");
        // Skipped slots and repeats in a hand-edited store are dropped, keeping order.
        if (path.empty()) {
            continue;
        }
        auto same = [&path](const std::u16string& e) { return EqualNoCase(e, path); };
        if (std::none_of(entries_.begin(), entries_.end(), same)) {
            entries_.push_back(std::move(path));
        }
    }
}

void RecentFileList::Save(Profile& profile) {
    // Read, merged and written as one step: another copy saving at the same
    // moment comes before or after, never between.
    // The list stays in memory either way; a store that cannot be written
    // keeps the last list saved.
    (void)profile.Store().Transaction([&] {
        std::vector<std::pair<bool, std::u16string>> changes = std::move(changes_);
        Load(profile);
        for (const auto& change : changes) {
            const bool added = change.first;
            const std::u16string& path = change.second;
            if (added) {
                Add(path);
                continue;
            }
            auto same = [&path](const std::u16string& e) { return EqualNoCase(e, path); };
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(), same), entries_.end());
        }
        changes_.clear();
        for (std::size_t i = 0; i < capacity_; ++i) {
            if (i < entries_.size()) {
                (void)profile.WriteString(section_, EntryName(i), entries_[i]);  // as above
            } else {
                profile.DeleteEntry(section_, EntryName(i));
            }
        }
    });
}

std::u16string RecentFileList::MenuText(std::size_t index) const {
    std::u16string text = u"&" + Ascii(std::to_string(index + 1)) + u" ";
    for (char16_t c : DisplayName(Entry(index))) {
        text += c;
        // A single ampersand marks the access key, so one in a path is doubled: "R&D.txt" at index
        // 0 becomes "&1 R&&D.txt".
        if (c == u'&') {
            text += u'&';
        }
    }
    return text;
}

// Shown as the host writes the path. A file in the root shows its name. Other
// paths show whole up to maxLength characters; longer ones become the first
// folder, "/...", and as many trailing components as fit; when not even the
// file name fits that way, the name alone.
std::u16string RecentFileList::DisplayName(std::u16string_view devicePath, std::size_t maxLength) {
    const std::u16string shown = ShownPath(devicePath);
    const std::u16string_view path = shown;
    const std::size_t lastSep = path.find_last_of(u'/');
    const std::u16string_view file =
        lastSep == std::u16string_view::npos ? path : path.substr(lastSep + 1);
    if (lastSep == std::u16string_view::npos || lastSep == 0) {
        return std::u16string(file);
    }
    if (path.size() <= maxLength) {
        return shown;
    }
    const std::size_t firstEnd = path.find(u'/', 1);
    std::u16string prefix(path.substr(0, firstEnd));
    prefix += u"/...";
    std::u16string tail;
    std::size_t end = path.size();
    while (end > firstEnd) {
        const std::size_t start = path.rfind(u'/', end - 1);
        if (start == std::u16string_view::npos || start < firstEnd) {
            break;
        }
        const std::u16string_view part = path.substr(start, end - start);
        if (prefix.size() + tail.size() + part.size() > maxLength) {
            break;
        }
        tail.insert(0, part);
        end = start;
    }
    if (tail.empty()) {
        return std::u16string(file);
    }
    return prefix + tail;
}

}  // namespace platform
