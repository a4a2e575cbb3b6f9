#include "platform/system/settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "platform/system/codepage.h"
#include "platform/system/debug.h"
#include "platform/system/errors.h"
#include "platform/system/host_files.h"
#include "platform/system/hostfs.h"
#include "platform/system/replacing_file.h"
#include "platform/system/settings_file.h"
#include "platform/system/settings_keys.h"

namespace platform {

namespace {

using namespace settings_keys;

// Identity, size and time of a file, compared member by member. Two missing files are equal, so a
// store without a file does not load again on each call.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// Names that the line-based file could not hold (line breaks and other
// controls) are refused rather than written into a file that no longer parses.
bool WritableName(std::u16string_view s) {
    for (char16_t c : s) {
        // This refuses a tab too, although NeedsHex lets one stand in a value's text. An empty
        // name passes; it is the unnamed value, written as "@".
        if (c < 0x20)
            return false;
    }
    return true;
}

bool CheckNames(std::u16string_view key, std::u16string_view name) {
    if (WritableName(key) && WritableName(name))
        return true;
    SetLastError(ErrInvalidName);
    return false;
}

// Settings are a few kilobytes; a store beyond this is not ours to parse.
constexpr std::size_t kMaxStoreBytes = std::size_t{4} << 20;

// Holds an exclusive flock on the folder of the settings file, so the
// read-modify-write of two running copies does not lose either one's change.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder)
        : fd_(detail::RetryOpen(folder.c_str(), O_RDONLY | O_DIRECTORY, 0)) {
        // Without the lock (a file system that has none) the write still goes
        // through the replacing writer, whole or not at all.
        if (fd_)
            (void)detail::RetryFlock(fd_.Get(), LOCK_EX);
    }

  private:
    UniqueFd fd_;
};

}  // namespace

struct SettingsStore::Impl {
    std::string path;
    std::string setAside;
    KeyMap roots[2];
    FileStamp stamp;      // the file as last loaded or written
    bool frozen = false;  // a file we could not read or set aside: never overwrite it
    // Recursive, as is the folder lock's count: the reads and writes of a
    // transaction run inside it.
    std::recursive_mutex mutex;
    int folderLocks = 0;

    // Reads the file. On a failure the store keeps what it holds (empty at
    // start): a damaged file is set aside, an unreadable one is never replaced.
    void Load() {
        std::string bytes;
        FileStamp before = StampOf(path);
        stamp = before;
        ReadLimits limits;
        limits.maxBytes = kMaxStoreBytes;
        // Settings another user could have written are not the user's own.
        limits.trustedOnly = true;
        const ReadResult read = ReadRegularFile(path, limits, bytes);
        if (read == ReadResult::Unreadable || read == ReadResult::NotAFile ||
            read == ReadResult::NotTrusted || read == ReadResult::OutOfMemory) {
            std::fprintf(stderr,
                         read == ReadResult::NotAFile
                             ? "tessel: the settings file %s is not a regular file; settings "
                               "are not saved\n"
                         : read == ReadResult::NotTrusted
                             ? "tessel: the settings file %s belongs to another user or others "
                               "can write it; it is not read and settings are not saved\n"
                             : "tessel: cannot read the settings file %s; settings are not "
                               "saved\n",
                         path.c_str());
            if (read == ReadResult::NotTrusted) {
                roots[0].clear();
                roots[1].clear();
            }
            frozen = true;
            return;
        }
        frozen = false;
        if (read == ReadResult::Missing) {
            roots[0].clear();
            roots[1].clear();
            return;
        }
        if (read == ReadResult::TooLarge) {
            SetAside("is larger than 4 MB");
            return;
        }
        KeyMap parsed[2];
        if (ParseSettingsText(DecodeSettingsFile(bytes), parsed)) {
            roots[0] = std::move(parsed[0]);
            roots[1] = std::move(parsed[1]);
            return;
        }
        SetAside("could not be read");
    }

