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
#include <unordered_map>
#include <vector>

#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/debug.h"
#include "platform/system/errors.h"
#include "platform/system/host_files.h"
#include "platform/system/hostfs.h"
#include "platform/system/replacing_file.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRootNames[2] = {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT"};

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = ToLower(c);
    return out;
}

struct Value {
    std::u16string name;
    bool isNumber = false;
    std::uint32_t number = 0;
    std::u16string text;
    bool gone = false;  // deleted; its place is reused when the key is compacted
};

// A key's values in the order they were added, found by name through an index,
// so that a key with very many values still loads in linear time.
struct Key {
    std::u16string path;  // as first created
    std::vector<Value> values;
    std::unordered_map<std::u16string, std::size_t> index;  // lower-cased name -> place
    std::size_t gaps = 0;

    const Value* Find(std::u16string_view name) const {
        auto it = index.find(Lower(name));
        return it == index.end() ? nullptr : &values[it->second];
    }
    Value* Find(std::u16string_view name) {
        return const_cast<Value*>(static_cast<const Key*>(this)->Find(name));
    }
    void Add(Value value) {
        index.emplace(Lower(value.name), values.size());
        values.push_back(std::move(value));
    }
    bool Erase(std::u16string_view name) {
        auto it = index.find(Lower(name));
        if (it == index.end())
            return false;
        values[it->second].gone = true;
        index.erase(it);
        if (++gaps > values.size() / 2)
            Compact();
        return true;
    }
    void Compact() {
        std::vector<Value> kept;
        kept.reserve(values.size() - gaps);
        index.clear();
        for (Value& v : values) {
            if (!v.gone) {
                index.emplace(Lower(v.name), kept.size());
                kept.push_back(std::move(v));
            }
        }
        values = std::move(kept);
        gaps = 0;
    }
};

// By lower-cased path. Only keys that were created themselves are held; their
// parents exist without an entry of their own (a key 30,000 levels deep is one
// entry, not 30,000 ever longer ones).
using KeyMap = std::map<std::u16string, Key>;

