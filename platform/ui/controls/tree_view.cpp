/*
 * Keeps a tree of owned nodes and turns it into rows for painting, hit testing, keys and
 * scrolling. Nodes live in nested vectors of owning pointers, while live_ holds their addresses,
 * so a handle can be checked before it is followed. VisibleNodes flattens the open branches into a
 * list; an index in it less top_ gives the row on screen. Keys and taps end in Select and Expand,
 * which fill the notify fields and then call Notify. The parent may alter the tree inside that
 * call, so handles are looked up again afterwards.
 */
#include "platform/ui/controls/tree_view.h"

#include <algorithm>

#include "platform/system/charclass.h"
#include "platform/ui/gfx/image_list.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

namespace {

// Frees nodes one level after another: freeing a branch many thousands of
// levels deep node inside node would use a stack frame per level.
void FreeNodes(std::vector<std::unique_ptr<TreeNode>> nodes) {
    // The children are moved out before their node dies at the end of the pass, so its destructor
    // finds only empty pointers and has nothing to descend into.
    while (!nodes.empty()) {
        std::unique_ptr<TreeNode> node = std::move(nodes.back());
        nodes.pop_back();
        for (auto& child : node->children)
            nodes.push_back(std::move(child));
    }
}

}  // namespace

TreeView::~TreeView() {
    // Must run before the members are destroyed: roots_ left full would free itself recursively,
    // child inside parent.
    FreeNodes(std::move(roots_));
}

unsigned TreeView::WindowStyleFor(std::uint32_t controlStyle) const {
    return Control::WindowStyleFor(controlStyle) | WINDOW_BORDER | WINDOW_DOUBLECLICKS |
           WINDOW_VSCROLL;
}

int TreeView::RowHeight() const {
    // The taller of text and image wins, with two pixels to spare and 16 as the floor: a font
    // height of 13 gives 15 and so 16, and with 20-pixel images the row becomes 22. The floor also
    // keeps the divisions by RowHeight() away from zero.
    int h = GetFont().Metrics().height + 2;
    if (images_ != nullptr)
        h = std::max(h, images_->ImageSize().height + 2);
    return std::max(h, 16);
}

int TreeView::VisibleRows() const {
    // Counts whole rows only, so a height of 100 with 16-pixel rows gives 6. A window too small
    // for one row still counts as 1, which keeps paging moving.
    return std::max(1, ClientRect().Height() / RowHeight());
}

bool TreeView::Contains(TreeItem item) const {
    // Looks up the address alone and does not follow it, so a handle to a deleted node can be
    // asked about.
    return item != nullptr && live_.count(item) != 0;
}

std::vector<std::unique_ptr<TreeNode>>& TreeView::SiblingsOf(TreeItem parent) {
    // A non-null parent is followed unchecked; callers test it with Contains first.
    return parent == nullptr ? roots_ : parent->children;
}

const std::vector<std::unique_ptr<TreeNode>>& TreeView::SiblingsOf(TreeItem parent) const {
    return parent == nullptr ? roots_ : parent->children;
}

void TreeView::Redraw() {
    // While redraw is off the scroll range and top_ go stale too, not just the picture.
    // SetRedraw(true) comes through here and brings both up to date.
    if (redraw_) {
        UpdateScrollBars();
        Invalidate();
    }
}

TreeItem TreeView::InsertItem(std::u16string_view text, int image, int selectedImage,
                              TreeItem parent, TreeInsert where) {
    if (parent != nullptr && !Contains(parent))
        return nullptr;
    auto node = std::make_unique<TreeNode>();
    node->text = text;
    node->image = image;
    node->selectedImage = selectedImage;
    node->parent = parent;
    // Taken now because the move into the sibling list empties `node`. Later inserts shift the
    // owning pointers but not the nodes, so the handle stays good until the node is deleted.
    TreeItem item = node.get();
    auto& siblings = SiblingsOf(parent);
    auto at = siblings.end();
    if (where == TreeInsert::First) {
        at = siblings.begin();
    } else if (where == TreeInsert::Sort) {
        // After every sibling that sorts before or equal to it.
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](const auto& s) { return CompareNoCase(s->text, text) > 0; });
    }
    siblings.insert(at, std::move(node));
    // Without this entry the other methods would treat the new handle as unknown.
    live_.insert(item);
    Redraw();
    return item;
}

