/*
 * Gives controls their shared behaviour: creation from style bits, font and caption changes that
 * repaint, and focus events passed to the parent as notifications. The rest is free functions for
 * list search, scroll arithmetic, integer scanning and drawing. Fonts are built on first use and
 * kept in function-local statics, so references handed out stay valid while the program runs.
 */
#include "platform/ui/controls/control.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/system/charclass.h"
#include "platform/ui/controls/menu_resource.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

namespace {

// For 8 points at 96 dpi this gives (8 * 96 + 36) / 72 = 11, so a height of -11; adding 36, half
// of 72, rounds 10.67 up instead of truncating it.
std::unique_ptr<Font> MakeFont(std::u16string_view face, int points) {
    FontDescription d;
    // Points to pixels at the logical density, rounded, negative for a
    // character height.
    d.height = -((points * LogicalDpi() + 36) / 72);
    d.weight = kFontWeightNormal;
    d.SetFaceName(face);
    return Font::Create(d);
}

}  // namespace

const Font& ControlFont() {
    static const std::unique_ptr<Font> font = MakeFont(u"Tahoma", 8);
    return font ? *font : Font::Default();
}

const Font& FontFor(std::u16string_view face, int points) {
    // A failed font is cached as null too, so it is not tried again and later calls fall back to
    // ControlFont(). The map holds pointers, so new entries do not move a font already in use.
    static std::map<std::pair<std::u16string, int>, std::unique_ptr<Font>> fonts;
    auto key = std::make_pair(std::u16string(face), points);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        it = fonts.emplace(key, MakeFont(face, points)).first;
    }
    return it->second ? *it->second : ControlFont();
}

bool Control::CreateControl(Window* parent, const Rect& rect, int id, std::u16string_view text,
                            std::uint32_t controlStyle) {
    // Stored before Create so that whatever creation calls on this object already sees the style.
    controlStyle_ = controlStyle;
    return Create(parent, rect, WindowStyleFor(controlStyle), text, id);
}

// Visibility is inverted: a control style of 0 gives a visible, enabled window, and STYLE_HIDDEN
// withholds WINDOW_VISIBLE.
unsigned Control::WindowStyleFor(std::uint32_t controlStyle) const {
    unsigned style = 0;
    if ((controlStyle & STYLE_HIDDEN) == 0) {
        style |= WINDOW_VISIBLE;
    }
    if ((controlStyle & STYLE_DISABLED) != 0) {
        style |= WINDOW_DISABLED;
    }
    return style;
}

void Control::SetText(std::u16string_view text) {
    SetCaption(text);
    Invalidate();
}

void Control::SetFont(const Font* font) {
    // Just the pointer is kept, so the font must outlive the control or be replaced first; null
    // brings back ControlFont().
    font_ = font;
    Invalidate();
}

void Control::OnFocusGained(Window* previous) {
    (void)previous;
    Invalidate();
    Notify(NOTIFY_SETFOCUS);
}

void Control::OnFocusLost(Window* next) {
    (void)next;
    Invalidate();
    Notify(NOTIFY_KILLFOCUS);
}

bool Control::Notify(int code) {
    Window* parent = Parent();
    return parent != nullptr && parent->SendNotify(this, code);
}

int FindByFirstLetter(int count, int current, char16_t ch,
                      const std::function<std::u16string(int)>& textAt) {
    if (count <= 0 || ch < 0x20) {
        return -1;
    }
    const char16_t want = ToLower(ch);
    for (int step = 1; step <= count; ++step) {
        // With 5 rows and current 4, step 1 gives (4 + 1 + 5) % 5 = 0; current -1 also starts at
        // 0. The last step returns to the current row, so a lone match is found again.
        const int i = ((current < 0 ? -1 : current) + step + count) % count;
        const std::u16string text = textAt(i);
        if (!text.empty() && ToLower(text[0]) == want) {
            return i;
        }
    }
    return -1;
}

int FindByPrefix(int count, int current, std::u16string_view prefix,
                 const std::function<std::u16string(int)>& textAt) {
    if (count <= 0 || prefix.empty())
        return -1;
    for (int step = 0; step < count; ++step) {
        // Step 0 tests the current row itself, so a prefix that grows letter by letter can stay on
        // the row it already matches.
        const int i = (std::max(0, current) + step) % count;
        const std::u16string text = textAt(i);
        if (text.size() >= prefix.size() &&
            EqualNoCase(std::u16string_view(text).substr(0, prefix.size()), prefix))
            return i;
    }
    return -1;
}

int ClampFirstShown(int first, int count, int page) {
    // The inner max covers a list shorter than a page: 3 rows with a page of 10 would give an
    // upper bound of -7, below the lower bound, which std::clamp does not allow.
    return std::clamp(first, 0, std::max(0, count - page));
}

int FirstShownToShow(int row, int first, int page) {
    if (row < first) {
        return row;
    }
    // With first 5 and page 6, rows 5 to 10 are shown; row 12 gives 12 - 6 + 1 = 7, which puts it
    // last on the page.
    return row >= first + page ? row - page + 1 : first;
}

