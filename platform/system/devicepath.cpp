/*
 * Translates paths between the device form, with backslashes and "My Documents" as a possible
 * first component, and absolute host paths, and makes the form shown to the user. DocumentsFolder
 * supplies the host folder behind that component and reads the environment at each call, so both
 * directions agree only while the environment stays the same. Towards the host, a component
 * missing under its exact spelling is looked up ignoring case. On the way back, the path is made
 * absolute and tested against the documents folder, first as text, then with links resolved. An
 * empty string means there is no usable path.
 */
#include "platform/system/devicepath.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/hostfs.h"
#include "platform/system/lexical_path.h"

namespace platform {

namespace {

constexpr std::u16string_view kMyDocuments = u"My Documents";

bool IsSep(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The parts are views into `path` and live only as long as its text. Runs of separators count as
// one, so "\a\\b\" gives "a" and "b".
std::vector<std::u16string_view> SplitDevice(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSep(path[i]))
            ++i;
        std::size_t start = i;
        while (i < path.size() && !IsSep(path[i]))
            ++i;
        if (i > start)
            parts.push_back(path.substr(start, i - start));
    }
    return parts;
}

bool Exists(const std::string& host) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // entry.
    return ::lstat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    out.append(name);
    return out;
}

// The entry of `folder` equal to `name` ignoring case; the first in byte order
// when several differ only in case. Empty when there is none.
std::string FindNoCase(const std::string& folder, std::u16string_view name) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "/" : folder.c_str()),
                                            ::closedir);
    if (!dir)
        return std::string();
    std::string best;
    bool found = false;
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        if (!EqualNoCase(FromUtf8(entry), name))
            continue;
        // readdir promises no order, so the smallest name is kept to make the answer stable: of
        // "notes" and "Notes" it is "Notes", as 'N' sorts before 'n'.
        if (!found || entry < best) {
            best = std::string(entry);
            found = true;
        }
    }
    return best;
}

// Lexically removes "." and ".." from an absolute host path.
std::string NormalizeHost(std::string_view path) {
    std::vector<std::string> parts;
    PushPathParts(path, std::string_view("/"), parts);
    return parts.empty() ? std::string("/") : JoinPathParts(parts, '/');
}

// An absolute, normalised host path; a relative one is taken from the working
// folder. "" when that folder has no name (deleted, or longer than a path may
// be): taken from the root instead, it would name a file the user never meant.
std::string AbsoluteHost(std::string_view hostPath) {
    std::string abs(hostPath);
    if (abs.empty() || abs[0] != '/') {
        char buf[PATH_MAX];
        // Linux can return a folder outside the current root with a prefix that is no slash; such
        // a name is no absolute path and is refused.
        if (::getcwd(buf, sizeof buf) == nullptr || buf[0] != '/')
            return std::string();
        abs = Join(buf, abs);
    }
    return NormalizeHost(abs);
}

// realpath needs the whole path to exist, so a file not yet created gives "" here.
std::string RealPathOrEmpty(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) == nullptr)
        return std::string();
    return std::string(buf);
}

// `path` relative to `folder` ("" when equal), or false when it lies outside.
bool RelativeTo(const std::string& path, const std::string& folder, std::string& rest) {
    // The root already ends in its slash, so the general test below, which expects a slash after
    // the folder's name, would miss its children.
    if (folder == "/") {
        rest = path.substr(1);
        return true;
    }
    if (path == folder) {
        rest.clear();
        return true;
    }
    // The slash after the prefix keeps "/home/u/Documents2" out of "/home/u/Documents".
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/') {
        rest = path.substr(folder.size() + 1);
        return true;
    }
    return false;
}

std::u16string HostRestToDevice(std::u16string prefix, const std::string& rest) {
    std::u16string out = std::move(prefix);
    std::u16string tail = FromUtf8(rest);
    for (char16_t& c : tail) {
        if (c == u'/')
            c = u'\\';
    }
    // An empty rest adds no separator, so the documents folder itself becomes "\My Documents".
    if (!tail.empty()) {
        out += u'\\';
        out += tail;
    }
    return out;
}

}  // namespace

