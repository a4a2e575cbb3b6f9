#pragma once
// The settings' keys in memory: each root a sorted map of keys by lower-cased path,
// each key its values in the order they were added. The store and its file form share it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::settings_keys {

std::u16string Lower(std::u16string_view s);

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
bool HasKey(const KeyMap& keys, const std::u16string& lower);
// "a\\b\\" and "\\a\\\\b" are the key "a\\b".
std::u16string CleanKey(std::u16string_view key);
// The key of `cleanPath`, made when it is not there.
Key& MakeKey(KeyMap& keys, std::u16string_view cleanPath);
// The key and everything beneath it: one range of the sorted map.
void RemoveKeyTree(KeyMap& keys, std::u16string_view cleanPath);

}  // namespace platform::settings_keys