std::vector<TreeItem> TreeView::InsertSortedItems(TreeItem parent,
                                                  std::vector<TreeItemSpec> items) {
    std::vector<TreeItem> made;
    if (parent != nullptr && !Contains(parent))
        return made;
    made.reserve(items.size());
    std::vector<std::unique_ptr<TreeNode>> nodes;
    nodes.reserve(items.size());
    for (TreeItemSpec& spec : items) {
        auto node = std::make_unique<TreeNode>();
        node->text = std::move(spec.text);
        node->image = spec.image;
        node->selectedImage = spec.selectedImage;
        node->data = std::move(spec.data);
        node->parent = parent;
        // Recorded before the sort below, which is what keeps the returned handles in the caller's
        // order.
        made.push_back(node.get());
        live_.insert(node.get());
        nodes.push_back(std::move(node));
    }
    // Each sorted insert goes before the first sibling that sorts after it, so
    // the new nodes end up sorted among themselves (equal texts in their given
    // order), and one goes before an old sibling exactly when that sibling or
    // an earlier old one sorts after it: a merge of the two lists.
    std::stable_sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        // Has to be the same comparison as in InsertItem, and the sort has to be stable, or equal
        // texts would come out in a different order than with single inserts.
        return CompareNoCase(a->text, b->text) < 0;
    });
    auto& siblings = SiblingsOf(parent);
    std::vector<std::unique_ptr<TreeNode>> merged;
    merged.reserve(siblings.size() + nodes.size());
    std::size_t next = 0;
    for (auto& old : siblings) {
        // The strict comparison leaves an old sibling ahead of new nodes with equal text. Old m,
        // c, x, c with new a, c, C, d, m, n, y: a, c, C and d go before the old m, the new m and n
        // before x, and y last, giving a, c, C, d, m, c, m, n, x, c, y. The old nodes keep their
        // own order even when unsorted.
        while (next < nodes.size() && CompareNoCase(old->text, nodes[next]->text) > 0)
            merged.push_back(std::move(nodes[next++]));
        merged.push_back(std::move(old));
    }
    // What is left sorts after or equal to all the old siblings, or there were none.
    while (next < nodes.size())
        merged.push_back(std::move(nodes[next++]));
    siblings = std::move(merged);
    Redraw();
    return made;
}

bool TreeView::DeleteItem(TreeItem item) {
    // Also refuses null and a node that was deleted before.
    if (!Contains(item))
        return false;
    // Forget the node and its descendants.
    bool selectionGone = false;
    // An explicit stack, for the same reason as in FreeNodes: depth must not cost call frames.
    std::vector<TreeItem> stack{item};
    while (!stack.empty()) {
        TreeItem n = stack.back();
        stack.pop_back();
        // The whole branch leaves live_ before the parent is notified, so a handler that still
        // holds one of these handles is refused.
        live_.erase(n);
        if (n == selected_)
            selectionGone = true;
        if (n == notifyItem_)
            notifyItem_ = nullptr;
        if (n == notifyOld_)
            notifyOld_ = nullptr;
        for (auto& c : n->children)
            stack.push_back(c.get());
    }
    auto& siblings = SiblingsOf(item->parent);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [item](const auto& s) { return s.get() == item; });
    // Holds the branch detached but still allocated until the notification and redraw are over.
    // The emptied slot is erased at once, so no walk of the siblings meets a null pointer.
    std::vector<std::unique_ptr<TreeNode>> doomed;
    doomed.push_back(std::move(*it));
    siblings.erase(it);
    if (selectionGone) {
        selected_ = nullptr;
        notifyOld_ = nullptr;
        // A null NotifyItem() is how the parent tells a lost selection from a new one.
        notifyItem_ = nullptr;
        Notify(NOTIFY_SELCHANGE);
    }
    Redraw();
    FreeNodes(std::move(doomed));
    return true;
}

