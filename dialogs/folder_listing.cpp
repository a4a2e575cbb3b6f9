// The file browser's listing of one folder, read and ordered in slices.

#include "dialogs/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "dialogs/file_browser_dialog.h"
#include "platform/system/charclass.h"
#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"

namespace {

constexpr std::u16string_view kMyDocuments = u"My Documents";
// The clock is read once in this many entries or items.
constexpr std::size_t kCheckEvery = 512;

std::u16string TrimBlanks(std::u16string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return std::u16string(s.substr(b, e - b));
}

}  // namespace

// The read through the folder: every entry is matched against each
// pattern, and listed once for each that it matches (as a read of the folder
// for each pattern in turn would list it), then once more as a folder when
// the patterns are not "*.*".
struct CFolderListing::Reader {
    std::unique_ptr<DIR, int (*)(DIR*)> dir{nullptr, ::closedir};
    struct Pattern {
        std::u16string wild;
        bool any = false;  // "*"
    };
    std::vector<Pattern> patterns;
    // "*.cpp" and its like, by the extension in lower case: the patterns'
    // indexes. A name's extension finds them without matching each.
    std::unordered_map<std::u16string, std::vector<std::uint8_t>> byExtension;
    std::vector<std::uint8_t> general;  // the others, matched name by name
    bool folders = false;               // a last pass of the folders
    std::vector<std::uint8_t> matched;  // the entry's patterns, in order
    std::u16string extension;

    void AddPattern(std::u16string wild) {
        const auto index = static_cast<std::uint8_t>(std::min<std::size_t>(patterns.size(), 253));
        const std::u16string_view ext =
            std::u16string_view(wild).substr(std::min<std::size_t>(2, wild.size()));
        if (wild.starts_with(u"*.") && !ext.empty() &&
            ext.find_first_of(u"*?.") == std::u16string_view::npos) {
            std::u16string key(ext);
            for (char16_t& c : key)
                c = platform::ToLower(c);
            byExtension[key].push_back(index);
        } else {
            general.push_back(index);
        }
        patterns.push_back({wild, wild == u"*"});
    }
    // The patterns `name` matches, in their order.
    const std::vector<std::uint8_t>& Match(std::u16string_view name) {
        matched.clear();
        if (!byExtension.empty()) {
            if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) {
                extension.assign(name.substr(dot + 1));
                for (char16_t& c : extension)
                    c = platform::ToLower(c);
                if (const auto at = byExtension.find(extension); at != byExtension.end())
                    matched = at->second;
            }
        }
        for (std::uint8_t p : general)
            if (patterns[p].any || platform::NoCaseWildMatch(patterns[p].wild, name))
                matched.push_back(p);
        if (!byExtension.empty() && !general.empty())
            std::sort(matched.begin(), matched.end());
        return matched;
    }
};

CFolderListing::CFolderListing() = default;
CFolderListing::~CFolderListing() = default;

bool CFolderListing::Begin(std::u16string_view folder, std::u16string_view patterns) {
    folder_ = std::u16string(folder);
    atRoot_ = folder.empty();
    auto reader = std::make_unique<Reader>();
    for (std::size_t start = 0; start <= patterns.size();) {
        std::size_t end = patterns.find(u';', start);
        if (end == std::u16string_view::npos)
            end = patterns.size();
        // "*.bas; *.frm": the blank after the semicolon is not part of the pattern.
        std::u16string single = TrimBlanks(patterns.substr(start, end - start));
        start = end + 1;
        if (!single.empty())
            reader->AddPattern(single == u"*.*" ? u"*" : std::move(single));
    }
    reader->folders = patterns != u"*.*";
    reader->dir.reset(::opendir(platform::DeviceToHost(folder_ + u"\\").c_str()));
    if (!reader->dir) {
        platform::SetLastError(errno == ENOENT || errno == ENOTDIR
                                   ? platform::ErrPathNotFound
                                   : platform::DeviceErrorFromErrno(errno));
        return false;
    }
    reader_ = std::move(reader);
    return true;
}

