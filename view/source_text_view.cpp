#include "view/source_text_view.h"

#include <string>

#include "platform/system/charclass.h"
#include "platform/system/splitpath.h"
#include "syntax/c_family_parser.h"

namespace {

struct ExtensionRow {
    std::u16string_view extension;
    int language;
};

constexpr ExtensionRow kExtensions[] = {
    {u"bas", Basic},     {u"vbs", Basic},     {u"nsb", Basic},  {u"ebs", Basic},
    {u"frm", Basic},     {u"ebf", Basic},     {u"cls", Basic},  {u"vb", Basic},
    {u"htm", Markup},    {u"html", Markup},   {u"jsp", Markup}, {u"js", Markup},
    {u"asp", Markup},    {u"aspx", Markup},   {u"inc", Markup}, {u"xml", Markup},
    {u"resx", Markup},   {u"config", Markup}, {u"xsd", Markup}, {u"wsdl", Markup},
    {u"txt", PlainText}, {u"log", PlainText},
};

}  // namespace

int SourceLanguageForPath(std::u16string_view path) {
    std::u16string extension(platform::ExtensionOf(path));
    if (extension.empty())
        return CFamily;
    for (char16_t& c : extension)
        c = platform::ToLower(c);
    for (const ExtensionRow& row : kExtensions) {
        if (row.extension == extension)
            return row.language;
    }
    return CFamily;
}

void CSourceTextView::ChooseLanguage(std::u16string_view path) {
    SourceLanguage = SourceLanguageForPath(path);
}

std::uint32_t CSourceTextView::ColourLine(std::uint32_t state, int line, ColourBlock* blocks,
                                          int& blockCount, int room) {
    return ColourCFamilyLine(*this, state, line, blocks, blockCount, room);
}
