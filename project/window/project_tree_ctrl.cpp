#include "project/window/project_tree_ctrl.h"

#include <string>

#include "platform/system/charclass.h"

namespace {

std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = platform::ToLower(c);
    }
    return out;
}

}  // namespace

platform::TreeItem CProjectTreeCtrl::FindItem(std::u16string_view text) const {
    const platform::TreeItem first = GetRoot();
    if (text.empty() || first == nullptr) {
        return nullptr;
    }
    // Depth first through every node, collapsed branches included, round
    // from the end of the tree to its first node.
    auto next = [&](platform::TreeItem n) -> platform::TreeItem {
        if (platform::TreeItem child = GetChild(n)) {
            return child;
        }
        for (; n != nullptr; n = GetParent(n)) {
            if (platform::TreeItem sibling = GetNextSibling(n)) {
                return sibling;
            }
        }
        return first;
    };
    const std::u16string wanted = Lower(text);
    auto matches = [&](platform::TreeItem n) {
        return Lower(GetItemText(n)).find(wanted) != std::u16string::npos;
    };
    // The current node is the first candidate, so a node that still matches
    // the longer text keeps the selection; then the walk goes on downward.
    const platform::TreeItem start = GetSelected() != nullptr ? GetSelected() : first;
    platform::TreeItem n = start;
    do {
        if (matches(n)) {
            return n;
        }
        n = next(n);
    } while (n != start);
    return nullptr;
}
