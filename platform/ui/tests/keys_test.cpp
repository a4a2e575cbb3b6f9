/*
 * Checks how key combinations are read from text, written back and looked up in an accelerator
 * table. The first two tests cover ParseKeyCombo, with and without the flag that asks for
 * modifiers alone; the last covers AcceleratorTable.
 */
#include <gtest/gtest.h>

#include "platform/ui/accelerator_table.h"
#include "platform/ui/keys.h"

namespace platform {
namespace {

TEST(KeyCombo, ParsesScriptNames) {
    struct Case {
        const char* text;
        int key;
        unsigned modifiers;
    } cases[] = {
        {"A", 'A', 0},
        {"z", 'Z', 0},
        {"7", '7', 0},
        {"Ctrl+Shift+Left", VK_LEFT, MOD_CTRL | MOD_SHIFT},
        {"Alt+3", '3', MOD_ALT},
        {"Enter", VK_ENTER, 0},
        {"F1", VK_F1, 0},
        {"Shift+F12", VK_F12, MOD_SHIFT},
        {"PageDown", VK_PAGEDOWN, 0},
        {"Shift+Delete", VK_DELETE, MOD_SHIFT},
        {"Alt+Backspace", VK_BACKSPACE, MOD_ALT},
        {"Space", VK_SPACE, 0},
        {"Escape", VK_ESCAPE, 0},
        {"Tab", VK_TAB, 0},
    };
    for (const Case& c : cases) {
        auto combo = ParseKeyCombo(c.text);
        ASSERT_TRUE(combo) << c.text;
        EXPECT_EQ(combo->key, c.key) << c.text;
        EXPECT_EQ(combo->modifiers, c.modifiers) << c.text;
        // Compares parsed combinations rather than text, since different spellings can mean the
        // same key: "z" yields 'Z'.
        EXPECT_EQ(ParseKeyCombo(FormatKeyCombo(*combo)), combo) << c.text;
    }
}

TEST(KeyCombo, RejectsWhatIsNotAKey) {
    for (const char* text : {"", "Ctrl+", "+A", "F13", "F0", "Ctrl+Ctrl+A", "Hyper+A", "AB",
                             "Ctrl", "Left+Ctrl"}) {
        EXPECT_FALSE(ParseKeyCombo(text)) << text;
    }
    // With the second argument true, modifiers alone are accepted and key is 0; the last check
    // shows that a real key is then refused.
    auto mods = ParseKeyCombo("Ctrl+Shift", true);
    ASSERT_TRUE(mods);
    EXPECT_EQ(mods->modifiers, MOD_CTRL | MOD_SHIFT);
    EXPECT_EQ(mods->key, 0);
    EXPECT_FALSE(ParseKeyCombo("Ctrl+A", true));
}

TEST(AcceleratorTable, NeedsTheExactModifiersAndTheFirstEntryWins) {
    AcceleratorTable table({{'C', MOD_CTRL, 57634},
                            {VK_INSERT, MOD_CTRL, 57634},
                            {VK_INSERT, MOD_SHIFT, 57637},
                            {'C', MOD_CTRL, 1}});
    // 'C' with Ctrl is listed twice, with 57634 and then 1, so getting 57634 shows that the
    // earlier entry wins. A lookup that matches nothing gives 0.
    EXPECT_EQ(table.Lookup('C', MOD_CTRL), 57634);
    EXPECT_EQ(table.Lookup('C', MOD_CTRL | MOD_SHIFT), 0);
    EXPECT_EQ(table.Lookup('C', 0), 0);
    EXPECT_EQ(table.Lookup(VK_INSERT, MOD_SHIFT), 57637);
}

}  // namespace
}  // namespace platform