void TreeView::DeleteAllItems() {
    // Read before the reset below; a tree without a selection is emptied without a notification.
    const bool hadSelection = selected_ != nullptr;
    FreeNodes(std::move(roots_));
    roots_.clear();
    // Nodes, handles and notify fields are all reset before Notify, so a handler sees an empty
    // tree and can start filling it again.
    live_.clear();
    selected_ = notifyItem_ = notifyOld_ = nullptr;
    top_ = 0;
    if (hadSelection)
        Notify(NOTIFY_SELCHANGE);
    Redraw();
}

std::size_t TreeView::Count() const {
    // Includes nodes hidden in closed branches, and needs no walk of the tree.
    return live_.size();
}

std::u16string TreeView::GetItemText(TreeItem item) const {
    return Contains(item) ? item->text : std::u16string();
}

void TreeView::SetItemText(TreeItem item, std::u16string_view text) {
    if (!Contains(item))
        return;
    // The node keeps its place among its siblings even if the new text sorts elsewhere;
    // SortChildren restores the order.
    item->text = text;
    Redraw();
}

void TreeView::SetItemImage(TreeItem item, int image, int selectedImage) {
    if (!Contains(item))
        return;
    item->image = image;
    item->selectedImage = selectedImage;
    Redraw();
}

void TreeView::SetItemData(TreeItem item, std::any data) {
    if (Contains(item))
        item->data = std::move(data);
}

const std::any* TreeView::GetItemData(TreeItem item) const {
    // Points into the node, so it is good only until the node is deleted. A node that never got
    // data yields a pointer to an empty any, not null.
    return Contains(item) ? &item->data : nullptr;
}

TreeItem TreeView::GetRoot() const {
    return roots_.empty() ? nullptr : roots_.front().get();
}

TreeItem TreeView::GetChild(TreeItem item) const {
    if (item == nullptr)
        return GetRoot();
    if (!Contains(item) || item->children.empty())
        return nullptr;
    return item->children.front().get();
}

TreeItem TreeView::GetNextSibling(TreeItem item) const {
    if (!Contains(item))
        return nullptr;
    const auto& siblings = SiblingsOf(item->parent);
    // Scans the siblings, so the cost grows with their number. Adding to i rather than subtracting
    // from the unsigned size avoids wrapping at zero.
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
        if (siblings[i].get() == item)
            return siblings[i + 1].get();
    }
    return nullptr;
}

TreeItem TreeView::GetPrevSibling(TreeItem item) const {
    if (!Contains(item))
        return nullptr;
    const auto& siblings = SiblingsOf(item->parent);
    for (std::size_t i = 1; i < siblings.size(); ++i) {
        if (siblings[i].get() == item)
            return siblings[i - 1].get();
    }
    return nullptr;
}

