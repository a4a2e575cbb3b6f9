#pragma once
// Plain records that travel through the one message queue: input from a
// backend (keyboard, mouse, screen changes) and the messages windows get.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/gfx/geometry.h"

namespace platform {

// Scroll-bar codes delivered to scroll handlers.
enum ScrollCode : int {
    SCROLL_LINEUP = 0,
    SCROLL_LINEDOWN = 1,
    SCROLL_PAGEUP = 2,
    SCROLL_PAGEDOWN = 3,
    SCROLL_THUMBPOSITION = 4,
    SCROLL_THUMBTRACK = 5,
    SCROLL_TOP = 6,
    SCROLL_BOTTOM = 7,
    SCROLL_ENDSCROLL = 8,
};

enum class ScrollBarKind { Horizontal, Vertical };

// Command numbers the window system itself sends.
inline constexpr int COMMAND_OK = 1;      // the title bar's OK button
inline constexpr int COMMAND_CANCEL = 2;  // Escape in a dialog, closing a dialog

// What a backend reports.
enum class InputKind {
    KeyDown,
    KeyUp,
    Char,
    MouseDown,
    MouseMove,
    MouseUp,
    DoubleClick,  // the second press of a double click (instead of MouseDown)
    Wheel,        // the mouse wheel turned by `wheel` notches (positive: away from the user)
    Resize,       // the screen has a new size
    Close,        // the user asked to close the program's window
    Expose,       // the backend lost the shown pixels; show them again
    Activate,     // the program's window got the focus back from another program
    Composition,  // an input method's text being composed (`text`, `cursor`); empty: none
    MiddleClick,  // the middle button pressed at `point`
    FileDrop,     // a file dropped on the window: `text` its host path, `cursor` its place
                  // among the files dropped together (0: the first)
};

struct InputEvent {
    InputKind kind = InputKind::KeyDown;
    int key = 0;             // virtual key
    unsigned modifiers = 0;  // MOD_* bits held when the event happened
    char16_t ch = 0;         // Char: one UTF-16 code unit
    std::u16string text;     // Composition: the text not yet committed; FileDrop: the path
    int cursor = 0;          // Composition: the input method's cursor, in units of `text`
    Point point;             // mouse, in screen (device) pixels
    Size size;               // Resize
    int wheel = 0;           // Wheel
};

// Messages a window receives, in our own names.
enum class MessageKind {
    KeyDown,
    KeyUp,
    Char,
    MouseDown,
    MouseMove,
    MouseUp,
    DoubleClick,
    Timer,
    Command,
    Notify,
    VScroll,
    HScroll,
    Close,
    Call,  // runs `call`; how code asks for something to happen later
};

class Window;

struct Message {
    MessageKind kind = MessageKind::Call;
    int key = 0;             // KeyDown, KeyUp
    unsigned modifiers = 0;  // key and mouse messages
    char16_t ch = 0;         // Char
    Point point;             // mouse messages, client coordinates of the target
    int id = 0;              // Timer: timer id; Command: command number; Notify: control id
    int code = 0;            // Notify: notification code; scroll messages: scroll code
    int position = 0;        // scroll messages: thumb position for codes 4 and 5
    std::function<void()> call;

    bool IsKeyboard() const {
        return kind == MessageKind::KeyDown || kind == MessageKind::KeyUp ||
               kind == MessageKind::Char;
    }
};

}  // namespace platform
