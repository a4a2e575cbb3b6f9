#pragma once
// The recent-file list: at most N full paths, most recent first. Adding a path
// that is already there (in any letter case) moves it to the front. It is kept
// in a profile section as "File1".."FileN".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Profile;

class RecentFileList {
  public:
    // `firstCommand` is the command of entry 1 (entry n gets firstCommand + n - 1).
    RecentFileList(std::u16string section, std::u16string entryFormat, std::size_t capacity,
                   std::uint32_t firstCommand = 57616);

    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    // Entry index 0 is the most recent; an index past the end gives the empty text.
    const std::u16string& Entry(std::size_t index) const;
    const std::vector<std::u16string>& Entries() const { return entries_; }
    std::uint32_t FirstCommand() const { return firstCommand_; }

    // Empty paths are not kept.
    void Add(std::u16string_view path);
    void Remove(std::size_t index);

    void Load(Profile& profile);
    // Writes every entry and deletes the values of the slots left empty.
    // Another copy of the program may have saved its list meanwhile: what
    // this list added and removed since it was loaded or saved is applied,
    // in order, to the list the profile holds now, so neither copy's files
    // are lost; the list then holds that result.
    void Save(Profile& profile);

    // The menu text of entry index: "&<n> " and the display name with '&' doubled.
    std::u16string MenuText(std::size_t index) const;

    // The short form shown in the menu: see recent_file_list.cpp.
    static std::u16string DisplayName(std::u16string_view path, std::size_t maxLength = 24);

  private:
    std::u16string EntryName(std::size_t index) const;

    std::u16string section_;
    std::u16string entryFormat_;
    std::size_t capacity_;
    std::uint32_t firstCommand_;
    std::vector<std::u16string> entries_;
    // Adds (true) and removals (false) since the last load or save.
    std::vector<std::pair<bool, std::u16string>> changes_;
};

}  // namespace platform
