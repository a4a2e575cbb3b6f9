#pragma once
// A text-keyed map that keeps the iteration order of a 17-bucket hash table:
// buckets in ascending order, the most recently added key first within a
// bucket. That order is part of the project file and of the project window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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
    CStringMap() = default;
    // The index points into the buckets, so a copy rebuilds it; a move keeps
    // the list nodes and with them the index.
    CStringMap(const CStringMap& other) { CopyFrom(other); }
    CStringMap& operator=(const CStringMap& other) {
        if (this != &other) {
            CopyFrom(other);
        }
        return *this;
    }
    CStringMap(CStringMap&&) noexcept = default;
    CStringMap& operator=(CStringMap&&) noexcept = default;

    std::size_t GetCount() const { return index_.size(); }
    bool IsEmpty() const { return index_.empty(); }

    // Setting a key that is present changes its value, not its place.
    void SetAt(std::u16string_view key, V value) {
        if (auto it = index_.find(std::u16string(key)); it != index_.end()) {
            it->second->second = std::move(value);
            return;
        }
        if (!buckets_) {
            buckets_ = std::make_unique<Buckets>();
        }
        auto& bucket = (*buckets_)[StringMapBucket(key)];
        bucket.emplace_front(std::u16string(key), std::move(value));
        index_.emplace(bucket.front().first, bucket.begin());
    }

    bool Lookup(std::u16string_view key, V& out) const {
        auto it = index_.find(std::u16string(key));
        if (it == index_.end()) {
            return false;
        }
        out = it->second->second;
        return true;
    }

    bool Contains(std::u16string_view key) const {
        return index_.find(std::u16string(key)) != index_.end();
    }

    bool RemoveKey(std::u16string_view key) {
        auto it = index_.find(std::u16string(key));
        if (it == index_.end()) {
            return false;
        }
        (*buckets_)[StringMapBucket(key)].erase(it->second);
        index_.erase(it);
        return true;
    }

    void RemoveAll() {
        index_.clear();
        buckets_.reset();
    }

    // Calls fn(key, value) in the table's iteration order.
    template <class F>
    void ForEach(F&& fn) const {
        if (!buckets_) {
            return;
        }
        for (const auto& bucket : *buckets_) {
            for (const auto& [key, value] : bucket) {
                fn(key, value);
            }
        }
    }

  private:
    using Entry = std::pair<std::u16string, V>;
    using Buckets = std::array<std::list<Entry>, kStringMapBuckets>;

    void CopyFrom(const CStringMap& other) {
        index_.clear();
        buckets_.reset();
        if (!other.buckets_) {
            return;
        }
        buckets_ = std::make_unique<Buckets>(*other.buckets_);
        for (auto& bucket : *buckets_) {
            for (auto it = bucket.begin(); it != bucket.end(); ++it) {
                index_.emplace(it->first, it);
            }
        }
    }

    // Made on the first insertion: files may hold many empty maps.
    std::unique_ptr<Buckets> buckets_;
    std::unordered_map<std::u16string, typename std::list<Entry>::iterator> index_;
};
