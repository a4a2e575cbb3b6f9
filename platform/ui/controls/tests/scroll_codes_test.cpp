// The lists answer the scroll bars' codes alike: a row (8 pixels across) per
// arrow, a page per trough tap, the thumb's position, the ends; never past
// the last full page, and codes that do not move leave the position alone.
// A row brought into view scrolls the list as little as it can.

#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/controls/tree_view.h"

using namespace platform;
using controls_test::Harness;

namespace {

constexpr int kRows = 50;
constexpr int kStart = 5;

struct Case {
    int code;
    int position;
    // Expected position from kStart, given the steps and the last position.
    int (*expected)(int line, int page, int last);
};

const Case kCases[] = {
    {SCROLL_LINEUP, 0, [](int line, int, int) { return std::max(0, kStart - line); }},
    {SCROLL_LINEDOWN, 0, [](int line, int, int) { return kStart + line; }},
    {SCROLL_PAGEUP, 0, [](int, int, int) { return 0; }},  // a page up from 5 stops at the top
    {SCROLL_PAGEDOWN, 0, [](int, int page, int) { return kStart + page; }},
    {SCROLL_THUMBTRACK, 20, [](int, int, int) { return 20; }},
    {SCROLL_THUMBPOSITION, 9999, [](int, int, int last) { return last; }},
    {SCROLL_THUMBPOSITION, -3, [](int, int, int) { return 0; }},
    {SCROLL_TOP, 0, [](int, int, int) { return 0; }},
    {SCROLL_BOTTOM, 0, [](int, int, int last) { return last; }},
    {SCROLL_ENDSCROLL, 30, [](int, int, int) { return kStart; }},
    {99, 30, [](int, int, int) { return kStart; }},
};

// Runs every case on a fresh position: `reset` puts it at kStart, `scroll`
// sends the code.
template <class Reset, class Scroll>
void CheckCodes(Window& w, ScrollBarKind bar, int line, Reset reset, Scroll scroll) {
    for (const Case& c : kCases) {
        reset();
        ASSERT_EQ(w.GetScrollInfo(bar).pos, kStart);
        const ScrollInfo info = w.GetScrollInfo(bar);
        const int last = info.max + 1 - info.page;
        ASSERT_GT(last, kStart + info.page) << "the list must be longer than two pages";
        scroll(c.code, c.position);
        EXPECT_EQ(w.GetScrollInfo(bar).pos, c.expected(line, info.page, last))
            << "code " << c.code << " position " << c.position;
    }
}

TEST(ScrollCodes, ListBoxRowsAndPixels) {
    Harness h;
    ListBox list;
    ASSERT_TRUE(
        list.CreateControl(&h.main, {0, 0, 200, 120}, 1, u"", STYLE_VSCROLL | STYLE_HSCROLL));
    for (int i = 0; i < kRows; ++i)
        list.AddString(u"row");
    CheckCodes(
        list, ScrollBarKind::Vertical, 1, [&] { list.SetTopIndex(kStart); },
        [&](int code, int pos) { list.OnVScroll(code, pos); });

    // A selection off the page scrolls just enough to show it.
    const int page = list.GetScrollInfo(ScrollBarKind::Vertical).page;
    list.SetTopIndex(kStart);
    list.SetCurSel(30);
    EXPECT_EQ(list.GetTopIndex(), 30 - page + 1);
    list.SetCurSel(31 - page);  // already shown: no move
    EXPECT_EQ(list.GetTopIndex(), 30 - page + 1);
    list.SetCurSel(2);
    EXPECT_EQ(list.GetTopIndex(), 2);

    list.SetHorizontalExtent(1000);
    CheckCodes(
        list, ScrollBarKind::Horizontal, 8,
        [&] {
            list.OnHScroll(SCROLL_TOP, 0);
            list.OnHScroll(SCROLL_THUMBPOSITION, kStart);
        },
        [&](int code, int pos) { list.OnHScroll(code, pos); });
}

TEST(ScrollCodes, ListViewRowsAndPixels) {
    Harness h;
    ListView view;
    ASSERT_TRUE(view.CreateControl(&h.main, {0, 0, 200, 120}, 1, u"", 0));
    view.InsertColumn(0, u"Name", 600);
    view.InsertColumn(1, u"Type", 400);
    for (int i = 0; i < kRows; ++i)
        view.InsertItem(-1, u"row");
    CheckCodes(
        view, ScrollBarKind::Vertical, 1,
        [&] {
            view.OnVScroll(SCROLL_TOP, 0);
            view.OnVScroll(SCROLL_THUMBPOSITION, kStart);
        },
        [&](int code, int pos) { view.OnVScroll(code, pos); });
    const int page = view.GetScrollInfo(ScrollBarKind::Vertical).page;
    view.EnsureVisible(40);
    EXPECT_EQ(view.GetTopIndex(), 40 - page + 1);
    view.EnsureVisible(1);
    EXPECT_EQ(view.GetTopIndex(), 1);
    CheckCodes(
        view, ScrollBarKind::Horizontal, 8,
        [&] {
            view.OnHScroll(SCROLL_TOP, 0);
            view.OnHScroll(SCROLL_THUMBPOSITION, kStart);
        },
        [&](int code, int pos) { view.OnHScroll(code, pos); });
}

TEST(ScrollCodes, TreeViewCountsTheShownNodes) {
    Harness h;
    TreeView tree;
    ASSERT_TRUE(tree.CreateControl(&h.main, {0, 0, 200, 120}, 1, u"", 0));
    for (int i = 0; i < kRows; ++i) {
        TreeItem n = tree.InsertItem(u"node", -1, -1);
        tree.InsertItem(u"hidden child", -1, -1, n);  // collapsed: not a row
    }
    EXPECT_EQ(tree.GetScrollInfo(ScrollBarKind::Vertical).max, kRows - 1);
    CheckCodes(
        tree, ScrollBarKind::Vertical, 1,
        [&] {
            tree.OnVScroll(SCROLL_TOP, 0);
            tree.OnVScroll(SCROLL_THUMBPOSITION, kStart);
        },
        [&](int code, int pos) { tree.OnVScroll(code, pos); });
}

}  // namespace
