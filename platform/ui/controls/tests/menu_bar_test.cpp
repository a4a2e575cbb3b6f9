/*
 * Drives a menu bar with two popups and a small toolbar through script steps, direct calls and
 * hand-made key messages, and checks which commands reach the owning window. Fixture builds the
 * session, owner and bar in that order, and its buttons are then addressed by index: 0 and 1 open
 * popups, 2 and 4 are image buttons, 3 is a separator. The toolbar shares command ids with the
 * menu, so one enabled state governs both. Owner's command list grows through a whole test, so
 * each expectation includes the commands run earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "platform/system/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/menu_bar.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/gfx/bitmap.h"

using namespace platform;
using controls_test::Harness;

namespace {

// Covers the cases the tests need: shortcuts after a tab, a separator, an item greyed by its own
// flag, and a title with a doubled '&'. The number and order of the File items also fix the popup
// height worked out in the tapping test.
MenuResource TestMenu() {
    MenuResource m;
    m.id = 9100;
    m.popups = {
        {u"&File",
         {{32785, u"New Source File\tCtrl+N", 0},
          {57601, u"&Open\tCtrl+O", 0},
          {0, u"", MENU_SEPARATOR},
          {32778, u"Show &Project...\tCtrl-1", 0},
          {57616, u"Recent File", MENU_GREYED},
          {57665, u"E&xit", 0}}},
        {u"&Edit&&", {{57643, u"&Undo", 0}, {57636, u"Find", 0}}},
    };
    return m;
}

const Colour kStrip[16 * 2 * 16] = {};  // two black 16x16 cells

// The frame stand-in: records commands that reach it.
class Owner : public Window {
  public:
    std::vector<int> commands;
    bool OnCommand(int command, Window*) override {
        commands.push_back(command);
        return true;
    }
};

// Members are built top to bottom and destroyed in reverse, so the session and main window exist
// before the owner and bar and outlast them.
struct Fixture {
    Harness h;
    Owner owner;
    MenuBar bar;
    bool projectEnabled = false;

    Fixture() {
        // Static, so the table stays in place after the constructor ends. It is registered before
        // AddToolbar, whose resource refers to 9100.
        static const BitmapResource bitmaps[] = {{9100, "", 32, 16, kStrip}};
        RegisterBitmapResources(bitmaps);
        EXPECT_TRUE(owner.Create(&h.main, {0, 0, 480, 640}, WINDOW_VISIBLE));
        EXPECT_TRUE(bar.CreateBar(owner));
        // The menu goes in before the toolbar, which puts the popup buttons at 0 and 1 and the
        // toolbar's entries at 2 to 4.
        bar.InsertMenu(TestMenu());
        ToolbarResource tb{9100, 9100, 16, {{32778, u"Show Project"}, {0, u""}, {57636, u"Find"}}};
        EXPECT_TRUE(bar.AddToolbar(tb));
        bar.EnableToolTips(true);
        // Show Project is disabled until a test sets projectEnabled; every other id is enabled.
        // The lambda holds this, so a Fixture must stay where it was built.
        bar.updateCommand = [this](std::uint32_t id) {
            return MenuCommandState{id != 32778 || projectEnabled, false};
        };
    }
    // Screen position of a bar button's centre (the owner fills the screen).
    std::string At(std::size_t button) const {
        const Rect r = bar.Buttons()[button].rect;
        // Button rects are relative to the bar, so its screen origin is added. The result is the
        // "x y" pair that press, release and move steps take.
        const Rect b = bar.WindowRect();
        return std::to_string(b.left + (r.left + r.right) / 2) + " " +
               std::to_string(b.top + (r.top + r.bottom) / 2);
    }
};

}  // namespace

TEST(MenuBar, ButtonsFromPopupsAndToolbar) {
    Fixture f;
    const auto& buttons = f.bar.Buttons();
    // Must stop the test on failure, since the lines below index up to button 4.
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0].label, u"File");
    EXPECT_EQ(buttons[1].label, u"Edit");  // every '&' goes, a doubled one too
    EXPECT_EQ(buttons[2].command, 32778u);
    EXPECT_EQ(buttons[2].image, 0);
    EXPECT_EQ(buttons[3].command, 0u);  // separator, no image
    // The separator uses up no picture, so the button after it takes cell 1 of the strip, not cell
    // 2.
    EXPECT_EQ(buttons[4].image, 1);
    EXPECT_EQ(f.bar.WindowRect().bottom, 640);
    EXPECT_EQ(f.bar.WindowRect().Height(), MenuBar::kHeight);
    EXPECT_EQ(MenuLabel(TestMenu().popups[0].items[0]), u"New Source File");
    EXPECT_EQ(MenuShortcut(TestMenu().popups[0].items[0]), u"Ctrl+N");
    // Here a doubled '&' leaves one literal '&', unlike the bar's button label above, which drops
    // both.
    EXPECT_EQ(StripAccessMarks(u"Save &As... &&more"), u"Save As... &more");
}

TEST(MenuBar, UpdateHandlersGreyItemsAndGreyedItemsDoNothing) {
    Fixture f;
    std::string error;
    EXPECT_FALSE(f.bar.ChooseByText(u"File", u"Show Project...", error));
    EXPECT_NE(error.find("greyed"), std::string::npos) << error;
    // This item is greyed by its own flag in the resource, although updateCommand would enable it.
    // The next two calls fail because the item or the popup does not exist.
    EXPECT_FALSE(f.bar.ChooseByText(u"File", u"Recent File", error));
    EXPECT_FALSE(f.bar.ChooseByText(u"File", u"Nothing", error));
    EXPECT_FALSE(f.bar.ChooseByText(u"View", u"Open", error));
    f.projectEnabled = true;
    // The same item that failed above now works, so its state is asked for again at each choice
    // and not kept from the first one.
    EXPECT_TRUE(f.bar.ChooseByText(u"File", u"Show Project...", error)) << error;
    // Through the script step as well.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("menu Edit>Find\n"))) << f.h.Failures();
    EXPECT_EQ(f.owner.commands, (std::vector<int>{32778, 57636}));
    EXPECT_FALSE(f.bar.PopupOpen());
}

TEST(MenuBar, TappingOpensThePopupAndChoosesAnItem) {
    Fixture f;
    std::vector<std::u16string> itemsSeen;
    // Adds an item as the popup opens; the height computed below has to count it.
    f.bar.preparePopup = [&](std::size_t, MenuPopup& popup) {
        popup.items.push_back({40000, u"Added &Late", 0});
    };
    ASSERT_TRUE(
        f.h.session.Run(controls_test::Steps("press " + f.At(0) + "\nrelease " + f.At(0) + "\n")))
        << f.h.Failures();
    ASSERT_TRUE(f.bar.PopupOpen());
    EXPECT_TRUE(f.h.session.TextShown(u"Ctrl+O"));
    EXPECT_TRUE(f.h.session.TextShown(u"Added Late"));
    // The "Open" item is the second row of the popup, which sits on the bar.
    const MenuPopup* items = f.bar.OpenItems();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->items.back().command, 40000u);
    // The popup ends at the top of the bar, so its height is subtracted: 2 for the borders, five
    // text rows of 20, 7 for the separator and 20 for the added item, 129 in all. One border
    // pixel, one row and half a row further down is the middle of Open.
    const int popupTop = f.bar.WindowRect().top - (2 + 5 * 20 + 7 + 20);
    const std::string open = "60 " + std::to_string(popupTop + 1 + 20 + 10);
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("press " + open + "\nrelease " + open + "\n")))
        << f.h.Failures();
    EXPECT_FALSE(f.bar.PopupOpen());
    EXPECT_EQ(f.owner.commands, (std::vector<int>{57601}));
    // A tap outside an open popup closes it without a command.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("press " + f.At(1) + "\nrelease " + f.At(1) +
                                                     "\npress 400 100\nrelease 400 100\n")))
        << f.h.Failures();
    EXPECT_FALSE(f.bar.PopupOpen());
    EXPECT_EQ(f.owner.commands.size(), 1u);
}

TEST(MenuBar, KeyboardOpensTheFirstPopupAndArrowsMove) {
    Fixture f;
    f.owner.SetFocus();
    // F10 (the frame offers keys to the bar first) opens the first popup;
    // Right goes to the Edit popup, Down to its second item, Enter runs it.
    Message f10;
    f10.kind = MessageKind::KeyDown;
    // Function key codes are consecutive, so F1 plus 9 is F10.
    f10.key = VK_F1 + 9;
    EXPECT_TRUE(f.bar.HandleMenuKey(f10));
    EXPECT_EQ(f.bar.OpenPopupIndex(), 0);
    // A single Down reaches the second item, Find, so moving to the Edit popup already highlights
    // its first item.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("key Right\nkey Down\nkey Enter\n")))
        << f.h.Failures();
    EXPECT_EQ(f.owner.commands, (std::vector<int>{57636}));
    // Alt pressed and released alone opens it too; an access letter chooses.
    Message down;
    down.kind = MessageKind::KeyDown;
    down.key = VK_ALT;
    down.modifiers = MOD_ALT;
    Message up = down;
    up.kind = MessageKind::KeyUp;
    up.modifiers = 0;
    // The press is not consumed, because Alt may still turn out to be part of a combination; only
    // the release opens the popup.
    EXPECT_FALSE(f.bar.HandleMenuKey(down));
    EXPECT_TRUE(f.bar.HandleMenuKey(up));
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("key X\n"))) << f.h.Failures();
    EXPECT_EQ(f.owner.commands, (std::vector<int>{57636, 57665}));
    // The disabled image button does nothing when tapped; holding an enabled one shows its tip.
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("press " + f.At(2) + "\nrelease " + f.At(2) +
                                                     "\npress " + f.At(4) + "\nwait 600\n")))
        << f.h.Failures();
    EXPECT_EQ(f.bar.ShownToolTip(), u"Find");
    ASSERT_TRUE(f.h.session.Run(controls_test::Steps("release " + f.At(4) + "\n")))
        << f.h.Failures();
    EXPECT_EQ(f.bar.ShownToolTip(), u"");
    // The last 57636 comes from the button held for its tip: a long press still runs the command
    // on release. The disabled button added nothing.
    EXPECT_EQ(f.owner.commands, (std::vector<int>{57636, 57665, 57636}));
}

TEST(MenuBar, ToolTipsAlsoShowOnHoverAfterTheDelay) {
    Fixture f;
    // The cases run in order on one fixture, and pointer position and elapsed time carry over. The
    // first two together wait 600 on the same button, which places the delay above 300 and at most
    // 600.
    const struct {
        std::string steps;
        std::u16string tip;
    } cases[] = {
        {"move " + f.At(4) + "\nwait 300\n", u""},  // not yet
        {"wait 300\n", u"Find"},
        {"move 200 300\nwait 200\n", u""},                      // the pointer left the bar
        {"move " + f.At(2) + "\nwait 600\n", u"Show Project"},  // disabled buttons have tips too
        {"move " + f.At(4) + "\nwait 300\n", u""},  // another button: the delay starts again
        {"wait 300\n", u"Find"},
        {"move " + f.At(0) + "\nwait 600\n", u""},  // drop-down buttons show none
        {"move " + f.At(4) + "\nwait 200\npress " + f.At(4) + "\nwait 600\n", u"Find"},
        {"release " + f.At(4) + "\n", u""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(f.h.session.Run(controls_test::Steps(c.steps))) << c.steps << f.h.Failures();
        EXPECT_EQ(ToUtf8(f.bar.ShownToolTip()), ToUtf8(c.tip)) << c.steps;
    }
    // Hovering sends nothing; the one command comes from the press and release in the last two
    // cases.
    EXPECT_EQ(f.owner.commands, (std::vector<int>{57636}));
}

TEST(MenuText, AccessLetterIndexCountsInTheStrippedText) {
    constexpr std::size_t none = std::u16string_view::npos;
    // The index refers to the text without marks: "a&&b&c" becomes "a&bc", where the marked c is
    // at 3. A trailing '&' marks no letter, and a doubled one is a literal character.
    const std::pair<std::u16string_view, std::size_t> cases[] = {
        {u"&File", 0},     {u"Save &As...", 5}, {u"a&&b&c", 3},
        {u"trail&", none}, {u"&&", none},       {u"plain", none},
    };
    for (const auto& [text, at] : cases) {
        EXPECT_EQ(AccessLetterIndex(text), at) << std::string(text.begin(), text.end());
        if (at != none) {
            EXPECT_LT(at, StripAccessMarks(text).size());
        }
    }
}