// Whether a key of `lower` path exists: held itself, or the parent of one held.
bool HasKey(const KeyMap& keys, const std::u16string& lower) {
    if (keys.count(lower) != 0)
        return true;
    if (lower.empty())
        return false;
    const std::u16string prefix = lower + u'\\';
    auto it = keys.lower_bound(prefix);
    return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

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

// "a\\b\\" and "\\a\\\\b" are the key "a\\b".
std::u16string CleanKey(std::u16string_view key) {
    std::u16string out;
    for (char16_t c : key) {
        if (c == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return out;
}

// Names that the line-based file could not hold (line breaks and other
// controls) are refused rather than written into a file that no longer parses.
bool WritableName(std::u16string_view s) {
    for (char16_t c : s) {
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

Key& MakeKey(KeyMap& keys, std::u16string_view cleanPath) {
    auto [it, inserted] = keys.try_emplace(Lower(cleanPath));
    if (inserted)
        it->second.path = std::u16string(cleanPath);
    return it->second;
}

// The key and everything beneath it: one range of the sorted map.
void RemoveKeyTree(KeyMap& keys, std::u16string_view cleanPath) {
    const std::u16string lower = Lower(cleanPath);
    if (lower.empty()) {
        keys.clear();
        return;
    }
    keys.erase(lower);
    const std::u16string prefix = lower + u'\\';
    auto from = keys.lower_bound(prefix);
    auto to = from;
    while (to != keys.end() && to->first.compare(0, prefix.size(), prefix) == 0)
        ++to;
    keys.erase(from, to);
}

// ---- Reading the export form ----

class Parser {
  public:
    Parser(std::u16string text, KeyMap (&roots)[2]) : text_(std::move(text)), roots_(roots) {}

    bool Run() {
        SplitLines();
        std::size_t i = 0;
        while (i < lines_.size() && Trim(lines_[i]).empty())
            ++i;
        if (i == lines_.size() || Trim(lines_[i]) != FromUtf8(kHeader))
            return false;
        for (++i; i < lines_.size(); ++i) {
            std::u16string line(Trim(lines_[i]));
            if (line.empty() || line[0] == u';')
                continue;
            if (line[0] == u'[') {
                if (!Section(line))
                    return false;
                continue;
            }
            // Long hex data is wrapped with a trailing backslash.
            while (IsHexValue(line) && !line.empty() && line.back() == u'\\' &&
                   i + 1 < lines_.size()) {
                line.pop_back();
                line += Trim(lines_[++i]);
            }
            if (!ValueLine(line))
                return false;
        }
        return true;
    }

  private:
    static std::u16string_view Trim(std::u16string_view s) {
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r'))
            ++b;
        while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
            --e;
        return s.substr(b, e - b);
    }

    void SplitLines() {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text_.size(); ++i) {
            if (i == text_.size() || text_[i] == u'\n') {
                lines_.push_back(std::u16string_view(text_).substr(start, i - start));
                start = i + 1;
            }
        }
    }

    static bool IsHexValue(std::u16string_view line) {
        std::size_t eq = line.find(u"=hex");
        return eq != std::u16string_view::npos;
    }

    bool Section(std::u16string_view line) {
        if (line.size() < 2 || line.back() != u']')
            return false;
        std::u16string_view inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner[0] == u'-';
        if (remove)
            inner.remove_prefix(1);
        std::size_t sep = inner.find(u'\\');
        std::u16string_view rootName = inner.substr(0, sep);
        std::u16string_view path =
            sep == std::u16string_view::npos ? std::u16string_view() : inner.substr(sep + 1);
        int root = -1;
        for (int r = 0; r < 2; ++r) {
            if (EqualNoCase(rootName, FromUtf8(kRootNames[r])))
                root = r;
        }
        if (root < 0 && EqualNoCase(rootName, u"HKCU"))
            root = 0;
        if (root < 0 && EqualNoCase(rootName, u"HKCR"))
            root = 1;
        if (root < 0)
            return false;
        std::u16string clean = CleanKey(path);
        if (remove) {
            RemoveKeyTree(roots_[root], clean);
            current_ = nullptr;
        } else {
            current_ = &MakeKey(roots_[root], clean);
        }
        return true;
    }

    // A quoted text with \\ and \" escapes starting at s[pos]; pos ends after it.
    static bool Quoted(std::u16string_view s, std::size_t& pos, std::u16string& out) {
        if (pos >= s.size() || s[pos] != u'"')
            return false;
        out.clear();
        for (++pos; pos < s.size(); ++pos) {
            char16_t c = s[pos];
            if (c == u'"') {
                ++pos;
                return true;
            }
            if (c == u'\\' && pos + 1 < s.size() && (s[pos + 1] == u'\\' || s[pos + 1] == u'"')) {
                c = s[++pos];
            }
            out += c;
        }
        return false;
    }

    static int HexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    static bool HexBytes(std::u16string_view s, std::vector<unsigned char>& out) {
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            if (i == s.size())
                break;
            if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0)
                return false;
            out.push_back(static_cast<unsigned char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1])));
            i += 2;
            while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            if (i < s.size() && s[i] != u',')
                return false;
            ++i;
        }
        return true;
    }

    bool ValueLine(std::u16string_view line) {
        if (!current_)
            return false;  // a value outside a key, or in a deleted key
        std::size_t pos = 0;
        std::u16string name;
        if (line[0] == u'@') {
            pos = 1;
        } else if (!Quoted(line, pos, name)) {
            return false;
        }
        std::u16string_view rest = Trim(line.substr(pos));
        if (rest.empty() || rest[0] != u'=')
            return false;
        std::u16string_view data = Trim(rest.substr(1));

        Value value;
        value.name = name;
        if (data == u"-") {
            current_->Erase(name);
            return true;
        }
        if (!data.empty() && data[0] == u'"') {
            std::size_t p = 0;
            if (!Quoted(data, p, value.text) || p != data.size())
                return false;
        } else if (data.size() > 6 && EqualNoCase(data.substr(0, 6), u"dword:")) {
            std::u16string_view digits = data.substr(6);
            if (digits.empty() || digits.size() > 8)
                return false;
            std::uint32_t n = 0;
            for (char16_t c : digits) {
                int d = HexDigit(c);
                if (d < 0)
                    return false;
                n = n * 16 + static_cast<std::uint32_t>(d);
            }
            value.isNumber = true;
            value.number = n;
        } else if (data.size() >= 7 && EqualNoCase(data.substr(0, 7), u"hex(1):")) {
            std::vector<unsigned char> bytes;
            if (!HexBytes(data.substr(7), bytes) || bytes.size() % 2 != 0)
                return false;
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                value.text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
            }
            if (!value.text.empty() && value.text.back() == u'\0')
                value.text.pop_back();
        } else {
            // Other value types have no place in this store; better set the file
            // aside than drop them silently on the next write.
            return false;
        }
        if (Value* old = current_->Find(name)) {
            *old = std::move(value);
        } else {
            current_->Add(std::move(value));
        }
        return true;
    }

    std::u16string text_;
    KeyMap (&roots_)[2];
    std::vector<std::u16string_view> lines_;
    Key* current_ = nullptr;
};

