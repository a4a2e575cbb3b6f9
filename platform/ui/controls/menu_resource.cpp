/*
 * Holds registered menus and toolbars in two tables and takes menu texts apart. Registering moves
 * a resource into its table, and loading asks the same table by number. The text functions read
 * '&' alike: StripAccessMarks makes the shown label, and AccessLetterIndex counts positions in
 * that label, so AccessLetter can use the index on the stripped text.
 */
#include "platform/ui/controls/menu_resource.h"

#include "platform/system/charclass.h"
#include "platform/ui/controls/resource_table.h"

namespace platform {

namespace {

// Built at the first call, so a registration made during another file's static initialisation
// still finds a constructed table.
ResourceTable<MenuResource>& Menus() {
    static ResourceTable<MenuResource> menus;
    return menus;
}

ResourceTable<ToolbarResource>& Toolbars() {
    static ResourceTable<ToolbarResource> toolbars;
    return toolbars;
}

}  // namespace

void RegisterMenuResource(MenuResource menu) {
    Menus().Register(std::move(menu));
}

std::optional<MenuResource> LoadMenuResource(int id) {
    return Menus().Load(id);
}

void RegisterToolbarResource(ToolbarResource toolbar) {
    Toolbars().Register(std::move(toolbar));
}

std::optional<ToolbarResource> LoadToolbarResource(int id) {
    return Toolbars().Load(id);
}

std::u16string StripAccessMarks(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // A single '&' at the very end has nothing to mark and is dropped as well.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// For "Save && E&xit" the pair counts as one character, so the result is 8, the place of 'x' in
// "Save & Exit".
std::size_t AccessLetterIndex(std::u16string_view text) {
    std::size_t plain = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == u'&' && k + 1 < text.size()) {
            if (text[k + 1] != u'&') {
                return plain;
            }
            ++k;
        }
        ++plain;
    }
    return std::u16string_view::npos;
}

char16_t AccessLetter(std::u16string_view text) {
    const std::size_t at = AccessLetterIndex(text);
    return at == std::u16string_view::npos ? 0 : ToUpper(StripAccessMarks(text)[at]);
}

std::u16string_view MenuLabel(const MenuItem& item) {
    std::u16string_view t = item.text;
    return t.substr(0, t.find(u'\t'));
}

std::u16string_view MenuShortcut(const MenuItem& item) {
    std::u16string_view t = item.text;
    const std::size_t tab = t.find(u'\t');
    return tab == std::u16string_view::npos ? std::u16string_view{} : t.substr(tab + 1);
}

}  // namespace platform
