/*
 * Works in screen coordinates: if the dialog covers the strip of the caret's line, it is moved
 * just below that line, or else just above, keeping its left edge and size.
 */
#include "edit/match_in_view.h"

#include "platform/ui/controls/dialog.h"
#include "view/text_view.h"

void KeepCaretLineInView(platform::Dialog& dialog, CTextView& view) {
    if (!dialog.Exists() || !view.Exists() || dialog.Owner() == nullptr)
        return;
    const platform::Rect box = dialog.WindowRect();
    const platform::Rect area = dialog.Owner()->ScreenRect();
    if (box == area)
        return;
    const platform::Rect shown = view.ScreenRect();
    const int top = shown.top + view.PosToPoint(view.CaretPosition()).y;
    const int bottom = top + view.LineHeight();
    if (bottom <= box.top || top >= box.bottom || bottom <= shown.top || top >= shown.bottom)
        return;
    const int gap = 4;
    int y = bottom + gap;  // below the line, else above it
    // With area.bottom 320, a line from 200 to 216 and a box 150 high, 220 + 150 passes the
    // bottom, so y becomes 200 - 4 - 150 = 46.
    if (y + box.Height() > area.bottom)
        y = top - gap - box.Height();
    if (y < area.top)
        return;
    dialog.Move(platform::Rect::FromSize({box.left, y}, {box.Width(), box.Height()}));
}
