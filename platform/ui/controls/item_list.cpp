/*
 * Keeps texts and their data values in a vector addressed by position; indexes are checked on
 * entry, so a bad one yields an empty result, a refusal or, for an insertion, an append.
 */
#include "platform/ui/controls/item_list.h"

#include "platform/system/charclass.h"

namespace platform {

int ItemList::SortedIndex(std::u16string_view text) const {
    // A linear scan that counts on the items being sorted already: for "Banana" in "apple",
    // "banana", "cherry" it passes the equal item and returns 2.
    int i = 0;
    while (i < Count() && CompareNoCase(items_[static_cast<std::size_t>(i)].text, text) <= 0) {
        ++i;
    }
    return i;
}

int ItemList::Insert(int index, std::u16string_view text) {
    if (index < 0 || index > Count()) {
        index = Count();
    }
    // Later items move up by one, so indexes kept elsewhere need IndexAfterInsert.
    items_.insert(items_.begin() + index, Item{std::u16string(text), 0});
    return index;
}

bool ItemList::Erase(int index) {
    if (!Valid(index)) {
        return false;
    }
    items_.erase(items_.begin() + index);
    return true;
}

std::u16string ItemList::Text(int index) const {
    return Valid(index) ? items_[static_cast<std::size_t>(index)].text : std::u16string();
}

bool ItemList::SetData(int index, std::intptr_t data) {
    if (!Valid(index)) {
        return false;
    }
    items_[static_cast<std::size_t>(index)].data = data;
    return true;
}

std::intptr_t ItemList::Data(int index) const {
    return Valid(index) ? items_[static_cast<std::size_t>(index)].data : 0;
}

int ItemList::FindExact(std::u16string_view text) const {
    for (int i = 0; i < Count(); ++i) {
        if (EqualNoCase(items_[static_cast<std::size_t>(i)].text, text)) {
            return i;
        }
    }
    return -1;
}

}  // namespace platform
