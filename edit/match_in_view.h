#pragma once
// Find and Replace stand over the text they search: placed away from the
// caret's line, so the match they select stays in view.

#include "platform/ui/gfx/geometry.h"

class CTextView;

namespace platform {
class Dialog;
}

// Moves `dialog` up or down over its owner, the least it must, so that it no
// longer covers the line of `view`'s caret; left where it is when it does not
// cover it, fills its owner, or finds room on neither side.
void KeepCaretLineInView(platform::Dialog& dialog, CTextView& view);
