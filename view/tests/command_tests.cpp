// The caret commands and the accelerator table that sends them.

#include <set>

#include "view/tests/view_fixture.h"
#include "view/view_accelerators.h"

namespace {

class CommandTest : public ViewTest {
  protected:
    void CaretAt(TextPos pos) {
        view.MoveCaret(pos);
        view.SetAnchorPos(pos);
        view.SelectRange(pos, pos);
    }
};

// The 66 keys of the table, and Shift+F3 (Find Previous) beside them.
TEST_F(CommandTest, AcceleratorTableHoldsSixtySevenDistinctKeys) {
    const platform::AcceleratorTable& table = ViewAcceleratorTable();
    EXPECT_EQ(table.Entries().size(), 67u);
    std::set<std::pair<int, unsigned>> keys;
    for (const platform::Accelerator& a : table.Entries())
        keys.insert({a.key, a.modifiers});
    EXPECT_EQ(keys.size(), 67u);
    struct Case {
        const char* combo;
        int command;
    };
    const Case cases[] = {
        {"Left", 37100},           {"Ctrl+Shift+Right", 37107},
        {"Ctrl+Up", 37112},        {"Shift+PageDown", 37117},
        {"Home", 37120},           {"Ctrl+Shift+End", 37125},
        {"Ctrl+Shift+0", 37200},   {"Ctrl+Shift+9", 37209},
        {"Alt+3", 37213},          {"Ctrl+Shift+F2", 37220},
        {"Ctrl+A", 57642},         {"Ctrl+Insert", 57634},
        {"Shift+Delete", 57635},   {"Shift+Insert", 57637},
        {"Alt+Backspace", 57643},  {"Ctrl+Y", 57644},
        {"Ctrl+F", 57636},         {"F3", 57640},
        {"Shift+F3", 37230},       {"Ctrl+H", 57641},
        {"Ctrl+Backspace", 37002}, {"Shift+Tab", 37004},
        {"Insert", 37005},
    };
    for (const Case& c : cases) {
        const auto combo = platform::ParseKeyCombo(c.combo);
        ASSERT_TRUE(combo.has_value()) << c.combo;
        EXPECT_EQ(table.Lookup(combo->key, combo->modifiers), c.command) << c.combo;
    }
}

TEST_F(CommandTest, KeysReachTheViewThroughItsTable) {
    SetText(u"hello world\nsecond");
    ASSERT_TRUE(session.Key("Ctrl+Right"));
    ExpectCaret({6, 0});
    ASSERT_TRUE(session.Key("Shift+End"));
    ExpectSelection({6, 0}, {11, 0});
    ASSERT_TRUE(session.Key("Down"));
    ExpectCaret({6, 1});
    EXPECT_FALSE(view.HasSelection());
    // F3 is always disabled and does nothing.
    platform::CommandState state(ID_EDIT_REPEAT);
    EXPECT_TRUE(view.RunUpdate(state));
    EXPECT_FALSE(state.Enabled());
    ASSERT_TRUE(session.Key("F3"));
    ExpectCaret({6, 1});
}

TEST_F(CommandTest, WordMovesAcrossPunctuationWhiteSpaceAndEmptyLines) {
    SetText(u"foo  bar\na+=b\n\nnext");
    struct Case {
        TextPos from;
        std::uint32_t command;
        TextPos to;
    };
    const Case cases[] = {
        {{8, 0}, 37104, {5, 0}},                           // Ctrl+Left from the end: before bar
        {{5, 0}, 37104, {0, 0}}, {{0, 1}, 37104, {5, 0}},  // from a line start: the last word above
        {{0, 1}, 37106, {1, 1}},                           // Ctrl+Right: after a
        {{1, 1}, 37106, {3, 1}},                           // over the punctuation run
        {{3, 1}, 37106, {4, 1}},                           // to the line end
        {{4, 1}, 37106, {0, 3}},  // over the empty line to the start of the next
        {{0, 3}, 37104, {0, 2}},  // back onto the empty line
        {{3, 0}, 37106, {5, 0}},  // from blanks: the next word
    };
    for (const Case& c : cases) {
        CaretAt(c.from);
        Command(c.command);
        EXPECT_EQ(view.CaretPosition(), c.to) << "from " << c.from << " by " << c.command;
    }
}

TEST_F(CommandTest, WordMovesAtTheTextEdgesLeaveTheSelectionAlone) {
    SetText(u"ab cd\nef");
    view.MoveCaret({0, 0});
    view.SetAnchorPos({2, 1});
    view.SelectRange({2, 1}, {0, 0});
    Command(37105);  // Ctrl+Shift+Left at (0, 0)
    ExpectSelection({0, 0}, {2, 1});
    ExpectCaret({0, 0});
    Command(37104);  // Ctrl+Left with a selection collapses it to its start
    ExpectCaret({0, 0});
    EXPECT_FALSE(view.HasSelection());
    CaretAt({2, 1});
    Command(37107);  // Ctrl+Shift+Right at the very end
    ExpectCaret({2, 1});
}

TEST_F(CommandTest, CharacterMovesCollapseOrExtendTheSelection) {
    SetText(u"line zero\nline one is long\nline two\nline three\nline four");
    view.MoveCaret({5, 3});
    view.SetAnchorPos({2, 1});
    view.SelectRange({2, 1}, {5, 3});
    Command(37100);  // Left
    ExpectCaret({2, 1});
    EXPECT_FALSE(view.HasSelection());

    view.MoveCaret({5, 3});
    view.SetAnchorPos({2, 1});
    view.SelectRange({2, 1}, {5, 3});
    Command(37110);  // Down starts from the selection's end
    ExpectCaret({5, 4});
    EXPECT_FALSE(view.HasSelection());

    view.MoveCaret({5, 3});
    view.SetAnchorPos({2, 1});
    view.SelectRange({2, 1}, {5, 3});
    Command(37101);  // Shift+Left extends from the anchor
    ExpectSelection({2, 1}, {4, 3});

    CaretAt({0, 1});
    Command(37100);  // Left at a line start goes to the end of the line above
    ExpectCaret({9, 0});
    Command(37102);  // and Right back
    ExpectCaret({0, 1});
}

TEST_F(CommandTest, SmartHomeAlternates) {
    SetText(u"    x\n   \nab");
    CaretAt({5, 0});
    Command(37120);
    ExpectCaret({4, 0});
    Command(37120);
    ExpectCaret({0, 0});
    Command(37120);
    ExpectCaret({4, 0});
    CaretAt({2, 1});
    Command(37120);  // only blanks: column 0
    ExpectCaret({0, 1});
    Command(37118);  // End
    ExpectCaret({3, 1});
}

TEST_F(CommandTest, PreferredColumnSurvivesShortLinesAndTabs) {
    SetText(u"0123456789ab\nabc\n\t\tlong line here\nxyz");
    CaretAt({10, 0});
    Command(37110);  // Down to the short line
    ExpectCaret({3, 1});
    Command(37110);  // Down to a line with tabs: column 10 lies after both tabs
    ExpectCaret({4, 2});
    Command(37108);
    Command(37108);
    ExpectCaret({10, 0});
    Command(37110);
    Command(37100);  // any other move sets a new column
    Command(37108);
    ExpectCaret({2, 0});
}

TEST_F(CommandTest, PageDownReachesTheLastLineAsTheTopRow) {
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
    text += u"end";
    SetText(text);
    const int page = view.VisibleLineCount();
    ASSERT_GT(page, 10);
    Command(37116);
    EXPECT_EQ(view.FirstVisibleLine, page - 1);
    ExpectCaret({0, page - 1});
    for (int i = 0; i < 10; ++i)
        Command(37116);
    EXPECT_EQ(view.FirstVisibleLine, 100);
    ExpectCaret({0, 100});
    EXPECT_TRUE(session.TextShown(u"end"));
    Command(37114);  // Page Up
    EXPECT_EQ(view.FirstVisibleLine, 100 - page + 1);
    Command(37117);  // Shift+Page Down extends from the anchor
    ExpectSelection({0, 101 - page}, {0, 100});
    Command(37122);  // Ctrl+Home
    ExpectCaret({0, 0});
    EXPECT_EQ(view.FirstVisibleLine, 0);
}

TEST_F(CommandTest, OneLineScrollsLeaveTheCaret) {
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text += u"row\n";
    SetText(text);
    CaretAt({1, 1});
    Command(37113);  // Ctrl+Down
    Command(37113);
    EXPECT_EQ(view.FirstVisibleLine, 2);
    Command(37112);  // Ctrl+Up
    EXPECT_EQ(view.FirstVisibleLine, 1);
    ExpectCaret({1, 1});
}

}  // namespace
