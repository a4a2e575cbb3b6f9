#include "platform/ui/gfx/colour.h"

#include <array>

namespace platform {
namespace {

using Table = std::array<Colour, static_cast<std::size_t>(SystemColourIndex::Count)>;

// The pocket computer's light scheme.
constexpr Table kDefaults = {
    Rgb(192, 192, 192),  // ScrollBar
    Rgb(0, 128, 128),    // Background
    Rgb(0, 0, 128),      // ActiveCaption
    Rgb(128, 128, 128),  // InactiveCaption
    Rgb(255, 255, 255),  // Menu
    Rgb(255, 255, 255),  // Window
    Rgb(0, 0, 0),        // WindowFrame
    Rgb(0, 0, 0),        // MenuText
    Rgb(0, 0, 0),        // WindowText
    Rgb(255, 255, 255),  // CaptionText
    Rgb(192, 192, 192),  // ActiveBorder
    Rgb(192, 192, 192),  // InactiveBorder
    Rgb(128, 128, 128),  // AppWorkspace
    Rgb(0, 0, 128),      // Highlight
    Rgb(255, 255, 255),  // HighlightText
    Rgb(192, 192, 192),  // ButtonFace
    Rgb(128, 128, 128),  // ButtonShadow
    Rgb(128, 128, 128),  // GreyText
    Rgb(0, 0, 0),        // ButtonText
    Rgb(192, 192, 192),  // InactiveCaptionText
    Rgb(255, 255, 255),  // ButtonHighlight
    Rgb(0, 0, 0),        // DarkShadow3D
    Rgb(223, 223, 223),  // Light3D
    Rgb(0, 0, 0),        // InfoText
    Rgb(255, 255, 225),  // InfoBackground
};

Table& Current() {
    static Table table = kDefaults;
    return table;
}

bool Valid(SystemColourIndex index) {
    return static_cast<int>(index) >= 0 && index < SystemColourIndex::Count;
}

}  // namespace

Colour SystemColour(SystemColourIndex index) {
    if (!Valid(index))
        return Rgb(0, 0, 0);
    return Current()[static_cast<std::size_t>(index)];
}

void SetSystemColour(SystemColourIndex index, Colour colour) {
    if (Valid(index))
        Current()[static_cast<std::size_t>(index)] = colour & 0x00FFFFFFu;
}

void ResetSystemColours() {
    Current() = kDefaults;
}

}  // namespace platform
