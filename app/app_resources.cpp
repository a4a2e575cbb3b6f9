/*
 * Describes the main menu, toolbar and About box as plain data and hands them to the platform
 * under the numbers in the header. RegisterAppResources builds each description once and registers
 * it; the two accelerator functions instead return a fresh table to whoever asks. Menu entries,
 * toolbar buttons and keys are tied together only by command id, so entries that share an id lead
 * to the same command.
 */
#include "app/app_resources.h"

#include "platform/framework/win_app.h"
#include "platform/ui/controls/dialog_template.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/keys.h"
#include "resources/resources.h"
#include "view/text_view.h"

namespace {

// The version --version and the package give, so the three never differ.
#ifndef TESSEL_VERSION
#define TESSEL_VERSION "0.0"
#endif
// The argument is expanded before it is substituted, so TESSEL_VERSION arrives as its string. The
// empty u"" in front makes the joined literal UTF-16: u"" "0.0" becomes u"0.0".
#define TESSEL_WIDEN(s) u"" s
#define TESSEL_VERSION_TEXT TESSEL_WIDEN(TESSEL_VERSION)

using platform::MENU_GREYED;
using platform::MENU_SEPARATOR;

// The key named after \t is only label text and binds nothing here; the keys themselves come from
// accelerator tables, so a changed key has to be changed in both places. An & marks the letter
// that picks the entry.
platform::MenuResource MainMenu() {
    // One separator value is copied into every place that needs a dividing line; its id 0 stands
    // for no command.
    const platform::MenuItem separator{0, u"", MENU_SEPARATOR};
    return {IDR_MAINFRAME,
            {{u"File",
              {{ID_FILE_NEW_SOURCE, u"New Source File\tCtrl+N", 0},
               {ID_FILE_NEW_PROJECT, u"New Project", 0},
               {ID_FILE_NEW_WINDOW, u"New &Window\tCtrl+Shift+N", 0},
               {platform::kCommandFileOpen, u"&Open\tCtrl+O", 0},
               {ID_FILE_SAVE, u"&Save\tCtrl+S", 0},
               {ID_FILE_SAVE_AS, u"Save &As...", 0},
               separator,
               {ID_SHOW_PROJECT, u"Show &Project...\tCtrl+1", 0},
               {ID_FILE_OUTLINE, u"&File Outline...\tCtrl+2", 0},
               {ID_OPTIONS, u"&Options...", 0},
               {ID_APP_ABOUT, u"About Tessel", 0},
               separator,
               {platform::kCommandRecentFirst, u"Recent File", MENU_GREYED},
               separator,
               {platform::kCommandAppExit, u"E&xit\tCtrl+Q", 0}}},
             {u"Edit",
              {{ID_EDIT_UNDO, u"&Undo\tCtrl+Z", 0},
               {ID_EDIT_REDO, u"&Redo\tCtrl+Y", 0},
               separator,
               {ID_EDIT_CUT, u"Cut\tCtrl+X", 0},
               {ID_EDIT_COPY, u"Copy\tCtrl+C", 0},
               {ID_EDIT_PASTE, u"Paste\tCtrl+V", 0},
               {ID_EDIT_SELECT_ALL, u"Select &All\tCtrl+A", 0},
               separator,
               {ID_EDIT_FIND, u"Find\tCtrl+F", 0},
               {ID_EDIT_REPEAT, u"Find Next\tF3", 0},
               {ID_EDIT_FIND_PREVIOUS, u"Find Previous\tShift+F3", 0},
               {ID_EDIT_REPLACE, u"Replace\tCtrl+H", 0},
               separator,
               {ID_JUMP_TO_LINE, u"Jump to Line Number\tCtrl+G", 0}}}}};
}

// Find Next here sends ID_FIND_NEXT, as Ctrl+3 does, while the menu's Find Next sends
// ID_EDIT_REPEAT. They are two commands, so a change to the handling of one does not reach the
// other.
platform::ToolbarResource MainToolbar() {
    return {IDR_MAINFRAME,
            IDB_TOOLBAR,
            16,
            {{ID_SHOW_PROJECT, u"Show Project"},
             {ID_FILE_OUTLINE, u"File Outline"},
             {0, u""},
             {ID_EDIT_FIND, u"Find"},
             {ID_FIND_NEXT, u"Find Next"}}};
}

// The two buttons carry ids so that the dialog can tell them apart; the version line has -1
// because it sends no command.
platform::DialogTemplate AboutBox() {
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.caption = u"About Tessel";
    // Control rectangles below are left, top, right, bottom inside this 200 by 120 box: {8, 52,
    // 192, 76} is 184 wide and 24 high, with 8 free on either side.
    t.rect = {0, 0, 200, 120};
    t.fontFace = u"Tahoma";
    t.fontPoints = 8;
    t.fullScreen = false;  // centred over its owner
    t.titleOk = true;
    // The program icon is drawn by the dialog at (8, 8), left of the text.
    t.controls = {
        {-1, ControlKind::Static, u"Tessel - Version " TESSEL_VERSION_TEXT, {48, 14, 196, 32}, 0},
        {IDC_ABOUT_HELP, ControlKind::Button, u"Show Help File", {8, 52, 192, 76}, 0},
        {IDC_ABOUT_WEBSITE, ControlKind::Button, u"Go to Website", {8, 84, 192, 108}, 0},
    };
    return t;
}

}  // namespace