std::optional<int> RowForKey(int key, int current, int count, int page) {
    int next = current;
    switch (key) {
        case VK_UP:
            next = current < 0 ? 0 : current - 1;
            break;
        case VK_DOWN:
            next = current + 1;
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count - 1;
            break;
        case VK_PAGEUP:
            next = current - page;
            break;
        case VK_PAGEDOWN:
            next = current < 0 ? page : current + page;
            break;
        default:
            return std::nullopt;
    }
    // Up on the first row stays there, and Page Up with nothing selected lands on 0. An empty list
    // also yields 0, so the caller must check the count before using the row.
    return std::clamp(next, 0, std::max(0, count - 1));
}

bool ScanLeadingInt(std::u16string_view text, long long limit, long long& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
        return false;
    }
    long long v = 0;
    // The limit is tested before each digit, so the result can pass it: with limit 1000, "99999"
    // stops at 9999. Range checks remain the caller's job.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < limit) {
        v = v * 10 + (text[i] - u'0');
        ++i;
    }
    value = negative ? -v : v;
    return true;
}

void DrawSunkenBorder(Surface& surface, const Rect& r) {
    surface.FrameRect(r, SystemColour(SystemColourIndex::WindowFrame));
}

void DrawFieldFace(Surface& surface, const Rect& r, bool enabled) {
    surface.FillRect(
        r, SystemColour(enabled ? SystemColourIndex::Window : SystemColourIndex::ButtonFace));
    DrawSunkenBorder(surface, r);
}

void DrawRaisedBorder(Surface& surface, const Rect& r, bool pressed) {
    const Colour frame = SystemColour(SystemColourIndex::WindowFrame);
    surface.FrameRect(r, frame);
    if (r.Width() < 4 || r.Height() < 4) {
        return;
    }
    const Colour light = SystemColour(SystemColourIndex::ButtonHighlight);
    const Colour shadow = SystemColour(SystemColourIndex::ButtonShadow);
    const Rect in = r.Inflate(-1, -1);
    const Colour tl = pressed ? shadow : light;
    const Colour br = pressed ? light : shadow;
    surface.DrawLine({in.left, in.top}, {in.right, in.top}, tl);
    surface.DrawLine({in.left, in.top}, {in.left, in.bottom}, tl);
    // Drawn after the top and left edges, so the corners where they meet take this colour.
    surface.DrawLine({in.left, in.bottom - 1}, {in.right, in.bottom - 1}, br);
    surface.DrawLine({in.right - 1, in.top}, {in.right - 1, in.bottom}, br);
}

void DrawTextIn(Surface& surface, const Font& font, const Rect& rect, std::u16string_view text,
                Colour colour, int align) {
    const Font* old = surface.SelectFont(&font);
    const Size extent = font.TextExtent(text);
    int x = rect.left;
    if (align == 1) {
        x = rect.left + (rect.Width() - extent.width) / 2;
    } else if (align == 2) {
        x = rect.right - extent.width;
    }
    const int y = rect.top + (rect.Height() - font.Metrics().height) / 2;
    surface.SetTextColour(colour);
    surface.DrawText({x, y}, text, rect, TextBackground::Transparent);
    surface.SelectFont(old);
}

void DrawLabelIn(Surface& surface, const Font& font, const Rect& rect, std::u16string_view text,
                 Colour colour, int align) {
    const std::u16string plain = StripAccessMarks(text);
    DrawTextIn(surface, font, rect, plain, colour, align);
    const std::size_t at = AccessLetterIndex(text);
    if (at == std::u16string_view::npos || at >= plain.size()) {
        return;
    }
    const std::u16string_view p = plain;
    // The start is worked out as in DrawTextIn; the two must change together or the underline
    // drifts off its letter.
    const int width = font.TextExtent(p).width;
    int x = rect.left;
    if (align == 1) {
        x = rect.left + (rect.Width() - width) / 2;
    } else if (align == 2) {
        x = rect.right - width;
    }
    // For "E&xit" the plain text is "Exit" and the index 1, so the line runs from the width of "E"
    // to the width of "Ex".
    const int x0 = x + font.TextExtent(p.substr(0, at)).width;
    const int x1 = x + font.TextExtent(p.substr(0, at + 1)).width;
    const int y =
        rect.top + (rect.Height() - font.Metrics().height) / 2 + font.Metrics().ascent + 1;
    if (y < rect.bottom) {
        surface.DrawLine({x0, y}, {x1, y}, colour);
    }
}

void DrawFocusRect(Surface& surface, const Rect& r) {
    const Colour c = SystemColour(SystemColourIndex::WindowText);
    for (int x = r.left; x < r.right; x += 2) {
        surface.SetPixel({x, r.top}, c);
        surface.SetPixel({x, r.bottom - 1}, c);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        surface.SetPixel({r.left, y}, c);
        surface.SetPixel({r.right - 1, y}, c);
    }
}

}  // namespace platform
