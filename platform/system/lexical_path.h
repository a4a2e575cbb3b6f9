#pragma once
// The lexical walk of a path's names: "." and empty names are dropped, ".."
// takes back the name before it and never climbs above the root. One walk
// for device paths, host paths, the file browser and project files.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Appends the names of `path` (split at any of `separators`) to `parts`,
// resolving "." and ".." against what `parts` holds already. `up` is asked
// first at each ".." with the parts so far; when it returns true it has
// stepped up itself (a name whose parent lies elsewhere). Returns true when a
// ".." would have gone above the root, which stays put.
template <typename Char, typename Up>
bool PushPathParts(std::basic_string_view<Char> path, std::basic_string_view<Char> separators,
                   std::vector<std::basic_string<Char>>& parts, Up&& up) {
    bool pastRoot = false;
    std::size_t i = 0;
    while (i < path.size()) {
        const std::size_t end = std::min(path.find_first_of(separators, i), path.size());
        const std::basic_string_view<Char> part = path.substr(i, end - i);
        i = end + 1;
        if (part.empty() || (part.size() == 1 && part[0] == Char('.')))
            continue;
        if (part.size() == 2 && part[0] == Char('.') && part[1] == Char('.')) {
            if (up(parts))
                continue;
            if (parts.empty())
                pastRoot = true;
            else
                parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
    return pastRoot;
}

template <typename Char>
bool PushPathParts(std::basic_string_view<Char> path, std::basic_string_view<Char> separators,
                   std::vector<std::basic_string<Char>>& parts) {
    return PushPathParts(path, separators, parts,
                         [](const std::vector<std::basic_string<Char>>&) { return false; });
}

// The parts joined after a leading separator each ("/a/b"); "" for none.
template <typename Char>
std::basic_string<Char> JoinPathParts(const std::vector<std::basic_string<Char>>& parts,
                                      Char separator) {
    std::basic_string<Char> out;
    for (const auto& part : parts) {
        out += separator;
        out += part;
    }
    return out;
}

}  // namespace platform
