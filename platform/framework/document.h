#pragma once
// The framework's document: path name, title, modified flag, attached views,
// and the framework's steps for new, open and save that a document class
// builds on.

#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/command_target.h"

namespace platform {

class CView;
class CSingleDocTemplate;

class CDocument : public CommandTarget {
  public:
    CDocument();
    ~CDocument() override;

    const std::u16string& PathName() const { return pathName_; }
    // Sets the path name and the title: the part after the last backslash.
    void SetPathName(std::u16string_view path);
    // Names a file that does not exist yet: the first save creates it
    // without asking for a name (the path counts until another is set).
    void SetNewPathName(std::u16string_view path);
    const std::u16string& Title() const { return title_; }
    void SetTitle(std::u16string_view title);

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    const std::vector<CView*>& Views() const { return views_; }
    void AddView(CView& view);
    void RemoveView(CView& view);
    // Runs every view's initial update.
    void UpdateAllViewsInitial();

    CSingleDocTemplate* Template() const { return template_; }
    void SetTemplate(CSingleDocTemplate* docTemplate) { template_ = docTemplate; }

    // --- steps a document class replaces; each calls the base first.
    // Called before a new document is made, before a file is loaded, and on close.
    virtual void ClearContents() {}
    // ClearContents, empty path name, not modified.
    virtual bool InitNewDocument();
    // Checks that the file opens for reading; shows the framework's file-error
    // message and returns false (document unchanged) when it does not.
    // Otherwise ClearContents and not modified.
    [[nodiscard]] virtual bool LoadDocument(std::u16string_view path);
    // Document classes write their data; the base refuses with a message and
    // leaves the file as it is (false).
    [[nodiscard]] virtual bool StoreDocument(std::u16string_view path);

    // --- the framework's save
    // Asks the user about unsaved changes (the save prompt); true when the
    // operation that asked may go on.
    virtual bool SaveModified();
    // Saves to `path`, first asking for a name when `askName` is set or there
    // is no usable file at `path` (missing, or read-only with `replaceOnly`
    // false). False when the name dialog was cancelled or the store failed.
    [[nodiscard]] bool SaveTo(std::u16string path, bool askName);
    // The form of Save used by a Save command: the current path when a file
    // exists there, a name from the user otherwise.
    bool SaveCurrent();

    // The text of the save prompt for this document.
    std::u16string SavePromptText() const;

  private:
    std::u16string pathName_;
    std::u16string title_;
    bool modified_ = false;
    bool createOnSave_ = false;
    std::vector<CView*> views_;
    CSingleDocTemplate* template_ = nullptr;
};

}  // namespace platform
