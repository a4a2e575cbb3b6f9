#include "project/window/project_tree_ctrl.h"

platform::TreeItem CProjectTreeCtrl::FindItem(std::u16string_view text) const {
    (void)text;
    return nullptr;
}
