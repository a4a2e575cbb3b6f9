#pragma once
// Dialog templates as data: a caption, a font and a list of controls, each
// with an id, a kind, a text, a rectangle and style bits. The resource
// library registers the program's templates by number; tests make their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/gfx/geometry.h"

namespace platform {

enum class ControlKind {
    Static,         // a label; the text is shown
    Edit,           // single-line edit field
    Button,         // push button
    DefaultButton,  // push button that Enter presses
    BitmapButton,   // owner-drawn button; the text names its bitmaps (NAME + U, D, F, X)
    CheckBox,
    RadioButton,  // a group starts at a radio button with STYLE_GROUP
    ComboBox,     // drop-down list
    ListBox,
    ListView,  // report mode
    TreeView,
    UpDown,   // attaches to the control before it in the template
    SipPref,  // the hidden input-panel preference control: does nothing
};

enum ControlStyle : std::uint32_t {
    STYLE_GROUP = 1u << 0,  // starts a group (radio buttons)
    STYLE_DISABLED = 1u << 1,
    STYLE_HIDDEN = 1u << 2,
    STYLE_DIGITS = 1u << 3,  // edit: digits only
    STYLE_SORT = 1u << 4,    // list box, combo box: sorted
    STYLE_VSCROLL = 1u << 5,
    STYLE_HSCROLL = 1u << 6,
    STYLE_NOTIFY = 1u << 7,      // list box: reports double taps
    STYLE_HASBUTTONS = 1u << 8,  // tree view
    STYLE_HASLINES = 1u << 9,
    STYLE_LINESATROOT = 1u << 10,
    STYLE_SINGLESEL = 1u << 11,      // list view
    STYLE_SHOWSELALWAYS = 1u << 12,  // list view, tree view
    STYLE_ARROWKEYS = 1u << 13,      // up-down: arrow keys in the edit move it
    STYLE_RIGHTALIGN = 1u << 14,     // static text, edit
    STYLE_CENTER = 1u << 15,         // static text
    STYLE_NOPREFIX = 1u << 16,       // static text: '&' is a plain character
};

struct ControlTemplate {
    int id = -1;  // -1 for a label nobody addresses
    ControlKind kind = ControlKind::Static;
    std::u16string text;
    Rect rect;  // pixels in the dialog's client area
    std::uint32_t style = 0;
};

struct DialogTemplate {
    int id = 0;
    std::u16string caption;
    Rect rect;  // the size it was laid out for
    std::u16string fontFace = u"Tahoma";
    int fontPoints = 8;
    bool fullScreen = true;  // fills the main window's client area
    bool titleOk = true;     // the OK button in the title bar
    // A box (not full-screen) as wide as its owner less a small margin, its
    // height the template's: for a dialog whose fields want the width.
    bool fillWidth = false;
    std::vector<ControlTemplate> controls;
};

void RegisterDialogTemplate(DialogTemplate dialogTemplate);
std::optional<DialogTemplate> LoadDialogTemplate(int id);

}  // namespace platform
