#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/keys.h"

using namespace platform;
using controls_test::Harness;

namespace {

// A parent that records what the tree tells it and can veto an expansion.
class TreeHost : public Window {
  public:
    // The tree is a member of its own parent, so OnNotify can tell the tree's notifications from
    // those of another child by address.
    TreeView tree;
    std::vector<std::string> heard;
    bool vetoCollapse = false;

    bool OnNotify(Window* child, int code) override {
        if (child != &tree)
            return false;
        // With no item to report, NotifyItem is null and GetItemText gives an empty string, so
        // this line needs no check of its own.
        const std::u16string item = tree.GetItemText(tree.NotifyItem());
        const std::string name(item.begin(), item.end());
        switch (code) {
            case NOTIFY_ITEMEXPANDING:
                // The open or closed state is read during the call, so the log proves that the
                // notification comes before the change: an expansion must read "(closed)" and a
                // collapse "(open)".
                heard.push_back(
                    (tree.NotifyAction() == TreeExpand::Expand ? "expanding " : "collapsing ") +
                    name + (tree.IsExpanded(tree.NotifyItem()) ? " (open)" : " (closed)"));
                // Only collapses are refused, so a test can leave vetoCollapse on and still have
                // branches open.
                if (vetoCollapse && tree.NotifyAction() == TreeExpand::Collapse)
                    tree.PreventChange();
                break;
            case NOTIFY_ITEMEXPANDED:
                heard.push_back("expanded-or-collapsed " + name);
                break;
            case NOTIFY_SELCHANGE:
                // A deletion that takes the selection with it reports a null item, logged as
                // "none".
                heard.push_back("selected " + (tree.NotifyItem() ? name : "none"));
                break;
            case NOTIFY_KEYDOWN:
                heard.push_back("key " + std::to_string(tree.NotifyKey()));
                break;
            case NOTIFY_DBLCLK:
                heard.push_back("dblclk " + name);
                break;
            default:
                break;
        }
        return false;
    }
};

// Walks one level only, in display order. A null parent lists the top level, because
// GetChild(nullptr) gives the first root.
std::vector<std::u16string> Texts(const TreeView& tree, TreeItem parent) {
    std::vector<std::u16string> out;
    for (TreeItem i = tree.GetChild(parent); i != nullptr; i = tree.GetNextSibling(i)) {
        out.push_back(tree.GetItemText(i));
    }
    return out;
}

struct Fixture {
    Harness h;
    TreeHost host;
    TreeItem source = nullptr, header = nullptr, loose = nullptr;

    Fixture() {
        EXPECT_TRUE(host.Create(&h.main, {0, 0, 480, 600}, WINDOW_VISIBLE));
        EXPECT_TRUE(host.tree.CreateControl(&host, {0, 0, 300, 400}, 1016, u"Tree1",
                                            STYLE_HASBUTTONS | STYLE_HASLINES | STYLE_LINESATROOT));
        host.tree.SetRedraw(false);
        source = host.tree.InsertItem(u"Source Files", 0, 0);
        header = host.tree.InsertItem(u"Header Files", 0, 0);
        for (const char16_t* n : {u"view.cpp", u"App.cpp", u"main.cpp", u"b.cpp"}) {
            TreeItem f = host.tree.InsertItem(n, 2, 2, source, TreeInsert::Sort);
            host.tree.SetItemData(f, std::u16string(u"\\src\\") + n);
        }
        host.tree.InsertItem(u"app.h", 2, 2, header, TreeInsert::Sort);
        loose = host.tree.InsertItem(u"readme.txt", 2, 2);
        host.tree.SetRedraw(true);
    }
    int RowY(int row) const { return host.tree.RowHeight() * row + host.tree.RowHeight() / 2 + 1; }
};

}  // namespace

TEST(TreeView, SortedInsertionSortChildrenAndNavigation) {
    Fixture f;
    TreeView& tree = f.host.tree;
    EXPECT_EQ(Texts(tree, f.source),
              (std::vector<std::u16string>{u"App.cpp", u"b.cpp", u"main.cpp", u"view.cpp"}));
    // The top level was appended without sorting, so it keeps its insertion order until
    // SortChildren is called.
    EXPECT_EQ(Texts(tree, nullptr),
              (std::vector<std::u16string>{u"Source Files", u"Header Files", u"readme.txt"}));
    tree.SortChildren(nullptr);  // one level: the top
    EXPECT_EQ(Texts(tree, nullptr),
              (std::vector<std::u16string>{u"Header Files", u"readme.txt", u"Source Files"}));
    TreeItem app = tree.GetChild(f.source);
    EXPECT_EQ(tree.GetParent(app), f.source);
    EXPECT_EQ(tree.GetPrevSibling(app), nullptr);
    ASSERT_NE(tree.GetItemData(app), nullptr);
    EXPECT_EQ(std::any_cast<std::u16string>(*tree.GetItemData(app)), u"\\src\\App.cpp");
    EXPECT_EQ(tree.GetFirstVisible(), f.header);
    EXPECT_EQ(tree.GetNextVisible(f.header), f.loose);  // collapsed: children hidden
    // Counts hidden children too: 3 at the top, 4 sources and 1 header.
    EXPECT_EQ(tree.Count(), 8u);
}

