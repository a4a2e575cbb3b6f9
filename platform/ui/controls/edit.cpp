/*
 * Single-line text entry on UTF-16 text. Typing, pasting and deleting meet in ReplaceSel, which
 * filters the new text, trims it to the limit, saves one undo state and notifies. The selection is
 * the span between anchor_ and caret_, in either order, and neither may stand inside a surrogate
 * pair. XOf and IndexAt convert between index and pixel, with scroll_ as the pixels hidden on the
 * left, and EnsureCaretVisible corrects scroll_ after a move. Code that replaces text_ must also
 * fix the selection, update the caption, invalidate and call Changed.
 */
#include "platform/ui/controls/edit.h"

#include <algorithm>
#include <utility>

#include "platform/system/charclass.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/up_down.h"
#include "platform/ui/gfx/surface.h"
#include "platform/ui/keys.h"

namespace platform {

namespace {

constexpr int kMargin = 2;

bool IsWordChar(char16_t c) {
    return IsAlnum(c) || c == u'_';
}

// How many of the first `room` units of `text` can be kept without cutting a pair.
std::size_t WholeCharsIn(std::u16string_view text, std::size_t room) {
    // With room for 3 units and a pair at indexes 2 and 3, a cut at 3 would split the pair, so 2
    // are kept.
    return room < text.size() && SplitsSurrogatePair(text, room) ? room - 1
                                                                 : std::min(room, text.size());
}

}  // namespace

unsigned Edit::WindowStyleFor(std::uint32_t controlStyle) const {
    return Control::WindowStyleFor(controlStyle) | WINDOW_BACKGROUND;
}

// Painting, scrolling and the caret all measure from this rectangle, so they agree on where the
// text starts and ends.
Rect Edit::TextArea() const {
    return ClientRect().Inflate(-kMargin, -1);
}

// Sets the text for the program: Accepts is not consulted, so even a digits-only field takes any
// text, cut to the limit. Undo is dropped, because the saved state belongs to the text replaced.
// NOTIFY_CHANGE is sent here too, so a handler that calls SetText on the same control causes
// another notification.
void Edit::SetText(std::u16string_view text) {
    text_.assign(text.substr(0, WholeCharsIn(text, limit_)));
    caret_ = anchor_ = 0;
    scroll_ = 0;
    canUndo_ = false;
    SetCaption(text_);
    if (HasFocus()) {
        PlaceCaret();
    }
    Invalidate();
    Changed();
}

void Edit::SetSel(int anchor, int caret) {
    const std::size_t n = text_.size();
    // A negative position means the end, so (0, -1) selects everything; one past the end is cut to
    // it, so (2, 99) on 5 units selects 2 to 5.
    auto clamp = [n](int v) {
        return v < 0 ? n : std::min<std::size_t>(static_cast<std::size_t>(v), n);
    };
    anchor_ = clamp(anchor);
    caret_ = clamp(caret);
    if (SplitsSurrogatePair(text_, anchor_))
        --anchor_;
    if (SplitsSurrogatePair(text_, caret_))
        --caret_;
    EnsureCaretVisible();
    Invalidate();
}

void Edit::GetSel(int& start, int& end) const {
    start = static_cast<int>(std::min(anchor_, caret_));
    end = static_cast<int>(std::max(anchor_, caret_));
}

bool Edit::Accepts(char16_t ch) const {
    if (ch < 0x20 || ch == 0x7F) {
        return false;
    }
    // Digits means ASCII 0 to 9 only; digits of other scripts are refused.
    return !HasStyle(STYLE_DIGITS) || (ch >= u'0' && ch <= u'9');
}

void Edit::ReplaceSel(std::u16string_view text) {
    std::u16string clean;
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n') {
            break;  // one line only
        }
        // Accepts refuses a tab as a control character, but one inside inserted text is kept. A
        // typed tab does not get this far, since OnChar asks Accepts first.
        if (Accepts(c) || c == u'\t') {
            clean += c;
        }
    }
    const std::size_t start = std::min(anchor_, caret_);
    const std::size_t end = std::max(anchor_, caret_);
    // The selected text is about to go, so its length counts as free: with a limit of 10, 8 units
    // and 3 of them selected, 5 fit. This relies on text_ being no longer than limit_.
    const std::size_t room = limit_ - (text_.size() - (end - start));
    clean.resize(WholeCharsIn(clean, room));
    // Nothing to remove or insert, so the undo state survives and no change is reported. With a
    // selection, empty input goes on and deletes it.
    if (start == end && clean.empty()) {
        return;
    }
    // Must be saved before text_ changes. There is one level: each edit overwrites the state of
    // the one before.
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    canUndo_ = true;
    text_.replace(start, end - start, clean);
    caret_ = anchor_ = start + clean.size();
    SetCaption(text_);
    EnsureCaretVisible();
    Invalidate();
    Changed();
}

