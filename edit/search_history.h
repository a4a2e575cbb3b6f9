#pragma once
// The last ten texts searched for and the last ten replacements, newest
// first, kept in the settings section of the search's own ("Editor\Search",
// values Find1..Find10 and Replace1..Replace10) beside the Replace dialog's.

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Dialog;
class Window;
}  // namespace platform

enum class HistoryKind { Find, Replace };

class SearchHistory {
  public:
    static constexpr int kSize = 10;

    // From the running application's settings; empty without one.
    static std::vector<std::u16string> Load(HistoryKind kind);
    // `text` becomes the newest entry (an equal older one goes), the list is
    // cut to ten and stored. An empty text is never kept.
    static void Add(HistoryKind kind, std::u16string_view text);

    // Fills the drop-down list `comboId` of `dialog` with the history, its
    // list as wide as the field `fieldId` and the list together.
    static void Fill(platform::Dialog& dialog, int comboId, int fieldId, HistoryKind kind);
    // A choice in the list `comboId` goes into the field `fieldId`, whole
    // and selected; true when `child` was that list.
    static bool Chosen(platform::Dialog& dialog, platform::Window* child, int comboId, int fieldId);
};