TEST(TreeView, InsertingSortedItemsAtOnceGivesTheOrderOfOneSortedInsertAfterTheOther) {
    // Old children in no order (folders added last, say), new ones with equal
    // texts in both cases: item data tells equal texts apart.
    const struct {
        std::vector<std::u16string> old, added;
    } cases[] = {
        {{}, {u"b", u"A", u"a", u"c", u"B"}},
        {{u"Win32", u"Alpha"}, {u"zeta", u"engine", u"Alpha", u"w", u"x", u"ALPHA"}},
        {{u"m", u"c", u"x", u"c"}, {u"d", u"a", u"n", u"c", u"y", u"C", u"m"}},
        {{u"k"}, {}},
    };
    using Shape = std::vector<std::pair<std::u16string, int>>;
    // Pairs each child's text with the index stored as its data, or -1 for a node without data,
    // such as the old children and the Fixture's app.h. Two nodes with the text "c" can thus be
    // told apart when the orders are compared.
    auto shape = [](const TreeView& tree, TreeItem parent) {
        Shape out;
        for (TreeItem i = tree.GetChild(parent); i != nullptr; i = tree.GetNextSibling(i)) {
            const std::any* data = tree.GetItemData(i);
            out.emplace_back(tree.GetItemText(i),
                             data->has_value() ? std::any_cast<int>(*data) : -1);
        }
        return out;
    };
    for (const auto& c : cases) {
        // One window system at a time: the tree of one sorted insert after the
        // other is built and read first, then the tree of all at once.
        Shape expected;
        std::size_t expectedCount = 0;
        {
            // The inner scope destroys this Fixture before the next one is built; only the copied
            // shape and count outlive it.
            Fixture one;
            TreeView& a = one.host.tree;
            for (const auto& text : c.old)
                a.InsertItem(text, 0, 0, one.header);
            // The data is the index in the added list, the same number the batch version stores
            // below, so equal shapes mean the very same items in the same places.
            for (std::size_t i = 0; i < c.added.size(); ++i) {
                TreeItem item = a.InsertItem(c.added[i], 2, 2, one.header, TreeInsert::Sort);
                a.SetItemData(item, static_cast<int>(i));
            }
            expected = shape(a, one.header);
            expectedCount = a.Count();
        }
        Fixture all;
        TreeView& b = all.host.tree;
        for (const auto& text : c.old)
            b.InsertItem(text, 0, 0, all.header);
        std::vector<TreeItemSpec> specs;
        for (std::size_t i = 0; i < c.added.size(); ++i)
            specs.push_back({c.added[i], 2, 2, std::any(static_cast<int>(i))});
        const std::vector<TreeItem> made = b.InsertSortedItems(all.header, std::move(specs));
        ASSERT_EQ(made.size(), c.added.size());
        EXPECT_EQ(shape(b, all.header), expected);
        // The returned handles follow the order of the request, not the sorted order in the tree.
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(b.GetItemText(made[i]), c.added[i]);
            EXPECT_EQ(b.GetParent(made[i]), all.header);
        }
        EXPECT_EQ(b.Count(), expectedCount);
    }
    Fixture f;
    // The address was never handed out by this tree, so it is refused as a parent and nothing is
    // inserted.
    EXPECT_TRUE(f.host.tree.InsertSortedItems(reinterpret_cast<TreeItem>(&f), {{u"x"}}).empty());
}

