#pragma once
// The size the user gave the window, kept in the settings so that the next
// window opens at it (a section of the desktop's own beside the device's).

#include "platform/ui/gfx/geometry.h"

namespace tessel {

// In screen pixels; empty when none is kept (or what is kept is no size).
platform::Size KeptWindowSize();
// False when the settings could not be written.
bool KeepWindowSize(platform::Size screenPixels);

}  // namespace tessel