void RegisterAppResources() {
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a call made while registration is still running returns at once and
    // does not register twice.
    done = true;
    RegisterResources();
    platform::RegisterMenuResource(MainMenu());
    platform::RegisterToolbarResource(MainToolbar());
    platform::RegisterDialogTemplate(AboutBox());
}

platform::AcceleratorTable MainFrameAccelerators() {
    using namespace platform;
    // The ids are unsigned and the table is given ints; the largest id in the header, 57681, fits
    // easily.
    const auto cmd = [](std::uint32_t id) { return static_cast<int>(id); };
    return AcceleratorTable({
        {'1', MOD_CTRL, cmd(ID_SHOW_PROJECT)},
        {'2', MOD_CTRL, cmd(ID_FILE_OUTLINE)},
        {'3', MOD_CTRL, cmd(ID_FIND_NEXT)},
        {'C', MOD_CTRL, cmd(ID_EDIT_COPY)},
        {'G', MOD_CTRL, cmd(ID_JUMP_TO_LINE)},
        {'N', MOD_CTRL, cmd(kCommandFileNew)},
        {'O', MOD_CTRL, cmd(kCommandFileOpen)},
        {'S', MOD_CTRL, cmd(ID_FILE_SAVE)},
        {'V', MOD_CTRL, cmd(ID_EDIT_PASTE)},
        {VK_BACKSPACE, MOD_ALT, cmd(ID_EDIT_UNDO)},
        {VK_DELETE, MOD_SHIFT, cmd(ID_EDIT_CUT)},
        {VK_F6, MOD_NONE, cmd(ID_NEXT_PANE)},
        {VK_F6, MOD_SHIFT, cmd(ID_PREV_PANE)},
        {VK_INSERT, MOD_CTRL, cmd(ID_EDIT_COPY)},
        {VK_INSERT, MOD_SHIFT, cmd(ID_EDIT_PASTE)},
        {'X', MOD_CTRL, cmd(ID_EDIT_CUT)},
        {'Z', MOD_CTRL, cmd(ID_EDIT_UNDO)},
    });
}

// Several keys may share a command: plus on the main row, with or without Shift, and plus on the
// keypad all make the font larger. Modifiers are part of the key, so Ctrl+Shift+N is a separate
// entry from the frame's Ctrl+N.
platform::AcceleratorTable DesktopAccelerators() {
    using namespace platform;
    const auto cmd = [](std::uint32_t id) { return static_cast<int>(id); };
    return AcceleratorTable({
        {'Q', MOD_CTRL, cmd(kCommandAppExit)},
        {'Z', MOD_CTRL | MOD_SHIFT, cmd(ID_EDIT_REDO)},
        {VK_OEM_PLUS, MOD_CTRL, cmd(ID_FONT_LARGER)},
        {VK_OEM_PLUS, MOD_CTRL | MOD_SHIFT, cmd(ID_FONT_LARGER)},  // + is Shift+= on many layouts
        {VK_ADD, MOD_CTRL, cmd(ID_FONT_LARGER)},
        {VK_OEM_MINUS, MOD_CTRL, cmd(ID_FONT_SMALLER)},
        {VK_SUBTRACT, MOD_CTRL, cmd(ID_FONT_SMALLER)},
        {'0', MOD_CTRL, cmd(ID_FONT_DEFAULT)},
        {'N', MOD_CTRL | MOD_SHIFT, cmd(ID_FILE_NEW_WINDOW)},
        {VK_OEM_6, MOD_CTRL, cmd(ID_MATCHING_BRACKET)},  // Ctrl+]
        {'B', MOD_CTRL, cmd(ID_MATCHING_BRACKET)},
        {VK_TAB, MOD_CTRL, cmd(ID_WINDOW_NEXT)},
        {VK_PAGEDOWN, MOD_CTRL, cmd(ID_WINDOW_NEXT)},
        {VK_TAB, MOD_CTRL | MOD_SHIFT, cmd(ID_WINDOW_PREVIOUS)},
        {VK_PAGEUP, MOD_CTRL, cmd(ID_WINDOW_PREVIOUS)},
    });
}