// The choices in order: TESSEL_DOCUMENTS, XDG_DOCUMENTS_DIR, "Documents" in the home folder, the
// home folder. Only the third is tested for being a folder; the settings need only resolve to an
// absolute path.
std::string DocumentsFolder() {
    // A relative setting with no working folder to resolve it names nothing:
    // the next choice applies.
    const char* v = std::getenv("TESSEL_DOCUMENTS");
    if (v && *v && !AbsoluteHost(v).empty())
        return AbsoluteHost(v);
    v = std::getenv("XDG_DOCUMENTS_DIR");
    const char* home = std::getenv("HOME");
    std::string homeDir = (home && *home) ? AbsoluteHost(home) : std::string();
    if (homeDir.empty())
        homeDir = "/";
    if (v && *v) {
        std::string xdg(v);
        // user-dirs style "$HOME/Documents".
        if (xdg.rfind("$HOME", 0) == 0)
            xdg = homeDir + xdg.substr(5);
        if (!AbsoluteHost(xdg).empty())
            return AbsoluteHost(xdg);
    }
    std::string docs = Join(homeDir, "Documents");
    struct stat st;
    if (::stat(docs.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return docs;
    return homeDir;
}

namespace detail {

// Builds the host path from left to right, each component looked up in the folder found so far.
// With `lookupLast` false the last one keeps the caller's spelling, even if an entry differing
// only in case exists.
std::string DeviceToHostPath(std::u16string_view devicePath, bool lookupLast) {
    if (devicePath.empty())
        return std::string();
    // A lone surrogate half would be written as '?', which names another file.
    if (FirstUnstorable(CodePage::Utf8, devicePath.data(), devicePath.size()) != devicePath.size())
        return std::string();
    std::vector<std::u16string_view> parts = SplitDevice(devicePath);
    std::string host = "/";
    std::size_t first = 0;
    if (!parts.empty() && EqualNoCase(parts[0], kMyDocuments)) {
        host = DocumentsFolder();
        first = 1;
    }
    bool lookup = true;  // once a component is missing, the rest cannot exist either
    for (std::size_t i = first; i < parts.size(); ++i) {
        std::string name = ToUtf8(parts[i]);
        std::string exact = Join(host, name);
        bool last = i + 1 == parts.size();
        // The exact spelling wins over any match ignoring case, and the folder is listed only when
        // it is missing. Dot names go through as they are, since FindNoCase skips them.
        if (lookup && name != "." && name != ".." && !(last && !lookupLast) && !Exists(exact)) {
            std::string match = FindNoCase(host, parts[i]);
            if (!match.empty()) {
                exact = Join(host, match);
            } else {
                lookup = false;
            }
        }
        host = std::move(exact);
    }
    // A trailing separator survives, so "\a\" becomes "/a/"; the root has its slash already.
    if (IsSep(devicePath.back()) && host.back() != '/')
        host += '/';
    return host;
}

// Tells apart the two reasons DeviceToHostPath gives "": an empty path, or text that cannot be
// stored as UTF-8.
std::uint32_t NoHostPathError(std::u16string_view devicePath) {
    return devicePath.empty() ? ErrPathNotFound : ErrInvalidName;
}

void SetPathError(int err, const std::string& hostPath) {
    // ENOENT covers both a missing file and a missing folder on the way; a look at the containing
    // folder separates them.
    if (err == ENOENT) {
        std::string folder = HostFolderOf(hostPath);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ErrPathNotFound);
            return;
        }
    }
    SetLastErrorFromErrno(err);
}

std::string HostFolderOf(const std::string& hostPath) {
    std::string p = hostPath;
    // Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b"; the loop stops at one
    // character to keep the root.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

}  // namespace detail

std::string DeviceToHost(std::u16string_view devicePath) {
    return detail::DeviceToHostPath(devicePath, true);
}

std::u16string HostToDevice(std::string_view hostPath) {
    std::string path = hostPath.empty() ? std::string() : AbsoluteHost(hostPath);
    if (path.empty())
        return std::u16string();
    std::string docs = DocumentsFolder();
    std::string rest;
    // With the root as documents folder this test is skipped, or every host path would turn into
    // one under "My Documents".
    if (docs != "/" && RelativeTo(path, docs, rest)) {
        return HostRestToDevice(std::u16string(u"\\") + std::u16string(kMyDocuments), rest);
    }
    // Through a symbolic link to the documents folder, or the folder reached by one.
    std::string realDocs = RealPathOrEmpty(docs);
    std::string realPath = RealPathOrEmpty(path);
    if (realPath.empty()) {
        // A file still to be created: resolve its folder.
        std::string folder = RealPathOrEmpty(detail::HostFolderOf(path));
        if (!folder.empty())
            realPath = Join(folder, path.substr(path.rfind('/') + 1));
    }
    if (!realDocs.empty() && realDocs != "/" && !realPath.empty() &&
        RelativeTo(realPath, realDocs, rest)) {
        return HostRestToDevice(std::u16string(u"\\") + std::u16string(kMyDocuments), rest);
    }
    // The root has no name to put after a separator, so it gets its own answer.
    if (path == "/")
        return u"\\";
    return HostRestToDevice(std::u16string(), path.substr(1));
}

bool HostPathResolves(std::string_view hostPath) {
    return !AbsoluteHost(hostPath).empty();
}

std::u16string ShownPath(std::u16string_view devicePath) {
    // A bare name or a path with a drive letter is shown unchanged, as neither is resolved from
    // the host root.
    const bool driveLetter = devicePath.size() >= 2 && devicePath[1] == u':';
    if (devicePath.find_first_of(u"\\/") == std::u16string_view::npos || driveLetter)
        return std::u16string(devicePath);
    const std::vector<std::u16string_view> parts = SplitDevice(devicePath);
    std::u16string shown;
    std::size_t first = 0;
    if (!parts.empty() && EqualNoCase(parts[0], kMyDocuments)) {
        shown = FromUtf8(DocumentsFolder());
        first = 1;
    }
    // Each part below brings its own slash, so a root left in place would give "//a".
    if (shown == u"/")
        shown.clear();
    for (std::size_t i = first; i < parts.size(); ++i) {
        shown += u'/';
        shown += parts[i];
    }
    // Nothing collected means the root. A closing separator is kept only after a named part, so
    // "\My Documents\" is shown without one.
    if (shown.empty() || (IsSep(devicePath.back()) && parts.size() > first))
        shown += u'/';
    const char* home = std::getenv("HOME");
    const std::u16string homeDir = FromUtf8(home != nullptr && *home ? AbsoluteHost(home) : "/");
    // Only a whole leading folder is shortened: with home "/home/u", "/home/u/a" becomes "~/a" but
    // "/home/us" stays.
    if (!homeDir.empty() && homeDir != u"/" && shown.starts_with(homeDir) &&
        (shown.size() == homeDir.size() || shown[homeDir.size()] == u'/'))
        shown.replace(0, homeDir.size(), u"~");
    return shown;
}

// A backslash in a host name would be read back as a separator, and the bytes must survive the
// trip through UTF-16 unchanged. Whether the path resolves at all is for HostPathResolves to tell.
bool DeviceCanName(std::string_view hostPath) {
    const std::string path = AbsoluteHost(hostPath);
    return path.find('\\') == std::string::npos && ToUtf8(FromUtf8(path)) == path;
}

}  // namespace platform
