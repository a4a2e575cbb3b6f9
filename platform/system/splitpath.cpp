#include "platform/system/splitpath.h"

namespace platform {

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/' || c == u':';
}

// Removes every occurrence of `what` that starts a component, scanning left to
// right once: "..\\" and ".\\" are folders of their own, but the end of a name
// such as "v1.\\" is part of that name, and dropping it names another folder.
std::u16string RemoveAll(std::u16string_view text, std::u16string_view what) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t hit = text.find(what, pos);
        while (hit != std::u16string_view::npos && hit > 0 && !IsSeparator(text[hit - 1]))
            hit = text.find(what, hit + 1);
        if (hit == std::u16string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, hit - pos));
        pos = hit + what.size();
    }
    return out;
}

void Assign(std::u16string* out, std::u16string_view value) {
    if (out)
        out->assign(value);
}

// Where the last component starts: after the last backslash, slash or colon.
std::size_t LastComponent(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/:");
    return cut == std::u16string_view::npos ? 0 : cut + 1;
}

}  // namespace

void SplitPath(std::u16string_view path, std::u16string* folder, std::u16string* name,
               std::u16string* extension) {
    if (path.empty())
        return;
    std::u16string copy = RemoveAll(RemoveAll(path, u"..\\"), u".\\");

    // A dot in a folder's name (v1.0\demo) is no extension.
    const std::u16string_view ext = ExtensionOf(copy);
    const std::u16string_view file = path.substr(LastComponent(path));

    std::u16string_view dir = copy;
    dir =
        file.size() <= dir.size() ? dir.substr(0, dir.size() - file.size()) : std::u16string_view();

    std::u16string_view base = file;
    if (file.find(u'.') != std::u16string_view::npos) {
        base = ext.size() + 1 <= file.size() ? file.substr(0, file.size() - ext.size() - 1)
                                             : std::u16string_view();
    }

    // Never cut: a shortened folder names another place.
    Assign(folder, dir);
    Assign(name, base);
    Assign(extension, ext);
}

std::u16string_view ExtensionOf(std::u16string_view path) {
    const std::size_t start = LastComponent(path);
    const std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < start)
        return {};
    return path.substr(dot + 1);
}

std::u16string WithoutExtension(std::u16string_view path) {
    const std::size_t start = LastComponent(path);
    const std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < start)
        return std::u16string(path);
    return std::u16string(path.substr(0, dot));
}

}  // namespace platform
