// Combo box, list box, list view and edit field through a small dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "harness.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/list_view.h"
#include "platform/ui/keys.h"

using namespace platform;
using controls_test::Harness;

namespace {

// The rects are in dialog coordinates, while the tests tap at screen points worked out from them,
// with the dialog's content starting 26 pixels down the screen. The combo box at y 4 to 24 is
// therefore tapped at 30 to 50, and the edit field at 410 to 430 is tapped at 446. Moving a
// control here means changing the script coordinates as well.
DialogTemplate ListsTemplate() {
    DialogTemplate t;
    t.id = 9002;
    t.caption = u"Lists";
    t.rect = {0, 0, 480, 600};
    t.controls = {
        {1015, ControlKind::ComboBox, u"", {4, 4, 204, 24}, 0},
        {1000,
         ControlKind::ListView,
         u"",
         {4, 30, 476, 230},
         STYLE_SINGLESEL | STYLE_SHOWSELALWAYS},
        {1001,
         ControlKind::ListBox,
         u"",
         {4, 240, 200, 400},
         STYLE_NOTIFY | STYLE_VSCROLL | STYLE_HSCROLL},
        {1006, ControlKind::Edit, u"", {4, 410, 200, 430}, 0},
    };
    return t;
}

struct Row {
    const char16_t* name;
    int size;
};

// Fills the controls when the dialog opens and turns the notifications the tests look at into
// lines in heard, which outlives the modal loop. Comparing the whole vector after DoModal returns
// catches an extra, missing or reordered notification alike.
class ListsDialog : public Dialog {
  public:
    ListsDialog() : Dialog(ListsTemplate()) {}
    std::vector<std::string> heard;
    int sortColumn = -1;
    std::u16string editText;
    // Deliberately in neither name nor size order, so both sorts have to move rows. Each list view
    // item carries its index in this array as item data.
    Row rows[4] = {{u"b.txt", 300}, {u"a.txt", 1000}, {u"d.txt", 20}, {u"c.txt", 4000}};

    bool OnInitDialog() override {
        auto* combo = ItemAs<ComboBox>(1015);
        for (int i = 0; i < 3; ++i) {
            const char16_t* names[] = {u"All Files (*.*)", u"Text Files (*.txt)", u"C++ (*.cpp)"};
            // The data differs from the position, so a line in heard shows that the item's data
            // was read: choosing the text files entry gives "combo 101", not "combo 1".
            combo->SetItemData(combo->AddString(names[i]), 100 + i);
        }
        combo->SetCurSel(0);  // the program's selection: no notification
        auto* view = ItemAs<ListView>(1000);
        view->InsertColumn(0, u"Name", 114);
        view->InsertColumn(1, u"Size", 52);
        view->SetRedraw(false);
        for (std::intptr_t i = 0; i < 4; ++i) {
            // Passing -1 appends, and the returned index is the one to use for the size text and
            // the item data.
            const int item = view->InsertItem(-1, rows[i].name);
            const std::string s = std::to_string(rows[i].size);
            view->SetItemText(item, 1, std::u16string(s.begin(), s.end()));
            view->SetItemData(item, i);
        }
        view->SetRedraw(true);
        // Gives the sort tests a selected row to follow: a.txt is at index 1 here, at 2 once
        // sorted by size and at 0 once sorted by name.
        view->Select(1);  // a.txt
        auto* list = ItemAs<ListBox>(1001);
        for (const char16_t* s : {u"void CFoo::Bar()", u"int main(int argc, char* argv[])"}) {
            const int i = list->AddString(s);
            list->SetItemData(i, 10 * (i + 1));
        }
        return Dialog::OnInitDialog();
    }
    bool OnNotify(Window* child, int code) override {
        // A notification without a child gets id 0, which matches no branch below.
        const int id = child != nullptr ? child->ControlId() : 0;
        if (id == 1015 && code == NOTIFY_SELCHANGE) {
            heard.push_back("combo " + std::to_string(ItemAs<ComboBox>(1015)->GetItemData(
                                           ItemAs<ComboBox>(1015)->GetCurSel())));
        } else if (id == 1000 && code == NOTIFY_COLUMNCLICK) {
            auto* view = ItemAs<ListView>(1000);
            sortColumn = view->NotifyColumn();
            // The comparator receives the items' data, not their positions, so it can index rows
            // however the view is ordered at that moment. Names compare by code unit, and the
            // sizes are small enough that their difference cannot overflow an int.
            view->SortItems(
                [this](std::intptr_t a, std::intptr_t b, std::intptr_t column) {
                    if (column == 0) {
                        return std::u16string_view(rows[a].name).compare(rows[b].name);
                    }
                    return rows[a].size - rows[b].size;
                },
                sortColumn);
            std::string order = "sorted " + std::to_string(sortColumn) + ":";
            for (int i = 0; i < view->ItemCount(); ++i) {
                const std::u16string n = view->GetItemText(i, 0);
                order += " " + std::string(n.begin(), n.end());
            }
            // Read after the sort, so the text tells whether the selection followed its row, while
            // the mark is reported as a bare index and has to change with the row's new place.
            const std::u16string sel = view->GetItemText(view->GetSelected(), 0);
            order += " selected " + std::string(sel.begin(), sel.end()) + " mark " +
                     std::to_string(view->GetSelectionMark());
            heard.push_back(order);
        } else if (id == 1001 && code == NOTIFY_DBLCLK) {
            auto* list = ItemAs<ListBox>(1001);
            heard.push_back("list dblclk " + std::to_string(list->GetItemData(list->GetCurSel())));
        } else if (id == 1006 && code == NOTIFY_CHANGE) {
            heard.push_back("edit change");
            // Copied at each change so that the test can still read the last text once DoModal has
            // returned.
            editText = ItemText(1006);
        }
        return false;
    }
};

// The tests aim at row centres with this height, so it has to agree with the height the lists give
// their rows; otherwise the taps land on a neighbouring row.
int RowHeight() {
    return FontFor(u"Tahoma", 8).Metrics().height + 2;
}

}  // namespace