std::vector<TreeItem> TreeView::VisibleNodes() const {
    std::vector<TreeItem> out;
    // Each entry is a sibling list and the index of the next node to visit there. This walks
    // parents before children without recursion, so a very deep open branch is no strain on the
    // call stack.
    std::vector<std::pair<const std::vector<std::unique_ptr<TreeNode>>*, std::size_t>> stack;
    stack.push_back({&roots_, 0});
    while (!stack.empty()) {
        auto& [list, index] = stack.back();
        if (index >= list->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may reallocate the stack and leave
        // `list` and `index` dangling; neither is touched after it.
        TreeItem n = (*list)[index++].get();
        out.push_back(n);
        if (n->expanded && !n->children.empty()) {
            stack.push_back({&n->children, 0});
        }
    }
    return out;
}

TreeItem TreeView::GetFirstVisible() const {
    const auto nodes = VisibleNodes();
    if (nodes.empty())
        return nullptr;
    // top_ may lie past the end while redraw is off, for example after deletions, so it is held to
    // the last row.
    return nodes[static_cast<std::size_t>(std::min<int>(top_, static_cast<int>(nodes.size()) - 1))];
}

TreeItem TreeView::GetNextVisible(TreeItem item) const {
    const auto nodes = VisibleNodes();
    // A node inside a closed branch is not in the list and gives null, like the last row.
    auto it = std::find(nodes.begin(), nodes.end(), item);
    if (it == nodes.end() || it + 1 == nodes.end())
        return nullptr;
    return *(it + 1);
}

int TreeView::Depth(TreeItem item) const {
    int d = 0;
    for (TreeItem p = item->parent; p != nullptr; p = p->parent)
        ++d;
    return d;
}

bool TreeView::Select(TreeItem item) {
    if (item != nullptr && !Contains(item))
        return false;
    // Selecting the same node again only scrolls it into view and sends no selection change. With
    // null for both, EnsureVisible does nothing.
    if (item == selected_) {
        EnsureVisible(item);
        return true;
    }
    const TreeItem old = selected_;
    // Set before the branches open, so a handler told of those expansions already reads the new
    // selection.
    selected_ = item;
    EnsureVisible(item);  // may tell the parent of expansions first
    if (item != nullptr && !Contains(item))
        return false;  // the parent deleted it meanwhile
    // The earlier selection may have been deleted by a handler during EnsureVisible; it is then
    // reported as null.
    notifyOld_ = Contains(old) ? old : nullptr;
    notifyItem_ = item;
    Redraw();
    Notify(NOTIFY_SELCHANGE);
    return true;
}

void TreeView::SelectByUser(TreeItem item) {
    if (item != nullptr)
        Select(item);
}

bool TreeView::Expand(TreeItem item, TreeExpand action, bool notify) {
    if (!Contains(item))
        return false;
    // Toggle is settled here, so NotifyAction() gives the parent Expand or Collapse.
    const bool expand =
        action == TreeExpand::Toggle ? !item->expanded : action == TreeExpand::Expand;
    // Already in the wanted state counts as success, with no notification.
    if (expand == item->expanded)
        return true;
    const TreeExpand resolved = expand ? TreeExpand::Expand : TreeExpand::Collapse;
    if (notify) {
        notifyItem_ = item;
        notifyAction_ = resolved;
        // Cleared first, so a PreventChange() called outside this notification cannot block the
        // change.
        vetoed_ = false;
        Notify(NOTIFY_ITEMEXPANDING);
        // Checked before `item` is used again, since the handler may have deleted it.
        if (vetoed_ || !Contains(item)) {
            vetoed_ = false;
            return false;
        }
    }
    item->expanded = expand;
    // A selection inside a collapsed branch moves up to the branch.
    if (!expand && selected_ != nullptr) {
        // Runs after the flag has changed. Select opens only the ancestors of `item`, not `item`
        // itself, so the collapse stands. This selection change is notified even when `notify` is
        // false.
        for (TreeItem p = selected_->parent; p != nullptr; p = p->parent) {
            if (p == item) {
                Select(item);
                break;
            }
        }
    }
    Redraw();
    if (notify) {
        // Filled in again because Select, or the handler of the first notification, may have
        // overwritten the fields.
        notifyItem_ = item;
        notifyAction_ = resolved;
        Notify(NOTIFY_ITEMEXPANDED);
    }
    return true;
}

bool TreeView::ExpandByUser(TreeItem item, TreeExpand action) {
    // Leaves are refused here, so a user's action on one sends no expansion notifications, whereas
    // Expand itself accepts them.
    if (!ItemHasChildren(item))
        return false;
    return Expand(item, action, true);
}

void TreeView::SortChildren(TreeItem parent, bool recurse) {
    if (parent != nullptr && !Contains(parent))
        return;
    auto& list = SiblingsOf(parent);
    // Only the owning pointers move, so handles stay valid, and equal texts keep their present
    // order.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return CompareNoCase(a->text, b->text) < 0;
    });
    if (recurse) {
        for (auto& c : list)
            SortChildren(c.get(), true);
    }
    Redraw();
}

