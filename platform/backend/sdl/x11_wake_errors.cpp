// SDL wakes a waiting loop by sending an event to the window over a second
// connection to the X server. The server may take that request after the
// window's destruction sent over the main connection, and Xlib's default
// answer to the resulting BadWindow is to print it and end the process with
// status 1, at exit, after every file was saved. The handler below drops just
// that error: a wake for a window that no longer exists wakes nobody.
#include "platform/backend/sdl/x11_wake_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace platform::sdl {

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using SetHandler = Handler (*)(Handler);

Handler previous = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return previous ? previous(display, error) : 0;
}

}  // namespace

void IgnoreWakesToGoneWindows() {
    if (previous)
        return;
    // SDL loads Xlib at run time; loading it first gives both of us the same
    // library, kept open for the process's life (the handler lives in it).
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib)
        return;  // SDL will not find it either and says so
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (set)
        previous = set(OnXError);
}

}  // namespace platform::sdl
