#pragma once
// A text-keyed map that keeps the iteration order of a 17-bucket hash table:
// buckets in ascending order, the most recently added key first within a
// bucket. That order is part of the project file and of the project window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kStringMapBuckets = 17;

inline std::uint32_t StringMapBucket(std::u16string_view key) {
    std::uint32_t h = 0;
    for (char16_t c : key) {
        h = h * 33 + c;
    }
    return h % kStringMapBuckets;
}

template <class V>
class CStringMap {
  public:
    std::size_t GetCount() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }

    // Setting a key that is present changes its value, not its place.
    void SetAt(std::u16string_view key, V value) {
        if (std::size_t at = Find(key); at != kNone) {
            entries_[at].value = std::move(value);
            return;
        }
        entries_.push_back({std::u16string(key), std::move(value), StringMapBucket(key)});
        if (!slots_.empty() && entries_.size() * 2 <= slots_.size()) {
            Index(entries_.size() - 1);
        } else if (entries_.size() > kLinearCount) {
            Reindex();
        }
    }

    bool Lookup(std::u16string_view key, V& out) const {
        std::size_t at = Find(key);
        if (at == kNone) {
            return false;
        }
        out = entries_[at].value;
        return true;
    }

    bool Contains(std::u16string_view key) const { return Find(key) != kNone; }

    bool RemoveKey(std::u16string_view key) {
        std::size_t at = Find(key);
        if (at == kNone) {
            return false;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        Reindex();
        return true;
    }

    void RemoveAll() {
        entries_.clear();
        entries_.shrink_to_fit();
        slots_.clear();
        slots_.shrink_to_fit();
    }

    // Calls fn(key, value) in the table's iteration order.
    template <class F>
    void ForEach(F&& fn) const {
        for (std::uint32_t bucket = 0; bucket < kStringMapBuckets; ++bucket) {
            for (std::size_t i = entries_.size(); i-- > 0;) {
                if (entries_[i].bucket == bucket) {
                    fn(entries_[i].key, entries_[i].value);
                }
            }
        }
    }

  private:
    // Entries in the order they were added, which gives the order within a
    // bucket. Project items hold maps of three keys, so a small map is
    // searched in place; a large one (only a hostile file makes those) gets
    // an open-addressing index of entry numbers so loading stays linear.
    struct Entry {
        std::u16string key;
        V value;
        std::uint32_t bucket;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kLinearCount = 8;

    static std::size_t Hash(std::u16string_view key) {
        return std::hash<std::u16string_view>{}(key);
    }

    std::size_t Find(std::u16string_view key) const {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].key == key) {
                    return i;
                }
            }
            return kNone;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = Hash(key) & mask; slots_[s] != 0; s = (s + 1) & mask) {
            if (entries_[slots_[s] - 1].key == key) {
                return slots_[s] - 1;
            }
        }
        return kNone;
    }

    void Index(std::size_t entry) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = Hash(entries_[entry].key) & mask;
        while (slots_[s] != 0) {
            s = (s + 1) & mask;
        }
        slots_[s] = static_cast<std::uint32_t>(entry + 1);
    }

    // Sizes the index for the entries (at most half its slots in use) and refills it.
    void Reindex() {
        slots_.clear();
        if (entries_.size() <= kLinearCount) {
            slots_.shrink_to_fit();
            return;
        }
        std::size_t size = 32;
        while (size < entries_.size() * 4) {
            size *= 2;
        }
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Index(i);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // entry number + 1; 0 is a free slot
};
