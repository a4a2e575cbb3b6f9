/*
 * Checks the SDL backend's pure conversions with tables of inputs and expected results:
 * composition text, key codes, zoom, first window size and clipboard line ends. None of these
 * needs a window. The last test opens the backend itself, and only where the environment names no
 * display, to see that the failure comes with a reason.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/ui/keys.h"

namespace platform::sdl {
namespace {

// SDL counts the cursor in characters and the record in UTF-16 units. In the second case two
// characters precede the cursor, one unit for the letter and two for the emoji, so 2 becomes 3.
TEST(SdlInput, TextEditingBecomesACompositionWithItsCursorInUnits) {
    struct Case {
        const char* utf8;
        int startChars;
        std::u16string text;
        int cursor;
    };
    const Case cases[] = {
        {"\xE3\x81\xAB\xE3\x81\xBB", 1, u"\u306B\u307B", 1},
        {"a\xF0\x9F\x98\x80"
         "b",
         2, u"a\U0001F600b", 3},  // the emoji is two units
        {"ab", 9, u"ab", 2},      // never past the end
        {"", 0, u"", 0},          // the composition ended
    };
    for (const Case& c : cases) {
        const InputEvent e = CompositionFromSdl(c.utf8, c.startChars);
        EXPECT_EQ(e.kind, InputKind::Composition);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.cursor, c.cursor) << c.utf8;
    }
}

// SDL's letter codes are lowercase while the virtual keys are uppercase, so SDLK_a must give 'A'.
// Equals and plus share one virtual key, but the keypad's plus has its own. Caps Lock stands for
// the keys the program does not use, which give 0.
TEST(SdlKeys, MapToTheDevicesVirtualKeys) {
    struct Case {
        SDL_Keycode sdl;
        int vk;
    } cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F12, VK_F12},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_UP, VK_UP},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},
        {SDLK_PAGEUP, VK_PAGEUP},
        {SDLK_PAGEDOWN, VK_PAGEDOWN},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_BACKSPACE, 8},
        {SDLK_TAB, 9},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},
        {SDLK_LSHIFT, 16},
        {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},
        {SDLK_EQUALS, VK_OEM_PLUS},
        {SDLK_PLUS, VK_OEM_PLUS},
        {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT},
        {SDLK_CAPSLOCK, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
    }
}

// The zoom steps down until both sides fit. Asked for 3 in 1024x2000, 1440 pixels are too wide,
// but 960x1280 fits, so the answer is 2.
TEST(SdlZoom, NeverOutgrowsTheUsableArea) {
    struct Case {
        int asked;
        Size usable;
        int zoom;
    } cases[] = {
        {2, {1280, 1024}, 1},  // 960x1280 is too tall
        {2, {1280, 1300}, 2}, {3, {1024, 2000}, 2},
        {3, {1440, 1920}, 3}, {1, {300, 300}, 1},  // never below 1
        {4, {1920, 1080}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittingZoom(c.asked, {480, 640}, c.usable), c.zoom)
            << c.asked << " in " << c.usable.width << "x" << c.usable.height;
    }
}

// Fractions are cut off, not rounded: two thirds of 1024 is 682, and three quarters of that is
// 511. At zoom 16 the usable 1920x1080 is only 120x67 device pixels, so the height of 67 decides
// and the width is 50.
TEST(SdlFirstWindow, TakesTwoThirdsOfTheScreenInTheDevicesProportions) {
    struct Case {
        Size usable;
        int zoom;
        Size size;
    } cases[] = {
        {{1920, 1080}, 1, {540, 720}},  // two thirds of 1080, 3:4
        {{3840, 2160}, 2, {540, 720}},  // the same at twice the density
        {{2560, 1440}, 1, {720, 960}}, {{1280, 1024}, 1, {511, 682}},
        {{1024, 768}, 1, {480, 640}},  // never below the device's size...
        {{800, 600}, 1, {450, 600}},   // ...unless the screen is smaller
        {{600, 2000}, 1, {600, 800}},  // a narrow screen: its width decides
        {{1920, 1080}, 16, {50, 67}},  // never beyond the usable area, at any zoom
    };
    for (const Case& c : cases) {
        const Size s = FirstWindowSize({480, 640}, c.usable, c.zoom);
        EXPECT_EQ(s, c.size) << c.usable.width << "x" << c.usable.height << " at zoom " << c.zoom
                             << ": " << s.width << "x" << s.height;
    }
    // An empty usable area means unknown, not zero, so it must not shrink the window.
    EXPECT_EQ(FirstWindowSize({480, 640}, {}, 1), (Size{480, 640}));  // screen unknown
}

// The two directions are not mirror images. Going out, CR CR LF holds a lone CR and a pair, hence
// two line feeds. Coming in, a CR LF already there must stay one line end and not gain a second
// CR.
TEST(SdlClipboardText, SpeaksLfToTheDesktopAndCrLfInside) {
    struct Case {
        std::u16string inside;   // what the program puts on its clipboard
        std::u16string desktop;  // what other programs see
    } out[] = {
        {u"a\r\nb", u"a\nb"}, {u"a\rb", u"a\nb"},     {u"a\r\n\r\nb\r\n", u"a\n\nb\n"},
        {u"\r\r\n", u"\n\n"}, {u"no end", u"no end"}, {u"", u""},
        {u"\r", u"\n"},
    };
    for (const Case& c : out) {
        EXPECT_EQ(LineEndsForDesktop(c.inside), c.desktop);
    }
    struct In {
        std::u16string desktop;
        std::u16string inside;
    } in[] = {
        {u"a\nb", u"a\r\nb"}, {u"a\r\nb", u"a\r\nb"}, {u"\n\n", u"\r\n\r\n"},
        {u"x\n", u"x\r\n"},   {u"\n", u"\r\n"},       {u"plain", u"plain"},
        {u"", u""},
    };
    for (const In& c : in) {
        EXPECT_EQ(LineEndsFromDesktop(c.desktop), c.inside);
    }
}

// SDL_VIDEODRIVER counts as a display here because it can select a driver, such as the dummy one,
// that opens without any.
TEST(SdlBackendStart, SaysWhyWithoutADisplay) {
    // Only meaningful where no display is reachable; elsewhere the real-window test covers it.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
        std::getenv("SDL_VIDEODRIVER")) {
        GTEST_SKIP() << "a display is configured";
    }
    std::string error;
    EXPECT_EQ(SdlBackend::Create({}, error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::sdl
