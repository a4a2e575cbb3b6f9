// CTextView clipboard primitives; the editing view's cut and paste use them.

#include "platform/ui/application.h"
#include "view/text_view.h"

// Moves UTF-16 text between the view and the system clipboard, closing the clipboard again after
// each successful open and reporting failure as false.
bool CTextView::ClipboardHasText() {
    platform::Application& app = platform::Application::Current();
    return app.ClipboardHasText8() || app.ClipboardHasUnicodeText();
}

bool CTextView::PutOnClipboard(std::u16string_view text) {
    // Empty text returns before the clipboard is opened, so what it holds stays there.
    if (text.empty())
        return false;
    platform::WaitCursor wait;
    platform::Application& app = platform::Application::Current();
    if (!app.OpenClipboard(this))
        return false;
    app.EmptyClipboard();
    const bool placed = app.SetClipboardUnicodeText(text);
    app.CloseClipboard();
    return placed;
}

void CTextView::OfferSelectionSoon() {
    if (HasWindow())
        SetTimer(static_cast<int>(PRIMARY_TIMER_ID), static_cast<int>(PRIMARY_DELAY_MS));
}

void CTextView::OfferSelection() {
    if (HasWindow())
        KillTimer(static_cast<int>(PRIMARY_TIMER_ID));
    // An empty selection leaves what was offered last, as on any desktop.
    if (!HasSelection())
        return;
    TextPos b, e;
    SelectedRange(b, e);
    std::u16string text;
    TextRange(b, e, text);
    platform::Application::Current().SetPrimarySelectionText(text);  // none: nothing offered
}

bool CTextView::TakeFromClipboard(std::u16string& out) {
    platform::Application& app = platform::Application::Current();
    if (!app.OpenClipboard(this))
        return false;
    std::u16string text;
    bool got = false;
    try {
        got = app.GetClipboardUnicodeText(text);
    } catch (...) {
        app.CloseClipboard();  // out of memory: the clipboard stays usable
        throw;
    }
    app.CloseClipboard();
    if (!got)
        return false;
    out = std::move(text);
    return true;
}
