/*
 * Builds one document, view and frame from three factories and keeps that set for every later
 * open. OpenDocumentFile makes the set on the first call; after that it settles unsaved changes,
 * then fills the same document again and refreshes view and caption. The template owns the
 * document and the frame, the frame owns the view, and the document only points at the view.
 */
#include "platform/framework/doc_template.h"

#include "platform/framework/document.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/view.h"
#include "platform/framework/win_app.h"
#include "platform/ui/application.h"

namespace platform {

CSingleDocTemplate::CSingleDocTemplate(int resourceId, std::u16string_view templateString,
                                       DocumentFactory document, FrameFactory frame,
                                       ViewFactory view)
    : resourceId_(resourceId),
      templateString_(templateString),
      makeDocument_(std::move(document)),
      makeFrame_(std::move(frame)),
      makeView_(std::move(view)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAll();
}

std::u16string CSingleDocTemplate::FrameTitle() const {
    // Without a line feed, find returns npos and the whole string is the title; "Tessel\nDrawing"
    // gives "Tessel".
    return templateString_.substr(0, templateString_.find(u'\n'));
}

bool CSingleDocTemplate::CreateObjects() {
    if (!Application::Exists()) {
        return false;
    }
    std::unique_ptr<CDocument> doc = makeDocument_();
    std::unique_ptr<CFrameWnd> frame = makeFrame_();
    std::unique_ptr<CView> view = makeView_();
    if (!doc || !frame || !view) {
        return false;
    }
    const Size screen = Application::Current().ScreenSize();
    if (!frame->CreateFrame({0, 0, screen.width, screen.height}, FrameTitle())) {
        return false;
    }
    // Document and frame are still locals here, so a failure leaves the members unset and the next
    // open starts afresh.
    if (!view->Create(frame.get(), frame->ClientRect(), view->WindowStyle())) {
        frame->Destroy();
        return false;
    }
    doc->SetTemplate(this);
    // The view gets its document before SetView, which activates it and may need the document.
    doc->AddView(*view);
    frame->SetView(std::move(view));
    document_ = std::move(doc);
    frame_ = std::move(frame);
    if (CWinApp* app = CWinApp::Current()) {
        app->SetMainWindow(frame_.get());
    }
    return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(std::u16string_view path) {
    const bool first = !frame_;
    if (first) {
        if (!CreateObjects()) {
            document_.reset();
            frame_.reset();
            return nullptr;
        }
    } else if (!document_->SaveModified()) {
        // A cancelled prompt or a failed save ends the open with the current document untouched.
        return nullptr;
    }
    if (path.empty()) {
        document_->SetTitle(u"Untitled");
        if (!document_->InitNewDocument()) {
            return nullptr;
        }
    } else {
        if (!document_->LoadDocument(path)) {
            return nullptr;
        }
        if (CWinApp* app = CWinApp::Current()) {
            // LoadDocument may have set a path name; the path as given is listed only when there
            // is none.
            app->AddToRecentFileList(document_->PathName().empty() ? std::u16string(path)
                                                                   : document_->PathName());
        }
    }
    document_->UpdateAllViewsInitial();
    frame_->UpdateCaption();
    if (first) {
        frame_->Show(true);
        if (CView* view = frame_->ActiveView()) {
            view->SetFocus();
        }
    }
    return document_.get();
}

void CSingleDocTemplate::OnTitleChanged(CDocument& document) {
    // During the first open the frame is still hidden, so title changes do nothing here and
    // OpenDocumentFile sets the caption at its end.
    if (frame_ && frame_->Exists() && frame_->IsVisible() &&
        frame_->ActiveDocument() == &document) {
        frame_->UpdateCaption();
    }
}

void CSingleDocTemplate::CloseAll() {
    if (document_) {
        document_->ClearContents();
    }
    if (frame_) {
        // The application's pointer is cleared before the frame is deleted, so it never points at
        // a dead window.
        if (CWinApp* app = CWinApp::Current();
            app != nullptr && app->MainWindow() == frame_.get()) {
            app->SetMainWindow(nullptr);
        }
        frame_.reset();
    }
    document_.reset();
}

}  // namespace platform
