#pragma once
// The framework's view: a child window of the frame that shows its document
// and is the first stop of command routing.

#include "platform/framework/command_target.h"
#include "platform/ui/window.h"

namespace platform {

class CDocument;
class CFrameWnd;

class CView : public Window, public CommandTarget {
  public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return document_; }
    // Set by CDocument::AddView / RemoveView.
    void SetDocument(CDocument* document) { document_ = document; }
    CFrameWnd* Frame() const;

    // The style the template creates the view's window with; a view that
    // wants scroll bars or double clicks says so here.
    virtual unsigned WindowStyle() const { return WINDOW_VISIBLE; }

    // Run by the framework each time it has made or opened a document in
    // the view (the view is reused for every document).
    virtual void InitialUpdate() {}
    // The view became (or stopped being) the frame's active view.
    virtual void OnActivateView(bool active) { (void)active; }

    // Commands reaching the view window (an accelerator table sending to it)
    // travel the frame's route, so the view still comes first.
    bool OnCommand(int command, Window* from) override;

  private:
    CDocument* document_ = nullptr;
};

}  // namespace platform
