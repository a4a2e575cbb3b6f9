/*
 * Paints a label one line at a time: the background is filled, then each stretch of the caption up
 * to a line feed is drawn one font height below the last.
 */
#include "platform/ui/controls/static_text.h"

#include "platform/ui/gfx/surface.h"

namespace platform {

void StaticText::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    surface.FillRect(r, SystemColour(SystemColourIndex::Window));
    const int align = HasStyle(STYLE_CENTER) ? 1 : HasStyle(STYLE_RIGHTALIGN) ? 2 : 0;
    const Colour colour = IsEnabled() ? SystemColour(SystemColourIndex::WindowText)
                                      : SystemColour(SystemColourIndex::GreyText);
    // Top-aligned like the device's labels; a line break starts a new line.
    const Font& font = GetFont();
    const int lineHeight = font.Metrics().height;
    std::u16string_view text = Caption();
    Rect line{r.left, r.top, r.right, r.top + lineHeight};
    while (true) {
        const std::size_t nl = text.find(u'\n');
        std::u16string_view part = text.substr(0, nl);
        // Splitting at the line feed leaves the carriage return of a CR LF pair at the end of the
        // part, so it is cut here.
        if (!part.empty() && part.back() == u'\r') {
            part.remove_suffix(1);
        }
        if (HasStyle(STYLE_NOPREFIX)) {
            DrawTextIn(surface, font, line, part, colour, align);
        } else {
            DrawLabelIn(surface, font, line, part, colour, align);
        }
        // This test has to come first: npos + 1 wraps to 0, so remove_prefix would take nothing
        // off and the loop would not end.
        if (nl == std::u16string_view::npos) {
            break;
        }
        text.remove_prefix(nl + 1);
        line = line.Offset(0, lineHeight);
    }
}

}  // namespace platform
