#include "platform/ui/controls/menu_resource.h"

#include <map>

namespace platform {

namespace {

std::map<int, MenuResource>& Menus() {
    static std::map<int, MenuResource> menus;
    return menus;
}

std::map<int, ToolbarResource>& Toolbars() {
    static std::map<int, ToolbarResource> toolbars;
    return toolbars;
}

}  // namespace

void RegisterMenuResource(MenuResource menu) {
    const int id = menu.id;
    Menus()[id] = std::move(menu);
}

std::optional<MenuResource> LoadMenuResource(int id) {
    auto it = Menus().find(id);
    if (it == Menus().end()) {
        return std::nullopt;
    }
    return it->second;
}

void RegisterToolbarResource(ToolbarResource toolbar) {
    const int id = toolbar.id;
    Toolbars()[id] = std::move(toolbar);
}

std::optional<ToolbarResource> LoadToolbarResource(int id) {
    auto it = Toolbars().find(id);
    if (it == Toolbars().end()) {
        return std::nullopt;
    }
    return it->second;
}

std::u16string StripAccessMarks(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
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
