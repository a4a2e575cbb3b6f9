#pragma once
// The base of every control: its kind, its template style, its font and the
// notifications it sends to its parent. Buttons report through the parent's
// OnCommand (command = control id); everything else through OnNotify with one
// of the codes below, and the parent asks the control for the details.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/controls/dialog_template.h"
#include "platform/ui/gfx/colour.h"
#include "platform/ui/gfx/font.h"
#include "platform/ui/window.h"

namespace platform {

class Surface;

enum ControlNotification : int {
    NOTIFY_CHANGE = 1,         // edit: the text changed
    NOTIFY_SELCHANGE = 2,      // list box, combo box, tree view, list view: the selection changed
    NOTIFY_DBLCLK = 3,         // list box, list view, tree view: a double tap on an item
    NOTIFY_CLICK = 4,          // list view, tree view: a tap on an item
    NOTIFY_COLUMNCLICK = 5,    // list view: a header tap; NotifyColumn() says which
    NOTIFY_ITEMEXPANDING = 6,  // tree view: before an expand or collapse; PreventChange() vetoes
    NOTIFY_ITEMEXPANDED = 7,   // tree view: after it
    NOTIFY_KEYDOWN = 8,        // list view, tree view: a key before the control handles it
    NOTIFY_DELTAPOS = 9,       // up-down: the position is about to change
    NOTIFY_SETFOCUS = 10,
    NOTIFY_KILLFOCUS = 11,
    NOTIFY_DROPDOWN = 12,  // combo box: the list opens
    NOTIFY_CLOSEUP = 13,   // combo box: the list closes
};

// The font dialogs and controls use unless told otherwise: Tahoma 8 points.
const Font& ControlFont();
// A font from a face and a size in points at the logical density; the
// control font when it cannot be made. Kept for the rest of the run.
const Font& FontFor(std::u16string_view face, int points);

class Control : public Window {
  public:
    explicit Control(ControlKind kind) : kind_(kind) {}

    // Creates the control as a child of `parent`.
    [[nodiscard]] bool CreateControl(Window* parent, const Rect& rect, int id,
                                     std::u16string_view text, std::uint32_t controlStyle);

    ControlKind Kind() const { return kind_; }
    std::uint32_t ControlStyle() const { return controlStyle_; }
    bool HasStyle(std::uint32_t bits) const { return (controlStyle_ & bits) == bits; }

    virtual void SetText(std::u16string_view text);
    virtual std::u16string Text() const { return Caption(); }
    // Whether Tab stops here.
    virtual bool IsTabStop() const { return true; }

    const Font& GetFont() const { return font_ != nullptr ? *font_ : ControlFont(); }
    void SetFont(const Font* font);

    void OnFocusGained(Window* previous) override;
    void OnFocusLost(Window* next) override;

  protected:
    // Tells the parent; true when it said it handled the notification.
    bool Notify(int code);
    // The window style a control of this kind is created with.
    virtual unsigned WindowStyleFor(std::uint32_t controlStyle) const;

  private:
    ControlKind kind_;
    std::uint32_t controlStyle_ = 0;
    const Font* font_ = nullptr;
};

// The hidden input-panel preference control: it exists so dialogs carry it,
// and does nothing.
class SipPrefControl : public Control {
  public:
    SipPrefControl() : Control(ControlKind::SipPref) {}
    bool IsTabStop() const override { return false; }

  protected:
    unsigned WindowStyleFor(std::uint32_t) const override { return 0; }
};

// Type-ahead of the lists: the next item after `current` (wrapping round)
// whose text starts with `ch`, ignoring case; -1 when there is none.
int FindByFirstLetter(int count, int current, char16_t ch,
                      const std::function<std::u16string(int)>& textAt);
// The first item from `current` on (wrapping round) whose text starts with
// `prefix`, ignoring case; -1 when there is none. The lists' type-ahead looks
// from the top for a prefix of several letters.
int FindByPrefix(int count, int current, std::u16string_view prefix,
                 const std::function<std::u16string(int)>& textAt);
// Letters typed within this long of each other make one prefix.
inline constexpr int kTypeAheadMs = 1000;

// A leading integer as typed into a field: blanks, a sign, digits; what
// follows is ignored. Digits stop being read once the magnitude reaches
// `limit`, so a long run of them cannot overflow. False without a digit.
bool ScanLeadingInt(std::u16string_view text, long long limit, long long& value);

// The first shown row (or pixel column) of a scrolled list of `count`, kept
// within 0 .. count - page so that a page stays full where the list allows.
int ClampFirstShown(int first, int count, int page);
// The first shown row after scrolling as little as needed to bring `row` into
// a page that starts at `first`.
int FirstShownToShow(int row, int first, int page);

// The row a key moves a list's one selection to, among `count` rows from
// `current` (-1 for none): Up, Down, Home, End, and Page Up / Page Down by
// `page` rows; kept within the list. Nothing for other keys.
std::optional<int> RowForKey(int key, int current, int count, int page);

// Drawing helpers shared by the controls.
void DrawSunkenBorder(Surface& surface, const Rect& rect);
// The face of a field that takes text: the window colour in a sunken border,
// the button face when disabled.
void DrawFieldFace(Surface& surface, const Rect& rect, bool enabled);
void DrawRaisedBorder(Surface& surface, const Rect& rect, bool pressed);
// Text vertically centred in `rect`, clipped to it, transparent background.
void DrawTextIn(Surface& surface, const Font& font, const Rect& rect, std::u16string_view text,
                Colour colour, int align = 0 /* 0 left, 1 centre, 2 right */);
// A label: '&' marks the access letter, which is underlined ("&&" is '&').
void DrawLabelIn(Surface& surface, const Font& font, const Rect& rect, std::u16string_view text,
                 Colour colour, int align = 0);
// A 1-pixel dotted rectangle (the focus mark).
void DrawFocusRect(Surface& surface, const Rect& rect);

}  // namespace platform
