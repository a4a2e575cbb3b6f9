#pragma once
// CProjectTreeCtrl: the project window's tree, with a type-ahead search.

#include <string_view>

#include "platform/ui/controls/tree_view.h"

class CProjectTreeCtrl : public platform::TreeView {
  public:
    // The first node, from the selected one on (wrapping round from the end of
    // the tree to its first node, through collapsed branches too), whose text
    // contains `text`, ignoring case; null for none or for an empty text. The
    // selected node is tested first, so a node that still matches stays.
    platform::TreeItem FindItem(std::u16string_view text) const;
};
