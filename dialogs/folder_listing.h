#pragma once
// CFolderListing: the entries of one folder as the file browser lists them,
// read and ordered a slice at a time (a folder may hold a million files and
// the window keeps answering meanwhile). Each entry costs a few dozen bytes
// and its name; the texts the columns show are made only for the rows
// painted.
//
//   CFolderListing listing;
//   if (!listing.Begin(folder, u"*.cpp;*.h")) ... cannot be read
//   while (!listing.Read(deadline)) ...       // entries in the order read
//   listing.StartOrdering(column);
//   while (!listing.Order(deadline)) ...
//   listing.Row(0) ...                        // the sorted rows

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialogs/sliced_sort.h"

struct CFileEntry;

// Items kept in blocks of 2^Shift that never move: growing costs no copy of
// what is held, and never holds the old and the new storage at once.
template <class T, unsigned Shift>
class CBlocks {
  public:
    static constexpr std::size_t kBlock = std::size_t{1} << Shift;
    std::size_t Size() const { return size_; }
    T& operator[](std::size_t i) { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> Shift][i & (kBlock - 1)]; }
    void Push(const T& item) { *Room(1) = item, ++size_; }
    // Appends `n` items kept in one block (where the rest of the current
    // block is too short, it is left unused); returns where they start.
    std::size_t Append(const T* items, std::size_t n) {
        if ((size_ & (kBlock - 1)) + n > kBlock)
            size_ = (size_ | (kBlock - 1)) + 1;
        std::copy(items, items + n, Room(n));
        size_ += n;
        return size_ - n;
    }
    std::size_t BytesHeld() const {
        return blocks_.size() * kBlock * sizeof(T) + blocks_.capacity() * sizeof(blocks_[0]);
    }

  private:
    T* Room(std::size_t n) {
        if (n > 0 && (size_ >> Shift) >= blocks_.size())
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
        return blocks_.empty() ? nullptr : &(*this)[size_];
    }
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

class CFolderListing {
  public:
    using Clock = std::chrono::steady_clock;

    CFolderListing();
    ~CFolderListing();
    CFolderListing(const CFolderListing&) = delete;
    CFolderListing& operator=(const CFolderListing&) = delete;

    // Starts listing a device folder ("" is the root) for the patterns
    // ("*.cpp;*.h"; with any pattern but "*.*" the folders are listed too).
    // False, with nothing listed, when the folder cannot be read.
    bool Begin(std::u16string_view folder, std::u16string_view patterns);
    // Reads entries until `deadline` or `limit` of them were looked at; true
    // when every entry is read (or the reading was stopped).
    bool Read(Clock::time_point deadline, std::size_t limit = SIZE_MAX);
    // Ends the reading early; what was read stays listed.
    void StopReading();
    bool Reading() const { return reader_ != nullptr; }
    bool Stopped() const { return stopped_; }

    // Orders the entries by `column` (0 name, 1 size, 2 date, 3 type), folders
    // first, keeping the order of entries that compare equal, as a stable
    // sort of the rows shown now does. Until Order is done the rows keep
    // the order they had.
    void StartOrdering(int column);
    bool Order(Clock::time_point deadline);
    bool Ordering() const { return phase_ != Phase::Idle; }
    // 0 to 1, for the progress shown.
    double OrderProgress() const;

