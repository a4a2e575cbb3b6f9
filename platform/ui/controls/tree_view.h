#pragma once
// A tree view: nodes with text, images and owned item data; expand buttons,
// lines and lines at the root; insertion at the end or in sorted position;
// notifications before and after expanding or collapsing (the first can be
// vetoed), on selection change, key down and double tap.

#include <any>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ui/controls/control.h"

namespace platform {

class ImageList;

struct TreeNode {
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    std::any data;  // owned by the node, released with it
    bool expanded = false;
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
};
using TreeItem = TreeNode*;  // null: none, or the root when a parent is meant

enum class TreeInsert { First, Last, Sort };

// A node to insert with InsertSortedItems.
struct TreeItemSpec {
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    std::any data;
};
enum class TreeExpand { Expand, Collapse, Toggle };

class TreeView : public Control {
  public:
    TreeView() : Control(ControlKind::TreeView) {}
    ~TreeView() override;

    TreeItem InsertItem(std::u16string_view text, int image, int selectedImage,
                        TreeItem parent = nullptr, TreeInsert where = TreeInsert::Last);
    // Inserts the items under `parent` exactly where one InsertItem(...,
    // TreeInsert::Sort) after the other would put them, but in n log n time
    // rather than a scan of the siblings per item. Returns the new nodes in
    // the order of `items` (empty when `parent` is not in the tree).
    std::vector<TreeItem> InsertSortedItems(TreeItem parent, std::vector<TreeItemSpec> items);
    // Deletes the node and its children; a deleted selection moves to nothing
    // (NOTIFY_SELCHANGE with NotifyItem() null).
    bool DeleteItem(TreeItem item);
    void DeleteAllItems();
    std::size_t Count() const;

    std::u16string GetItemText(TreeItem item) const;
    void SetItemText(TreeItem item, std::u16string_view text);
    void SetItemImage(TreeItem item, int image, int selectedImage);
    void SetItemData(TreeItem item, std::any data);
    const std::any* GetItemData(TreeItem item) const;  // null for no item
    bool ItemHasChildren(TreeItem item) const { return item && !item->children.empty(); }
    bool IsExpanded(TreeItem item) const { return item && item->expanded; }

    TreeItem GetRoot() const;                // the first top-level node
    TreeItem GetChild(TreeItem item) const;  // null item: the first top-level node
    TreeItem GetNextSibling(TreeItem item) const;
    TreeItem GetPrevSibling(TreeItem item) const;
    TreeItem GetParent(TreeItem item) const { return item ? item->parent : nullptr; }
    TreeItem GetFirstVisible() const;
    TreeItem GetNextVisible(TreeItem item) const;
    TreeItem GetSelected() const { return selected_; }

    // Selects as the program does; it still notifies NOTIFY_SELCHANGE when the
    // selection changes, as the device's tree does.
    bool Select(TreeItem item);
    // `notify` sends the expanding notification first (as a user's action
    // does); the program's own calls usually do not.
    bool Expand(TreeItem item, TreeExpand action, bool notify = false);
    // Sorts the children of `parent` (null: the top level) alphabetically,
    // ignoring case; with `recurse` their children too.
    void SortChildren(TreeItem parent, bool recurse = false);
    void EnsureVisible(TreeItem item);
    void SetImageList(const ImageList* images);
    void SetRedraw(bool on);

    // Details of the last notification.
    TreeItem NotifyItem() const { return notifyItem_; }
    TreeItem NotifyOldItem() const { return notifyOld_; }
    TreeExpand NotifyAction() const { return notifyAction_; }
    int NotifyKey() const { return notifyKey_; }
    // Called by a parent while it handles NOTIFY_ITEMEXPANDING.
    void PreventChange() { vetoed_ = true; }

    int RowHeight() const;
    int Indent() const { return 19; }

    void OnPaint(Surface& surface, const Rect& invalid) override;
    void OnSize(Size client) override;
    bool OnKeyDown(int key, unsigned modifiers) override;
    bool OnChar(char16_t ch) override;
    bool OnMouseDown(Point p, unsigned modifiers) override;
    bool OnDoubleClick(Point p, unsigned modifiers) override;
    void OnVScroll(int code, int position) override;

  protected:
    unsigned WindowStyleFor(std::uint32_t controlStyle) const override;

  private:
    std::vector<std::unique_ptr<TreeNode>>& SiblingsOf(TreeItem parent);
    const std::vector<std::unique_ptr<TreeNode>>& SiblingsOf(TreeItem parent) const;
    bool Contains(TreeItem item) const;
    int Depth(TreeItem item) const;
    std::vector<TreeItem> VisibleNodes() const;
    int VisibleRows() const;
    void SelectByUser(TreeItem item);
    bool ExpandByUser(TreeItem item, TreeExpand action);
    void UpdateScrollBars();
    void Redraw();
    TreeItem ItemAt(Point p, bool& onButton) const;
    // A tap at p: on a node's button it opens or closes the node (null back);
    // on a row it selects the node, which becomes NotifyItem() and comes back.
    TreeItem TapAt(Point p);

    std::vector<std::unique_ptr<TreeNode>> roots_;
    std::unordered_set<const TreeNode*> live_;  // every node now in the tree
    TreeItem selected_ = nullptr;
    const ImageList* images_ = nullptr;
    int top_ = 0;  // first shown row among the visible nodes
    bool redraw_ = true;
    bool vetoed_ = false;
    TreeItem notifyItem_ = nullptr;
    TreeItem notifyOld_ = nullptr;
    TreeExpand notifyAction_ = TreeExpand::Expand;
    int notifyKey_ = 0;
};

}  // namespace platform