void Edit::Changed() {
    Notify(NOTIFY_CHANGE);
}

void Edit::Undo() {
    if (!canUndo_) {
        return;
    }
    // Swapping keeps the undone text as the new undo state, so a second Undo brings it back.
    std::swap(text_, undoText_);
    std::swap(caret_, undoCaret_);
    std::swap(anchor_, undoAnchor_);
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
    SetCaption(text_);
    EnsureCaretVisible();
    Invalidate();
    Changed();
}

void Edit::Copy() {
    if (caret_ == anchor_) {
        return;
    }
    Application& app = Application::Current();
    // The clipboard is closed only after a successful open, and each successful open needs that
    // close.
    if (!app.OpenClipboard(this)) {
        return;
    }
    app.EmptyClipboard();
    const std::size_t start = std::min(anchor_, caret_);
    (void)app.SetClipboardUnicodeText(std::u16string_view(text_).substr(
        start, std::max(anchor_, caret_) - start));  // a copy that fails leaves the clipboard empty
    app.CloseClipboard();
}

void Edit::Cut() {
    if (caret_ == anchor_) {
        return;
    }
    Copy();
    ReplaceSel(u"");
}

void Edit::Paste() {
    Application& app = Application::Current();
    if (!app.OpenClipboard(this)) {
        return;
    }
    std::u16string text;
    const bool got = app.GetClipboardUnicodeText(text);
    // Closed before the insertion, because ReplaceSel sends a notification and its handlers should
    // not find the clipboard still held by this control.
    app.CloseClipboard();
    if (got) {
        ReplaceSel(text);
    }
}

int Edit::XOf(std::size_t index) const {
    const Font& font = GetFont();
    // With the area starting at 2, a scroll of 30 and 50 pixels of text before the index, the
    // result is 22. It may lie outside the area when that text is scrolled out of sight.
    return TextArea().left - scroll_ +
           font.TextExtent(std::u16string_view(text_).substr(0, index)).width;
}

std::size_t Edit::IndexAt(int x) const {
    // The boundary nearest to x.
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i <= text_.size(); ++i) {
        if (SplitsSurrogatePair(text_, i))
            continue;
        const int d = std::abs(XOf(i) - x);
        // The strict comparison gives a tie to the left boundary: between boundaries at 2 and 10,
        // x = 6 picks the first and x = 7 the second.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void Edit::EnsureCaretVisible() {
    const Rect area = TextArea();
    const int x = XOf(caret_);
    if (x < area.left) {
        scroll_ -= area.left - x;
    } else if (x >= area.right) {
        // The right edge is exclusive. With it at 98 and the caret at 120, scroll_ grows by 23 and
        // the caret lands on 97, the last visible column.
        scroll_ += x - area.right + 1;
    }
    scroll_ = std::max(scroll_, 0);
    if (HasFocus()) {
        PlaceCaret();
    }
}

void Edit::PlaceCaret() {
    if (!Application::Exists()) {
        return;
    }
    Application& app = Application::Current();
    const int h = GetFont().Metrics().height;
    const Rect area = TextArea();
    // Centred vertically by the same sum as in OnPaint, so the caret lines up with the text.
    app.SetCaretPos({XOf(caret_), area.top + (area.Height() - h) / 2});
}

std::size_t Edit::CharBefore(std::size_t index) const {
    if (index == 0)
        return 0;
    // With a pair at indexes 0 and 1, stepping back from 2 meets the middle at 1 and goes on to 0.
    // CharAfter mirrors this, from 0 to 2.
    return SplitsSurrogatePair(text_, index - 1) ? index - 2 : index - 1;
}