TEST(TreeView, ExpandNotifiesBeforeTheChangeAndCanBeVetoed) {
    Fixture f;
    TreeView& tree = f.host.tree;
    // The program's own expand tells nobody unless asked to.
    tree.Expand(f.header, TreeExpand::Expand);
    EXPECT_TRUE(f.host.heard.empty());
    tree.Expand(f.header, TreeExpand::Collapse);
    // A tap on the expand button of the first row.
    const std::string y = std::to_string(f.RowY(0));
    // An x of 9 falls in the button column of a top-level row. Such a tap toggles the node without
    // selecting it, so the log below holds no "selected" entry.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("press 9 " + y + "\nrelease 9 " + y + "\n")))
        << f.h.Failures();
    EXPECT_TRUE(tree.IsExpanded(f.source));
    f.host.vetoCollapse = true;
    // The third argument asks for notifications, which gives the parent its chance to refuse; the
    // call then returns false and no "expanded-or-collapsed" follows.
    EXPECT_FALSE(tree.Expand(f.source, TreeExpand::Collapse, true));
    EXPECT_TRUE(tree.IsExpanded(f.source));
    EXPECT_EQ(f.host.heard, (std::vector<std::string>{"expanding Source Files (closed)",
                                                      "expanded-or-collapsed Source Files",
                                                      "collapsing Source Files (open)"}));
    // Selecting a node in a closed branch opens the branch; the parent hears
    // of that first, then of the selection.
    f.host.heard.clear();
    // The earlier silent collapse left this group closed, so its child is hidden at this point.
    EXPECT_TRUE(tree.Select(tree.GetChild(f.header)));
    EXPECT_TRUE(tree.IsExpanded(f.header));
    EXPECT_EQ(f.host.heard,
              (std::vector<std::string>{"expanding Header Files (closed)",
                                        "expanded-or-collapsed Header Files", "selected app.h"}));
}

TEST(TreeView, KeysSelectionDoubleTapAndDeletion) {
    Fixture f;
    TreeView& tree = f.host.tree;
    tree.SetFocus();
    tree.Select(f.source);
    f.host.heard.clear();
    // Right opens, Right again goes to the first child, Down to the next.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("key Right\nkey Right\nkey Down\n")))
        << f.h.Failures();
    // Each key is reported before its effect. 39 and 40 are the codes of Right and Down, and the
    // selection moves only at the second Right because the first one opened the group.
    EXPECT_EQ(f.host.heard,
              (std::vector<std::string>{"key 39", "expanding Source Files (closed)",
                                        "expanded-or-collapsed Source Files", "key 39",
                                        "selected App.cpp", "key 40", "selected b.cpp"}));
    f.host.heard.clear();
    // A double tap on a group row: the parent hears it, then the group closes.
    const std::string y = std::to_string(f.RowY(0));
    // An x of 60 lies past the button column, so the tap lands on the row itself and moves the
    // selection from b.cpp to the group.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("dblclick 60 " + y + "\n"))) << f.h.Failures();
    EXPECT_FALSE(tree.IsExpanded(f.source));
    ASSERT_GE(f.host.heard.size(), 2u);
    EXPECT_EQ(f.host.heard[0], "selected Source Files");
    // The position in the log is left open; only the first entry and the presence of the double
    // tap are fixed.
    EXPECT_NE(std::find(f.host.heard.begin(), f.host.heard.end(), "dblclk Source Files"),
              f.host.heard.end());
    // Deleting the selected node leaves no selection, and says so.
    f.host.heard.clear();
    EXPECT_TRUE(tree.DeleteItem(f.source));
    EXPECT_EQ(tree.GetSelected(), nullptr);
    EXPECT_EQ(f.host.heard, (std::vector<std::string>{"selected none"}));
    // The group went together with its four children: 8 - 5 = 3.
    EXPECT_EQ(tree.Count(), 3u);
    EXPECT_FALSE(tree.DeleteItem(f.source));  // gone: refused, no crash
}

TEST(TreeView, TheDeepestNodeOfADeepBranchIsSelectedAndTheBranchFreed) {
    // A project's filters may nest as deep as a file likes: selecting opens
    // every level once, and freeing takes no stack frame per level.
    Fixture f;
    TreeView& tree = f.host.tree;
    constexpr int kDepth = 100000;
    constexpr int kFreed = 400000;
    TreeItem top = tree.InsertItem(u"Level", 0, 0);
    TreeItem deepest = top;
    for (int i = 1; i < kDepth; ++i)
        deepest = tree.InsertItem(u"Level", 0, 0, deepest);
    f.host.heard.clear();
    ASSERT_TRUE(tree.Select(deepest));
    EXPECT_EQ(tree.GetSelected(), deepest);
    // Each closed level heard of once, outside in, then the selection.
    ASSERT_EQ(f.host.heard.size(), std::size_t{2 * (kDepth - 1) + 1});
    EXPECT_EQ(f.host.heard.back(), "selected Level");
    for (TreeItem p = tree.GetParent(deepest); p != nullptr; p = tree.GetParent(p))
        ASSERT_TRUE(tree.IsExpanded(p));
    const std::size_t before = tree.Count();
    EXPECT_TRUE(tree.DeleteItem(top));
    EXPECT_EQ(tree.Count(), before - kDepth);
    EXPECT_EQ(tree.GetSelected(), nullptr);
    // A deeper one left for the tree's own end.
    tree.SetRedraw(false);
    TreeItem n = tree.InsertItem(u"Again", 0, 0);
    for (int i = 1; i < kFreed; ++i)
        n = tree.InsertItem(u"Again", 0, 0, n);
}
