/*
 * Gates the store behind an open flag: emptying, writing and reading return false until Open
 * succeeds, and a second Open fails until Close, even for the same owner.
 */
#include "platform/ui/clipboard.h"

namespace platform {

bool Clipboard::Open(Window* owner) {
    if (open_) {
        return false;
    }
    open_ = true;
    owner_ = owner ? owner->Id() : 0;
    return true;
}

bool Clipboard::Close() {
    if (!open_) {
        return false;
    }
    // The owner's id stays recorded until the next Open or ForgetWindow.
    open_ = false;
    return true;
}

bool Clipboard::Empty() {
    if (!open_) {
        return false;
    }
    store_.Empty();
    return true;
}

bool Clipboard::SetUnicodeText(std::u16string_view text) {
    return open_ && store_.SetUnicodeText(text);
}

bool Clipboard::GetUnicodeText(std::u16string& text) {
    return open_ && store_.GetUnicodeText(text);
}

void Clipboard::ForgetWindow(WindowId window) {
    if (owner_ == window) {
        owner_ = 0;
    }
}

}  // namespace platform
