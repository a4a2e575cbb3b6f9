#include "platform/system/splitpath.h"

namespace platform {

namespace {

// Removes every occurrence of `what`, scanning left to right once.
std::u16string RemoveAll(std::u16string_view text, std::u16string_view what) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t hit = text.find(what, pos);
        if (hit == std::u16string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, hit - pos));
        pos = hit + what.size();
    }
    return out;
}

void Assign(std::u16string* out, std::u16string_view value, std::size_t limit) {
    if (out)
        out->assign(value.substr(0, limit));
}

}  // namespace

void SplitPath(std::u16string_view path, std::u16string* folder, std::u16string* name,
               std::u16string* extension) {
    if (path.empty())
        return;
    std::u16string copy = RemoveAll(RemoveAll(path, u"..\\"), u".\\");

    std::u16string_view ext;
    std::size_t dot = copy.rfind(u'.');
    if (dot != std::u16string::npos)
        ext = std::u16string_view(copy).substr(dot + 1);

    std::size_t cut = path.find_last_of(u"\\/:");
    std::u16string_view file = cut == std::u16string_view::npos ? path : path.substr(cut + 1);

    std::u16string_view dir = copy;
    dir =
        file.size() <= dir.size() ? dir.substr(0, dir.size() - file.size()) : std::u16string_view();

    std::u16string_view base = file;
    if (file.find(u'.') != std::u16string_view::npos) {
        base = ext.size() + 1 <= file.size() ? file.substr(0, file.size() - ext.size() - 1)
                                             : std::u16string_view();
    }

    Assign(folder, dir, 254);
    Assign(name, base, 62);
    Assign(extension, ext, 254);
}

std::u16string ExtensionOf(std::u16string_view path) {
    std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::u16string();
    return std::u16string(path.substr(dot + 1));
}

}  // namespace platform
