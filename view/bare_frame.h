#pragma once
// A bare top-level window hosting one text view on one file, with no
// document or menu: the host the view's and the editing view's tests and
// benchmarks drive.

#include <memory>
#include <string>
#include <string_view>

#include "buffer/textbuffer.h"
#include "platform/framework/frame_wnd.h"
#include "platform/ui/gfx/geometry.h"
#include "view/source_text_view.h"

class CBareFrame : public platform::CFrameWnd {
  public:
    CBareFrame();
    ~CBareFrame() override;

    // Creates the frame over `screenRect` with a colouring view filling it,
    // loads the file at a device path (the parser chosen by its extension)
    // and gives the view the focus. When the file cannot be loaded the view
    // shows one empty line and `error` says why (empty when the buffer has
    // told the user itself); the result is then false.
    bool Open(std::u16string_view devicePath, const platform::Rect& screenRect,
              std::u16string& error);

    CSourceTextView& View() { return *view_; }
    CTextBuffer& Buffer() { return buffer_; }

  protected:
    void OnFocusGained(platform::Window* previous) override;

  private:
    CTextBuffer buffer_;
    std::unique_ptr<CSourceTextView> unplacedView_;  // until the frame window exists
    CSourceTextView* view_ = nullptr;                // then owned by the frame
};

// The editor font the bare frame gives its view: "Courier New", 8 points at
// the logical density.
platform::FontDescription BareFrameEditorFont();

// Makes a bare frame showing the file at `devicePath` over the whole screen
// of the running platform::Application, and returns it (the caller keeps it
// alive while the loop runs; null only when no window can be made). `error`
// is set when the file could not be loaded; the frame is shown anyway, with
// an empty text. An empty path shows an empty "Untitled.cpp". Registers the
// program's resources (the margin icons) and points the scripted caret
// (`expect-caret`) at this frame's view.
std::unique_ptr<CBareFrame> ShowFileInBareFrame(std::u16string_view devicePath,
                                                std::u16string& error);