std::size_t Edit::CharAfter(std::size_t index) const {
    if (index >= text_.size())
        return text_.size();
    return SplitsSurrogatePair(text_, index + 1) ? index + 2 : index + 1;
}

void Edit::MoveCaret(std::size_t index, bool extend) {
    caret_ = std::min(index, text_.size());
    if (SplitsSurrogatePair(text_, caret_))
        --caret_;
    // When extending, the anchor stays put and the selection runs from it to the new caret;
    // otherwise the selection collapses.
    if (!extend) {
        anchor_ = caret_;
    }
    EnsureCaretVisible();
    Invalidate();
}

void Edit::OnPaint(Surface& surface, const Rect& invalid) {
    (void)invalid;
    const Rect r = ClientRect();
    const bool enabled = IsEnabled();
    DrawFieldFace(surface, r, enabled);
    const Rect area = TextArea();
    const Font& font = GetFont();
    const Font* old = surface.SelectFont(&font);
    const int y = area.top + (area.Height() - font.Metrics().height) / 2;
    surface.SetTextColour(
        SystemColour(enabled ? SystemColourIndex::WindowText : SystemColourIndex::GreyText));
    surface.DrawText({area.left - scroll_, y}, text_, area, TextBackground::Transparent);
    const std::size_t start = std::min(anchor_, caret_);
    const std::size_t end = std::max(anchor_, caret_);
    // The selection is kept without the focus but not shown. It is painted over the plain text,
    // starting from the true x of its first character even when that is scrolled off, so both
    // drawings coincide and only the clip is narrowed.
    if (start != end && HasFocus()) {
        const Rect sel{std::max(XOf(start), area.left), y, std::min(XOf(end), area.right),
                       y + font.Metrics().height};
        surface.SetTextColour(SystemColour(SystemColourIndex::HighlightText));
        surface.SetBackColour(SystemColour(SystemColourIndex::Highlight));
        surface.DrawText({XOf(start), y}, std::u16string_view(text_).substr(start, end - start),
                         sel, TextBackground::Opaque);
    }
    // The surface is shared with other drawing, so its earlier font goes back.
    surface.SelectFont(old);
}

// Returns true for a key used here; false leaves it to others. Deletions work by stretching the
// selection and then calling ReplaceSel.
bool Edit::OnKeyDown(int key, unsigned modifiers) {
    const bool shift = (modifiers & MOD_SHIFT) != 0;
    const bool ctrl = (modifiers & MOD_CTRL) != 0;
    // Both word moves end at the start of a word: in "ab  cd", left from 4 gives 0 and right from
    // 0 gives 4.
    auto wordLeft = [this](std::size_t i) {
        while (i > 0 && !IsWordChar(text_[i - 1]))
            --i;
        while (i > 0 && IsWordChar(text_[i - 1]))
            --i;
        return i;
    };
    auto wordRight = [this](std::size_t i) {
        while (i < text_.size() && IsWordChar(text_[i]))
            ++i;
        while (i < text_.size() && !IsWordChar(text_[i]))
            ++i;
        return i;
    };
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow first collapses a selection to its edge on that side and
            // moves no further, even with Ctrl.
            if (!shift && caret_ != anchor_) {
                MoveCaret(std::min(caret_, anchor_), false);
            } else if (caret_ > 0) {
                MoveCaret(ctrl ? wordLeft(caret_) : CharBefore(caret_), shift);
            }
            return true;
        case VK_RIGHT:
            if (!shift && caret_ != anchor_) {
                MoveCaret(std::max(caret_, anchor_), false);
            } else {
                MoveCaret(ctrl ? wordRight(caret_) : CharAfter(caret_), shift);
            }
            return true;
        case VK_HOME:
            MoveCaret(0, shift);
            return true;
        case VK_END:
            MoveCaret(text_.size(), shift);
            return true;
        case VK_BACKSPACE:
            if ((modifiers & MOD_ALT) != 0) {
                Undo();
                return true;
            }
            if (caret_ == anchor_ && caret_ > 0) {
                // The undo state is taken with this stretched selection, so Undo restores the
                // deleted text selected. At index 0 nothing is stretched and ReplaceSel does
                // nothing.
                anchor_ = ctrl ? wordLeft(caret_) : CharBefore(caret_);
            }
            ReplaceSel(u"");
            return true;
        case VK_DELETE:
            if (shift) {
                Cut();
                return true;
            }
            if (caret_ == anchor_ && caret_ < text_.size()) {
                anchor_ = ctrl ? wordRight(caret_) : CharAfter(caret_);
            }
            ReplaceSel(u"");
            return true;
        case VK_INSERT:
            if (ctrl) {
                Copy();
                return true;
            }
            if (shift) {
                Paste();
                return true;
            }
            return false;
        case VK_UP:
        case VK_DOWN:
            // Only a field with an up-down attached uses these keys; Up adds a step and Down takes
            // one away.
            if (upDown_ != nullptr) {
                upDown_->Step(key == VK_UP ? 1 : -1);
                return true;
            }
            return false;
        default:
            break;
    }
    if (ctrl && !shift) {
        switch (key) {
            case 'A':
                SelectAll();
                return true;
            case 'C':
                Copy();
                return true;
            case 'X':
                Cut();
                return true;
            case 'V':
                Paste();
                return true;
            case 'Z':
                Undo();
                return true;
            default:
                break;
        }
    }
    return false;
}

