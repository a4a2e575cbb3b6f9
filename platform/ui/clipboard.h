#pragma once
// The clipboard as windows use it: opened by one owner at a time, text in and out of
// the store. May call: the clipboard store.

#include <string>
#include <string_view>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

namespace platform {

class Clipboard {
  public:
    explicit Clipboard(ClipboardStore& store) : store_(store) {}

    [[nodiscard]] bool Open(Window* owner);
    bool Close();
    bool IsOpen() const { return open_; }
    WindowId Owner() const { return owner_; }
    // Writing and reading need the clipboard open; asking what it holds does not.
    bool Empty();
    [[nodiscard]] bool SetUnicodeText(std::u16string_view text);
    bool GetUnicodeText(std::u16string& text);
    bool HasText8() { return store_.HasText8(); }
    bool HasUnicodeText() { return store_.HasUnicodeText(); }
    // A window that goes away owns the clipboard no longer.
    void ForgetWindow(WindowId window);

  private:
    ClipboardStore& store_;
    WindowId owner_ = 0;
    bool open_ = false;
};

}  // namespace platform
