#pragma once
// CProjectTreeCtrl: the project window's tree, with a type-ahead search.

#include <string_view>

#include "platform/ui/controls/tree_view.h"

class CProjectTreeCtrl : public platform::TreeView {
  public:
    // The next node after the selected one (wrapping round from the end of the
    // tree to its first node, through collapsed branches too) whose text
    // contains `text`, ignoring case; null for none or for an empty text. The
    // selected node itself is never tested.
    platform::TreeItem FindItem(std::u16string_view text) const;
};