bool CFolderListing::Due(Clock::time_point deadline, std::size_t& counter) const {
    if (++counter < kCheckEvery)
        return false;
    counter = 0;
    return Clock::now() >= deadline;
}

bool CFolderListing::Read(Clock::time_point deadline, std::size_t limit) {
    if (!reader_)
        return true;
    Reader& reader = *reader_;
    DIR* dir = reader.dir.get();
    const int dfd = ::dirfd(dir);
    std::size_t counter = 0;
    while (true) {
        if (limit == 0)
            return false;
        const dirent* e = ::readdir(dir);
        if (e == nullptr)
            break;
        --limit;
        const std::string_view raw(e->d_name);
        if (raw[0] == '.')
            continue;  // ".", ".." and the dot-files and dot-folders every host file manager hides
        const std::u16string name = platform::FromUtf8(raw);
        const std::vector<std::uint8_t>& matched = reader.Match(name);
        const bool maybeFolder = reader.folders && (e->d_type == DT_DIR || e->d_type == DT_LNK ||
                                                    e->d_type == DT_UNKNOWN);
        if (matched.empty() && !maybeFolder)
            continue;
        struct stat st;
        const bool details = ::fstatat(dfd, e->d_name, &st, 0) == 0 ||
                             ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        // Named but not searchable: the folder's own record still says
        // whether it is a folder; nothing else is known.
        const bool folder = details ? S_ISDIR(st.st_mode) : e->d_type == DT_DIR;
        const bool usable =
            name.find(u'\\') == std::u16string::npos && platform::ToUtf8(name) == raw;
        const std::int64_t size = details && !folder ? static_cast<std::int64_t>(st.st_size) : 0;
        const std::int64_t time = details ? static_cast<std::int64_t>(st.st_mtim.tv_sec) : 0;
        std::uint32_t nameAt = kNewName;
        for (std::uint8_t pass : matched)
            nameAt = Add(name, nameAt, folder, details, usable, size, time, pass);
        if (folder && reader.folders)  // only the files carry a size and a date here
            Add(name, nameAt, true, false, usable, 0, 0, 254);
        if (names_.Size() >= std::numeric_limits<std::uint32_t>::max() - 0x10000) {
            StopReading();  // no room for more names
            return true;
        }
        if (Due(deadline, counter))
            return false;
    }
    reader_.reset();
    FinishReading();
    return true;
}

void CFolderListing::StopReading() {
    if (!reader_)
        return;
    reader_.reset();
    stopped_ = true;
    FinishReading();
}

std::uint32_t CFolderListing::Add(std::u16string_view name, std::uint32_t nameAt, bool folder,
                                  bool details, bool usable, std::int64_t size, std::int64_t time,
                                  std::uint8_t pass) {
    Item item;
    item.size = size;
    item.time = time;
    item.nameLength = static_cast<std::uint16_t>(
        std::min<std::size_t>(name.size(), std::numeric_limits<std::uint16_t>::max()));
    // An entry listed twice (two patterns match it) keeps one copy of its name.
    const bool again = nameAt != kNewName;
    item.nameAt =
        again ? nameAt : static_cast<std::uint32_t>(names_.Append(name.data(), item.nameLength));
    item.type = again ? items_[items_.Size() - 1].type : TypeOf(name);
    item.flags = static_cast<std::uint8_t>((folder ? kFolder : 0) | (details ? kDetails : 0) |
                                           (usable ? kUsable : 0));
    item.pass = pass;
    items_.Push(item);
    return item.nameAt;
}

