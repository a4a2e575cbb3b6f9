#include "project/projectmanager.h"

#include <algorithm>
#include <string>

#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/lexical_path.h"
#include "platform/system/notify.h"
#include "platform/system/replacing_file.h"
#include "platform/system/splitpath.h"
#include "project/archive.h"
#include "project/projectfile.h"

namespace {

bool IsPathSeparator(char16_t c) {
    return c == u'\\' || c == u'/' || c == u':';
}

}  // namespace

bool HasDriveLetter(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

std::u16string DisplayNameOf(std::u16string_view path) {
    std::size_t start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) {
        --start;
    }
    return std::u16string(path.substr(start));
}

std::u16string ProjectFolderOf(std::u16string_view path) {
    std::u16string folder;
    platform::SplitPath(path, &folder, nullptr, nullptr);
    return folder;
}

bool IsPictureResource(std::u16string_view text) {
    for (std::u16string_view kind : {u".bmp", u".ico", u".cur"}) {
        if (text.find(kind) != std::u16string_view::npos) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* ProjectManager::Class() {
    static const CRuntimeClass cls{
        "ProjectManager", 2, true,
        []() -> std::unique_ptr<CObject> { return std::make_unique<ProjectManager>(); },
        CObject::Class()};
    return &cls;
}

ProjectManager::ProjectManager() : items_(std::make_unique<CObList>()) {}

ProjectManager::~ProjectManager() = default;

const CProjectItem& ProjectManager::ItemAt(std::size_t index) const {
    return static_cast<const CProjectItem&>(*items_->GetAt(index));
}

void ProjectManager::SetProjectPath(std::u16string_view path) {
    path_ = path;
    folder_ = ProjectFolderOf(path);
}

void ProjectManager::Clear() {
    items_->RemoveAll();
    groupItems_.RemoveAll();
    groupStates_.RemoveAll();
    groupPlaces_.RemoveAll();
    groupNumbers_.clear();
    parentItems_.clear();
}

namespace {
constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
}  // namespace

void ProjectManager::SetParentItem(std::size_t item, std::size_t parent) {
    const std::size_t count = items_->GetCount();
    if (item >= count || parent >= count || item == parent) {
        return;
    }
    // Designer files hang one or two levels deep; a longer chain is refused
    // rather than walked for every link of it.
    constexpr int kDeepest = 16;
    std::size_t above = parent;
    for (int depth = 0; above != kNoParent; ++depth) {
        if (above == item || depth == kDeepest) {
            return;
        }
        above = above < parentItems_.size() ? parentItems_[above] : kNoParent;
    }
    if (parentItems_.size() < count) {
        parentItems_.resize(count, kNoParent);
    }
    parentItems_[item] = parent;
}

std::optional<std::size_t> ProjectManager::ParentItemOf(std::size_t item) const {
    if (item >= parentItems_.size() || parentItems_[item] == kNoParent) {
        return std::nullopt;
    }
    return parentItems_[item];
}

void ProjectManager::AddGroup(std::u16string_view key, std::u16string_view name,
                              std::u16string_view parent) {
    groupItems_.SetAt(key, nullptr);
    groupStates_.SetAt(key, u"0");
    groupPlaces_.SetAt(key, {std::u16string(name), std::u16string(parent)});
}

std::u16string ProjectManager::OpenGroup(std::u16string_view name, std::u16string_view parent) {
    std::u16string key(name);
    GroupPlace place;
    if (groupPlaces_.Lookup(key, place) && (place.parent != parent || place.name != name)) {
        // Named after the parent, "Header Files\\Win32"; the parent's name
        // rather than its key, so deep nesting does not make ever longer keys.
        GroupPlace parentPlace;
        groupPlaces_.Lookup(parent, parentPlace);
        const std::u16string base = parentPlace.name + u'\\' + std::u16string(name);
        key = base;
        // Further groups of the same names take the next free number.
        for (unsigned& next = groupNumbers_[base];
             groupPlaces_.Lookup(key, place) && (place.parent != parent || place.name != name);) {
            next = std::max(next, 1u) + 1;
            key = base + u" (" + platform::FromUtf8(std::to_string(next)) + u")";
        }
    }
    if (!groupPlaces_.Contains(key)) {
        AddGroup(key, name, parent);
    }
    return key;
}

void ProjectManager::AddItem(std::u16string_view path, std::u16string_view group) {
    AddEntry(std::u16string(path), DisplayNameOf(path), group);
}

void ProjectManager::AddEntry(std::u16string path, std::u16string filename,
                              std::u16string_view group) {
    auto item = std::make_unique<CProjectItem>();
    item->SetPathname(std::move(path));
    item->SetFilename(std::move(filename));
    item->SetGroupname(std::u16string(group));
    items_->AddTail(std::move(item));
}

void ProjectManager::AddFile(std::u16string_view path) {
    AddItem(path, u"");
}

bool ProjectManager::RemoveFile(std::u16string_view path) {
    for (std::size_t i = 0; i < items_->GetCount(); ++i) {
        if (ItemAt(i).Pathname() == path) {
            items_->RemoveAt(i);
            parentItems_.clear();  // only imported projects nest files
            return true;
        }
    }
    return false;
}

std::u16string ProjectManager::ResolvePath(std::u16string_view pathname) const {
    if (type_ == u"CSP") {
        return std::u16string(pathname);
    }
    // Relative to the project folder, component by component: "." stays, ".."
    // goes up a level (never above the root) wherever it stands in the path.
    // Dropping three characters for every "..\\" anywhere, as the desktop
    // tools' paths were once read, opens the wrong file for "sub\\..\\a.cpp".
    std::vector<std::u16string> parts;
    auto take = [&parts](std::u16string_view path) {
        platform::PushPathParts(path, std::u16string_view(u"\\/"), parts);
    };
    if (HasDriveLetter(pathname)) {
        return std::u16string(pathname);  // not on this system; shown as written
    }
    // A rooted path ("\\work\\a.cpp", "/home/me/a.cpp") stands for itself.
    if (pathname.empty() || (pathname.front() != u'\\' && pathname.front() != u'/')) {
        take(folder_);
    }
    take(pathname);
    const std::u16string path = platform::JoinPathParts(parts, u'\\');
    return path.empty() ? std::u16string(u"\\") : path;
}

void ProjectManager::Transfer(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.StoreObject(items_.get());
        archive.StoreText(path_);
        archive.StoreText(folder_);
        return;
    }
    if (archive.TakeObjectSchema() < 2) {
        CArchive::Fail(ArchiveFailure::BadSchema);
    }
    Clear();
    std::unique_ptr<CObList> items = archive.LoadObjectOf<CObList>();
    // The project uses every element as an item, so anything else (null
    // included) makes the file unusable.
    if (!items) {
        CArchive::Fail(ArchiveFailure::BadClass);
    }
    for (const auto& element : *items) {
        if (!element || !element->IsKindOf(CProjectItem::Class())) {
            CArchive::Fail(ArchiveFailure::BadClass);
        }
    }
    items_ = std::move(items);
    path_ = archive.LoadText();
    folder_ = archive.LoadText();
}

bool ProjectManager::Save() const {
    if (path_.empty()) {
        platform::SetLastError(platform::ErrInvalidName);
        return false;
    }
    std::string bytes;
    if (!StoreProjectBytes(*this, bytes)) {
        return false;
    }
    // Like creating the file in place: a read-only project file is not replaced.
    platform::FileAttributes attributes;
    bool exists = platform::GetFileAttributes(path_, attributes);
    if (exists && (attributes.readOnly || attributes.directory)) {
        platform::SetLastError(platform::ErrAccessDenied);
        return false;
    }
    // Written beside the target and put in its place when complete, so a
    // failed write never leaves a damaged project file behind.
    platform::ReplacingFile file;
    if (!file.Open(path_, u"csp")) {
        return false;  // a file that cannot be created: the caller says so
    }
    bool written = true;
    for (std::size_t pos = 0; written && pos < bytes.size(); pos += CArchive::kBufferSize) {
        std::size_t n = std::min(CArchive::kBufferSize, bytes.size() - pos);
        written = file.Write(bytes.data() + pos, n);
    }
    written = written && file.Commit();
    if (!written) {
        const std::uint32_t error = platform::LastError();
        file.Discard();
        platform::SetLastError(error);
        platform::ShowUserMessage(platform::FileErrorText(error, path_));
        return false;
    }
    return true;
}
