// Work posted from another thread (the recovery copy a signal asks for) must
// reach a program that sleeps in the window system's wait for input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/backend/sdl/sdl_backend.h"

namespace platform::sdl {
namespace {

TEST(SdlBackendWake, AWaitForInputWithoutLimitEndsWhenWokenFromAnotherThread) {
    // SDL's dummy video driver: a real SDL event queue without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create({}, error);
    unsetenv("SDL_VIDEODRIVER");
    if (!backend)
        GTEST_SKIP() << "SDL's dummy driver is not available: " << error;
    InputEvent event;
    while (backend->WaitForInput(0, event) == WaitResult::Event) {
    }  // what creating the window queued
    std::thread other([&backend] { backend->Wake(); });
    // Without the wake this wait would never end.
    WaitResult result = WaitResult::Event;
    while (result == WaitResult::Event)
        result = backend->WaitForInput(-1, event);
    other.join();
    EXPECT_EQ(result, WaitResult::Timeout);
}

}  // namespace
}  // namespace platform::sdl
