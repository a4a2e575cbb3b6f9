// The X error a late wake causes (an event sent to a window already gone) is
// dropped; any other error still reaches the handler that was there before,
// and the choice survives SDL's video start and end, which put back the
// handler they found. Needs an X display (run by x11_errors_test.sh).

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <SDL.h>

#include "platform/backend/sdl/x11_wake_errors.h"

namespace platform::sdl {
namespace {

int reported = 0;
int lastRequest = 0;

int Record(Display*, XErrorEvent* error) {
    ++reported;
    lastRequest = error->request_code;
    return 0;
}

// A window made and destroyed: its id now names nothing.
Window GoneWindow(Display* d) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, w);
    XSync(d, False);
    return w;
}

void SendWake(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 32;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

TEST(X11WakeErrors, AWakeToAGoneWindowIsDroppedAndOtherErrorsStillReported) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        GTEST_SKIP() << "no X display";
    XSetErrorHandler(Record);
    IgnoreWakesToGoneWindows();

    const Window gone = GoneWindow(d);
    SendWake(d, gone);
    EXPECT_EQ(reported, 0) << "the late wake's error went on to the handler before";

    XMapWindow(d, gone);
    XSync(d, False);
    EXPECT_EQ(reported, 1) << "another error on a gone window was swallowed";
    EXPECT_EQ(lastRequest, 8);  // X_MapWindow

    // SDL's X11 video keeps the handler it finds and puts it back at its end.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Quit();
    SendWake(d, GoneWindow(d));
    EXPECT_EQ(reported, 1) << "after SDL's video ended, a late wake's error was reported";
    XCloseDisplay(d);
}

}  // namespace
}  // namespace platform::sdl