bool Edit::OnChar(char16_t ch) {
    // A pair comes as two character messages and is inserted whole; a half
    // alone is dropped.
    const char16_t high = std::exchange(pendingHigh_, 0);
    if (IsHighSurrogate(ch)) {
        pendingHigh_ = ch;
        return true;
    }
    if (IsLowSurrogate(ch)) {
        if (high != 0) {
            // Inserting both halves in one call lets the limit keep or drop them together, and
            // makes them a single undo step.
            const char16_t pair[2] = {high, ch};
            ReplaceSel(std::u16string_view(pair, 2));
        }
        return true;
    }
    // A refused letter in a digits-only field is swallowed, while a character below 0x20 is
    // reported as unhandled.
    if (!Accepts(ch)) {
        // Control characters are keys, handled above or by the dialog.
        return ch >= 0x20;
    }
    ReplaceSel(std::u16string_view(&ch, 1));
    return true;
}

bool Edit::OnMouseDown(Point p, unsigned modifiers) {
    // The focus comes first, so the caret exists by the time MoveCaret positions it.
    if (!HasFocus()) {
        SetFocus();
    }
    MoveCaret(IndexAt(p.x), (modifiers & MOD_SHIFT) != 0);
    selecting_ = true;
    // Capture keeps the moves and the release coming here when the pointer leaves the field;
    // dragging past an edge then scrolls through MoveCaret.
    SetCapture();
    return true;
}

bool Edit::OnMouseMove(Point p, unsigned modifiers) {
    (void)modifiers;
    if (selecting_) {
        MoveCaret(IndexAt(p.x), true);
    }
    return true;
}

bool Edit::OnMouseUp(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    // Releases the capture only for a drag that began here.
    if (selecting_) {
        selecting_ = false;
        ReleaseCapture();
    }
    return true;
}

bool Edit::OnDoubleClick(Point p, unsigned modifiers) {
    (void)p, (void)modifiers;
    SelectAll();
    return true;
}

void Edit::OnFocusGained(Window* previous) {
    Application& app = Application::Current();
    // Created, placed, then shown, so the caret does not appear at a wrong position first.
    app.CreateCaret(*this, 1, GetFont().Metrics().height);
    PlaceCaret();
    app.ShowCaret();
    Control::OnFocusGained(previous);
}

void Edit::OnFocusLost(Window* next) {
    Application& app = Application::Current();
    // Another window may own the caret by now, and its caret must not be destroyed.
    if (app.CaretOwner() == this) {
        app.DestroyCaret();
    }
    // A drag cut short by the focus change must not go on selecting with later mouse moves.
    selecting_ = false;
    Control::OnFocusLost(next);
}

void Edit::OnDestroy() {
    // The window can outlive the application object, so that is tested before Current is used.
    // Otherwise the caret must not be left with a destroyed owner.
    if (Application::Exists() && Application::Current().CaretOwner() == this) {
        Application::Current().DestroyCaret();
    }
}

}  // namespace platform