void TreeView::EnsureVisible(TreeItem item) {
    if (!Contains(item))
        return;
    // Closed branches above it open from the outside in, and the parent hears
    // of each as of any expansion (a folder image that opens with its node).
    std::vector<TreeItem> closed;
    // Gathers from the inside out; the loop below runs backwards to open the outermost first.
    for (TreeItem p = item->parent; p != nullptr; p = p->parent) {
        if (!p->expanded)
            closed.push_back(p);
    }
    // One redraw for them all: each would count the visible rows again, which
    // for a node many levels deep makes the selection quadratic in its depth.
    const bool redraw = redraw_;
    redraw_ = false;
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        // A handler for an outer level may have deleted an inner one. On a break the levels
        // further in stay closed.
        if (!Contains(*it) || !Expand(*it, TreeExpand::Expand, true))
            break;  // vetoed, or gone meanwhile
    }
    // Puts back the saved value rather than true, so a caller that had switched redraw off keeps
    // it off.
    redraw_ = redraw;
    if (!Contains(item))
        return;
    const auto nodes = VisibleNodes();
    const auto at = std::find(nodes.begin(), nodes.end(), item);
    // After a veto the node may still be hidden; the scroll position is then left alone.
    if (at != nodes.end()) {
        const int row = static_cast<int>(at - nodes.begin());
        top_ = FirstShownToShow(row, top_, VisibleRows());
    }
    Redraw();
}

void TreeView::SetImageList(const ImageList* images) {
    // Only the pointer is kept and the tree does not free it, so the list has to outlive its use
    // here.
    images_ = images;
    Redraw();
}

void TreeView::SetRedraw(bool on) {
    redraw_ = on;
    Redraw();
}

void TreeView::UpdateScrollBars() {
    if (!Exists())
        return;
    const int count = static_cast<int>(VisibleNodes().size());
    // Collapsing or deleting can leave fewer rows than top_ assumes; this pulls it back into range
    // before it reaches the scroll bar.
    top_ = ClampFirstShown(top_, count, VisibleRows());
    SetScrollInfo(ScrollBarKind::Vertical, 0, std::max(0, count - 1), VisibleRows(), top_);
}

void TreeView::OnSize(Size client) {
    (void)client;
    // The number of rows that fit has changed, and with it the page size and the furthest top row.
    UpdateScrollBars();
}