    void SetAside(const char* why) {
        char stampText[32];
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        ::gmtime_r(&now, &tm);
        std::strftime(stampText, sizeof stampText, "%Y%m%d-%H%M%S", &tm);
        std::string base = path + ".damaged-" + stampText;
        std::string target = base;
        struct stat st;
        // Finds a free name when several files are set aside within one second: the plain name
        // first, then "-2", "-3" and so on. lstat counts a dangling link as taken as well, so the
        // rename below does not replace it.
        for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) {
            target = base + "-" + std::to_string(n);
        }
        if (::rename(path.c_str(), target.c_str()) == 0) {
            setAside = target;
            // Records that the file has gone. With the old stamp the next Refresh would see a
            // difference, load a missing file and clear the values the store still holds.
            stamp = StampOf(path);
            std::fprintf(stderr,
                         "tessel: the settings file %s %s; it was kept as %s and the settings "
                         "start empty\n",
                         path.c_str(), why, target.c_str());
            DebugOutput("settings: damaged file set aside as " + target);
        } else {
            frozen = true;
            std::fprintf(stderr,
                         "tessel: the settings file %s could not be read nor set aside; settings "
                         "are not saved\n",
                         path.c_str());
        }
    }

    // Picks up what another running copy wrote since we last looked.
    void Refresh() {
        // Costs one stat when nothing has changed. The store's own writes do not cause a reload,
        // because Persist records the stamp of what it wrote.
        if (!(StampOf(path) == stamp))
            Load();
    }

    bool Persist() {
        if (frozen) {
            SetLastError(ErrAccessDenied);
            return false;
        }
        // Through the documents' replacing writer: a linked store (a dotfiles
        // link) stays a link, and a save killed midway leaves nothing the next
        // one does not sweep away.
        const std::string data = SettingsText(roots);
        ReplacingFile out;
        if (!out.OpenHost(path, u"TES", 0600) || !out.Write(data.data(), data.size()) ||
            !out.Commit()) {
            const std::uint32_t error = LastError();
            out.Discard();
            SetLastError(error);
            return false;
        }
        stamp = StampOf(path);
        return true;
    }

    // Runs a change under the cross-process lock; `change` returns whether
    // anything differs, so unchanged writes cost no file replacement.
    template <typename Change>
    bool Modify(Change&& change) {
        bool ok = true;
        if (!Transaction([&] { ok = !change() || Persist(); }))
            return false;
        return ok;
    }

    bool Transaction(const std::function<void()>& change) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        std::string folder = detail::HostFolderOf(path);
        if (!MakeFolderTree(folder, 0700))
            return false;
        // Nested (a write inside a transaction), this process holds the lock
        // already; a second flock on the folder would wait for ourselves.
        std::optional<FolderLock> folderLock;
        if (folderLocks == 0)
            folderLock.emplace(folder);
        ++folderLocks;
        Refresh();
        change();
        --folderLocks;
        return true;
    }

    const Key* FindKey(SettingsRoot root, std::u16string_view key) {
        const KeyMap& keys = roots[static_cast<int>(root)];
        // Finds only keys with an entry of their own. A parent that exists through its children
        // gives null here although KeyExists is true for it; it has no values to find.
        auto it = keys.find(Lower(CleanKey(key)));
        return it == keys.end() ? nullptr : &it->second;
    }

    const Value* FindValue(SettingsRoot root, std::u16string_view key, std::u16string_view name) {
        const Key* k = FindKey(root, key);
        if (!k) {
            SetLastError(ErrFileNotFound);
            return nullptr;
        }
        if (const Value* v = k->Find(name))
            return v;
        SetLastError(ErrFileNotFound);
        return nullptr;
    }
};

bool SettingsStore::Transaction(const std::function<void()>& change) {
    return impl_->Transaction(change);
}

SettingsStore::SettingsStore(std::string filePath) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(filePath);
    // Needs no lock, as no other thread can have the object yet.
    impl_->Load();
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::Instance() {
    // Created at the first call, so the environment that ProfileFolder reads counts as it is then;
    // later changes to it do not move the store.
    static SettingsStore store(ProfileFolder() + "/registry.reg");
    return store;
}

bool SettingsStore::KeyExists(SettingsRoot root, std::u16string_view key) const {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->Refresh();
    return HasKey(impl_->roots[static_cast<int>(root)], Lower(CleanKey(key)));
}

bool SettingsStore::CreateKey(SettingsRoot root, std::u16string_view key) {
    if (!CheckNames(key, u""))
        return false;
    return impl_->Modify([&] {
        KeyMap& keys = impl_->roots[static_cast<int>(root)];
        const std::u16string clean = CleanKey(key);
        // A key that exists through its children counts as there: with "a\b" held, creating "a"
        // changes nothing, writes nothing and still succeeds.
        if (HasKey(keys, Lower(clean)))
            return false;
        MakeKey(keys, clean);
        return true;
    });
}

bool SettingsStore::ReadNumber(SettingsRoot root, std::u16string_view key, std::u16string_view name,
                               std::uint32_t& out) const {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->Refresh();
    const Value* v = impl_->FindValue(root, key, name);
    if (!v)
        return false;
    if (!v->isNumber) {
        SetLastError(ErrInvalidData);
        return false;
    }
    out = v->number;
    return true;
}