TEST(ComboBox, UserSelectionNotifiesAndProgramSelectionDoesNot) {
    Harness h;
    ListsDialog dlg;
    // The face is at screen y 30..50; its list opens below it.
    const int secondRow = 50 + 1 + RowHeight() + RowHeight() / 2;
    // The target is one pixel of border, one whole row and half of the next below the face. With
    // rows 16 pixels high that would be 50 + 1 + 16 + 8 = 75, the middle of the second item.
    const std::string tap = "press 100 " + std::to_string(secondRow) + "\nrelease 100 " +
                            std::to_string(secondRow) + "\n";
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "press 100 40\nrelease 100 40\n" + tap +
                          "key Down\n"      // the closed box moves on
                          "key Down\n"      // already the last: nothing
                          "key Alt+Down\n"  // opens the list
                          "key Up\n"
                          "key Enter\n"  // and chooses
                          "answer OK\n"))
        << h.Failures();
    // The tap chooses item 1, the first Down item 2, and Up with Enter goes back to item 1 with a
    // single notification. There is no "combo 100", because item 0 was selected by the program in
    // OnInitDialog.
    EXPECT_EQ(dlg.heard, (std::vector<std::string>{"combo 101", "combo 102", "combo 101"}));
}

TEST(ListView, HeaderTapSortsByThatColumnAndTheSelectionStaysWithItsRow) {
    Harness h;
    ListsDialog dlg;
    // The view starts at x 4 and its Name column is 114 wide, so Size begins near x 118: a tap at
    // 140 hits Size and one at 40 hits Name. The view's top is at 30 + 26 = 56, which puts y 64
    // inside the header.
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "press 140 64\nrelease 140 64\n"  // the Size header
                      "press 40 64\nrelease 40 64\n"    // the Name header
                      "answer OK\n"))
        << h.Failures();
    EXPECT_EQ(dlg.heard, (std::vector<std::string>{
                             "sorted 1: d.txt b.txt a.txt c.txt selected a.txt mark 2",
                             "sorted 0: a.txt b.txt c.txt d.txt selected a.txt mark 0"}));
}

TEST(ListView, RowsTapsAndDeletion) {
    ListView view;
    Harness h;
    ASSERT_TRUE(view.CreateControl(&h.main, {0, 0, 300, 200}, 1000, u"", 0));
    view.InsertColumn(0, u"Name", 100);
    view.InsertColumn(1, u"Type", 80, ColumnAlign::Left);
    EXPECT_EQ(view.ColumnWidth(1), 80);
    for (const char16_t* n : {u"x", u"y", u"z"})
        view.InsertItem(-1, n);
    view.SetItemText(2, 1, u"Folder");
    EXPECT_EQ(view.GetItemText(2, 1), u"Folder");
    view.Select(2);
    // Removing a row above the selection shifts the selected index from 2 to 1, so the same row
    // stays selected.
    view.DeleteItem(0);
    EXPECT_EQ(view.GetSelected(), 1);  // still z
    EXPECT_EQ(view.GetItemText(view.GetSelected(), 0), u"z");
    // This removes the selected row itself. The selection is not passed on to a neighbour: both it
    // and the mark become -1.
    view.DeleteItem(1);
    EXPECT_EQ(view.GetSelected(), -1);
    EXPECT_EQ(view.GetSelectionMark(), -1);
}