std::uint32_t CFolderListing::TypeOf(std::u16string_view name) {
    // The type text depends on the extension alone (the whole name without a dot).
    const std::size_t dot = name.rfind(u'.');
    std::u16string key(dot == std::u16string_view::npos ? name : name.substr(dot + 1));
    for (char16_t& c : key)
        c = platform::ToUpper(c);
    const auto [at, added] =
        typeOfExtension_.try_emplace(std::move(key), static_cast<std::uint32_t>(types_.size()));
    if (added)
        types_.push_back(CFileBrowserDialog::TypeText(name));
    return at->second;
}

void CFolderListing::FinishReading() {
    if (atRoot_) {
        // The root always leads back to the user's folder, whatever the host root holds.
        CBlocks<Item, 10> kept;
        for (std::uint32_t e = 0; e < items_.Size(); ++e)
            if (!platform::EqualNoCase(Name(e), kMyDocuments))
                kept.Push(items_[e]);
        items_ = std::move(kept);
        Add(kMyDocuments, kNewName, true, false, true, 0, 0, 255);
    }
    typeOfExtension_ = {};  // only needed while reading
}

CFileEntry CFolderListing::Entry(std::uint32_t entry) const {
    CFileEntry e;
    e.Name = std::u16string(Name(entry));
    e.FullPath = folder_ + u"\\" + e.Name;
    e.Folder = IsFolder(entry);
    e.Details = HasDetails(entry);
    e.Usable = IsUsable(entry);
    e.Size = Size(entry);
    e.Time = Time(entry);
    e.Type = TypeText(entry);
    return e;
}

bool CFolderListing::NameLess::operator()(const NameRef& a, const NameRef& b) const {
    const std::u16string_view x(a.text, a.length), y(b.text, b.length);
    // Names that share a long start ("file_") compare that part as it is:
    // equal characters are equal in any case.
    std::size_t same = 0;
    const std::size_t n = std::min(x.size(), y.size());
    while (same < n && x[same] == y[same])
        ++same;
    const int c = platform::CompareNoCase(x.substr(same), y.substr(same));
    return c != 0 ? c < 0 : x < y;
}

void CFolderListing::StartOrdering(int column) {
    column_ = column;
    if (!ranked_) {
        // The names' order comes first: the ranks every later sort by name
        // compares, and the order each pass listed its entries in.
        std::vector<NameRef> all(items_.Size());
        for (std::uint32_t i = 0; i < all.size(); ++i)
            all[i] = {&names_[items_[i].nameAt], items_[i].nameLength, i};
        naming_ = SlicedSort<NameRef, NameLess>(std::move(all), NameLess{});
        phase_ = Phase::Naming;
        firstOrdering_ = true;
        return;
    }
    StartSorting();
}

void CFolderListing::StartSorting() {
    keyed_.clear();
    keyed_.reserve(items_.Size());
    position_ = 0;
    phase_ = Phase::Keying;
}

// One chunk of the work between two sorts: true when the phase is done.
bool CFolderListing::Chunk() {
    const std::size_t end = std::min(position_ + kChunk, items_.Size());
    switch (phase_) {
        case Phase::Ranking:
            // Names equal but for case share a rank.
            for (; position_ < end; ++position_) {
                const NameRef& name = byName_[position_];
                if (position_ > 0) {
                    const NameRef& before = byName_[position_ - 1];
                    if (platform::CompareNoCase({before.text, before.length},
                                                {name.text, name.length}) != 0)
                        ++rank_;
                }
                items_[name.entry].rank = rank_;
            }
            break;
        case Phase::Placing:
            // Before any sort the rows stand pass by pass, each pass in the names' order.
            for (; position_ < end; ++position_) {
                const std::uint32_t entry = byName_[position_].entry;
                order_[passStart_[items_[entry].pass]++] = entry;
            }
            break;
        case Phase::Keying:
            for (; position_ < end; ++position_) {
                const std::uint32_t entry = Row(position_);
                const Item& item = items_[entry];
                std::int64_t key = item.rank;
                if (column_ == 1)
                    key = item.size;
                else if (column_ == 2)
                    key = item.time;
                else if (column_ == 3)
                    key = typeRank_[item.type];
                keyed_.push_back({key, entry, (item.flags & kFolder) != 0 ? 0u : 1u});
            }
            break;
        default:
            break;
    }
    return position_ == items_.Size();
}

