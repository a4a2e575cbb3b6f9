/*
 * Converts key codes to names and back, and whole shortcuts such as "Ctrl+Shift+F5" between text
 * and KeyCombo. Letters, digits and function keys are computed, while the other named keys share
 * one table for both directions. Parsing ignores case and refuses the whole text on any bad part;
 * formatting writes one fixed spelling.
 */
#include "platform/ui/keys.h"

#include <array>
#include <cctype>
#include <utility>

namespace platform {
namespace {

struct NamedKey {
    const char* name;
    int key;
};

// The plus key is spelled out because '+' separates the parts of a combination. The array size
// must equal the number of entries: a spare one would hold a null name, which KeyFromName would
// compare.
constexpr std::array<NamedKey, 20> kNamedKeys = {{
    {"Left", VK_LEFT},
    {"Right", VK_RIGHT},
    {"Up", VK_UP},
    {"Down", VK_DOWN},
    {"Home", VK_HOME},
    {"End", VK_END},
    {"PageUp", VK_PAGEUP},
    {"PageDown", VK_PAGEDOWN},
    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
    {"Backspace", VK_BACKSPACE},
    {"Tab", VK_TAB},
    {"Enter", VK_ENTER},
    {"Escape", VK_ESCAPE},
    {"Space", VK_SPACE},
    {"Plus", VK_OEM_PLUS},
    {"Minus", VK_OEM_MINUS},
    {"NumPlus", VK_ADD},
    {"NumMinus", VK_SUBTRACT},
    {"]", VK_OEM_6},
}};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<unsigned> ModifierFromName(std::string_view name) {
    if (EqualsNoCase(name, "Ctrl")) {
        return MOD_CTRL;
    }
    if (EqualsNoCase(name, "Shift")) {
        return MOD_SHIFT;
    }
    if (EqualsNoCase(name, "Alt")) {
        return MOD_ALT;
    }
    return std::nullopt;
}

}  // namespace

// An empty result means the key has no name, which FormatKeyCombo relies on.
std::string KeyName(int key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        return std::string(1, static_cast<char>(key));
    }
    if (key >= VK_F1 && key <= VK_F12) {
        return "F" + std::to_string(key - VK_F1 + 1);
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.key == key) {
            return k.name;
        }
    }
    return {};
}

std::optional<int> KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // Other single characters, such as "]", fall through to the table.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return c;
        }
    }
    // Two or three characters starting with F can only be a function key here, as no table name
    // has that form. "F12" gives n = 12 and VK_F1 + 11; "F0", "F05" and "F13" are refused.
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
                return std::nullopt;
            }
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= 12 && name[1] != '0') {
            return VK_F1 + n - 1;
        }
        return std::nullopt;
    }
    for (const NamedKey& k : kNamedKeys) {
        if (EqualsNoCase(name, k.name)) {
            return k.key;
        }
    }
    return std::nullopt;
}

// With modifiersOnly "Ctrl+Shift" parses and "Ctrl+S" does not; without it the last part must be a
// key, so the reverse holds.
std::optional<KeyCombo> ParseKeyCombo(std::string_view text, bool modifiersOnly) {
    KeyCombo combo;
    if (text.empty()) {
        return std::nullopt;
    }
    size_t start = 0;
    while (true) {
        size_t plus = text.find('+', start);
        std::string_view part =
            text.substr(start, plus == std::string_view::npos ? text.npos : plus - start);
        bool last = plus == std::string_view::npos;
        // Catches "+S", "Ctrl++S" and a trailing plus as in "Ctrl+".
        if (part.empty()) {
            return std::nullopt;
        }
        if (auto mod = ModifierFromName(part); mod && (!last || modifiersOnly)) {
            if (combo.modifiers & *mod) {
                return std::nullopt;  // "Ctrl+Ctrl" is a typing mistake, not a combination
            }
            combo.modifiers |= *mod;
        } else if (last && !modifiersOnly) {
            auto key = KeyFromName(part);
            if (!key) {
                return std::nullopt;
            }
            combo.key = *key;
        } else {
            return std::nullopt;
        }
        if (last) {
            break;
        }
        start = plus + 1;
    }
    return combo;
}

// The order is fixed, so "alt+ctrl+s" once parsed is written as "Ctrl+Alt+S".
std::string FormatKeyCombo(const KeyCombo& combo) {
    std::string out;
    if (combo.modifiers & MOD_CTRL) {
        out += "Ctrl+";
    }
    if (combo.modifiers & MOD_SHIFT) {
        out += "Shift+";
    }
    if (combo.modifiers & MOD_ALT) {
        out += "Alt+";
    }
    std::string name = KeyName(combo.key);
    if (name.empty()) {
        if (!out.empty()) {
            // Drops the trailing plus: Ctrl with key 0 becomes "Ctrl". An unnamed key, say 200,
            // gives "Ctrl+#200", or "#200" alone, which ParseKeyCombo does not read back.
            out.pop_back();
        }
        if (combo.key != 0) {
            out += (out.empty() ? "" : "+") + ("#" + std::to_string(combo.key));
        }
        return out;
    }
    return out + name;
}

}  // namespace platform
