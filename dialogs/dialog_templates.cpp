// Templates 105 (File Outline), 110 (Jump To Line), 134 (Options) and 141
// (the file browser). All fill the screen with OK in the title bar; the file
// browser lays itself out again for the client area it gets.

#include "dialogs/dialog_templates.h"

#include "platform/ui/controls/dialog_template.h"

namespace {

using platform::ControlKind;

// The list's rectangle leaves a margin of 4 on all sides of the 240 by 240 dialog. Its control
// number equals IDC_BROWSER_LIST, so control numbers are unique only within one template.
platform::DialogTemplate OutlineTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_OUTLINE;
    t.caption = u"File Outline";
    t.rect = {0, 0, 240, 240};
    t.controls = {
        {IDC_OUTLINE_LIST,
         ControlKind::ListBox,
         u"",
         {4, 4, 236, 236},
         platform::STYLE_VSCROLL | platform::STYLE_HSCROLL | platform::STYLE_NOTIFY},
    };
    return t;
}

platform::DialogTemplate JumpTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_JUMP_TO_LINE;
    t.caption = u"Jump To Line";
    t.rect = {0, 0, 240, 80};
    // The label and the SipPref entry share -1, so that number cannot pick out either of them. The
    // spin control starts at x = 170, exactly where the edit ends, so the two stand as one field;
    // move them together.
    t.controls = {
        {-1, ControlKind::Static, u"Line Number:", {4, 10, 84, 26}, 0},
        {IDC_NUMBER, ControlKind::Edit, u"", {86, 8, 170, 28}, 0},
        {IDC_SPIN, ControlKind::UpDown, u"Spin1", {170, 8, 185, 28}, platform::STYLE_ARROWKEYS},
        {IDC_CURRENT_LINE, ControlKind::Static, u"Static", {4, 38, 236, 54}, 0},
        {-1, ControlKind::SipPref, u"", {}, 0},
    };
    return t;
}

// Reuses IDC_NUMBER and IDC_SPIN from the jump dialog, here for the font size.
platform::DialogTemplate OptionsTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_OPTIONS;
    t.caption = u"Options";
    t.rect = {0, 0, 240, 138};
    // The check boxes stand 20 apart (tops 38, 58, 78, 98). The last ends at 114 of 138, so one
    // more row at 118 to 134 would still leave the margin of 4.
    t.controls = {
        {-1, ControlKind::Static, u"Font size:", {4, 10, 70, 26}, 0},
        {IDC_NUMBER, ControlKind::Edit, u"", {72, 8, 140, 28}, platform::STYLE_DIGITS},
        {IDC_SPIN, ControlKind::UpDown, u"Spin1", {140, 8, 155, 28}, platform::STYLE_ARROWKEYS},
        {IDC_LINE_NUMBERS, ControlKind::CheckBox, u"&Line numbers", {4, 38, 236, 54}, 0},
        {IDC_HIGHLIGHT_LINE,
         ControlKind::CheckBox,
         u"&Highlight the caret's line",
         {4, 58, 236, 74},
         0},
        {IDC_AUTO_INDENT, ControlKind::CheckBox, u"&Auto-indent", {4, 78, 236, 94}, 0},
        {IDC_MATCH_BRACKETS, ControlKind::CheckBox, u"Matching &brackets", {4, 98, 236, 114}, 0},
        {-1, ControlKind::SipPref, u"", {}, 0},
    };
    return t;
}

platform::DialogTemplate FileBrowserTemplate() {
    platform::DialogTemplate t;
    t.id = IDD_FILE_BROWSER;
    t.caption = u"Open";
    t.rect = {0, 0, 240, 240};
    // CFileBrowserDialog::Layout starts from these rectangles: it keeps the tops of all but the
    // progress line and shifts right edges by the distance the Up button needs to reach the
    // margin. In a client area 240 wide that is 236 - 213 = 23, so the type box ends at 209
    // instead of 186 and keeps its gap of 4 to the button.
    t.controls = {
        {-1, ControlKind::Static, u"Type:", {4, 8, 40, 24}, 0},
        {IDC_BROWSER_TYPE, ControlKind::ComboBox, u"", {42, 4, 186, 26}, 0},
        {IDC_BROWSER_UP, ControlKind::BitmapButton, u"IDB_DIR_UP", {190, 4, 213, 26}, 0},
        {IDC_BROWSER_NAME_LABEL, ControlKind::Static, u"Name:", {4, 34, 40, 50}, 0},
        {IDC_BROWSER_NAME, ControlKind::Edit, u"", {42, 31, 213, 51}, 0},
        {IDC_BROWSER_FOLDER, ControlKind::Static, u"", {4, 56, 166, 72}, platform::STYLE_NOPREFIX},
        {IDC_BROWSER_LIST,
         ControlKind::ListView,
         u"",
         {4, 76, 236, 236},
         platform::STYLE_SINGLESEL | platform::STYLE_SHOWSELALWAYS},
        // After the list, so that Tab still goes from the name to the list.
        {IDC_BROWSER_NEW_FOLDER, ControlKind::Button, u"New &Folder", {170, 53, 236, 73}, 0},
        // Shown under the list only while a long listing or sort runs.
        {IDC_BROWSER_PROGRESS,
         ControlKind::Static,
         u"",
         {4, 220, 236, 236},
         platform::STYLE_NOPREFIX | platform::STYLE_HIDDEN},
        {-1, ControlKind::SipPref, u"", {}, 0},
    };
    return t;
}

}  // namespace

void RegisterDialogTemplates() {
    // The static's initializer runs on the first call only. If a registration throws, the static
    // stays uninitialized and the next call starts again from the first template.
    static const bool registered = [] {
        platform::RegisterDialogTemplate(OutlineTemplate());
        platform::RegisterDialogTemplate(JumpTemplate());
        platform::RegisterDialogTemplate(OptionsTemplate());
        platform::RegisterDialogTemplate(FileBrowserTemplate());
        return true;
    }();
    (void)registered;
}
