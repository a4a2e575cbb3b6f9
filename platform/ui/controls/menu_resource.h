#pragma once
// Menus as data: a menu resource is a list of popups, each a list of items.
// The resource library registers its menus by number at start-up; the menu
// bar and the frame read them from here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum MenuItemFlags : unsigned {
    MENU_SEPARATOR = 1,  // a line; text and command are ignored
    MENU_GREYED = 2,     // shown disabled however its update handler decides
    MENU_CHECKED = 4,
};

struct MenuItem {
    std::uint32_t command = 0;
    // '&' marks the access letter ("&&" is a plain '&'); "\t" separates the
    // shortcut text shown at the right.
    std::u16string text;
    unsigned flags = 0;
};

struct MenuPopup {
    std::u16string text;  // the drop-down button's label, '&' marks removed when shown
    std::vector<MenuItem> items;
};

struct MenuResource {
    int id = 0;
    std::vector<MenuPopup> popups;
};

void RegisterMenuResource(MenuResource menu);
// A copy, so the caller may change items (the recent-file entries); nullopt
// when no menu has that number.
std::optional<MenuResource> LoadMenuResource(int id);

// The label with every '&' removed ("&&" keeps one '&').
std::u16string StripAccessMarks(std::u16string_view text);
// Where the access letter stands in StripAccessMarks(text); npos for none.
std::size_t AccessLetterIndex(std::u16string_view text);
// The access letter of a label in upper case ('&' before it), 0 when there is none.
char16_t AccessLetter(std::u16string_view text);
// The item's label and shortcut parts, split at the first tab.
std::u16string_view MenuLabel(const MenuItem& item);
std::u16string_view MenuShortcut(const MenuItem& item);

// Toolbar buttons as data: the images are consecutive cells of one bitmap.
struct ToolbarButton {
    std::uint32_t command = 0;  // 0 for a separator
    std::u16string tooltip;
};

struct ToolbarResource {
    int id = 0;
    int bitmapId = 0;
    int imageWidth = 16;
    std::vector<ToolbarButton> buttons;
};

void RegisterToolbarResource(ToolbarResource toolbar);
std::optional<ToolbarResource> LoadToolbarResource(int id);

}  // namespace platform