// Rows its owner keeps: texts, images and data asked for; none held here.
class NumberRows : public ListRowSource {
  public:
    int count = 0;
    // Mutable because RowText is const; it counts the texts requested, which is how the test
    // measures the work done by painting.
    mutable int asked = 0;
    std::u16string RowText(int row, int column) const override {
        ++asked;
        // The letter repeats every 26 rows: row 2 gives "c", and row 999999 leaves remainder 13,
        // which gives "n".
        return (column == 0 ? u"row " : u"col ") + std::u16string(1, char16_t(u'a' + row % 26));
    }
    int RowImage(int row) const override { return row % 2; }
    std::intptr_t RowData(int row) const override { return 1000 + row; }
};

TEST(ListView, RowsFromTheirOwnerAreReadAndPaintedButNotHeld) {
    ListView view;
    Harness h;
    ASSERT_TRUE(view.CreateControl(&h.main, {0, 0, 300, 200}, 1000, u"", 0));
    view.InsertColumn(0, u"Name", 100);
    view.InsertColumn(1, u"Type", 80);
    view.InsertItem(-1, u"held");
    NumberRows rows;
    view.SetRowSource(&rows, 3);
    EXPECT_EQ(view.ItemCount(), 3);  // the held row went
    EXPECT_EQ(view.GetItemText(2, 0), u"row c");
    EXPECT_EQ(view.GetItemText(1, 1), u"col b");
    EXPECT_EQ(view.GetItemData(2), 1002);
    // Rows are the owner's to add, remove and order.
    EXPECT_EQ(view.InsertItem(-1, u"x"), -1);
    EXPECT_FALSE(view.SetItemText(0, 0, u"x"));
    EXPECT_FALSE(view.DeleteItem(0));
    EXPECT_EQ(view.ItemCount(), 3);
    // More rows at the end keep the selection; fewer drop one past the end.
    view.Select(2);
    view.SetSourceRowCount(1000000);
    EXPECT_EQ(view.GetSelected(), 2);
    EXPECT_EQ(view.GetItemText(999999, 0), u"row n");
    // Valid rows are now 0 and 1, so the selection at 2 has no row left and is cleared along with
    // the mark.
    view.SetSourceRowCount(2);
    EXPECT_EQ(view.GetSelected(), -1);
    EXPECT_EQ(view.GetSelectionMark(), -1);
    // Painting asks for the rows in sight only, however many there are.
    view.SetSourceRowCount(1000000);
    // Cleared after the direct GetItemText calls above, so that only requests made while settling
    // are counted.
    rows.asked = 0;
    h.session.Settle();
    // The lower bound proves that painting happened at all; without it the upper bound would also
    // pass for a view that drew nothing.
    EXPECT_GT(rows.asked, 0);
    EXPECT_LT(rows.asked, 200);
    // Type-ahead reads the owner's texts.
    view.SetFocus();
    // Every row starts with "row ", so only the fifth character tells them apart. The typed
    // characters must be matched together as one prefix to arrive at row 3.
    ASSERT_TRUE(h.session.Run(controls_test::Steps("type row d\n"))) << h.Failures();
    EXPECT_EQ(view.GetSelected(), 3);
}

TEST(ListBox, DoubleTapNotifiesAndTheExtentSetsTheHorizontalRange) {
    Harness h;
    ListsDialog dlg;
    int extentRange = -1;
    // Dialog content offset 26, the list box's top 240, one pixel of border, then half a row to
    // reach the middle of the first item.
    const int firstRow = 26 + 240 + 1 + RowHeight() / 2;
    const std::string at = std::to_string(40) + " " + std::to_string(firstRow);
    ASSERT_TRUE(h.Run(
        [&] {
            // DoModal does not return until the dialog is answered, so the call is posted
            // beforehand and runs from the message loop, where the list box already exists.
            h.session.App().PostCall([&] {
                auto* list = dlg.ItemAs<ListBox>(1001);
                list->SetHorizontalExtent(500);
                extentRange = list->GetScrollInfo(ScrollBarKind::Horizontal).max;
            });
            dlg.DoModal(&h.main);
        },
        "dblclick " + at + "\nkey Down\nanswer OK\n"))
        << h.Failures();
    EXPECT_EQ(dlg.heard, (std::vector<std::string>{"list dblclk 10"}));
    // The range is inclusive and starts at 0, so an extent of 500 pixels ends at 499.
    EXPECT_EQ(extentRange, 499);
}

