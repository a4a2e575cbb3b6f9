// Templates 8601 (Find) and 8602 (Replace). Find fills the screen and closes
// once it has found; Replace is a box centred over its owner, as wide as it,
// so the text it works on stays in sight behind it.

#include "edit/find_replace_templates.h"

#include "platform/ui/controls/dialog_template.h"

namespace {

using platform::ControlKind;

platform::DialogTemplate FindTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_FIND;
    t.caption = u"Find";
    t.rect = {0, 0, 240, 170};
    t.fontFace = u"Tahoma";
    t.fontPoints = 8;
    t.controls = {
        {-1, ControlKind::Static, u"Fi&nd what:", {4, 8, 64, 24}, 0},
        {IDC_FIND_WHAT, ControlKind::Edit, u"", {66, 6, 219, 26}, 0},
        {IDC_FIND_HISTORY, ControlKind::ComboBox, u"", {221, 6, 236, 26}, 0},
        {IDC_WHOLE_WORD, ControlKind::CheckBox, u"Match &whole word only", {4, 32, 236, 48}, 0},
        {IDC_MATCH_CASE, ControlKind::CheckBox, u"Match &case", {4, 52, 236, 68}, 0},
        {IDC_REGEX, ControlKind::CheckBox, u"Regular e&xpression", {4, 72, 236, 88}, 0},
        {-1, ControlKind::Static, u"Direction", {4, 94, 64, 110}, 0},
        {IDC_DIRECTION_UP,
         ControlKind::RadioButton,
         u"&Up",
         {66, 94, 130, 110},
         platform::STYLE_GROUP},
        {IDC_DIRECTION_DOWN, ControlKind::RadioButton, u"&Down", {134, 94, 200, 110}, 0},
        {IDC_FIND_NEXT, ControlKind::DefaultButton, u"&Find Next", {4, 120, 116, 144}, 0},
        {IDC_FIND_CANCEL, ControlKind::Button, u"Cancel", {124, 120, 236, 144}, 0},
        {-1, ControlKind::SipPref, u"", {}, 0},
    };
    return t;
}

platform::DialogTemplate ReplaceTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_REPLACE;
    t.caption = u"Replace";
    t.rect = {0, 0, 240, 176};
    t.fontFace = u"Tahoma";
    t.fontPoints = 8;
    t.fullScreen = false;
    t.fillWidth = true;  // the fields take the screen's width; the text stays in sight below
    t.titleOk = true;    // OK in the title bar closes it, and so do Close and Escape
    t.controls = {
        {-1, ControlKind::Static, u"Fi&nd what:", {4, 8, 74, 24}, 0},
        {IDC_FIND_WHAT, ControlKind::Edit, u"", {76, 6, 219, 26}, 0},
        {IDC_FIND_HISTORY, ControlKind::ComboBox, u"", {221, 6, 236, 26}, 0},
        {-1, ControlKind::Static, u"Re&place with:", {4, 34, 74, 50}, 0},
        {IDC_REPLACE_WITH, ControlKind::Edit, u"", {76, 32, 219, 52}, 0},
        {IDC_REPLACE_HISTORY, ControlKind::ComboBox, u"", {221, 32, 236, 52}, 0},
        {IDC_WHOLE_WORD, ControlKind::CheckBox, u"Match &whole word only", {4, 58, 236, 74}, 0},
        {IDC_MATCH_CASE, ControlKind::CheckBox, u"Match &case", {4, 78, 236, 94}, 0},
        {IDC_REGEX, ControlKind::CheckBox, u"Regular e&xpression", {4, 98, 236, 114}, 0},
        {IDC_REPLACE_FIND_NEXT, ControlKind::DefaultButton, u"&Find Next", {4, 122, 78, 146}, 0},
        {IDC_REPLACE, ControlKind::Button, u"&Replace", {82, 122, 156, 146}, 0},
        {IDC_REPLACE_ALL, ControlKind::Button, u"Replace &All", {160, 122, 236, 146}, 0},
        {IDC_REPLACE_CLOSE, ControlKind::Button, u"Close", {160, 150, 236, 174}, 0},
        {-1, ControlKind::SipPref, u"", {}, 0},
    };
    return t;
}

}  // namespace

void RegisterFindReplaceTemplates() {
    static const bool registered = [] {
        platform::RegisterDialogTemplate(FindTemplate());
        platform::RegisterDialogTemplate(ReplaceTemplate());
        return true;
    }();
    (void)registered;
}
