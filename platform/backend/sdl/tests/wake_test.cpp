// Input from outside the program through the real SDL event queue: work
// posted from another thread (the recovery copy a signal asks for) must reach
// a program that sleeps in the wait for input, and an input method's long
// composition must arrive whole.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <SDL.h>

#include "platform/backend/sdl/sdl_backend.h"

namespace platform::sdl {
namespace {

// SDL's dummy video driver: a real SDL event queue without a display, with
// what creating the window queued taken off it.
std::unique_ptr<SdlBackend> DummyBackend(std::string& error) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> backend = SdlBackend::Create({}, error);
    unsetenv("SDL_VIDEODRIVER");
    InputEvent event;
    while (backend && backend->WaitForInput(0, event) == WaitResult::Event) {
    }
    return backend;
}

TEST(SdlBackendWake, AWaitForInputWithoutLimitEndsWhenWokenFromAnotherThread) {
    std::string error;
    std::unique_ptr<SdlBackend> backend = DummyBackend(error);
    if (!backend)
        GTEST_SKIP() << "SDL's dummy driver is not available: " << error;
    InputEvent event;
    std::thread other([&backend] { backend->Wake(); });
    // Without the wake this wait would never end.
    WaitResult result = WaitResult::Event;
    while (result == WaitResult::Event)
        result = backend->WaitForInput(-1, event);
    other.join();
    EXPECT_EQ(result, WaitResult::Timeout);
}

TEST(SdlBackendComposition, ACompositionLongerThanAnEditingEventArrivesWhole) {
    std::string error;
    std::unique_ptr<SdlBackend> backend = DummyBackend(error);
    if (!backend)
        GTEST_SKIP() << "SDL's dummy driver is not available: " << error;
    InputEvent event;
    // Twenty ideographs: 60 bytes, past the 32 an editing event holds, so an
    // input method's text comes as an extended event.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "\xE6\x97\xA5";  // U+65E5
    SDL_Event e{};
    e.type = SDL_TEXTEDITING_EXT;
    e.editExt.text = SDL_strdup(text.c_str());
    e.editExt.start = 19;
    e.editExt.length = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    bool seen = false;
    while (!seen && backend->WaitForInput(0, event) == WaitResult::Event)
        seen = event.kind == InputKind::Composition;
    ASSERT_TRUE(seen);
    EXPECT_EQ(event.text, std::u16string(20, u'\u65E5'));
    EXPECT_EQ(event.cursor, 19);
}

}  // namespace
}  // namespace platform::sdl