TEST(Edit, SelectionClipboardAndChangeNotifications) {
    Harness h;
    ListsDialog dlg;
    ASSERT_TRUE(h.Run([&] { dlg.DoModal(&h.main); },
                      "press 100 446\nrelease 100 446\n"  // focus the edit field
                      "type hello world\n"
                      "key Shift+Home\n"
                      "key Ctrl+C\n"
                      "key End\n"
                      "key Ctrl+V\n"
                      "key Ctrl+Shift+Left\n"
                      "key Delete\n"
                      "key Ctrl+Z\n"  // one level of undo brings the word back
                      "answer OK\n"))
        << h.Failures();
    ASSERT_TRUE(h.session.Clipboard().UnicodeText().has_value());
    EXPECT_EQ(*h.session.Clipboard().UnicodeText(), u"hello world");
    // Deleting the last word and undoing it leaves the same text as doing neither, so this line
    // alone cannot show that both happened; the notification count below does.
    EXPECT_EQ(dlg.editText, u"hello worldhello world");
    // 11 typed characters, one paste, one deletion, one undo.
    EXPECT_EQ(std::count(dlg.heard.begin(), dlg.heard.end(), "edit change"), 14);
}

TEST(Lists, TypingALetterSelectsTheNextItemStartingWithIt) {
    Harness h;
    ListBox list;
    ListView view;
    ComboBox combo;
    ASSERT_TRUE(list.CreateControl(&h.main, {0, 0, 100, 100}, 1, u"", 0));
    ASSERT_TRUE(view.CreateControl(&h.main, {0, 100, 200, 200}, 2, u"", 0));
    ASSERT_TRUE(combo.CreateControl(&h.main, {0, 210, 100, 230}, 3, u"", 0));
    view.InsertColumn(0, u"Name", 100);
    for (const char16_t* s : {u"apple", u"Cherry", u"banana", u"cheese"}) {
        list.AddString(s);
        view.InsertItem(-1, s);
        combo.AddString(s);
    }
    list.SetFocus();
    ASSERT_TRUE(h.session.Run(controls_test::Steps("type c\n"))) << h.Failures();
    EXPECT_EQ(list.GetCurSel(), 1);
    // The second "c" moves on from Cherry at 1 to cheese at 3 instead of looking for a text
    // starting with "cc".
    ASSERT_TRUE(h.session.Run(controls_test::Steps("type c\n"))) << h.Failures();
    EXPECT_EQ(list.GetCurSel(), 3);  // the next one, ignoring case
    view.SetFocus();
    ASSERT_TRUE(h.session.Run(controls_test::Steps("type B\n"))) << h.Failures();
    EXPECT_EQ(view.GetSelected(), 2);
    combo.SetFocus();
    // No item starts with "x", and that failed search must not keep the following "a" from finding
    // apple.
    ASSERT_TRUE(h.session.Run(controls_test::Steps("type x\ntype a\n"))) << h.Failures();
    EXPECT_EQ(combo.GetCurSel(), 0);
}

TEST(ListKeys, MoveTheSelectionWithinTheList) {
    struct Case {
        int key;
        int current;
        // The row to select, or nullopt for a key that does not move the selection. A current row
        // of -1 means nothing is selected: Down then goes to row 0, but Page Down goes to 3, as if
        // starting from row 0. Moves past an end stop there, so Page Down from 8 gives 9 rather
        // than 11.
        std::optional<int> row;
    };
    // 10 rows, 3 a page.
    const Case cases[] = {
        {VK_UP, 4, 3},
        {VK_UP, 0, 0},
        {VK_UP, -1, 0},
        {VK_DOWN, 4, 5},
        {VK_DOWN, 9, 9},
        {VK_DOWN, -1, 0},
        {VK_HOME, 4, 0},
        {VK_END, 4, 9},
        {VK_PAGEUP, 4, 1},
        {VK_PAGEUP, 1, 0},
        {VK_PAGEDOWN, 4, 7},
        {VK_PAGEDOWN, 8, 9},
        {VK_PAGEDOWN, -1, 3},
        {VK_LEFT, 4, std::nullopt},
        {VK_ENTER, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowForKey(c.key, c.current, 10, 3), c.row)
            << "key " << c.key << " from " << c.current;
    }
}
