#pragma once
// The item paths of the build tools' project files, with their wildcards:
// folders and names separated by '\' or '/', '*' and '?' within one name,
// and "**" for any number of folders. Matching ignores case, as the
// projects' own system does; the names found are spelt as the file system
// has them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PathPattern {
  public:
    explicit PathPattern(std::u16string_view text);

    static bool HasWildcards(std::u16string_view text);

    // The leading folders that hold no wildcard, as written, ending with a
    // separator ("..\\Shared\\"), or empty.
    const std::u16string& Fixed() const { return fixed_; }

    // Whether a path written relative to the same folder matches the whole
    // pattern (".\\" and empty parts do not count).
    bool Matches(std::u16string_view path) const;

    // For a walk below Fixed(): the pattern positions reached after the
    // folders walked so far, one flag per position.
    using States = std::vector<std::uint8_t>;
    States Start() const;
    States Step(const States& states, std::u16string_view name) const;
    bool Accepts(const States& states) const { return states[parts_.size()] != 0; }
    // Whether anything below a folder reached with `states` can still match.
    bool Alive(const States& states) const;

  private:
    void Close(States& states) const;  // a "**" may also match no folder

    std::u16string fixed_;
    std::vector<std::u16string> parts_;  // after the fixed folders
};

// Finds the files of a folder tree that a pattern names. The walk enters no
// folder twice (by device and inode, so links that loop cost nothing), never
// follows a link to a folder outside the folder it started in, and lists
// each folder once, so its time follows the files it lists. A pattern never
// walks the whole file system from its root, and one scan lists no more
// than a budget of entries, far beyond any project's tree, so a hostile
// project cannot keep the program listing folders for ever.
class FolderScan {
  public:
    static constexpr std::size_t kEntryBudget = 1000000;
    explicit FolderScan(std::size_t budget = kEntryBudget) : left_(budget) {}

    struct Found {
        std::u16string path;          // as the pattern names it: Fixed() + below
        std::u16string recursiveDir;  // the folders below Fixed(), "" or "a\\b\\"
        std::u16string name;          // the file's name
    };
    // Says whether to leave out a folder below the walk's start ("bin", "a\\obj").
    using Skip = std::function<bool(std::u16string_view relative, bool hidden)>;

    // `folder` is the device folder (with its trailing backslash) the
    // pattern's paths are relative to.
    void Expand(std::u16string_view folder, const PathPattern& pattern, const Skip& skip,
                std::vector<Found>& out);

  private:
    std::size_t left_;  // entries that may still be listed
};
