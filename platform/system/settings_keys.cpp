#include "platform/system/settings_keys.h"

#include "platform/system/charclass.h"

namespace platform::settings_keys {

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        c = ToLower(c);
    return out;
}

bool HasKey(const KeyMap& keys, const std::u16string& lower) {
    if (keys.count(lower) != 0)
        return true;
    if (lower.empty())
        return false;
    const std::u16string prefix = lower + u'\\';
    auto it = keys.lower_bound(prefix);
    return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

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

Key& MakeKey(KeyMap& keys, std::u16string_view cleanPath) {
    auto [it, inserted] = keys.try_emplace(Lower(cleanPath));
    if (inserted)
        it->second.path = std::u16string(cleanPath);
    return it->second;
}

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

}  // namespace platform::settings_keys
