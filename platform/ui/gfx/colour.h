#pragma once
// Colours as the editor stores them: 0x00BBGGRR. Pixels in surfaces and
// bitmaps are 0xFFRRGGBB words (alpha always opaque), see ToPixel.

#include <cstdint>

namespace platform {

using Colour = std::uint32_t;

// "No colour": callers use it where a colour is optional (a line without its
// own background, for instance). It is (Colour)-1.
inline constexpr Colour kNoColour = 0xFFFFFFFFu;

constexpr Colour Rgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

using Pixel = std::uint32_t;  // 0xFFRRGGBB

constexpr Pixel ToPixel(Colour c) {
    return 0xFF000000u | (static_cast<Pixel>(RedOf(c)) << 16) |
           (static_cast<Pixel>(GreenOf(c)) << 8) | static_cast<Pixel>(BlueOf(c));
}
constexpr Colour FromPixel(Pixel p) {
    return Rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF));
}

// The system colours the editor and the controls read at each use.
enum class SystemColourIndex {
    ScrollBar,
    Background,  // desktop
    ActiveCaption,
    InactiveCaption,
    Menu,
    Window,
    WindowFrame,
    MenuText,
    WindowText,
    CaptionText,
    ActiveBorder,
    InactiveBorder,
    AppWorkspace,
    Highlight,
    HighlightText,
    ButtonFace,
    ButtonShadow,
    GreyText,
    ButtonText,
    InactiveCaptionText,
    ButtonHighlight,
    DarkShadow3D,
    Light3D,
    InfoText,
    InfoBackground,
    Count
};

Colour SystemColour(SystemColourIndex index);
// Changes one system colour for the rest of the run (themes, tests).
void SetSystemColour(SystemColourIndex index, Colour colour);
// Puts every system colour back to its default.
void ResetSystemColours();

}  // namespace platform
