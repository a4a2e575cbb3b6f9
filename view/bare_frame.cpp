/*
 * Shows one file in a window of its own. The first Open makes the frame and its view, then hands
 * the view to the frame; view_ is a plain pointer that stays valid through that change of owner.
 * With the window in place, Open attaches the buffer, empties it and refills it from the file, or
 * with an empty text. ShowFileInBareFrame runs this in the current application and judges success
 * by the window, not by the load.
 */
#include "view/bare_frame.h"

#include "buffer/lineend.h"
#include "platform/system/file_errors.h"
#include "platform/system/errors.h"
#include "platform/system/files.h"
#include "platform/ui/application.h"
#include "resources/resources.h"

CBareFrame::CBareFrame() : unplacedView_(std::make_unique<CSourceTextView>()) {
    view_ = unplacedView_.get();
}

CBareFrame::~CBareFrame() {
    // The buffer goes before the frame's view object: let go of it first.
    if (Exists())
        Destroy();
    view_->DetachBuffer();
    buffer_.ReleaseAll();
}

platform::FontDescription BareFrameEditorFont() {
    platform::FontDescription font;
    font.SetFaceName(u"Courier New");
    font.charSet = 1;
    // Eight points are 8/72 inch, with both numbers scaled by ten: at 96 dots per inch, 96 * 80 /
    // 720 gives 10 once the fraction is dropped, so the height is -10.
    font.height = -(platform::LogicalDpi() * 8 * 10 / 720);
    return font;
}

void CBareFrame::OnFocusGained(platform::Window* /*previous*/) {
    if (view_->Exists())
        view_->SetFocus();
}

bool CBareFrame::Open(std::u16string_view devicePath, const platform::Rect& screenRect,
                      std::u16string& error) {
    error.clear();
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so a bare name is
    // kept whole.
    const std::u16string_view name = devicePath.empty()
                                         ? std::u16string_view(u"Untitled.cpp")
                                         : devicePath.substr(devicePath.find_last_of(u"\\/") + 1);
    if (!Exists()) {
        if (!CreateFrame(screenRect, name))
            return false;
        if (!view_->CreateView(this, ClientRect()))
            return false;
        SetView(std::move(unplacedView_));  // the frame owns and places it from now on
    }
    SetCaption(name);
    Show(true);

    CSourceTextView::ChooseLanguage(devicePath);
    view_->AttachBuffer(&buffer_);
    view_->SetBaseFont(BareFrameEditorFont());

    buffer_.ReleaseAll();
    bool loaded = false;
    platform::FileAttributes attributes;
    if (devicePath.empty()) {
        // No file named: an empty text, as a new document shows.
    } else if (!platform::GetFileAttributes(devicePath, attributes)) {
        error = platform::FileErrorText(platform::LastError(), devicePath);
    } else if (attributes.directory) {
        error = platform::FileErrorText(platform::ErrAccessDenied, devicePath);
    } else {
        // Cleared so that a number left by an earlier call is not reported as this load's error.
        platform::SetLastError(platform::ErrNone);
        loaded = buffer_.LoadTextFile(devicePath, LINEEND_DETECT);
        // A refusal the buffer explained itself (a first line too long)
        // leaves no error number behind.
        if (!loaded && platform::LastError() != platform::ErrNone)
            error = platform::FileErrorText(platform::LastError(), devicePath);
    }
    // An empty path comes here too, so Open then returns false with `error` still empty.
    if (!loaded) {
        // A failed load leaves nothing to show but an empty text.
        buffer_.ReleaseAll();
        buffer_.InitEmpty(LINEEND_CRLF);
    }
    view_->SetFocus();
    view_->AllowCaret();
    return loaded;
}

std::unique_ptr<CBareFrame> ShowFileInBareFrame(std::u16string_view devicePath,
                                                std::u16string& error) {
    RegisterResources();
    platform::Application& app = platform::Application::Current();
    auto frame = std::make_unique<CBareFrame>();
    const platform::Size screen = app.ScreenSize();
    // The result is not used: false also stands for an empty path or an unreadable file, where the
    // frame is still wanted.
    frame->Open(devicePath, {0, 0, screen.width, screen.height}, error);
    if (!frame->Exists())
        return nullptr;
    CSourceTextView* view = &frame->View();
    // The callback keeps a plain pointer to the view, so it may be called only while this frame
    // lives. A later frame's callback replaces it.
    app.GetAutomation().caretPosition = [view](int& character, int& line) {
        const TextPos caret = view->CaretPosition();
        character = caret.x;
        line = caret.y;
        return true;
    };
    return frame;
}
