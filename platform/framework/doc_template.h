#pragma once
// The single-document template: binds a document class, a frame class and a
// view class. The first File New makes the frame, the document and the view;
// every later File New or open reuses the one document and view.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class CDocument;
class CFrameWnd;
class CView;

class CSingleDocTemplate {
  public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    // `templateString`: fields separated by line feeds; the first is the
    // frame's title.
    CSingleDocTemplate(int resourceId, std::u16string_view templateString, DocumentFactory document,
                       FrameFactory frame, ViewFactory view);
    ~CSingleDocTemplate();

    int ResourceId() const { return resourceId_; }
    std::u16string FrameTitle() const;

    CDocument* Document() const { return document_.get(); }
    CFrameWnd* Frame() const { return frame_.get(); }

    // File New (empty path) or open: makes the frame, document and view the
    // first time; asks about unsaved changes before replacing the document;
    // runs the view's initial update and shows the frame. Null on failure.
    CDocument* OpenDocumentFile(std::u16string_view path);

    // The document's title changed: the caption follows while the frame is visible.
    void OnTitleChanged(CDocument& document);

    // Destroys the frame (with its view), then the document.
    void CloseAll();

  private:
    [[nodiscard]] bool CreateObjects();

    int resourceId_;
    std::u16string templateString_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::unique_ptr<CDocument> document_;
    std::unique_ptr<CFrameWnd> frame_;
};

}  // namespace platform