void TreeView::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const auto nodes = VisibleNodes();
    const int h = RowHeight();
    const int indent = Indent();
    const bool lines = HasStyle(STYLE_HASLINES);
    const bool buttons = HasStyle(STYLE_HASBUTTONS);
    const int rootShift = HasStyle(STYLE_LINESATROOT) ? 1 : 0;
    const Colour lineColour = SystemColour(SystemColourIndex::ButtonShadow);
    const Font& font = GetFont();
    // Sets every second pixel from a up to but not including b. It handles vertical and horizontal
    // lines only.
    auto dotted = [&](Point a, Point b) {
        if (a.x == b.x) {
            for (int y = a.y; y < b.y; y += 2)
                surface.SetPixel({a.x, y}, lineColour);
        } else {
            for (int x = a.x; x < b.x; x += 2)
                surface.SetPixel({x, a.y}, lineColour);
        }
    };
    for (std::size_t row = static_cast<std::size_t>(top_); row < nodes.size(); ++row) {
        const int y = (static_cast<int>(row) - top_) * h;
        if (y >= r.bottom)
            break;
        TreeItem n = nodes[row];
        // Lines at the root shift everything one column to the right. A child of a top-level node
        // then has level 2: its mark is centred at 19 + 9 = 28 and its image or text starts at 2 *
        // 19 + 2 = 40.
        const int level = Depth(n) + rootShift;
        const int cy = y + h / 2;
        const bool showMarks = level > 0;  // top-level nodes get none without lines at the root
        if (showMarks) {
            const int cx = (level - 1) * indent + indent / 2;
            if (lines) {
                // To the node, and on down when a sibling follows.
                const bool hasNext = GetNextSibling(n) != nullptr;
                // A first child still joins upwards, to its parent; only the first top-level node
                // starts its line at mid-row.
                const bool hasPrev = GetPrevSibling(n) != nullptr || n->parent != nullptr;
                dotted({cx, hasPrev ? y : cy}, {cx, hasNext ? y + h : cy + 1});
                dotted({cx, cy}, {cx + indent / 2 + 1, cy});
                // The ancestors' lines that continue past this row.
                int ancestorLevel = level - 1;
                // The parent's column is one to the left of this node's, and each step up moves
                // one further. Level 0 has no column, so the walk ends there.
                for (TreeItem p = n->parent; p != nullptr && ancestorLevel > 0;
                     p = p->parent, --ancestorLevel) {
                    if (GetNextSibling(p) != nullptr) {
                        const int ax = (ancestorLevel - 1) * indent + indent / 2;
                        dotted({ax, y}, {ax, y + h});
                    }
                }
            }
            if (buttons && !n->children.empty()) {
                // Nine pixels square around the centre, filled after the lines so that they do not
                // show through the button.
                const Rect box{cx - 4, cy - 4, cx + 5, cy + 5};
                surface.FillRect(box, SystemColour(SystemColourIndex::Window));
                surface.FrameRect(box, lineColour);
                const Colour ink = SystemColour(SystemColourIndex::WindowText);
                surface.DrawLine({cx - 2, cy}, {cx + 3, cy}, ink);
                // The extra upright stroke turns the minus of an open node into the plus of a
                // closed one.
                if (!n->expanded)
                    surface.DrawLine({cx, cy - 2}, {cx, cy + 3}, ink);
            }
        }
        int x = level * indent + 2;
        if (images_ != nullptr) {
            const int image = n == selected_ ? n->selectedImage : n->image;
            const Size is = images_->ImageSize();
            images_->Draw(surface, image, {x, y + (h - is.height) / 2});
            x += is.width + 3;
        }
        // Two pixels of padding on each side, taken off again by the Inflate(-2, 0) below.
        const int w = font.TextExtent(n->text).width + 4;
        const Rect label{x, y + 1, x + w, y + h - 1};
        const bool selected = n == selected_;
        // Without focus the selection stays hidden unless the style asks for it, and then gets the
        // duller face colour with ordinary text.
        const bool showSelection = selected && (HasFocus() || HasStyle(STYLE_SHOWSELALWAYS));
        Colour ink = SystemColour(SystemColourIndex::WindowText);
        if (showSelection) {
            surface.FillRect(label, SystemColour(HasFocus() ? SystemColourIndex::Highlight
                                                            : SystemColourIndex::ButtonFace));
            if (HasFocus())
                ink = SystemColour(SystemColourIndex::HighlightText);
        }
        DrawTextIn(surface, font, label.Inflate(-2, 0), n->text, ink);
    }
}

TreeItem TreeView::ItemAt(Point p, bool& onButton) const {
    onButton = false;
    // Rejected before the division, which would round a small negative y to row 0.
    if (p.y < 0)
        return nullptr;
    const auto nodes = VisibleNodes();
    const std::size_t row =
        static_cast<std::size_t>(top_) + static_cast<std::size_t>(p.y / RowHeight());
    if (row >= nodes.size())
        return nullptr;
    TreeItem n = nodes[row];
    // Must match the level used in OnPaint, or taps would miss the drawn buttons.
    const int level = Depth(n) + (HasStyle(STYLE_LINESATROOT) ? 1 : 0);
    if (level > 0 && HasStyle(STYLE_HASBUTTONS) && !n->children.empty()) {
        const int left = (level - 1) * Indent();
        // The whole indent column counts as the button, not just the drawn box: x from 0 to 18 for
        // a top-level node with lines at the root. Elsewhere on the row, even right of the text,
        // the node itself is hit.
        onButton = p.x >= left && p.x < left + Indent();
    }
    return n;
}

