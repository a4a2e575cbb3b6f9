#pragma once
// Virtual-key numbers, modifier flags and key combinations ("Ctrl+Shift+Left").
// The numbers are the ones the editor's accelerator tables are written with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Virtual keys. Letters are 'A'..'Z' (65..90), digits '0'..'9' (48..57).
enum VirtualKey : int {
    VK_BACKSPACE = 8,
    VK_TAB = 9,
    VK_ENTER = 13,
    VK_SHIFT = 16,
    VK_CTRL = 17,
    VK_ALT = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PAGEUP = 33,
    VK_PAGEDOWN = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,  // 123
    // The keypad's + and -, and the main keyboard's = + and - - key.
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_OEM_PLUS = 187,
    VK_OEM_MINUS = 189,
    VK_OEM_6 = 221,  // ']' on a US layout
};

// Modifier state as a bit set.
enum Modifier : unsigned {
    MOD_NONE = 0,
    MOD_SHIFT = 1,
    MOD_CTRL = 2,
    MOD_ALT = 4,
};

struct KeyCombo {
    int key = 0;             // virtual key; 0 when the combination names modifiers only
    unsigned modifiers = 0;  // MOD_* bits
    bool operator==(const KeyCombo&) const = default;
};

// The name of a key as scripts write it ("A", "F5", "PageUp"); empty for unnamed keys.
std::string KeyName(int key);
// The key a name stands for (case-insensitive), or nullopt.
std::optional<int> KeyFromName(std::string_view name);

// Parses "Ctrl+Shift+Left", "Enter", "Alt+3". With `modifiersOnly` the text holds
// only modifiers ("Ctrl+Shift") and no key. nullopt when any part is unknown.
std::optional<KeyCombo> ParseKeyCombo(std::string_view text, bool modifiersOnly = false);
std::string FormatKeyCombo(const KeyCombo& combo);

}  // namespace platform
