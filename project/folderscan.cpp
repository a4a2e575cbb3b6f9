/*
 * Matches paths against patterns with *, ? and **, and collects the files below a folder that fit
 * one. A pattern is split into fixed leading folders, opened directly, and parts matched one name
 * at a time. State i is set when the first i parts can account for the names so far; the scan
 * carries these states down with each folder and so leaves out folders where nothing can match.
 */
#include "project/folderscan.h"

#include <set>
#include <utility>

#include "platform/system/charclass.h"
#include "platform/system/file_stamp.h"
#include "platform/system/files.h"

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The parts of a path that name something: no empty parts, no ".".
std::vector<std::u16string_view> PartsOf(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    std::size_t from = 0;
    // Runs one step past the end so that the last part is closed too. The views point into `path`;
    // "a//./b" gives "a" and "b", while ".." is kept.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            const std::u16string_view part = path.substr(from, i - from);
            if (!part.empty() && part != u".") {
                parts.push_back(part);
            }
            from = i + 1;
        }
    }
    return parts;
}

}  // namespace

bool PathPattern::HasWildcards(std::u16string_view text) {
    return text.find_first_of(u"*?") != std::u16string_view::npos;
}

PathPattern::PathPattern(std::u16string_view text) {
    // The fixed folders are kept as written, so the paths found read as the
    // project writes its own.
    std::size_t fixedEnd = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'*' || text[i] == u'?') {
            break;
        }
        if (IsSeparator(text[i])) {
            fixedEnd = i + 1;
        }
    }
    if (!HasWildcards(text)) {
        fixedEnd = 0;  // a plain path is matched whole
    }
    fixed_ = text.substr(0, fixedEnd);
    for (char16_t& c : fixed_) {
        c = c == u'/' ? u'\\' : c;
    }
    for (std::u16string_view part : PartsOf(text.substr(fixedEnd))) {
        parts_.emplace_back(part);
    }
    // "src\\**" stands for every file below src.
    if (!parts_.empty() && parts_.back() == u"**") {
        parts_.emplace_back(u"*");
    }
}

// A ** may stand for no folder at all, so reaching it also reaches the part after it. Going
// upwards lets one pass carry through several ** in a row.
void PathPattern::Close(States& states) const {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (states[i] != 0 && parts_[i] == u"**") {
            states[i + 1] = 1;
        }
    }
}

PathPattern::States PathPattern::Start() const {
    States states(parts_.size() + 1, 0);
    states[0] = 1;
    Close(states);
    return states;
}

// For the parts ** and *.cpp the start is {1,1,0}. The name "ui" keeps {1,1,0}; "main.cpp" then
// gives {1,1,1}, where the last state means that all parts are used.
PathPattern::States PathPattern::Step(const States& states, std::u16string_view name) const {
    States next(parts_.size() + 1, 0);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (states[i] == 0) {
            continue;
        }
        if (parts_[i] == u"**") {
            next[i] = 1;  // one more folder inside it
        } else if (platform::NoCaseWildMatch(parts_[i], name)) {
            next[i + 1] = 1;
        }
    }
    Close(next);
    return next;
}

// The last state is left out: with all parts used, no deeper name can match.
bool PathPattern::Alive(const States& states) const {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (states[i] != 0) {
            return true;
        }
    }
    return false;
}

bool PathPattern::Matches(std::u16string_view path) const {
    std::vector<std::u16string_view> parts = PartsOf(path);
    const std::vector<std::u16string_view> fixed = PartsOf(fixed_);
    if (parts.size() < fixed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (!platform::EqualNoCase(parts[i], fixed[i])) {
            return false;
        }
    }
    States states = Start();
    for (std::size_t i = fixed.size(); i < parts.size(); ++i) {
        states = Step(states, parts[i]);
    }
    return Accepts(states);
}

void FolderScan::Expand(std::u16string_view folder, const PathPattern& pattern, const Skip& skip,
                        std::vector<Found>& out) {
    std::u16string root(folder);
    // Joined without adding a separator, so a non-empty `folder` must end in one.
    root += pattern.Fixed();
    platform::FileStamp stamp;
    if (left_ == 0 || !platform::GetFileStamp(root, stamp) || !stamp.exists ||
        platform::LiesInside(root, u"\\")) {
        return;  // nothing there, or the root of everything
    }
    // Holds the identity of each folder entered, the root included, so a link back up cannot make
    // the scan loop.
    std::set<std::pair<std::uint64_t, std::uint64_t>> entered{{stamp.device, stamp.inode}};
    struct Folder {
        std::u16string relative;  // below root, "" or "a\\b\\"
        PathPattern::States states;
    };
    // Depth first, each folder's files in name order before its folders.
    std::vector<Folder> todo{{u"", pattern.Start()}};
    std::vector<platform::FolderEntry> listed;
    while (!todo.empty()) {
        Folder here = std::move(todo.back());
        todo.pop_back();
        if (!platform::ListFolder(root + here.relative + u"*.*", listed)) {
            continue;
        }
        // left_ limits the entries listed. A folder that would use it up ends the scan before its
        // own files are looked at; the 0 makes later calls return at once, and earlier finds stay
        // in `out`.
        if (listed.size() >= left_) {
            left_ = 0;
            return;
        }
        left_ -= listed.size();
        std::vector<Folder> below;
        for (platform::FolderEntry& entry : listed) {
            if (!entry.usable) {
                continue;  // no device path can name it
            }
            PathPattern::States states = pattern.Step(here.states, entry.name);
            if (!entry.directory) {
                if (pattern.Accepts(states)) {
                    out.push_back(
                        {pattern.Fixed() + here.relative + entry.name, here.relative, entry.name});
                }
                continue;
            }
            std::u16string relative = here.relative + entry.name;
            // The insert comes last, so a folder turned down by another test is not marked as
            // entered and can still be reached by another path.
            if (!entry.detailsKnown || !pattern.Alive(states) ||
                (skip && skip(relative, entry.hidden)) ||
                (entry.link && !platform::LiesInside(root, root + relative)) ||
                !entered.insert({entry.device, entry.inode}).second) {
                continue;
            }
            relative += u'\\';
            below.push_back({std::move(relative), std::move(states)});
        }
        // Added in reverse because the back is taken first: of folders a and b, b goes in before
        // a, so a and what lies below it are scanned before b.
        todo.insert(todo.end(), std::make_move_iterator(below.rbegin()),
                    std::make_move_iterator(below.rend()));
    }
}