bool SettingsStore::ReadString(SettingsRoot root, std::u16string_view key, std::u16string_view name,
                               std::u16string& out) const {
    std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
    impl_->Refresh();
    const Value* v = impl_->FindValue(root, key, name);
    if (!v)
        return false;
    if (v->isNumber) {
        SetLastError(ErrInvalidData);
        return false;
    }
    out = v->text;
    return true;
}

namespace {

bool SetValue(KeyMap& keys, std::u16string_view key, std::u16string_view name, Value value) {
    std::size_t before = keys.size();
    Key& k = MakeKey(keys, CleanKey(key));
    bool changed = keys.size() != before;
    if (Value* old = k.Find(name)) {
        // An equal value reports no change, which spares Modify the file replacement. Comparing
        // the type as well means that the number 0 and an empty text are different values.
        if (old->isNumber == value.isNumber && old->number == value.number &&
            old->text == value.text) {
            return changed;
        }
        // Keeps the first spelling of the name; it has to be set before the assignment below
        // overwrites the whole entry.
        value.name = old->name;
        *old = std::move(value);
        return true;
    }
    value.name = std::u16string(name);
    k.Add(std::move(value));
    return true;
}

}  // namespace

bool SettingsStore::WriteNumber(SettingsRoot root, std::u16string_view key,
                                std::u16string_view name, std::uint32_t value) {
    if (!CheckNames(key, name))
        return false;
    return impl_->Modify([&] {
        Value v;
        v.isNumber = true;
        v.number = value;
        return SetValue(impl_->roots[static_cast<int>(root)], key, name, std::move(v));
    });
}

bool SettingsStore::WriteString(SettingsRoot root, std::u16string_view key,
                                std::u16string_view name, std::u16string_view value) {
    if (!CheckNames(key, name))
        return false;
    return impl_->Modify([&] {
        Value v;
        // The text is not checked as the names are: control characters in it are written as hex,
        // whereas a name has no such form.
        v.text = std::u16string(value);
        return SetValue(impl_->roots[static_cast<int>(root)], key, name, std::move(v));
    });
}

bool SettingsStore::DeleteValue(SettingsRoot root, std::u16string_view key,
                                std::u16string_view name) {
    // Modify returns true both for a change and for nothing to do, so this carries out whether the
    // value was there. When Modify itself fails, its own error is kept. The key stays even when
    // its last value goes.
    bool found = false;
    bool ok = impl_->Modify([&] {
        KeyMap& keys = impl_->roots[static_cast<int>(root)];
        auto it = keys.find(Lower(CleanKey(key)));
        if (it == keys.end())
            return false;
        found = it->second.Erase(name);
        return found;
    });
    if (ok && !found) {
        SetLastError(ErrFileNotFound);
        return false;
    }
    return ok;
}

const std::string& SettingsStore::FilePath() const {
    return impl_->path;
}

const std::string& SettingsStore::SetAsidePath() const {
    return impl_->setAside;
}

std::string ProfileFolder() {
    const char* v = std::getenv("TESSEL_PROFILE");
    if (v && *v)
        return v;
    v = std::getenv("XDG_CONFIG_HOME");
    if (v && *v)
        return std::string(v) + "/tessel";
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as not set, here and above. With HOME=/home/u and
    // neither of the others, the result is /home/u/.config/tessel; without HOME it is
    // /.config/tessel.
    return std::string(home && *home ? home : "") + "/.config/tessel";
}

// The code page kept in the settings: "Options"/"CodePage", the number 1252 or
// 65001 (or the same as text, or "utf-8").
bool StoredCodePage(CodePage& out) {
    const std::u16string_view key = u"software\\Brannock Tessel\\tessel\\Options";
    SettingsStore& store = SettingsStore::Instance();
    std::uint32_t number = 0;
    std::u16string text;
    if (store.ReadNumber(SettingsRoot::CurrentUser, key, u"CodePage", number)) {
        // Any other number becomes an empty text, which matches none of the names below, so the
        // function returns false and leaves `out` as it was. The text form is not tried then,
        // since a value has one type.
        text = number == 1252 ? u"1252" : number == 65001 ? u"65001" : u"";
    } else if (!store.ReadString(SettingsRoot::CurrentUser, key, u"CodePage", text)) {
        return false;
    }
    std::u16string lower = Lower(text);
    if (lower == u"1252" || lower == u"windows-1252" || lower == u"cp1252") {
        out = CodePage::Windows1252;
        return true;
    }
    if (lower == u"65001" || lower == u"utf-8" || lower == u"utf8") {
        out = CodePage::Utf8;
        return true;
    }
    return false;
}

}  // namespace platform