void CFolderListing::RankTypes() {
    // The types' order, by their texts; few, however many files.
    std::vector<std::uint32_t> types(types_.size());
    for (std::uint32_t t = 0; t < types.size(); ++t)
        types[t] = t;
    std::stable_sort(types.begin(), types.end(), [this](std::uint32_t a, std::uint32_t b) {
        return platform::CompareNoCase(types_[a], types_[b]) < 0;
    });
    typeRank_.assign(types_.size(), 0);
    for (std::size_t i = 0; i < types.size(); ++i)
        typeRank_[types[i]] =
            i > 0 && platform::CompareNoCase(types_[types[i - 1]], types_[types[i]]) == 0
                ? typeRank_[types[i - 1]]
                : static_cast<std::uint32_t>(i);
}

bool CFolderListing::Order(Clock::time_point deadline) {
    while (phase_ != Phase::Idle) {
        bool done = false;
        switch (phase_) {
            case Phase::Naming:
                done = naming_.Step(kCheckEvery * 8);
                if (done) {
                    byName_ = naming_.Take();
                    position_ = 0;
                    rank_ = 0;
                    phase_ = Phase::Ranking;
                }
                break;
            case Phase::Ranking:
                if (Chunk()) {
                    passStart_.assign(257, 0);
                    for (std::uint32_t e = 0; e < items_.Size(); ++e)
                        ++passStart_[items_[e].pass + 1u];
                    for (std::size_t p = 1; p < passStart_.size(); ++p)
                        passStart_[p] += passStart_[p - 1];
                    order_.assign(items_.Size(), 0);
                    position_ = 0;
                    phase_ = Phase::Placing;
                }
                break;
            case Phase::Placing:
                if (Chunk()) {
                    byName_ = {};
                    RankTypes();
                    ranked_ = true;
                    StartSorting();
                }
                break;
            case Phase::Keying:
                if (Chunk()) {
                    sorting_ = SlicedSort<Keyed, KeyedLess>(std::move(keyed_), KeyedLess{});
                    keyed_ = {};
                    phase_ = Phase::Sorting;
                }
                break;
            case Phase::Sorting:
                if (sorting_.Step(kCheckEvery * 32)) {
                    const std::vector<Keyed> sorted = sorting_.Take();
                    order_.resize(sorted.size());
                    for (std::size_t i = 0; i < sorted.size(); ++i)
                        order_[i] = sorted[i].entry;
                    phase_ = Phase::Idle;
                    firstOrdering_ = false;
                }
                break;
            case Phase::Idle:
                break;
        }
        if (phase_ != Phase::Idle && Clock::now() >= deadline)
            return false;
    }
    return true;
}

double CFolderListing::OrderProgress() const {
    // The names' sort is most of the work of a first ordering.
    if (phase_ == Phase::Naming)
        return naming_.Progress() * 0.8;
    if (phase_ == Phase::Ranking || phase_ == Phase::Placing)
        return 0.8;
    if (phase_ == Phase::Keying || phase_ == Phase::Sorting) {
        const double part = phase_ == Phase::Sorting ? sorting_.Progress() : 0.0;
        return firstOrdering_ ? 0.8 + part * 0.2 : part;
    }
    return 1.0;
}

std::size_t CFolderListing::BytesHeld() const {
    std::size_t bytes = items_.BytesHeld() + names_.BytesHeld() +
                        order_.capacity() * sizeof(std::uint32_t) +
                        typeRank_.capacity() * sizeof(std::uint32_t);
    for (const std::u16string& t : types_)
        bytes += sizeof(std::u16string) + t.capacity() * sizeof(char16_t);
    return bytes;
}