// ---- Writing it ----

std::string Escaped(std::u16string_view s) {
    std::string out = "\"";
    for (char c : ToUtf8(s)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Texts that would not survive a line-based, UTF-8 file go out as hex(1).
bool NeedsHex(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c < 0x20 && c != u'\t')
            return true;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
            return true;
    }
    return false;
}

std::string HexText(std::u16string_view s) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "hex(1):";
    std::size_t column = out.size();
    auto byte = [&](unsigned b, bool last) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
        if (!last) {
            out += ',';
            column += 3;
            if (column > 76) {
                out += "\\\n  ";
                column = 2;
            }
        }
    };
    for (char16_t c : s) {
        byte(c & 0xFF, false);
        byte(c >> 8, false);
    }
    byte(0, false);
    byte(0, true);
    return out;
}

std::string Serialize(const KeyMap (&roots)[2]) {
    std::string out(kHeader);
    out += "\n\n";
    for (int r = 0; r < 2; ++r) {
        for (const auto& [lower, key] : roots[r]) {
            out += '[';
            out += kRootNames[r];
            if (!key.path.empty()) {
                out += '\\';
                out += ToUtf8(key.path);
            }
            out += "]\n";
            for (const Value& v : key.values) {
                if (v.gone)
                    continue;
                out += v.name.empty() ? std::string("@") : Escaped(v.name);
                out += '=';
                if (v.isNumber) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "dword:%08x", v.number);
                    out += buf;
                } else if (NeedsHex(v.text)) {
                    out += HexText(v.text);
                } else {
                    out += Escaped(v.text);
                }
                out += '\n';
            }
            out += '\n';
        }
    }
    return out;
}

// Settings are a few kilobytes; a store beyond this is not ours to parse.
constexpr std::size_t kMaxStoreBytes = std::size_t{4} << 20;

std::u16string DecodeFile(const std::string& bytes) {
    // Accept a UTF-16 export as a person might drop one in; ours are UTF-8.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return text;
    }
    std::string_view view(bytes);
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    return FromUtf8(view);
}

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
        if (Parser(DecodeFile(bytes), parsed).Run()) {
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
        for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) {
            target = base + "-" + std::to_string(n);
        }
        if (::rename(path.c_str(), target.c_str()) == 0) {
            setAside = target;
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
        const std::string data = Serialize(roots);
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
    impl_->Load();
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::Instance() {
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
        if (old->isNumber == value.isNumber && old->number == value.number &&
            old->text == value.text) {
            return changed;
        }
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
        v.text = std::u16string(value);
        return SetValue(impl_->roots[static_cast<int>(root)], key, name, std::move(v));
    });
}

bool SettingsStore::DeleteValue(SettingsRoot root, std::u16string_view key,
                                std::u16string_view name) {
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
