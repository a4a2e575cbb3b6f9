#pragma once
// Accelerator table 22901: the text view's keys (caret moves, bookmarks,
// clipboard, undo, find, editing keys), translated while the view has the
// focus, before the frame's table.

#include "platform/ui/accelerator_table.h"

// The 66 bindings, built once.
const platform::AcceleratorTable& ViewAcceleratorTable();
