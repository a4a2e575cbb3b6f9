#pragma once
// A bare top-level window hosting one text view on one file: how the program
// shows a file until the application's own frame and document exist.

#include <memory>
#include <string>
#include <string_view>

#include "buffer/textbuffer.h"
#include "platform/ui/gfx/geometry.h"
#include "platform/ui/window.h"
#include "view/source_text_view.h"

class CBareFrame : public platform::Window {
public:
    CBareFrame();
    ~CBareFrame() override;

    // Creates the frame over `screenRect` with the view filling it, loads the
    // file at a device path (the colouring chosen by its extension) and gives
    // the view the focus. When the file cannot be loaded the view shows one
    // empty line and `error` says why; the result is then false.
    bool Open(std::u16string_view devicePath, const platform::Rect& screenRect,
              std::u16string& error);

    CSourceTextView& View() { return view_; }
    CTextBuffer& Buffer() { return buffer_; }

protected:
    bool OnCreate() override;
    void OnSize(platform::Size client) override;
    void OnFocusGained(platform::Window* previous) override;

private:
    CTextBuffer buffer_;
    CSourceTextView view_;
};

// The editor font the bare frame gives its view: "Courier New", 8 points at
// the logical density.
platform::FontDescription BareFrameEditorFont();

// Makes a bare frame showing the file at `devicePath` over the whole screen
// of the running platform::Application, and returns it (the caller keeps it
// alive while the loop runs). `error` is set when the file could not be
// loaded; the frame is shown anyway, with an empty text. The scripted caret
// (`expect-caret`) reads this frame's view.
std::unique_ptr<CBareFrame> ShowFileInBareFrame(std::u16string_view devicePath,
                                                std::u16string& error);
