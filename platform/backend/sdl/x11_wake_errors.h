// A wake sent from another thread can reach the X server after the window it
// names is gone; this keeps that one harmless error from ending the program.
#pragma once

namespace platform::sdl {

// Call once before the video subsystem starts, when it will talk to an X
// server: SDL keeps the handler it finds and puts it back when it closes, so it
// must be ours by then. Every other X error goes to the handler before it.
void IgnoreWakesToGoneWindows();

}  // namespace platform::sdl