    std::size_t Count() const { return items_.Size(); }
    // Row `row` of the list: an entry's index. Before the first ordering the
    // rows are the entries in the order read.
    std::uint32_t Row(std::size_t row) const {
        return order_.empty() ? static_cast<std::uint32_t>(row) : order_[row];
    }
    std::u16string_view Name(std::uint32_t entry) const {
        const Item& i = items_[entry];
        return {&names_[i.nameAt], i.nameLength};
    }
    bool IsFolder(std::uint32_t entry) const { return (items_[entry].flags & kFolder) != 0; }
    bool HasDetails(std::uint32_t entry) const { return (items_[entry].flags & kDetails) != 0; }
    bool IsUsable(std::uint32_t entry) const { return (items_[entry].flags & kUsable) != 0; }
    std::int64_t Size(std::uint32_t entry) const { return items_[entry].size; }
    std::int64_t Time(std::uint32_t entry) const { return items_[entry].time; }
    // The type text of the name (CFileBrowserDialog::TypeText), made once per type.
    const std::u16string& TypeText(std::uint32_t entry) const { return types_[items_[entry].type]; }
    // Entries of one type share its id, below TypeCount.
    std::uint32_t TypeId(std::uint32_t entry) const { return items_[entry].type; }
    std::size_t TypeCount() const { return types_.size(); }
    CFileEntry Entry(std::uint32_t entry) const;

    // What the listing holds beyond its texts, for the benchmark's figures.
    std::size_t BytesHeld() const;

  private:
    static constexpr std::uint8_t kFolder = 1, kDetails = 2, kUsable = 4;
    struct Item {
        std::int64_t size = 0;
        std::int64_t time = 0;
        std::uint32_t nameAt = 0;  // in names_
        std::uint32_t type = 0;    // in types_
        std::uint32_t rank = 0;    // by name, case left aside; equal names share one
        std::uint16_t nameLength = 0;
        std::uint8_t flags = 0;
        std::uint8_t pass = 0;  // which pattern listed it (254 the folders, 255 My Documents)
    };
    struct Reader;
    static constexpr std::uint32_t kNewName = 0xFFFFFFFF;
    // A name as the names' sort moves it: its text at hand, not behind its entry.
    struct NameRef {
        const char16_t* text;
        std::uint32_t length;
        std::uint32_t entry;
    };
    struct NameLess {
        bool operator()(const NameRef& a, const NameRef& b) const;
    };
    struct Keyed {
        std::int64_t key;
        std::uint32_t entry;
        std::uint32_t file;  // folders (0) come first
    };
    struct KeyedLess {
        bool operator()(const Keyed& a, const Keyed& b) const {
            return a.file != b.file ? a.file < b.file : a.key < b.key;
        }
    };
    // A first ordering sorts the names, ranks them and places the rows as
    // listed; every ordering then takes each row's key and sorts by it.
    enum class Phase { Idle, Naming, Ranking, Placing, Keying, Sorting };
    static constexpr std::size_t kChunk = 16384;

    // Adds an entry; returns where its name is kept, to be given as
    // `nameAt` for the same name listed again (kNewName the first time).
    std::uint32_t Add(std::u16string_view name, std::uint32_t nameAt, bool folder, bool details,
                      bool usable, std::int64_t size, std::int64_t time, std::uint8_t pass);
    std::uint32_t TypeOf(std::u16string_view name);
    void FinishReading();
    void StartSorting();
    bool Chunk();
    void RankTypes();
    bool Due(Clock::time_point deadline, std::size_t& counter) const;

    CBlocks<Item, 10> items_;
    CBlocks<char16_t, 14> names_;  // every name, one after another
    std::vector<std::u16string> types_;
    std::vector<std::uint32_t> typeRank_;  // by type id, once ordered
    std::unordered_map<std::u16string, std::uint32_t> typeOfExtension_;
    std::vector<std::uint32_t> order_;  // rows -> entries; empty: as read
    std::unique_ptr<Reader> reader_;
    std::u16string folder_;
    bool atRoot_ = false;
    bool stopped_ = false;
    bool ranked_ = false;  // the names' ranks are known
    bool firstOrdering_ = false;
    Phase phase_ = Phase::Idle;
    int column_ = 0;
    SlicedSort<NameRef, NameLess> naming_;
    SlicedSort<Keyed, KeyedLess> sorting_;
    std::vector<NameRef> byName_;  // the names' order, while ranks and rows are made of it
    std::vector<Keyed> keyed_;
    std::vector<std::size_t> passStart_;
    std::size_t position_ = 0;
    std::uint32_t rank_ = 0;
};
