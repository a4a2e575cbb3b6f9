/*
 * Detaches a view from its document on destruction and sends its commands to the nearest enclosing
 * frame, found by walking up the parents.
 */
#include "platform/framework/view.h"

#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"

namespace platform {

CView::~CView() {
    // The document must not keep a pointer to a destroyed view.
    if (document_ != nullptr) {
        document_->RemoveView(*this);
    }
}

CFrameWnd* CView::Frame() const {
    for (Window* w = Parent(); w != nullptr; w = w->Parent()) {
        if (auto* f = dynamic_cast<CFrameWnd*>(w)) {
            return f;
        }
    }
    return nullptr;
}

bool CView::OnCommand(int command, Window* from) {
    if (CFrameWnd* frame = Frame()) {
        return frame->OnCommand(command, from);
    }
    return RunCommand(static_cast<std::uint32_t>(command));
}

}  // namespace platform