bool TreeView::OnKeyDown(int key, unsigned modifiers) {
    notifyKey_ = key;
    notifyItem_ = selected_;
    // The parent hears of the key before the tree acts on it, and also of keys with modifiers,
    // which the tree then leaves alone. The rows are listed only afterwards, since the handler may
    // have changed them.
    Notify(NOTIFY_KEYDOWN);
    if (modifiers != 0)
        return false;
    const auto nodes = VisibleNodes();
    if (nodes.empty())
        return false;
    auto it = std::find(nodes.begin(), nodes.end(), selected_);
    // -1 when nothing is selected or the selection is not among the visible rows.
    const int cur = it == nodes.end() ? -1 : static_cast<int>(it - nodes.begin());
    // One row less than fits, so a page step keeps a row in common with the page before.
    const int page = std::max(1, VisibleRows() - 1);
    if (const auto row = RowForKey(key, cur, static_cast<int>(nodes.size()), page)) {
        SelectByUser(nodes[static_cast<std::size_t>(*row)]);
        return true;
    }
    switch (key) {
        case VK_LEFT:
            if (selected_ == nullptr)
                return true;
            // The first Left closes an open branch and the next goes to the parent. On a closed
            // top-level node the key is used up without effect.
            if (selected_->expanded && !selected_->children.empty()) {
                ExpandByUser(selected_, TreeExpand::Collapse);
            } else if (selected_->parent != nullptr) {
                SelectByUser(selected_->parent);
            }
            return true;
        case VK_RIGHT:
            if (selected_ == nullptr || selected_->children.empty())
                return true;
            // The mirror of Left: first open the branch, then step to its first child.
            if (!selected_->expanded) {
                ExpandByUser(selected_, TreeExpand::Expand);
            } else {
                SelectByUser(selected_->children.front().get());
            }
            return true;
        default:
            return false;
    }
}

bool TreeView::OnChar(char16_t ch) {
    if (selected_ == nullptr)
        return false;
    // The comma discards the result of ExpandByUser, so the character counts as handled even on a
    // leaf or after a veto.
    if (ch == u'+')
        return ExpandByUser(selected_, TreeExpand::Expand), true;
    if (ch == u'-')
        return ExpandByUser(selected_, TreeExpand::Collapse), true;
    if (ch == u'*')
        return ExpandByUser(selected_, TreeExpand::Expand), true;
    return false;
}

TreeItem TreeView::TapAt(Point p) {
    bool onButton = false;
    TreeItem n = ItemAt(p, onButton);
    if (n == nullptr)
        return nullptr;
    if (onButton) {
        ExpandByUser(n, TreeExpand::Toggle);
        // Null keeps both callers from reporting a click or double tap for what was a button
        // press.
        return nullptr;
    }
    SelectByUser(n);
    // Select leaves notifyItem_ alone when the node was already selected, so it is set here for
    // the click notification that follows.
    notifyItem_ = n;
    return n;
}

bool TreeView::OnMouseDown(Point p, unsigned modifiers) {
    (void)modifiers;
    // Focus comes first, because OnPaint picks the selection colours by it.
    SetFocus();
    if (TapAt(p) != nullptr)
        Notify(NOTIFY_CLICK);
    return true;
}

bool TreeView::OnDoubleClick(Point p, unsigned modifiers) {
    (void)modifiers;
    // On a button this toggles the node once more and ends there, with no double-tap notification.
    TreeItem n = TapAt(p);
    if (n == nullptr)
        return true;
    // The parent hears the double tap first; a node with children then
    // opens or closes as well.
    Notify(NOTIFY_DBLCLK);
    // The handler may have deleted the node, so the handle is looked up before its children are
    // read.
    if (Contains(n))
        ExpandByUser(n, TreeExpand::Toggle);
    return true;
}

void TreeView::OnVScroll(int code, int position) {
    const int page = VisibleRows();
    const int count = static_cast<int>(VisibleNodes().size());
    // With no target the view stays put. Otherwise the new top is clamped to the row count before
    // the scroll bar and the window follow it.
    if (auto top = ScrollTargetFor(code, position, top_, {1, page, count})) {
        top_ = ClampFirstShown(*top, count, page);
        UpdateScrollBars();
        Invalidate();
    }
}

}  // namespace platform
