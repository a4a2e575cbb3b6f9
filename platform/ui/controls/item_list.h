#pragma once
// The texts and item data of a list box or a combo box, and how an index kept
// on an item elsewhere (a selection, a mark) follows it as items come and go.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An index kept on an item, after an item is inserted at `at`.
inline int IndexAfterInsert(int index, int at) {
    return index >= at ? index + 1 : index;
}
// An index kept on an item, after the item at `at` is erased: -1 when it was that one.
inline int IndexAfterErase(int index, int at) {
    return index == at ? -1 : index > at ? index - 1 : index;
}

class ItemList {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Where a text goes in a sorted list: after every item that sorts before
    // or equal to it, ignoring case.
    int SortedIndex(std::u16string_view text) const;
    // Inserts at `index` (out of range appends) with data 0; returns where it went.
    int Insert(int index, std::u16string_view text);
    bool Erase(int index);
    void Clear() { items_.clear(); }
    std::u16string Text(int index) const;  // empty out of range
    bool SetData(int index, std::intptr_t data);
    std::intptr_t Data(int index) const;            // 0 out of range
    int FindExact(std::u16string_view text) const;  // ignoring case; -1 none

  private:
    struct Item {
        std::u16string text;
        std::intptr_t data = 0;
    };
    bool Valid(int index) const { return index >= 0 && index < Count(); }

    std::vector<Item> items_;
};

}  // namespace platform
